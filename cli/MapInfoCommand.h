#pragma once
// `velmora-cli map-info FILE`: reads a height map as a warp would and prints what it holds: the
// format, the units, the zero point, the surface and the statistics (points, extent, heights, the
// least-squares plane and its tilt, residuals, glitches by file line). Exit status 0, or 2 with
// one message naming the file and line when it cannot be used.

#include "cli/HeightMapOptions.h"

namespace velmora::cli {

int RunMapInfo(const HeightMapOptions& options);

}  // namespace velmora::cli
