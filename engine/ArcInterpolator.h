#pragma once
// Cuts one circular (or helical) arc into warped steps along the circle.
//
// In the arc's plane (X-Y for G17), the centre is the start plus the arc's offsets and the radius
// is the start's distance from it. The sweep runs counter-clockwise (G3) or clockwise (G2) from
// the start's angle to the target's angle, a target at the start's angle making a whole turn
// either way. The arc is cut into trunc(length / XYAccuracy) steps, clamped into 1 .. 1999, with
// the axis across the plane (Z for G17) moving evenly from the start to the target; a step whose
// own Z lies at or below the threshold in a selected segment takes the model's warped Z times
// passScale. Steps are not merged. Returns N with the steps at 1..N.

#include <array>

#include "engine/Interpolation.h"
#include "engine/StepBuffers.h"
#include "gcode/ModalState.h"

namespace velmora {

// The angle of (x, y) counter-clockwise from +X, in radians from 0 to 2 pi.
long double VectorAngle(long double x, long double y);

// An arc in any plane, all in absolute X, Y, Z, cut in the plane's two axes (X-Y for G17, Z-X for
// G18, Y-Z for G19). The offsets are taken from the start, by axis (I, J, K); the one across the
// plane is not used. An arc marked as a whole turn sweeps one whole turn from the start, however
// its end's angle rounds.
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

// Takes an arc's steps as they are computed, on the thread that cuts the arc: Begin(N) once the
// number of steps is known and before any is computed, then Steps(from, to) for ranges that cover
// 1..N once, in order, each after its steps are in the buffers. Later steps may still be computed
// meanwhile, so a receiver reads only the steps it has been handed. A receiver may throw.
class ArcStepReceiver {
  public:
    virtual void Begin(int count) = 0;
    virtual void Steps(int from, int to) = 0;

  protected:
    ~ArcStepReceiver() = default;
};

// WarpArcMove, with the steps handed to receiver as they are computed: the same steps, so that a
// caller can write the first ones while the context's workers compute the rest.
int WarpArcMove(StepBuffers& buffers, const InterpolationContext& context, bool selected, const ArcMove& arc,
                long double passScale, ArcStepReceiver& receiver);

// The circle an arc runs on and how far it turns, as the steps above are cut from it: the centre
// and radius in the plane's two axes (U, V), the start angle counter-clockwise from U and the
// sweep in the arc's own direction, in radians (0 only for an arc of no radius).
struct ArcPath {
    PlaneAxes Axes{};
    bool Clockwise = false;
    long double CentreU = 0.0L;
    long double CentreV = 0.0L;
    long double Radius = 0.0L;
    long double StartAngle = 0.0L;
    long double Sweep = 0.0L;
    long double StartW = 0.0L;  // the axis across the plane, moving evenly from start to end
    long double EndW = 0.0L;

    // The point the fraction t (0 to 1) of the sweep along, in absolute X, Y, Z. Every point lies
    // on the circle: the end is where the last step goes, not necessarily the target as written.
    std::array<long double, 3> PointAt(long double t) const;
};

ArcPath ArcPathOf(const ArcMove& arc);

}  // namespace velmora
