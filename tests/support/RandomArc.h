#pragma once
// Arcs drawn at random that a machine runs once they are written on the decimal grid
// (support/DecimalGrid.h), from a start in a plane (gcode/ModalState.h: U and V in the plane, W
// across it).
//
// A centre arc: offsets of the centre from the start (I/J/K of the plane's axes, at least 0.3 from
// it) and an end worked out on the circle, 5 to 355 degrees round, then rounded to the grid; the
// rounded end lies within kMostArcEndGap of the start's circle, and within a thousandth of the
// radius (or 0.00005, whichever is more: a machine's limit in inches), and more than 0.02 from the
// start.
// A whole circle ends at its start. A radius arc: an end at 0.4 or more from the start and a
// radius rounded up to the grid, at least half the chord (now and then a half circle). Radii are
// 0.5 to 8 in the X-Y plane and 0.5 to 3 in the others, so that an arc through Z stays near its
// depth. The end's W is the start's: a helix is the caller's.

#include <array>

#include "DecimalGrid.h"
#include "SeededRandom.h"
#include "gcode/ModalState.h"

namespace velmora::test {

// How far a rounded arc end may lie off its circle; a machine takes 0.001.
inline constexpr long double kMostArcEndGap = 0.0009L;

struct ArcShape {
    std::array<Fixed, 3> End{};
    std::array<Fixed, 3> Offset{};  // of the centre from the start, along U and V
    Fixed Radius = 0;               // of a radius arc, positive
};

// Each gives false when the draw does not make such an arc (rounding spoiled it): draw again.
bool DrawCentreArc(SeededRandom& random, const std::array<Fixed, 3>& start, ArcPlane plane, int decimals,
                   bool whole, ArcShape& arc);
bool DrawRadiusArc(SeededRandom& random, const std::array<Fixed, 3>& start, ArcPlane plane, int decimals,
                   ArcShape& arc);

}  // namespace velmora::test
