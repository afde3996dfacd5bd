/*
 * Changes a depth according to where the point falls between two nested shapes. Prepare fixes the
 * centre, sizes, depth and exponent; Evaluate turns the offset from the centre into a ramp value,
 * tests outside, band and inside in that order, and applies the profile. The sign of dZ picks
 * between two formulas in each zone.
 */
#include "models/ShapeModels.h"

#include <cmath>

#include "models/ParamClamp.h"
#include "models/ProfilePower.h"
#include "models/Ramps.h"
#include "util/MathConstants.h"

namespace velmora {

void ShapeModel::Prepare(const TParamValues& params) {
    CentreX_ = params[0];
    CentreY_ = params[1];
    long double sizeX = params[2];
    long double sizeY = params[3];
    long double border = params[4];
    for (long double* size : {&sizeX, &sizeY, &border}) {
        // An entered size of -5 becomes 5 here, but 0.001 in the other branch.
        if (Kind_.SizesAsMagnitudes) {
            ClampMagnitude(*size, 0.001, 10000.0);
        } else {
            ClampParam(*size, 0.001, 10000.0);
        }
    }
    DZ_ = params[5];
    NegativeDZ_ = DZ_ < 0.0L;
    N_ = params[6];
    // Edgeover never reads N_, so it stays as entered; the others need a positive exponent, since
    // their cosine falls to about 0 at a band edge.
    if (Kind_.Profile != ShapeProfile::Edgeover) {
        ClampParam(N_, 0.1, Kind_.MaxN);
    }
    InnerX_ = static_cast<double>(sizeX);
    InnerY_ = static_cast<double>(sizeY);
    // The sums are formed in extended precision and only then rounded, as the ramps take doubles.
    OuterX_ = static_cast<double>(sizeX + border);
    OuterY_ = static_cast<double>(sizeY + border);
}

long double ShapeModel::Evaluate(long double x, long double y, long double z) const {
    const double dx = static_cast<double>(x - CentreX_);
    const double dy = static_cast<double>(y - CentreY_);
    const double ramp = Kind_.Ramp == ShapeRamp::Elliptical
                            ? EllipticalRamp(dx, dy, InnerX_, InnerY_, OuterX_, OuterY_)
                            : RectangularRamp(dx, dy, InnerX_, InnerY_, OuterX_, OuterY_);
    const long double r = ramp;

    // Outside is tested before the band, so r = 1 is outside whatever the profile.
    if (r >= 1.0L) {
        return NegativeDZ_ ? z : z - DZ_;
    }
    if (r > 0.0L) {
        switch (Kind_.Profile) {
            case ShapeProfile::Roundover: {
                // With dZ = 2, N = 1 and r = 0.5, p is about 0.707 and the depth drops by about
                // 0.586; with dZ = -2 it drops by about 1.414.
                const long double p = ProfilePower(std::cos((kPi * r) / 2.0L), N_);
                return NegativeDZ_ ? z + DZ_ * p : z - (1.0L - p) * DZ_;
            }
            case ShapeProfile::Edgeover:
                return NegativeDZ_ ? z + (1.0L - r) * DZ_ : z - r * DZ_;
            case ShapeProfile::Frame: {
                // The cosine peaks at 1 for r = 0.5 and nears 0 at both edges, so the ridge meets
                // the flat depths on either side without a step.
                const long double p = ProfilePower(std::cos((r - 0.5L) * kPi), N_);
                return NegativeDZ_ ? z + DZ_ * p : z - (1.0L - p) * DZ_;
            }
        }
    }
    // Inside the inner shape.
    switch (Kind_.Profile) {
        case ShapeProfile::Roundover:
        case ShapeProfile::Edgeover:
            return NegativeDZ_ ? z + DZ_ : z;
        case ShapeProfile::Frame:
            return NegativeDZ_ ? z : z - DZ_;
    }
    return z;
}

}  // namespace velmora
