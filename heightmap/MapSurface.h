#pragma once
// What a height map's surface answers, whether a grid or a triangulation: the height at a point
// of the probed area, at the nearest point of its boundary, or continued past the boundary along
// the slope of the edge cell (or edge triangle), and how far a point lies outside.
//
// All in the map's own units. Immutable once made, so that one surface may be shared by copies of
// the model registry and read from several threads.

#include <string>

namespace velmora {

struct MapExtent {
    double MinX = 0.0;
    double MaxX = 0.0;
    double MinY = 0.0;
    double MaxY = 0.0;
};

class MapSurface {
  public:
    virtual ~MapSurface() = default;

    // The height at a point inside the probed area; outside it, as ExtrapolatedHeight.
    virtual double Height(double x, double y) const = 0;
    // The height at the nearest point of the area's boundary (the point itself inside).
    virtual double ClampedHeight(double x, double y) const = 0;
    // Inside, Height; outside, the boundary's height continued along the edge cell's slope.
    virtual double ExtrapolatedHeight(double x, double y) const = 0;
    // 0 inside or on the boundary, else the distance to the nearest boundary point.
    virtual double OutsideDistance(double x, double y) const = 0;
    // The longest step that never passes a whole cell: the grid's smallest spacing, or the
    // triangulation's median edge.
    virtual double CellSize() const = 0;
    virtual MapExtent Extent() const = 0;
    // "grid 11 x 9, steps 5 x 5" or "triangulation of 120 triangles, hull area 812.5".
    virtual std::string Layout() const = 0;
    // True where a point on the border of two cells may get a different last bit depending on
    // the query made before it on the same thread.
    virtual bool AnswersDependOnQueryOrder() const { return false; }
};

}  // namespace velmora
