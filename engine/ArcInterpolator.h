#pragma once
// Cuts one circular (or helical) X-Y arc into warped steps along the circle.
//
// The centre is the start plus (arcI, arcJ); the radius is the start's distance from it. The
// sweep runs counter-clockwise (G3) or clockwise (G2) from the start's angle to the target's
// angle, a target at the start's angle making a whole turn either way. The arc is cut into
// trunc(length / XYAccuracy) steps, clamped into 1 .. 1999, with Z moving evenly from lastZ to
// targetZ; a step whose own Z lies at or below the threshold in a selected segment takes the
// model's warped Z times passScale. Steps are not merged. Returns N with the steps at 1..N.

#include <array>

#include "engine/Interpolation.h"
#include "engine/StepBuffers.h"
#include "gcode/ModalState.h"

namespace velmora {

// The angle of (x, y) counter-clockwise from +X, in radians from 0 to 2 pi.
long double VectorAngle(long double x, long double y);

int WarpCCWArc(StepBuffers& buffers, const InterpolationContext& context, bool selected, long double lastX,
               long double lastY, long double lastZ, long double targetX, long double targetY,
               long double targetZ, long double arcI, long double arcJ, long double passScale);

int WarpCWArc(StepBuffers& buffers, const InterpolationContext& context, bool selected, long double lastX,
              long double lastY, long double lastZ, long double targetX, long double targetY,
              long double targetZ, long double arcI, long double arcJ, long double passScale);

// An arc in any plane, all in absolute X, Y, Z: the same cut as the X-Y arcs above, in the plane's
// two axes (Z-X for G18, Y-Z for G19), with the axis across the plane moving evenly. The
// offsets are taken from the start, by axis (I, J, K); the one across the plane is not used. An arc
// marked as a whole turn sweeps one whole turn from the start, however its end's angle rounds.
struct ArcMove {
    ArcPlane Plane = ArcPlane::XY;
    bool Clockwise = false;
    std::array<long double, 3> Start{};
    std::array<long double, 3> Target{};
    std::array<long double, 3> CentreOffset{};
    bool WholeTurn = false;  // the arc ends where it starts: a whole turn, decided on the end point
};

int WarpArcMove(StepBuffers& buffers, const InterpolationContext& context, bool selected, const ArcMove& arc,
                long double passScale);

}  // namespace velmora
