/*
 * Draws random arcs from a given start in a given plane, described either by centre offsets or by
 * a radius. Values are rounded to the given decimals first and the arc is judged by the rounded
 * numbers. A false result means the draw was refused, and arc may by then be partly filled.
 */
#include "RandomArc.h"

#include <algorithm>
#include <cmath>

#include "util/MathConstants.h"

namespace velmora::test {

bool DrawCentreArc(SeededRandom& random, const std::array<Fixed, 3>& start, ArcPlane plane, int decimals,
                   bool whole, ArcShape& arc) {
    const PlaneAxes axes = AxesOf(plane);
    const long double r = plane == ArcPlane::XY ? random.Between(0.5L, 8.0L) : random.Between(0.5L, 3.0L);
    // A quarter of the arcs start on an axis of their circle: one offset is 0 and may be left out.
    const long double a0 = random.Chance(0.25L) ? kPi / 2.0L * static_cast<long double>(random.Whole(0, 3))
                                                : random.Between(0.0L, kTwoPi);
    arc.Offset = {};
    // The offset leads from the start to the centre: with a0 at 0 and r at 2 the centre lies 2
    // below the start along U.
    arc.Offset[axes.U] = Rounded(-r * std::cos(a0), decimals);
    arc.Offset[axes.V] = Rounded(-r * std::sin(a0), decimals);
    // Rounding moves the centre, so the radius is taken again from the rounded offsets; the end
    // must lie on that circle.
    const long double radius = std::hypot(Real(arc.Offset[axes.U]), Real(arc.Offset[axes.V]));
    if (radius < 0.3L) {
        return false;
    }
    arc.End = start;
    if (whole) {
        return true;
    }
    const Fixed centreU = start[axes.U] + arc.Offset[axes.U];
    const Fixed centreV = start[axes.V] + arc.Offset[axes.V];
    const long double from = std::atan2(-Real(arc.Offset[axes.V]), -Real(arc.Offset[axes.U]));
    // Staying 5 degrees clear of a whole turn keeps the end apart from the start. At radius 0.3
    // that is a chord of about 0.026, which rounding can still bring under the 0.02 limit below.
    const long double angle = from + random.Between(5.0L, 355.0L) * kPi / 180.0L;
    arc.End[axes.U] = Rounded(Real(centreU) + radius * std::cos(angle), decimals);
    arc.End[axes.V] = Rounded(Real(centreV) + radius * std::sin(angle), decimals);
    const long double gap =
        std::fabs(std::hypot(Real(arc.End[axes.U] - centreU), Real(arc.End[axes.V] - centreV)) - radius);
    const long double chord =
        std::hypot(Real(arc.End[axes.U] - start[axes.U]), Real(arc.End[axes.V] - start[axes.V]));
    // A machine takes a gap of a thousandth of the radius, or of 0.00005 (inches) when that is more.
    return gap < kMostArcEndGap && gap <= std::max(0.00005L, radius / 1000.0L) && chord > 0.02L;
}

bool DrawRadiusArc(SeededRandom& random, const std::array<Fixed, 3>& start, ArcPlane plane, int decimals,
                   ArcShape& arc) {
    const PlaneAxes axes = AxesOf(plane);
    const long double length =
        plane == ArcPlane::XY ? random.Between(0.5L, 12.0L) : random.Between(0.5L, 4.0L);
    const long double direction = random.Between(0.0L, kTwoPi);
    arc.End = start;
    arc.End[axes.U] = Rounded(Real(start[axes.U]) + length * std::cos(direction), decimals);
    arc.End[axes.V] = Rounded(Real(start[axes.V]) + length * std::sin(direction), decimals);
    // Half the chord is the smallest radius that can join the two points, so the radius is scaled
    // from it, after rounding.
    const long double half =
        std::hypot(Real(arc.End[axes.U] - start[axes.U]), Real(arc.End[axes.V] - start[axes.V])) / 2.0L;
    if (half < 0.2L) {
        return false;
    }
    // A factor of 1 asks for a half circle, where any loss in rounding matters: a half chord of
    // 1.00004 cannot be spanned by a radius of 1.0000, and the last test refuses such a draw.
    const long double factor = random.Chance(0.2L) ? 1.0L : random.Between(1.02L, 3.0L);
    arc.Radius = Rounded(half * factor, decimals, true);
    return Real(arc.Radius) >= half;
}

}  // namespace velmora::test
