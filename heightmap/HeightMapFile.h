#pragma once
// Reads a probe file of any of the known formats, chosen by its content, never by its name.
//
// The text is the whole file; file is the name messages give. The result holds at least three
// points, no two at the same X-Y (a point probed twice with the same height is kept once). A file
// that is none of the formats, or that breaks its format's rules, throws HeightMapError naming the
// file and the line or lines: fewer than 3 points, the same X-Y with two heights (both lines), a
// field that is not a number, NaN, a line with the wrong number of columns.

#include <string>
#include <string_view>

#include "heightmap/ProbeData.h"

namespace velmora {

ProbeData ReadProbeFile(std::string_view text, const std::string& file);

}  // namespace velmora
