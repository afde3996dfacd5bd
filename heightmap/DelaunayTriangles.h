#pragma once
// The Delaunay triangulation of probe points in X-Y, as plain arrays the surface walks.
//
// Triangles are counter-clockwise; Neighbours[t][k] is the triangle across the edge opposite
// Vertices[t][k], or -1 where that edge lies on the convex hull. Vertex k is point k of the input.
// Points all on one line give no triangles. This is the only place that uses CGAL.

#include <array>
#include <vector>

#include "heightmap/ProbeData.h"

namespace velmora {

struct TriangleMesh {
    std::vector<std::array<int, 3>> Vertices;
    std::vector<std::array<int, 3>> Neighbours;
};

TriangleMesh DelaunayTriangles(const std::vector<ProbePoint>& points);

}  // namespace velmora
