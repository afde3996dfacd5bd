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

#include <cmath>

#include "engine/Interpolation.h"
#include "engine/StepBuffers.h"
#include "engine/Threshold.h"
#include "models/ModelRegistry.h"

namespace velmora {

// WarpLinearMove for a move longer than one step along X or Y.
int WarpLongLinearMove(StepBuffers& buffers, const InterpolationContext& context, bool selected,
                       long double lastX, long double lastY, long double lastZ, long double targetX,
                       long double targetY, long double targetZ, long double passScale);

// Inline for the one-step move, the most common in finely cut programs: its seven extended-precision
// arguments cost more to hand over than its work.
inline int WarpLinearMove(StepBuffers& buffers, const InterpolationContext& context, bool selected,
                          long double lastX, long double lastY, long double lastZ, long double targetX,
                          long double targetY, long double targetZ, long double passScale) {
    if (std::fabs(targetX - lastX) <= context.XYAccuracy &&
        std::fabs(targetY - lastY) <= context.XYAccuracy) {
        buffers.StepX[1] = targetX;
        buffers.StepY[1] = targetY;
        buffers.StepWarped[1] = selected && AtOrBelowThreshold(targetZ, context.WarpThreshold);
        buffers.StepZ[1] = buffers.StepWarped[1]
                               ? context.Model.EvaluateModel(targetX, targetY, targetZ) * passScale
                               : targetZ;
        return 1;
    }
    return WarpLongLinearMove(buffers, context, selected, lastX, lastY, lastZ, targetX, targetY, targetZ,
                              passScale);
}

}  // namespace velmora
