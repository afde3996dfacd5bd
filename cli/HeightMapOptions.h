#pragma once
// The height-map options of velmora-cli (warp and map-info), read into the map's settings, and the
// map loaded from the file they name.
//
// --map-units mm|in, --map-zero first|X,Y|absolute (default: the first probe for maps that count
// from it, else the program's origin where it lies inside the map), --outside
// refuse|clamp|extrapolate, --margin MM (0 or more), --interpolation bilinear|bicubic and
// --triangulate. Any other value throws CliError naming the option. A file that cannot be read or
// used throws CliError with the reader's message, which names the file and line (exit status 2).

#include <optional>
#include <string>

#include "heightmap/HeightMap.h"

namespace velmora::cli {

struct HeightMapOptions {
    std::string File;  // empty: no map
    std::string Units;
    std::string Zero;
    std::string Outside = "refuse";
    std::string Margin = "0.5";
    std::string Interpolation = "bilinear";
    bool Triangulate = false;
};

HeightMapSettings ReadHeightMapSettings(const HeightMapOptions& options);

// The map the options name, or nullopt when they name none.
std::optional<HeightMap> LoadHeightMapOption(const HeightMapOptions& options);

}  // namespace velmora::cli
