#pragma once
// The centre of an arc as a machine works it out and checks it, in the arc's plane: from I/J/K
// the end must lie on the start's circle, from R the chord must fit the radius. Points are in the
// program's units, extended precision, as (U, V) in the plane's first and second axis
// (gcode/ModalState.h). A check that fails throws LineRefused (gcode/LineRefused.h) with the
// reason; nothing is refused for being small or large otherwise.

#include "gcode/ModalState.h"

namespace velmora {

struct PlanePoint {
    long double U = 0.0L;
    long double V = 0.0L;
};

// The arc ends where it starts, as written: it is a whole turn.
bool EndsWhereItStarts(PlanePoint start, PlanePoint end);

// Refuses an I/J/K arc whose end lies off the start's circle further than a machine allows.
// centre is relative to the start.
void CheckEndOnCircle(PlanePoint start, PlanePoint centre, PlanePoint end, LengthUnits units);

// The centre of an R arc, relative to its start: a negative R takes the long way round. Refuses
// an arc that ends where it starts, or whose radius is too small for its chord.
PlanePoint CentreFromRadius(PlanePoint start, PlanePoint end, long double r, bool clockwise,
                            LengthUnits units);

}  // namespace velmora
