/*
 * Builds a triangle mesh over the probe points once, then answers height queries from it. Each
 * query first looks for the triangle holding the point; inside, the height comes from that
 * triangle's plane, and outside, a scan of the hull edges gives the nearest point and the triangle
 * behind it. The mesh names its vertices by index, so the coordinate arrays keep the order of the
 * points passed in. After construction a surface does not change; only the per-thread starting
 * triangle does.
 */
#include "heightmap/TriangulatedSurface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "util/NumberFormat.h"

namespace velmora {
namespace {

// Where the last query on this thread ended. Shared by every triangulation: a hint from another
// mesh is only a worse start, never a wrong answer, since it is checked against the mesh's size.
thread_local std::size_t tLastTriangle = 0;

}  // namespace

TriangulatedSurface::TriangulatedSurface(const std::vector<ProbePoint>& points)
    : Mesh_(DelaunayTriangles(points)) {
    if (Mesh_.Vertices.empty()) {
        throw std::invalid_argument("the probe points all lie on one line: they span no surface.");
    }
    // The extent starts from a real point, not from zero, so that a map lying wholly away from the
    // origin does not stretch to include it.
    Extent_ = {points[0].X, points[0].X, points[0].Y, points[0].Y};
    for (const ProbePoint& p : points) {
        X_.push_back(p.X);
        Y_.push_back(p.Y);
        Z_.push_back(p.Z);
        Extent_ = {std::min(Extent_.MinX, p.X), std::max(Extent_.MaxX, p.X), std::min(Extent_.MinY, p.Y),
                   std::max(Extent_.MaxY, p.Y)};
    }
    std::vector<double> edges;
    for (std::size_t t = 0; t < Mesh_.Vertices.size(); ++t) {
        const std::array<int, 3>& v = Mesh_.Vertices[t];
        // Edge k lies opposite vertex k: for k = 0 it runs from v[1] to v[2], and Neighbours[t][0]
        // is the triangle across it. A negative neighbour marks a hull edge.
        for (std::size_t k = 0; k < 3; ++k) {
            const auto a = static_cast<std::size_t>(v[(k + 1) % 3]);
            const auto b = static_cast<std::size_t>(v[(k + 2) % 3]);
            edges.push_back(std::hypot(X_[b] - X_[a], Y_[b] - Y_[a]));
            if (Mesh_.Neighbours[t][k] < 0) {
                Hull_.push_back({static_cast<int>(t), static_cast<int>(a), static_cast<int>(b)});
                // Shoelace sum over the closed, counter-clockwise hull. For the unit square from
                // (0,0) the four edges add 0, 0.5, 0.5 and 0, giving 1.
                HullArea_ += (X_[a] * Y_[b] - X_[b] * Y_[a]) / 2.0;
            }
        }
    }
    // The cell size is the median edge length, so a few long hull edges hardly move it. Inner
    // edges are counted twice, once from each side: a unit square cut in two gives 1, 1, 1, 1, √2,
    // √2, and the entry at index 3 is 1.
    std::nth_element(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edges.size() / 2),
                     edges.end());
    CellSize_ = edges[edges.size() / 2];
}

// Walks from the last triangle, each time crossing an edge that has the point on its outer side,
// until no such edge is left. A point exactly on an edge counts as inside.
int TriangulatedSurface::Locate(double x, double y) const {
    const std::size_t count = Mesh_.Vertices.size();
    std::size_t t = tLastTriangle < count ? tLastTriangle : 0;
    // A walk in a Delaunay triangulation reaches the point; the step limit only guards against
    // rounding sending it round a vertex, after which every triangle is tried.
    for (std::size_t step = 0; step <= count + 3; ++step) {
        const std::array<int, 3>& v = Mesh_.Vertices[t];
        bool moved = false;
        for (std::size_t e = 0; e < 3; ++e) {
            // The first edge tested shifts with every step, so that a walk coming back to a
            // triangle need not leave it by the same edge again.
            const std::size_t k = (e + step) % 3;
            const auto a = static_cast<std::size_t>(v[(k + 1) % 3]);
            const auto b = static_cast<std::size_t>(v[(k + 2) % 3]);
            // Positive to the left of a to b, which is the inner side as the vertices run
            // counter-clockwise. With a = (0,0) and b = (1,0), the point (0,-1) gives -1 and the
            // walk crosses.
            const double side = (X_[b] - X_[a]) * (y - Y_[a]) - (Y_[b] - Y_[a]) * (x - X_[a]);
            if (side < 0.0) {
                const int across = Mesh_.Neighbours[t][k];
                // The hull is convex, so a point beyond any one hull edge is outside the whole
                // mesh. The triangle is still remembered as the start of the next query.
                if (across < 0) {
                    tLastTriangle = t;
                    return -1;
                }
                t = static_cast<std::size_t>(across);
                moved = true;
                break;
            }
        }
        if (!moved) {
            tLastTriangle = t;
            return static_cast<int>(t);
        }
    }
    for (std::size_t s = 0; s < count; ++s) {
        const std::array<int, 3>& v = Mesh_.Vertices[s];
        bool inside = true;
        for (std::size_t k = 0; k < 3 && inside; ++k) {
            const auto a = static_cast<std::size_t>(v[(k + 1) % 3]);
            const auto b = static_cast<std::size_t>(v[(k + 2) % 3]);
            inside = (X_[b] - X_[a]) * (y - Y_[a]) - (Y_[b] - Y_[a]) * (x - X_[a]) >= 0.0;
        }
        if (inside) {
            tLastTriangle = s;
            return static_cast<int>(s);
        }
    }
    return -1;
}

// Also valid for a point outside the triangle, where it continues the plane; ExtrapolatedHeight
// relies on this.
double TriangulatedSurface::PlaneHeight(int triangle, double x, double y) const {
    const std::array<int, 3>& v = Mesh_.Vertices[static_cast<std::size_t>(triangle)];
    const auto a = static_cast<std::size_t>(v[0]);
    const auto b = static_cast<std::size_t>(v[1]);
    const auto c = static_cast<std::size_t>(v[2]);
    // Twice the signed area, the common divisor of both weights below.
    const double area = (X_[b] - X_[a]) * (Y_[c] - Y_[a]) - (Y_[b] - Y_[a]) * (X_[c] - X_[a]);
    // A sliver (a point a hair off the line of two others, which the exact predicates still call a
    // triangle) has no plane worth the name, and its area may even round to zero.
    double longest = 0.0;
    std::size_t from = a;
    std::size_t to = b;
    for (std::size_t k = 0; k < 3; ++k) {
        const auto p = static_cast<std::size_t>(v[k]);
        const auto q = static_cast<std::size_t>(v[(k + 1) % 3]);
        const double squared = (X_[q] - X_[p]) * (X_[q] - X_[p]) + (Y_[q] - Y_[p]) * (Y_[q] - Y_[p]);
        if (squared > longest) {
            longest = squared;
            from = p;
            to = q;
        }
    }
    // The bound is relative to the longest edge, so it does not depend on units: with an edge of
    // 100, the third point must lie more than 1e-7 off it. Written as a negation so that a NaN
    // area also avoids the division.
    if (!(std::fabs(area) > 1e-9 * longest)) {
        // The three points lie along the long edge: the height runs straight from its start to the
        // middle point and on to its end.
        const std::size_t middle = a != from && a != to ? a : b != from && b != to ? b : c;
        const double ex = X_[to] - X_[from];
        const double ey = Y_[to] - Y_[from];
        const auto along = [&](double px, double py) {
            return std::clamp(((px - X_[from]) * ex + (py - Y_[from]) * ey) / longest, 0.0, 1.0);
        };
        const double t = along(x, y);
        const double tm = along(X_[middle], Y_[middle]);
        // Two straight pieces meet at the middle point. With heights 0, 1, 2 and the middle at
        // 0.25, t = 0.5 gives 1 + 0.25 / 0.75 = 1.333. A middle at 0 would divide by zero, so its
        // own height is returned.
        if (t <= tm) {
            return tm > 0.0 ? Z_[from] + t / tm * (Z_[middle] - Z_[from]) : Z_[middle];
        }
        return tm < 1.0 ? Z_[middle] + (t - tm) / (1.0 - tm) * (Z_[to] - Z_[middle]) : Z_[middle];
    }
    // Weights of b and c, with a taking the rest. For (0,0), (2,0), (0,2) with heights 0, 1, 3,
    // the point (1,1) has weights 0.5 and 0.5 and height 2; (3,0) has 1.5 and 0 and height 1.5.
    const double wb = ((x - X_[a]) * (Y_[c] - Y_[a]) - (y - Y_[a]) * (X_[c] - X_[a])) / area;
    const double wc = ((X_[b] - X_[a]) * (y - Y_[a]) - (Y_[b] - Y_[a]) * (x - X_[a])) / area;
    return Z_[a] + wb * (Z_[b] - Z_[a]) + wc * (Z_[c] - Z_[a]);
}

TriangulatedSurface::Nearest TriangulatedSurface::NearestOnHull(double x, double y) const {
    Nearest best;
    best.Distance = -1.0;
    for (const HullEdge& edge : Hull_) {
        const auto a = static_cast<std::size_t>(edge.A);
        const auto b = static_cast<std::size_t>(edge.B);
        const double ex = X_[b] - X_[a];
        const double ey = Y_[b] - Y_[a];
        // Projection onto the edge, held between its ends. For an edge from (0,0) to (4,0) and the
        // point (6,3), 24 / 16 = 1.5 becomes 1, so the nearest point is the corner (4,0).
        const double t = std::clamp(((x - X_[a]) * ex + (y - Y_[a]) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        const double px = X_[a] + t * ex;
        const double py = Y_[a] + t * ey;
        const double distance = std::hypot(x - px, y - py);
        // The negative start lets the first edge win; on a tie the earlier edge stays, which also
        // decides whose plane is used beyond a hull corner.
        if (best.Distance < 0.0 || distance < best.Distance) {
            best = {distance, px, py, Z_[a] + t * (Z_[b] - Z_[a]), edge.Triangle};
        }
    }
    return best;
}

double TriangulatedSurface::Height(double x, double y) const {
    const int triangle = Locate(x, y);
    return triangle >= 0 ? PlaneHeight(triangle, x, y) : ExtrapolatedHeight(x, y);
}

double TriangulatedSurface::ClampedHeight(double x, double y) const {
    const int triangle = Locate(x, y);
    return triangle >= 0 ? PlaneHeight(triangle, x, y) : NearestOnHull(x, y).Z;
}

// Height passes outside points here, so they are located twice; the second walk starts at the hull
// triangle where the first ended.
double TriangulatedSurface::ExtrapolatedHeight(double x, double y) const {
    const int triangle = Locate(x, y);
    if (triangle >= 0) {
        return PlaneHeight(triangle, x, y);
    }
    return PlaneHeight(NearestOnHull(x, y).Triangle, x, y);
}

double TriangulatedSurface::OutsideDistance(double x, double y) const {
    return Locate(x, y) >= 0 ? 0.0 : NearestOnHull(x, y).Distance;
}

std::string TriangulatedSurface::Layout() const {
    std::string text = "triangulation of ";
    AppendInt(text, static_cast<std::int64_t>(TriangleCount()));
    text += " triangles, hull area ";
    AppendFixed(text, HullArea_, 3);
    return text;
}

}  // namespace velmora
