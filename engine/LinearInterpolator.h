#pragma once
// Cuts one straight move into warped steps.
//
// The move runs from (lastX, lastY, lastZ) to the target. Its X-Y length is cut into steps of
// about XYAccuracy (rounded, halves to even, at most 1995 steps); each step's Z is the model's
// warped Z times passScale when the segment is selected and the step's own depth on the straight
// line lies at or below the threshold, else that depth (so a ramp stays a ramp, and a ramp that
// crosses the threshold is warped only below it). Steps lying on one straight line (in distance
// and Z) with their neighbours are merged. Moves no longer than XYAccuracy along both axes become one step.
// Returns N >= 1 with the steps in buffers at 1..N; step N is the target.

#include "engine/Interpolation.h"
#include "engine/StepBuffers.h"

namespace velmora {

int WarpLinearMove(StepBuffers& buffers, const InterpolationContext& context, bool selected,
                   long double lastX, long double lastY, long double lastZ, long double targetX,
                   long double targetY, long double targetZ, long double passScale);

}  // namespace velmora
