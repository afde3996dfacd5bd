#pragma once
// One piece of a toolpath as a program line gives it, and where the piece passes in X and Y.
//
// A piece is a straight move, an arc, the end point of a move from an unknown start, or a canned-
// cycle hole; it is followed by a parameter t from 0 at its start to 1 at its end. Coordinates are
// the program's, in extended precision. An arc is circular in its plane, with the axis across the
// plane moving evenly (a helix): its radius is its start's distance from the centre, and it sweeps
// as G2 and G3 sweep, from the start's angle to the target's, a whole turn when the reader finds
// that the arc ends where it starts (LineReading::WholeCircle).

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "gcode/ModalState.h"
#include "gcode/ProgramReader.h"

namespace velmora::test {

enum class ElementKind { Straight, Arc, Point, Hole };

using Point3 = std::array<long double, 3>;
using Interval = std::pair<long double, long double>;  // of an element's parameter t, 0 to 1

struct PathElement {
    ElementKind Kind = ElementKind::Point;
    std::int32_t SourceLine = 0;
    bool Warpable = true;   // the run may put it on the surface: its segment is ticked, it is not kept
    bool FirstPass = true;  // read in its segment's first pass
    Point3 Start{};
    Point3 End{};
    // Arcs: the circle in the plane's axes U and V, and the axis W across it. The sweep is signed,
    // counter-clockwise positive.
    int U = kAxisX;
    int V = kAxisY;
    int W = kAxisZ;
    long double CentreU = 0.0L;
    long double CentreV = 0.0L;
    long double Radius = 0.0L;
    long double StartAngle = 0.0L;
    long double Sweep = 0.0L;
    // How far the target lies off the start's circle (rounding). The arc is modelled on the start's
    // circle, so near its end it may lie that far from where the run writes it.
    long double EndGap = 0.0L;
    // Holes: the bottom and the retract level.
    long double HoleZ = 0.0L;
    long double HoleR = 0.0L;

    Point3 At(long double t) const;
    // Whether Z rises or stays level all over the range (a point counts as level; a hole, which
    // plunges, does not).
    bool LevelOrClimbing(const Interval& range) const;
};

// Makes e, whose Start and End are set, the arc the reading describes. Gives how far the target
// lies off the start's circle.
long double ShapeArc(const LineReading& reading, PathElement& e);

// The parameter ranges over which the element passes within tol of (x, y) in X and Y (a point or
// a hole gives t = 1 when its end lies that close).
void CloseRanges(const PathElement& e, long double x, long double y, long double tol,
                 std::vector<Interval>& out);

// The element's distance from (x, y) in X-Y, and in closest the parameter where it is reached. An
// X-Y arc sure to stay farther than best is not measured (infinity); an arc out of the X-Y plane is
// measured at many points, which is enough for a report.
long double XYDistance(const PathElement& e, long double x, long double y, long double best,
                       long double& closest);

}  // namespace velmora::test
