/*
 * Triangulates the probes with CGAL and copies the result into index arrays free of CGAL types.
 * Each vertex carries its input index and each finite face gets a number, so corners and
 * neighbours become plain ints. One pass numbers the faces and a second copies them.
 */
#include "heightmap/DelaunayTriangles.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <utility>

namespace velmora {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, DataStructure>;

}  // namespace

TriangleMesh DelaunayTriangles(const std::vector<ProbePoint>& points) {
    std::vector<std::pair<Kernel::Point_2, int>> input;
    input.reserve(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        input.emplace_back(Kernel::Point_2(points[k].X, points[k].Y), static_cast<int>(k));
    }
    // Inserting the range lets CGAL sort the points spatially first, which keeps insertion fast.
    Delaunay triangulation(input.begin(), input.end());
    TriangleMesh mesh;
    // Below dimension 2 there are no finite faces to copy; the caller gets an empty mesh, not an
    // exception.
    if (triangulation.dimension() < 2) {
        return mesh;
    }
    int index = 0;
    // Every number must be set before the copy, since a face can border one visited later. Both
    // passes run in the same order, so face t lands at index t.
    for (auto face = triangulation.finite_faces_begin(); face != triangulation.finite_faces_end(); ++face) {
        face->info() = index++;
    }
    mesh.Vertices.reserve(static_cast<std::size_t>(index));
    mesh.Neighbours.reserve(static_cast<std::size_t>(index));
    for (auto face = triangulation.finite_faces_begin(); face != triangulation.finite_faces_end(); ++face) {
        std::array<int, 3> vertices{};
        std::array<int, 3> neighbours{};
        for (int k = 0; k < 3; ++k) {
            vertices[static_cast<std::size_t>(k)] = face->vertex(k)->info();
            // The four corners of a square give two triangles, each with one real neighbour and
            // two entries of -1.
            const auto across = face->neighbor(k);
            neighbours[static_cast<std::size_t>(k)] = triangulation.is_infinite(across) ? -1 : across->info();
        }
        mesh.Vertices.push_back(vertices);
        mesh.Neighbours.push_back(neighbours);
    }
    return mesh;
}

}  // namespace velmora
