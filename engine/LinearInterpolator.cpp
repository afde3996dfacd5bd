#include "engine/LinearInterpolator.h"

#include <cmath>

#include "engine/Threshold.h"

namespace velmora {

int WarpLongLinearMove(StepBuffers& buffers, const InterpolationContext& context, bool selected,
                       long double lastX, long double lastY, long double lastZ, long double targetX,
                       long double targetY, long double targetZ, long double passScale) {
    const ModelRegistry& model = context.Model;

    // 1. The move's extent.
    const long double dX = targetX - lastX;
    const long double dY = targetY - lastY;
    const long double dZ = targetZ - lastZ;

    // 2. Warped or not is decided for each point on its own depth, as for arcs: a ramp that
    //    crosses the threshold is warped only where it lies at or below it.
    const auto warpedAt = [&context, selected](long double z) {
        return selected && AtOrBelowThreshold(z, context.WarpThreshold);
    };

    // 3. A move no longer than one step along either axis never comes here: WarpLinearMove
    //    writes it as one step at its target.
    // 4. Step count: the X-Y length over the accuracy, halves to even, kept inside the buffers.
    const long double length = std::sqrt(dX * dX + dY * dY);
    long double count = std::nearbyint(length / context.XYAccuracy);
    if (!(count >= 1.0L)) {  // also catches NaN from coordinates beyond any machine's reach
        count = 1.0L;
    } else if (count > static_cast<long double>(kMaxLinearSteps)) {
        count = static_cast<long double>(kMaxLinearSteps);
    }
    const int steps = static_cast<int>(count);

    // 5. Increments per step.
    const long double u = dX / steps;
    const long double v = dY / steps;
    const long double w = dZ / steps;
    const long double s = std::sqrt(u * u + v * v);

    // 6. The start point is the reference for merging. In a warped segment it is where the tool
    //    stands: on the surface, or as programmed where the move starts above the threshold. In a
    //    segment that is not warped every step lies on the programmed line, so the model's value
    //    there only decides whether the first step is written, as it always has.
    buffers.StepX[0] = lastX;
    buffers.StepY[0] = lastY;
    buffers.StepDist[0] = 0.0L;
    buffers.StepZ[0] =
        selected && !warpedAt(lastZ) ? lastZ : model.EvaluateModel(lastX, lastY, lastZ) * passScale;

    // 7. Every step from the start and its index, never by adding increments up. A step's point
    //    and depth need nothing of the others, so they are computed first, in any order, into
    //    the step's own entry.
    //    A step that is not warped stays on the programmed line: a ramp is still a ramp (the tool
    //    must not plunge or climb to the target's depth at the first step).
    ForEachStep(context, 1, steps, [&](int j) {
        const long double x = lastX + j * u;
        const long double y = lastY + j * v;
        const long double z = lastZ + j * w;
        const long double lineZ = j == steps ? targetZ : z;
        const bool warped = warpedAt(lineZ);
        buffers.StepX[j] = x;
        buffers.StepY[j] = y;
        buffers.StepZ[j] = warped ? model.EvaluateModel(x, y, z) * passScale : lineZ;
        buffers.StepWarped[j] = warped;
    });
    //    Then, in order, a step that lies on the line from the point before the last kept one
    //    replaces the last kept one. Entry k is never above entry j, so step j is read before
    //    anything is written over it.
    int k = 0;
    for (int j = 1; j <= steps; ++j) {
        const long double x = buffers.StepX[j];
        const long double y = buffers.StepY[j];
        const long double stepZ = buffers.StepZ[j];
        const bool warped = buffers.StepWarped[j];
        const long double d = j * s;
        if (j >= 2) {
            const long double slopeA = (stepZ - buffers.StepZ[k]) / (d - buffers.StepDist[k]);
            const long double slopeB = (stepZ - buffers.StepZ[k - 1]) / (d - buffers.StepDist[k - 1]);
            if (std::fabs(slopeA - slopeB) > 0.0001L) {
                ++k;
            }
        } else {
            ++k;
        }
        buffers.StepX[k] = x;
        buffers.StepY[k] = y;
        buffers.StepZ[k] = stepZ;
        buffers.StepDist[k] = d;
        buffers.StepWarped[k] = warped;
    }
    // 8. The last step is always kept, so step k is the end of the move.
    return k;
}

}  // namespace velmora
