#include "models/Ramps.h"

#include <cmath>

namespace velmora {

double RectangularRamp(double DX, double DY, double InnerX, double InnerY, double OuterX, double OuterY) {
    const double u = std::fabs(DX);
    const double v = std::fabs(DY);
    if (u >= OuterX) {
        return 1.0;
    }
    if (v >= OuterY) {
        return 1.0;
    }
    if (u <= InnerX && v <= InnerY) {
        return 0.0;
    }
    const double ry = (v - InnerY) / (OuterY - InnerY);
    const double rx = (u - InnerX) / (OuterX - InnerX);
    if (u < InnerX) {
        return ry;
    }
    if (v < InnerY) {
        return rx;
    }
    return rx > ry ? rx : ry;
}

namespace {

// Distance from the centre to where the ray of slope t (t >= 0, through the first quadrant) meets
// the ellipse with semi-axes a (along X) and b (along Y).
double RayToEllipse(double t, double a, double b) {
    const double tb = t / b;
    const double s = std::sqrt(1.0 / (tb * tb + 1.0 / (a * a)));
    const double ts = t * s;
    return std::sqrt(s * s + ts * ts);
}

}  // namespace

double EllipticalRamp(double DX, double DY, double InnerX, double InnerY, double OuterX, double OuterY) {
    const double u = std::fabs(DX);
    const double v = std::fabs(DY);
    // On the Y axis the slope v / u is undefined; there the ellipses are met at their Y semi-axes.
    if (u == 0.0) {
        if (v <= InnerY) {
            return 0.0;
        }
        if (v < OuterY) {
            return (v - InnerY) / (OuterY - InnerY);
        }
        return 1.0;
    }
    const double t = v / u;
    const double d1 = RayToEllipse(t, InnerX, InnerY);
    const double d2 = RayToEllipse(t, OuterX, OuterY);
    const double d = std::sqrt(u * u + v * v);
    if (d <= d1) {
        return 0.0;
    }
    if (d < d2) {
        return (d - d1) / (d2 - d1);
    }
    return 1.0;
}

}  // namespace velmora
