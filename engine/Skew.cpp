/*
 * Shears X in place, so a second call would shear it again.
 */
#include "engine/Skew.h"

namespace velmora {

void SkewParsedLine(ParsedLine& line, long double skewSine) {
    line.X = line.X - line.Y * skewSine;
    line.XInUse = true;
}

}  // namespace velmora
