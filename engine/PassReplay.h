#pragma once
// Whether a run with several passes can replay each segment soundly, decided before anything is
// written.
//
// Every later pass over a segment starts with the modes the segment started with (motion, plane,
// distances, canned-cycle values) from where the last pass ended. Its first move therefore starts
// somewhere the segment's author never programmed it from: it is accepted only when it is a
// straight move whose ends both lie above the threshold, so that it is written as one line to
// where the segment begins. Its start may be one the program has not said (after a homing or
// machine move), or lie below the threshold when the move rises straight up from it. A segment that gets
// later passes may not hold a line that changes where coordinates lie (G10, G92, G52, another work coordinate
// system, a tool length, a tool change), and every line of a later pass must read soundly from where that
// pass stands (an R arc or an arc's centre from another start may not). The segments are read as the run
// reads them, in table order, each over the passes it gets; a segment none of whose moves reaches the
// threshold gets one pass only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/RunSettings.h"
#include "gcode/ProgramCheck.h"
#include "gcode/SegmentScan.h"

namespace velmora {

// axesSet: as the program check found them. Gives the first line that passes cannot replay,
// naming the segment and the pass, or nothing; nothing at once for a single pass. When
// stopRequested answers true the reading ends there with nothing.
std::optional<ProgramRefusal> CheckPassReplay(ProgramLines lines, const SegmentTable& segments,
                                              const std::array<bool, 3>& axesSet, const RunSettings& settings,
                                              const CheckStopRequest& stopRequested = {});

}  // namespace velmora
