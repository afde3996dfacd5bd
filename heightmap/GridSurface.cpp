/*
 * Computes a height by finding the cell that holds the point and blending the nodes around it.
 * CellOf finds the cell on each axis; Bilinear uses its four corners, while Bicubic uses a 4 x 4
 * block for which Position and Node supply places and heights beyond the edge. Inside picks one of
 * the two, and ClampedHeight and ExtrapolatedHeight bring outside points to the boundary before
 * calling it. The constructor sets all state, and the queries only read it.
 */
#include "heightmap/GridSurface.h"

#include <algorithm>
#include <cmath>

#include "util/NumberFormat.h"

namespace velmora {
namespace {

// Cubic Hermite on [0, 1] with slopes already scaled to the unit span.
double Hermite(double z0, double z1, double m0, double m1, double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2.0 * t3 - 3.0 * t2 + 1.0) * z0 + (t3 - 2.0 * t2 + t) * m0 + (-2.0 * t3 + 3.0 * t2) * z1 +
           (t3 - t2) * m1;
}

}  // namespace

// The counts read Nodes_, not the moved-from parameter, which works because Nodes_ is declared
// first and so initialised first.
GridSurface::GridSurface(GridNodes nodes, GridInterpolation interpolation)
    : Nodes_(std::move(nodes)), Interpolation_(interpolation), Nx_(Nodes_.Xs.size()), Ny_(Nodes_.Ys.size()) {
    InverseStepX_ = static_cast<double>(Nx_ - 1) / (Nodes_.Xs.back() - Nodes_.Xs.front());
    InverseStepY_ = static_cast<double>(Ny_ - 1) / (Nodes_.Ys.back() - Nodes_.Ys.front());
    CellSize_ = Nodes_.Xs[1] - Nodes_.Xs[0];
    // Both axes are searched for the narrowest gap, because HeightMap derives its longest step
    // from CellSize_.
    for (const std::vector<double>* axis : {&Nodes_.Xs, &Nodes_.Ys}) {
        for (std::size_t k = 1; k < axis->size(); ++k) {
            CellSize_ = std::min(CellSize_, (*axis)[k] - (*axis)[k - 1]);
        }
    }
}

std::size_t GridSurface::CellOf(const std::vector<double>& axis, double v, double inverseStep) {
    const std::size_t last = axis.size() - 2;
    // An even grid's cell straight from the step; uneven spacing moves it a cell or two at most.
    const double guess = std::floor((v - axis.front()) * inverseStep);
    // Limited while still a double, since converting a negative or too large value to size_t is
    // undefined.
    std::size_t k = guess <= 0.0                         ? 0
                    : guess >= static_cast<double>(last) ? last
                                                         : static_cast<std::size_t>(guess);
    // On the axis 0, 10, 20, 25 the mean step is 8.33, so 19 is first put in cell 2 and then moved
    // back to cell 1.
    while (k > 0 && v < axis[k]) {
        --k;
    }
    while (k < last && v > axis[k + 1]) {
        ++k;
    }
    return k;
}

double GridSurface::Position(const std::vector<double>& axis, long k) {
    const long n = static_cast<long>(axis.size());
    // Mirrors the neighbour about the end node: 0 and 10 give -10. Node mirrors heights the same
    // way, so the edge cell's slope carries on to the ghost. Bicubic asks for one place beyond an
    // end at most.
    if (k < 0) {
        return 2.0 * axis[0] - axis[1];
    }
    if (k >= n) {
        return 2.0 * axis[static_cast<std::size_t>(n - 1)] - axis[static_cast<std::size_t>(n - 2)];
    }
    return axis[static_cast<std::size_t>(k)];
}

// A node, or a ghost node one beyond the edge continuing the last two in a straight line.
double GridSurface::Node(long i, long j) const {
    const long nx = static_cast<long>(Nx_);
    const long ny = static_cast<long>(Ny_);
    // End heights 3 and 5 give a ghost of 1. At a corner the X case recurses first, and its two
    // terms then reach the Y case.
    if (i < 0) {
        return 2.0 * Node(0, j) - Node(1, j);
    }
    if (i >= nx) {
        return 2.0 * Node(nx - 1, j) - Node(nx - 2, j);
    }
    if (j < 0) {
        return 2.0 * Node(i, 0) - Node(i, 1);
    }
    if (j >= ny) {
        return 2.0 * Node(i, ny - 1) - Node(i, ny - 2);
    }
    return Nodes_.Z[static_cast<std::size_t>(j) * Nx_ + static_cast<std::size_t>(i)];
}

double GridSurface::Bilinear(double x, double y) const {
    const std::size_t i = CellOf(Nodes_.Xs, x, InverseStepX_);
    const std::size_t j = CellOf(Nodes_.Ys, y, InverseStepY_);
    // Neither fraction is limited to 0..1, so beyond the edge the cell's slope simply runs on;
    // ExtrapolatedHeight depends on this.
    const double tx = (x - Nodes_.Xs[i]) / (Nodes_.Xs[i + 1] - Nodes_.Xs[i]);
    const double ty = (y - Nodes_.Ys[j]) / (Nodes_.Ys[j + 1] - Nodes_.Ys[j]);
    const double* row0 = &Nodes_.Z[j * Nx_ + i];
    const double* row1 = row0 + Nx_;
    const double low = row0[0] + (row0[1] - row0[0]) * tx;
    const double high = row1[0] + (row1[1] - row1[0]) * tx;
    return low + (high - low) * ty;
}

double GridSurface::Bicubic(double x, double y) const {
    const std::size_t ci = CellOf(Nodes_.Xs, x, InverseStepX_);
    const std::size_t cj = CellOf(Nodes_.Ys, y, InverseStepY_);
    const long i = static_cast<long>(ci);
    const long j = static_cast<long>(cj);
    const double x0 = Nodes_.Xs[ci];
    const double x1 = Nodes_.Xs[ci + 1];
    const double hx = x1 - x0;
    const double tx = (x - x0) / hx;
    // Slopes by central differences over the neighbours' true spacing, scaled to the cell.
    const double sxm = hx / (x1 - Position(Nodes_.Xs, i - 1));
    // Even spacing makes both factors 0.5. In a last cell from 20 to 25 after a node at 10, sxm is
    // 5 / 15, and sxp is 5 / 10 with the ghost at 30.
    const double sxp = hx / (Position(Nodes_.Xs, i + 2) - x0);
    double rows[4];
    for (long r = 0; r < 4; ++r) {
        const long row = j - 1 + r;
        const double za = Node(i - 1, row);
        const double z0 = Node(i, row);
        const double z1 = Node(i + 1, row);
        const double zb = Node(i + 2, row);
        rows[r] = Hermite(z0, z1, (z1 - za) * sxm, (zb - z0) * sxp, tx);
    }
    const double y0 = Nodes_.Ys[cj];
    const double y1 = Nodes_.Ys[cj + 1];
    const double hy = y1 - y0;
    const double ty = (y - y0) / hy;
    const double sym = hy / (y1 - Position(Nodes_.Ys, j - 1));
    const double syp = hy / (Position(Nodes_.Ys, j + 2) - y0);
    return Hermite(rows[1], rows[2], (rows[2] - rows[0]) * sym, (rows[3] - rows[1]) * syp, ty);
}

double GridSurface::Inside(double x, double y) const {
    return Interpolation_ == GridInterpolation::Bicubic ? Bicubic(x, y) : Bilinear(x, y);
}

double GridSurface::Height(double x, double y) const {
    return ExtrapolatedHeight(x, y);
}

double GridSurface::ClampedHeight(double x, double y) const {
    return Inside(std::clamp(x, Nodes_.Xs.front(), Nodes_.Xs.back()),
                  std::clamp(y, Nodes_.Ys.front(), Nodes_.Ys.back()));
}

double GridSurface::ExtrapolatedHeight(double x, double y) const {
    const double cx = std::clamp(x, Nodes_.Xs.front(), Nodes_.Xs.back());
    const double cy = std::clamp(y, Nodes_.Ys.front(), Nodes_.Ys.back());
    // Outside, only the change in the bilinear surface is added to the boundary height, so there
    // is no jump at the edge where Bicubic and Bilinear can differ. A slope of 0.1 adds 0.3 at 3
    // units out.
    if (cx == x && cy == y) {
        return Inside(x, y);
    }
    // The boundary's height, continued by the edge cell's bilinear slope.
    return Inside(cx, cy) + (Bilinear(x, y) - Bilinear(cx, cy));
}

double GridSurface::OutsideDistance(double x, double y) const {
    // Exactly 0 on the boundary and within it, which HeightMap::Load tests for. A point 3 beyond
    // in X and 4 in Y is 5 away.
    const double dx = std::max({Nodes_.Xs.front() - x, 0.0, x - Nodes_.Xs.back()});
    const double dy = std::max({Nodes_.Ys.front() - y, 0.0, y - Nodes_.Ys.back()});
    return std::hypot(dx, dy);
}

MapExtent GridSurface::Extent() const {
    return {Nodes_.Xs.front(), Nodes_.Xs.back(), Nodes_.Ys.front(), Nodes_.Ys.back()};
}

std::string GridSurface::Layout() const {
    std::string text = "grid ";
    AppendInt(text, static_cast<std::int64_t>(Nx_));
    text += " x ";
    AppendInt(text, static_cast<std::int64_t>(Ny_));
    text += ", steps ";
    // Mean steps: the axis 0, 10, 20, 25 prints 8.3333, although its smallest gap is 5.
    AppendFixed(text, (Nodes_.Xs.back() - Nodes_.Xs.front()) / static_cast<double>(Nx_ - 1), 4);
    text += " x ";
    AppendFixed(text, (Nodes_.Ys.back() - Nodes_.Ys.front()) / static_cast<double>(Ny_ - 1), 4);
    text += Interpolation_ == GridInterpolation::Bicubic ? ", bicubic" : ", bilinear";
    return text;
}

}  // namespace velmora
