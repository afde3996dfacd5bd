/*
 * Decides whether probes form a grid and, if so, files their heights by node. FitLattice takes the
 * declared positions or derives them with Cluster, checks them with Increasing, then asks NodeOf
 * for each point's column and row. An early return leaves the default NotALattice, and Grid is
 * handed over only when every node is filled.
 */
#include "heightmap/GridLattice.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// Node positions from the coordinates: sorted values split where the gap is large against the
// widest gap, each cluster's mean a node.
std::vector<double> Cluster(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    double widest = 0.0;
    for (std::size_t k = 1; k < values.size(); ++k) {
        widest = std::max(widest, values[k] - values[k - 1]);
    }
    std::vector<double> nodes;
    // No gap above 0 means that the list is empty or its values are all equal; the empty result
    // then fails Increasing.
    if (!(widest > 0.0)) {
        return nodes;
    }
    double sum = values[0];
    std::size_t count = 1;
    // Runs one past the end so that the last cluster is closed too. Values 0, 0.01, 10, 10.02 and
    // 20 have a widest gap of 9.99, so gaps above 1.998 split them into nodes 0.005, 10.01 and 20.
    for (std::size_t k = 1; k <= values.size(); ++k) {
        if (k == values.size() || values[k] - values[k - 1] > 0.2 * widest) {
            nodes.push_back(sum / static_cast<double>(count));
            sum = 0.0;
            count = 0;
        }
        if (k < values.size()) {
            sum += values[k];
            ++count;
        }
    }
    return nodes;
}

// The node within a tenth of its neighbouring step of v, or -1.
int NodeOf(const std::vector<double>& nodes, double v) {
    const auto above = std::lower_bound(nodes.begin(), nodes.end(), v);
    int best = -1;
    double bestGap = 0.0;
    for (const auto at : {above - 1, above}) {
        if (at < nodes.begin() || at >= nodes.end()) {
            continue;
        }
        const double gap = std::fabs(*at - v);
        if (best < 0 || gap < bestGap) {
            best = static_cast<int>(at - nodes.begin());
            bestGap = gap;
        }
    }
    if (best < 0) {
        return -1;
    }
    const std::size_t b = static_cast<std::size_t>(best);
    // The smaller adjoining step sets the tolerance. With nodes 0, 10, 20 and 25, the value 20.6
    // is 0.6 from its node where 0.5 is allowed, so it is off the lattice.
    double step = 0.0;
    if (b > 0) {
        step = nodes[b] - nodes[b - 1];
    }
    if (b + 1 < nodes.size() && (step == 0.0 || nodes[b + 1] - nodes[b] < step)) {
        step = nodes[b + 1] - nodes[b];
    }
    return bestGap <= 0.1 * step ? best : -1;
}

bool Increasing(const std::vector<double>& nodes) {
    for (std::size_t k = 1; k < nodes.size(); ++k) {
        if (!(nodes[k] > nodes[k - 1])) {
            return false;
        }
    }
    return nodes.size() >= 2;
}

}  // namespace

LatticeResult FitLattice(const ProbeData& data) {
    LatticeResult result;
    std::vector<double> xs;
    std::vector<double> ys;
    if (!data.LatticeX.empty() && !data.LatticeY.empty()) {
        xs = data.LatticeX;
        ys = data.LatticeY;
    } else {
        std::vector<double> allX;
        std::vector<double> allY;
        for (const ProbePoint& p : data.Points) {
            allX.push_back(p.X);
            allY.push_back(p.Y);
        }
        xs = Cluster(std::move(allX));
        ys = Cluster(std::move(allY));
    }
    if (!Increasing(xs) || !Increasing(ys)) {
        return result;
    }
    const std::size_t nx = xs.size();
    const std::size_t ny = ys.size();
    // With fewer nodes than points, two points would have to share one. Nine points allow at most
    // 4 * 9 + 16 = 52 nodes.
    if (nx * ny < data.Points.size() || nx * ny > 4 * data.Points.size() + 16) {
        return result;  // far more nodes than points: scattered, not a grid with gaps
    }
    std::vector<double> z(nx * ny, 0.0);
    // A 0 here marks an empty node, so points need nonzero line numbers. The heights cannot serve
    // as the mark, because 0 is a valid height.
    std::vector<std::int32_t> lines(nx * ny, 0);
    for (const ProbePoint& p : data.Points) {
        const int i = NodeOf(xs, p.X);
        const int j = NodeOf(ys, p.Y);
        if (i < 0 || j < 0) {
            return result;
        }
        const std::size_t node = static_cast<std::size_t>(j) * nx + static_cast<std::size_t>(i);
        if (lines[node] != 0) {
            return result;
        }
        lines[node] = p.Line;
        z[node] = p.Z;
    }
    for (std::size_t node = 0; node < lines.size(); ++node) {
        if (lines[node] == 0) {
            // All nodes before the first gap are filled, so the walk back stops at node - 1. A gap
            // at node 0 leaves the line at 0.
            if (result.Missing == 0) {
                // The point filed just before the gap, so the user can find it.
                for (std::size_t back = node; back-- > 0;) {
                    if (lines[back] != 0) {
                        result.FirstMissingNeighbourLine = lines[back];
                        break;
                    }
                }
            }
            ++result.Missing;
        }
    }
    result.Fit = result.Missing == 0 ? LatticeFit::Complete : LatticeFit::MissingCells;
    if (result.Fit == LatticeFit::Complete) {
        result.Grid = {std::move(xs), std::move(ys), std::move(z)};
    }
    return result;
}

}  // namespace velmora
