#pragma once
// What a loaded height map holds, in figures a user can check against the board: the points, the
// surface's layout, the extent, the heights, the least-squares plane with its tilt, how far the
// points lie from that plane, and the points that lie so far from it that they look like failed
// probes (glitches: a residual above five times the median residual), by file line.
//
// All lengths in the map's units; the tilt also as height change per 100 units along X and Y.
// Computed in extended precision about the points' centroid, so that a plane's tilt comes back to
// rounding and its residuals to zero. Nothing is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "heightmap/MapSurface.h"
#include "heightmap/ProbeData.h"

namespace velmora {

struct MapStatistics {
    std::size_t Points = 0;
    std::string Layout;
    MapExtent Extent;
    double ZMin = 0.0;
    double ZMax = 0.0;
    double ZMean = 0.0;
    double ZRms = 0.0;         // about the mean
    double PlaneSlopeX = 0.0;  // dZ/dX of the least-squares plane
    double PlaneSlopeY = 0.0;  // dZ/dY
    double TiltDegrees = 0.0;  // the plane's steepest angle against the X-Y plane
    double ResidualRms = 0.0;
    double ResidualMax = 0.0;  // the largest distance in Z from the plane
    std::vector<std::int32_t> GlitchLines;
};

MapStatistics ComputeMapStatistics(const std::vector<ProbePoint>& points, const MapSurface& surface);

// The statistics as text lines for listings and the window, lengths followed by unitName.
std::vector<std::string> DescribeMapStatistics(const MapStatistics& statistics, const std::string& unitName);

}  // namespace velmora
