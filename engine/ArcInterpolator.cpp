#include "engine/ArcInterpolator.h"

#include <cmath>

#include "util/MathConstants.h"

namespace velmora {
namespace {

enum class Sweep { CounterClockwise, Clockwise };

// wholeTurn: the caller knows that the arc ends where it starts. Otherwise a target at exactly the
// start's angle is taken as a whole turn.
int WarpArc(Sweep direction, ArcPlane plane, StepBuffers& buffers, const InterpolationContext& context,
            bool selected, const std::array<long double, 3>& start, const std::array<long double, 3>& target,
            long double offsetU, long double offsetV, bool wholeTurn, long double passScale) {
    const PlaneAxes axes = AxesOf(plane);
    const long double lastU = start[axes.U];
    const long double lastV = start[axes.V];
    const long double lastW = start[axes.W];

    // 1-2. The circle: centre from the start's offsets, radius the start's distance from it. The
    //      target's own distance from the centre is never used.
    const long double radius = std::sqrt(offsetU * offsetU + offsetV * offsetV);
    const long double centreU = lastU + offsetU;
    const long double centreV = lastV + offsetV;

    // 3-4. Start and end angle, the end brought above the start (no tolerance).
    //      An end known to be the start is a whole turn whatever its angle's rounding says.
    const long double a0 = VectorAngle(-offsetU, -offsetV);
    long double a1 = a0 + kTwoPi;
    if (!wholeTurn) {
        a1 = VectorAngle(target[axes.U] - centreU, target[axes.V] - centreV);
        if (a1 <= a0) {
            wholeTurn = a1 == a0;
            a1 = a1 + kTwoPi;
        }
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
    const long double dW = (target[axes.W] - lastW) / steps;
    buffers.StepX[0] = start[0];
    buffers.StepY[0] = start[1];
    buffers.StepZ[0] = start[2];

    // 8. Each step from the start angle and its index; the threshold is tested on each step's
    //    own depth.
    const long double stepAngle = sweep / steps;
    std::array<long double, 3> point{};
    for (int j = 1; j <= steps; ++j) {
        const long double a = direction == Sweep::CounterClockwise ? a0 + j * stepAngle : a0 - j * stepAngle;
        point[axes.U] = radius * std::cos(a) + centreU;
        point[axes.V] = radius * std::sin(a) + centreV;
        point[axes.W] = lastW + j * dW;
        const long double x = point[0];
        const long double y = point[1];
        const long double z = point[2];
        buffers.StepX[j] = x;
        buffers.StepY[j] = y;
        buffers.StepZ[j] =
            (selected && z <= context.WarpThreshold) ? context.Model.EvaluateModel(x, y, z) * passScale : z;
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

int WarpCCWArc(StepBuffers& buffers, const InterpolationContext& context, bool selected, long double lastX,
               long double lastY, long double lastZ, long double targetX, long double targetY,
               long double targetZ, long double arcI, long double arcJ, long double passScale) {
    return WarpArc(Sweep::CounterClockwise, ArcPlane::XY, buffers, context, selected, {lastX, lastY, lastZ},
                   {targetX, targetY, targetZ}, arcI, arcJ, false, passScale);
}

int WarpCWArc(StepBuffers& buffers, const InterpolationContext& context, bool selected, long double lastX,
              long double lastY, long double lastZ, long double targetX, long double targetY,
              long double targetZ, long double arcI, long double arcJ, long double passScale) {
    return WarpArc(Sweep::Clockwise, ArcPlane::XY, buffers, context, selected, {lastX, lastY, lastZ},
                   {targetX, targetY, targetZ}, arcI, arcJ, false, passScale);
}

}  // namespace velmora

namespace velmora {

int WarpArcMove(StepBuffers& buffers, const InterpolationContext& context, bool selected, const ArcMove& arc,
                long double passScale) {
    const PlaneAxes axes = AxesOf(arc.Plane);
    return WarpArc(arc.Clockwise ? Sweep::Clockwise : Sweep::CounterClockwise, arc.Plane, buffers, context,
                   selected, arc.Start, arc.Target, arc.CentreOffset[axes.U], arc.CentreOffset[axes.V],
                   arc.WholeTurn, passScale);
}

}  // namespace velmora
