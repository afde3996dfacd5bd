#include "engine/ArcInterpolator.h"

#include <cmath>

#include "engine/Threshold.h"
#include "util/MathConstants.h"

namespace velmora {
namespace {

enum class Sweep { CounterClockwise, Clockwise };

// Steps 1-4 of the cut: the circle and the sweep. wholeTurn: the caller knows that the arc ends
// where it starts; otherwise a target at exactly the start's angle is taken as a whole turn.
ArcPath PathOf(Sweep direction, ArcPlane plane, const std::array<long double, 3>& start,
               const std::array<long double, 3>& target, long double offsetU, long double offsetV,
               bool wholeTurn) {
    ArcPath path;
    path.Axes = AxesOf(plane);
    path.Clockwise = direction == Sweep::Clockwise;
    const long double lastU = start[path.Axes.U];
    const long double lastV = start[path.Axes.V];
    path.StartW = start[path.Axes.W];
    path.EndW = target[path.Axes.W];

    // 1-2. The circle: centre from the start's offsets, radius the start's distance from it. The
    //      target's own distance from the centre is never used.
    path.Radius = std::sqrt(offsetU * offsetU + offsetV * offsetV);
    path.CentreU = lastU + offsetU;
    path.CentreV = lastV + offsetV;

    // 3-4. Start and end angle, the end brought above the start (no tolerance). An end known to
    //      be the start is a whole turn whatever its angle's rounding says.
    const long double a0 = VectorAngle(-offsetU, -offsetV);
    long double a1 = a0 + kTwoPi;
    if (!wholeTurn) {
        a1 = VectorAngle(target[path.Axes.U] - path.CentreU, target[path.Axes.V] - path.CentreV);
        if (a1 <= a0) {
            wholeTurn = a1 == a0;
            a1 = a1 + kTwoPi;
        }
    }

    // A target at the start's angle is a whole circle in either direction; clockwise it sweeps
    // the same turn as counter-clockwise, rather than nothing at all.
    path.StartAngle = a0;
    path.Sweep = a1 - a0;
    if (direction == Sweep::Clockwise && !wholeTurn) {
        path.Sweep = kTwoPi - (a1 - a0);
    }
    return path;
}

int WarpArc(Sweep direction, ArcPlane plane, StepBuffers& buffers, const InterpolationContext& context,
            bool selected, const std::array<long double, 3>& start, const std::array<long double, 3>& target,
            long double offsetU, long double offsetV, bool wholeTurn, long double passScale,
            ArcStepReceiver* receiver) {
    const ArcPath path = PathOf(direction, plane, start, target, offsetU, offsetV, wholeTurn);
    const PlaneAxes axes = path.Axes;
    const long double radius = path.Radius;
    const long double centreU = path.CentreU;
    const long double centreV = path.CentreV;
    const long double a0 = path.StartAngle;
    const long double sweep = path.Sweep;
    const long double lastW = path.StartW;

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
    //    own depth. A step needs nothing of the others, so they may be computed in any order.
    //    An arc that turns through the same angles as a recent one takes their cosines and sines.
    const long double stepAngle = sweep / steps;
    const ArcTurnKey key{a0, stepAngle, direction == Sweep::Clockwise, steps};
    const ArcTurn* const known = context.Turns != nullptr ? context.Turns->Find(key) : nullptr;
    ArcTurn* const filling =
        context.Turns != nullptr && known == nullptr ? context.Turns->Claim(key) : nullptr;
    auto step = [&](int j) {
        long double cosine;
        long double sine;
        if (known != nullptr) {
            cosine = known->Cos[j];
            sine = known->Sin[j];
        } else {
            const long double a =
                direction == Sweep::CounterClockwise ? a0 + j * stepAngle : a0 - j * stepAngle;
            cosine = std::cos(a);
            sine = std::sin(a);
            if (filling != nullptr) {
                filling->Cos[j] = cosine;
                filling->Sin[j] = sine;
            }
        }
        std::array<long double, 3> point{};
        point[axes.U] = radius * cosine + centreU;
        point[axes.V] = radius * sine + centreV;
        point[axes.W] = lastW + j * dW;
        const long double x = point[0];
        const long double y = point[1];
        const long double z = point[2];
        buffers.StepX[j] = x;
        buffers.StepY[j] = y;
        const bool warped = selected && AtOrBelowThreshold(z, context.WarpThreshold);
        buffers.StepZ[j] = warped ? context.Model.EvaluateModel(x, y, z) * passScale : z;
        buffers.StepWarped[j] = warped;
    };
    if (receiver == nullptr) {
        ForEachStep(context, 1, steps, step);
    } else {
        receiver->Begin(steps);
        ForEachStepInOrder(context, 1, steps, step,
                           [receiver](int from, int to) { receiver->Steps(from, to); });
    }
    // Every step is computed: a receiver that threw has left the table unkept.
    if (filling != nullptr) {
        context.Turns->Keep(*filling);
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

namespace {

// The arc's offsets in its plane's two axes, handed on; receiver may be null.
int WarpArcMoveTo(StepBuffers& buffers, const InterpolationContext& context, bool selected,
                  const ArcMove& arc, long double passScale, ArcStepReceiver* receiver) {
    const PlaneAxes axes = AxesOf(arc.Plane);
    return WarpArc(arc.Clockwise ? Sweep::Clockwise : Sweep::CounterClockwise, arc.Plane, buffers, context,
                   selected, arc.Start, arc.Target, arc.CentreOffset[axes.U], arc.CentreOffset[axes.V],
                   arc.WholeTurn, passScale, receiver);
}

}  // namespace

int WarpArcMove(StepBuffers& buffers, const InterpolationContext& context, bool selected, const ArcMove& arc,
                long double passScale) {
    return WarpArcMoveTo(buffers, context, selected, arc, passScale, nullptr);
}

int WarpArcMove(StepBuffers& buffers, const InterpolationContext& context, bool selected, const ArcMove& arc,
                long double passScale, ArcStepReceiver& receiver) {
    return WarpArcMoveTo(buffers, context, selected, arc, passScale, &receiver);
}

ArcPath ArcPathOf(const ArcMove& arc) {
    const PlaneAxes axes = AxesOf(arc.Plane);
    return PathOf(arc.Clockwise ? Sweep::Clockwise : Sweep::CounterClockwise, arc.Plane, arc.Start,
                  arc.Target, arc.CentreOffset[axes.U], arc.CentreOffset[axes.V], arc.WholeTurn);
}

std::array<long double, 3> ArcPath::PointAt(long double t) const {
    const long double a = Clockwise ? StartAngle - t * Sweep : StartAngle + t * Sweep;
    std::array<long double, 3> point{};
    point[Axes.U] = Radius * std::cos(a) + CentreU;
    point[Axes.V] = Radius * std::sin(a) + CentreV;
    point[Axes.W] = StartW + t * (EndW - StartW);
    return point;
}

}  // namespace velmora
