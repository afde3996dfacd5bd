#pragma once
// The surface over scattered probe points: their Delaunay triangulation, linear in each triangle.
//
// A query starts from the triangle the last query on this thread ended in and walks across
// edges towards the point, so that queries along a toolpath cost a few orientation tests each.
// Outside the convex hull the nearest hull point gives the clamped height, and the plane of the
// hull triangle nearest the point gives the extrapolated one. Points all on one line have no
// surface: the constructor throws std::invalid_argument.

#include <array>
#include <vector>

#include "heightmap/DelaunayTriangles.h"
#include "heightmap/MapSurface.h"
#include "heightmap/ProbeData.h"

namespace velmora {

class TriangulatedSurface final : public MapSurface {
  public:
    explicit TriangulatedSurface(const std::vector<ProbePoint>& points);

    double Height(double x, double y) const override;
    double ClampedHeight(double x, double y) const override;
    double ExtrapolatedHeight(double x, double y) const override;
    double OutsideDistance(double x, double y) const override;
    double CellSize() const override { return CellSize_; }
    MapExtent Extent() const override { return Extent_; }
    std::string Layout() const override;
    // The walk to a point on an edge ends in either triangle, as the last query left it.
    bool AnswersDependOnQueryOrder() const override { return true; }

    std::size_t TriangleCount() const { return Mesh_.Vertices.size(); }
    double HullArea() const { return HullArea_; }

  private:
    struct HullEdge {
        int Triangle = 0;
        int A = 0;  // vertices, counter-clockwise along the hull
        int B = 0;
    };
    struct Nearest {
        double Distance = 0.0;
        double X = 0.0;  // the nearest hull point
        double Y = 0.0;
        double Z = 0.0;
        int Triangle = 0;
    };

    // The triangle holding (x, y), or -1 outside the hull.
    int Locate(double x, double y) const;
    double PlaneHeight(int triangle, double x, double y) const;
    Nearest NearestOnHull(double x, double y) const;

    std::vector<double> X_;
    std::vector<double> Y_;
    std::vector<double> Z_;
    TriangleMesh Mesh_;
    std::vector<HullEdge> Hull_;
    MapExtent Extent_;
    double CellSize_ = 0.0;
    double HullArea_ = 0.0;
};

}  // namespace velmora
