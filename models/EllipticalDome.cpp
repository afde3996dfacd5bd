#include "models/EllipticalDome.h"

#include <cmath>

#include "models/ParamClamp.h"
#include "models/ProfilePower.h"
#include "util/MathConstants.h"

namespace velmora {

namespace {

// The dome divides by its radii, so they get a floor well above the common clamp's 0.001.
constexpr long double kMinRadius = 0.1L;

constexpr long double kHalfPi = kPi / 2.0L;

}  // namespace

void EllipticalDome::Prepare(const TParamValues& params) {
    CentreX_ = params[0];
    CentreY_ = params[1];
    RadiusX_ = params[2];
    RadiusY_ = params[3];
    ClampMagnitude(RadiusY_, 0.001, 10000.0);
    ClampMagnitude(RadiusX_, 0.001, 10000.0);
    if (RadiusX_ < kMinRadius) {
        RadiusX_ = kMinRadius;
    }
    if (RadiusY_ < kMinRadius) {
        RadiusY_ = kMinRadius;
    }
    DZ_ = params[4];
    NegativeDZ_ = DZ_ < 0.0L;
    KX_ = (kPi / 2.0L) / RadiusX_;
    KY_ = (kPi / 2.0L) / RadiusY_;
    N_ = params[5];
    ClampParam(N_, 0.1, 50.0);
}

long double EllipticalDome::Evaluate(long double x, long double y, long double z) const {
    const long double u = std::fabs(x - CentreX_);
    const long double v = std::fabs(y - CentreY_);
    const long double ux = u * KX_;
    const long double vy = v * KY_;
    // Beyond twice a radius the cosine turns positive again; those rings are outside the dome,
    // and there the cosine is not needed at all.
    if (u > 2.0L * RadiusX_ || v > 2.0L * RadiusY_) {
        return NegativeDZ_ ? z : z - DZ_;
    }
    const long double angle = std::sqrt(ux * ux + vy * vy);
    // π/2 rounded to extended precision lies above π/2 itself, and the angle stays below π·√2 (the
    // rings above end at twice the radii), short of 3π/2: from there on the cosine is negative, so
    // the point is outside, as the cosine would say, and the library call is saved.
    if (angle >= kHalfPi) {
        return NegativeDZ_ ? z : z - DZ_;
    }
    const long double c = std::cos(angle);
    if (c <= 0.0L) {
        return NegativeDZ_ ? z : z - DZ_;
    }
    const long double p = ProfilePower(c, N_);
    return NegativeDZ_ ? z + DZ_ * p : z - (1.0L - p) * DZ_;
}

}  // namespace velmora
