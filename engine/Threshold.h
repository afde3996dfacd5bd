#pragma once
// The warp threshold: a point is warped only at or below it, and a move reaches the surface when
// the run hands it to an interpolator (or warps its end) because some of it lies at or below it.
// One test, used by the interpolators, the run and the check of passes alike.

#include "gcode/ProgramReader.h"

namespace velmora {

inline bool AtOrBelowThreshold(long double z, long double threshold) {
    return z <= threshold;
}

// A move from a position the program has not said, or one that must stay one line as written,
// or a hole whose place is not known: the run writes it as one line to its end point.
bool WrittenAsOneLine(const LineReading& reading);

// The run warps this move, or some of it, with the surface: a straight move or an arc from a known
// start that starts, ends or dips at or below the threshold; a hole whose bottom lies there; a
// move written as one line whose end is known there in absolute coordinates. A segment none of
// whose moves reaches the threshold gets no further passes. incremental: the distance mode the
// line is read in.
bool MoveReachesThreshold(const LineReading& reading, const long double& threshold, bool incremental);

}  // namespace velmora
