#include "gcode/ArcCentre.h"

#include <algorithm>
#include <cmath>

#include "gcode/LineRefused.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

// How far an arc's radius may be off, as a machine allows it: 0.00005 in, or 0.00127 mm (the same
// length). Where the program does not set its units the smaller number is taken, so that nothing
// a machine in either unit would refuse is accepted.
constexpr long double kRadiusToleranceInch = 0.00005L;
constexpr long double kRadiusToleranceMm = 0.00127L;
// How far the end of an I/J/K arc may lie off the start's circle, as a machine allows it: 0.002 in
// or 0.02 mm, and beyond that up to a thousandth of the radius; a hundred times that tolerance
// is refused whatever the radius. CAM systems that write three decimals round the centre this
// far.
constexpr long double kEndRadiusToleranceInch = 0.002L;
constexpr long double kEndRadiusToleranceMm = 0.02L;
constexpr long double kRadiusRelativeTolerance = 0.001L;
// An arc whose end lies this close to its start, in each axis of its plane, ends where it starts:
// it is a whole circle. Far below the four decimals a CAM system writes, and above the error of
// holding a start as 64-bit and a target as extended precision.
constexpr long double kSamePointTolerance = 1e-7L;

long double RadiusTolerance(LengthUnits units) {
    return units == LengthUnits::Millimetres ? kRadiusToleranceMm : kRadiusToleranceInch;
}

long double EndRadiusTolerance(LengthUnits units) {
    return units == LengthUnits::Millimetres ? kEndRadiusToleranceMm : kEndRadiusToleranceInch;
}

}  // namespace

bool EndsWhereItStarts(PlanePoint start, PlanePoint end) {
    // Decided on the end point as written, never on angles computed from it: a whole circle is a
    // whole turn every time.
    return std::fabs(end.U - start.U) <= kSamePointTolerance &&
           std::fabs(end.V - start.V) <= kSamePointTolerance;
}

void CheckEndOnCircle(PlanePoint start, PlanePoint centre, PlanePoint end, LengthUnits units) {
    const long double startRadius = std::sqrt(centre.U * centre.U + centre.V * centre.V);
    const long double eu = end.U - (start.U + centre.U);
    const long double ev = end.V - (start.V + centre.V);
    const long double endRadius = std::sqrt(eu * eu + ev * ev);
    const long double difference = std::fabs(endRadius - startRadius);
    const long double larger = std::max(startRadius, endRadius);
    const long double endTolerance = EndRadiusTolerance(units);
    // Exactly at the tolerance is accepted.
    const long double beyond = difference - 1e-12L;
    if (beyond > 100.0L * endTolerance ||
        (beyond > endTolerance && beyond > kRadiusRelativeTolerance * larger)) {
        throw LineRefused(
            "the arc's end is not on its circle: its distance from the centre differs from the start's by " +
            FormatFixed(difference, 4) + "; a machine would refuse it");
    }
}

PlanePoint CentreFromRadius(PlanePoint start, PlanePoint end, long double r, bool clockwise,
                            LengthUnits units) {
    const long double du = end.U - start.U;
    const long double dv = end.V - start.V;
    const long double chord = std::sqrt(du * du + dv * dv);
    const long double radius = std::fabs(r);
    if (!(chord > 1e-9L)) {
        throw LineRefused("an arc given by its radius (R) that ends where it starts");
    }
    const long double half = chord / 2.0L;
    // Exactly at the tolerance is accepted, as machines do.
    if (half - radius > RadiusTolerance(units) + 1e-12L) {
        throw LineRefused("the radius R is too small for the arc's chord");
    }
    const long double h = radius > half ? std::sqrt(radius * radius - half * half) : 0.0L;
    // The centre lies left of the chord for a short counter-clockwise arc and a long clockwise
    // one, right of it otherwise.
    const bool left = clockwise == (r < 0.0L);
    const long double side = left ? 1.0L : -1.0L;
    const long double midU = start.U + du / 2.0L;
    const long double midV = start.V + dv / 2.0L;
    return {midU + side * h * (-dv / chord) - start.U, midV + side * h * (du / chord) - start.V};
}

}  // namespace velmora
