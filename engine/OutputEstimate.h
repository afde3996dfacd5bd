#pragma once
// How many lines a run will write, estimated before it starts, so that a setting left over from
// another program (an XY Accuracy of 0.001 on a long toolpath) can be caught before it fills a
// disk.
//
// In: the check of the program as last scanned (its feed moves per segment), which segments are
// ticked, how many lines the source has and the run's settings. Out: per pass, the source's lines
// and, for each ticked segment, its feed moves' X-Y length over the XY Accuracy (no more steps a
// move than the step buffers hold), plus room for the header and a tenth more. It is an upper bound
// more than a forecast: feed moves above the threshold count as if warped, steps that a flat
// stretch of the surface merges count one by one, and every pass counts every line; only rapids are
// left out, as they mostly lie above the threshold. Never refuses anything; costs one pass over the
// segments, not over the lines.

#include <cstddef>
#include <vector>

#include "engine/RunSettings.h"
#include "gcode/ProgramCheck.h"

namespace velmora {

// A run is large enough to ask about first above kLargeOutputLines, or above kLargeOutputFactor
// times the source once it passes kGrownOutputLines: a short program's warped form is naturally
// many times longer than the program, and is no cause for a question until it is big.
inline constexpr double kLargeOutputLines = 5'000'000.0;
inline constexpr double kLargeOutputFactor = 20.0;
inline constexpr double kGrownOutputLines = 1'000'000.0;

double EstimateOutputLines(const ProgramCheckReport& check, const std::vector<bool>& selected,
                           std::size_t sourceLines, const RunSettings& settings);

// True when the estimate passes kLargeOutputLines, or passes both kGrownOutputLines and
// kLargeOutputFactor times the source's lines.
bool OutputLooksLarge(double estimate, std::size_t sourceLines);

}  // namespace velmora
