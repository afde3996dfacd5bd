#pragma once
// Where a point lies between an inner and an outer shape, as a number from 0 to 1.
//
// In: the point's offsets DX, DY from the shapes' common centre, the inner shape's X and Y size and
// the outer shape's, all in G-code units. Out: 0 on or inside the inner shape, 1 on or outside the
// outer shape, in between the fraction of the way across the band. Everything is double precision
// and every intermediate result is rounded to double, so that a warped program comes out the same
// to the last digit on every machine and every build.
//
// Callers guarantee outer sizes at least 0.001 above the inner ones (the clamped border width);
// nothing here guards against a zero-width band.

namespace velmora {

// Half widths and half heights of two axis-parallel rectangles. In the corner regions the larger of
// the X and Y fractions wins, so the lines of equal value are rectangles with square corners.
// Exactly 0 on the inner rectangle and exactly 1 on the outer one.
double RectangularRamp(double DX, double DY, double InnerX, double InnerY, double OuterX, double OuterY);

// Semi-axes of two axis-parallel ellipses. The value is linear in the distance along the ray from
// the centre through the point, from where the ray meets the inner ellipse to where it meets the
// outer one. Exactly 0 at the centre and exact at both ellipses on the line DX = 0; elsewhere the
// ellipses are met to within rounding.
double EllipticalRamp(double DX, double DY, double InnerX, double InnerY, double OuterX, double OuterY);

}  // namespace velmora
