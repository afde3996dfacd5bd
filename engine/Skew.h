#pragma once
// The X-Y skew of an output line: a shear along X that grows with Y (X becomes X - Y * skewSine).
// Sets XInUse, so the sheared X is written wherever the line has a coordinate word.

#include "gcode/ParsedLine.h"

namespace velmora {

void SkewParsedLine(ParsedLine& line, long double skewSine);

}  // namespace velmora
