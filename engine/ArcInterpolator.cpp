#include "engine/ArcInterpolator.h"

#include <cmath>

#include "util/MathConstants.h"

namespace velmora {
namespace {

enum class Sweep { CounterClockwise, Clockwise };

int WarpArc(Sweep direction, StepBuffers& buffers, const InterpolationContext& context, bool selected,
            long double lastX, long double lastY, long double lastZ, long double targetX,
            long double targetY, long double targetZ, long double arcI, long double arcJ,
            long double passScale) {
    // 1-2. The circle: centre from the start's offsets, radius the start's distance from it. The
    //      target's own distance from the centre is never used.
    const long double radius = std::sqrt(arcI * arcI + arcJ * arcJ);
    const long double centreX = lastX + arcI;
    const long double centreY = lastY + arcJ;

    // 3-4. Start and end angle, the end brought above the start (no tolerance).
    const long double a0 = VectorAngle(-arcI, -arcJ);
    long double a1 = VectorAngle(targetX - centreX, targetY - centreY);
    bool wholeTurn = false;
    if (a1 <= a0) {
        wholeTurn = a1 == a0;
        a1 = a1 + kTwoPi;
    }

    // A target at the start's angle is a whole circle in either direction; clockwise it sweeps
    // the same turn as counter-clockwise, rather than nothing at all.
    long double sweep = a1 - a0;
    if (direction == Sweep::Clockwise && !wholeTurn) {
        sweep = kTwoPi - (a1 - a0);
    }

    // 5. Step count: the arc length over the accuracy, truncated, kept inside the buffers.
    long double count = std::trunc(radius * sweep / context.XYAccuracy);
    if (!(count >= 1.0L)) {  // also catches NaN from coordinates beyond any machine's reach
        count = 1.0L;
    } else if (count > static_cast<long double>(kMaxArcSteps)) {
        count = static_cast<long double>(kMaxArcSteps);
    }
    const int steps = static_cast<int>(count);

    // 6-7.
    const long double dZ = (targetZ - lastZ) / steps;
    buffers.StepX[0] = lastX;
    buffers.StepY[0] = lastY;
    buffers.StepZ[0] = lastZ;

    // 8. Each step from the start angle and its index; the threshold is tested on each step's
    //    own helical depth.
    const long double stepAngle = sweep / steps;
    for (int j = 1; j <= steps; ++j) {
        const long double a =
            direction == Sweep::CounterClockwise ? a0 + j * stepAngle : a0 - j * stepAngle;
        const long double x = radius * std::cos(a) + centreX;
        const long double y = radius * std::sin(a) + centreY;
        const long double z = lastZ + j * dZ;
        buffers.StepX[j] = x;
        buffers.StepY[j] = y;
        buffers.StepZ[j] = (selected && z <= context.WarpThreshold)
                               ? context.Model.EvaluateModel(x, y, z) * passScale
                               : z;
    }
    return steps;
}

}  // namespace

long double VectorAngle(long double x, long double y) {
    long double angle = std::atan2(y, x);
    if (angle < 0.0L) {
        angle = angle + kTwoPi;
    }
    return angle;
}

int WarpCCWArc(StepBuffers& buffers, const InterpolationContext& context, bool selected,
               long double lastX, long double lastY, long double lastZ, long double targetX,
               long double targetY, long double targetZ, long double arcI, long double arcJ,
               long double passScale) {
    return WarpArc(Sweep::CounterClockwise, buffers, context, selected, lastX, lastY, lastZ, targetX,
                   targetY, targetZ, arcI, arcJ, passScale);
}

int WarpCWArc(StepBuffers& buffers, const InterpolationContext& context, bool selected,
              long double lastX, long double lastY, long double lastZ, long double targetX,
              long double targetY, long double targetZ, long double arcI, long double arcJ,
              long double passScale) {
    return WarpArc(Sweep::Clockwise, buffers, context, selected, lastX, lastY, lastZ, targetX, targetY,
                   targetZ, arcI, arcJ, passScale);
}

}  // namespace velmora
