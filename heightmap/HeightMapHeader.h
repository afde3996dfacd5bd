#pragma once
// The comment lines that record a height map in the warped program's header, and the test that
// finds them again in a program about to be warped (a map applied twice doubles every correction).
//
// The lines name the file (its last path component), its SHA-256, the format, the units and the
// program's, the zero point, the outside policy, the surface and the statistics; their numbers go
// through the one number format. FindHeightMapHeader looks at the program's opening lines only,
// where a header stands, and gives the 0-based index of the line that records a map, or -1.

#include <cstdint>
#include <string>
#include <vector>

#include "gcode/ProgramLines.h"
#include "heightmap/HeightMap.h"

namespace velmora {

std::vector<std::string> HeightMapHeaderLines(const HeightMap& map);

std::int32_t FindHeightMapHeader(ProgramLines lines);

}  // namespace velmora
