#pragma once
// The choices a height map is applied with, every one explicit and recorded in the output header:
// its units, what Z 0 is, what happens outside the probed area, and how a grid is interpolated.
//
// Units: the file's own when its format stores them (Candle: millimetres), else as given here,
// millimetres when not given. A program in the other unit gets the map converted, never mixed.
// Zero: Automatic takes the first probe for maps whose heights count from it (Candle), else the
// program's origin where it lies inside the map, else the first probe; Point takes (ZeroX, ZeroY),
// in the map's units; Absolute takes the heights as probed. Outside: Refuse (default) refuses the
// first program line whose warped X-Y lies more than MarginMm (millimetres, whatever the units)
// outside the map, and takes the boundary's height within the margin; Clamp takes the height at
// the nearest boundary point; Extrapolate continues the edge cell's slope for one cell, then
// refuses. Triangulate puts a triangulation over a grid's points too (a grid with missing cells).

#include <optional>

#include "heightmap/GridSurface.h"

namespace velmora {

enum class MapUnits { Millimetres, Inches };
enum class MapZero { Automatic, FirstProbe, Point, Absolute };
enum class OutsidePolicy { Refuse, Clamp, Extrapolate };

struct HeightMapSettings {
    std::optional<MapUnits> Units;  // empty: the file's own, or millimetres
    MapZero Zero = MapZero::Automatic;
    double ZeroX = 0.0;
    double ZeroY = 0.0;
    OutsidePolicy Outside = OutsidePolicy::Refuse;
    double MarginMm = 0.5;
    GridInterpolation Interpolation = GridInterpolation::Bilinear;
    bool Triangulate = false;
};

}  // namespace velmora
