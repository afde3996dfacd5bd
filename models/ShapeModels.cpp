#include "models/ShapeModels.h"

#include <cmath>

#include "models/ParamClamp.h"
#include "models/Ramps.h"
#include "util/MathConstants.h"

namespace velmora {

void ShapeModel::Prepare(TParamValues& workParams) {
    for (int k = 2; k <= 4; ++k) {
        if (Kind_.SizesAsMagnitudes) {
            ClampMagnitude(workParams[k], 0.001, 10000.0);
        } else {
            ClampParam(workParams[k], 0.001, 10000.0);
        }
    }
    if (Kind_.Profile != ShapeProfile::Edgeover) {
        ClampParam(workParams[6], 0.1, Kind_.MaxN);
    }
    // The sums are formed in extended precision and only then rounded, as the ramps take doubles.
    OuterX = static_cast<double>(workParams[2] + workParams[4]);
    OuterY = static_cast<double>(workParams[3] + workParams[4]);
    NegativeDZ = workParams[5] < 0.0L;
}

long double ShapeModel::Evaluate(const TParamValues& workParams, long double x, long double y,
                                 long double z) const {
    const double dx = static_cast<double>(x - workParams[0]);
    const double dy = static_cast<double>(y - workParams[1]);
    const double innerX = static_cast<double>(workParams[2]);
    const double innerY = static_cast<double>(workParams[3]);
    const double ramp = Kind_.Ramp == ShapeRamp::Elliptical
                            ? EllipticalRamp(dx, dy, innerX, innerY, OuterX, OuterY)
                            : RectangularRamp(dx, dy, innerX, innerY, OuterX, OuterY);
    const long double r = ramp;
    const long double dZ = workParams[5];
    const long double n = workParams[6];

    // Outside is tested before the band, so r = 1 is outside whatever the profile.
    if (r >= 1.0L) {
        return NegativeDZ ? z : z - dZ;
    }
    if (r > 0.0L) {
        switch (Kind_.Profile) {
            case ShapeProfile::Roundover: {
                const long double p = std::pow(std::cos((kPi * r) / 2.0L), n);
                return NegativeDZ ? z + dZ * p : z - (1.0L - p) * dZ;
            }
            case ShapeProfile::Edgeover:
                return NegativeDZ ? z + (1.0L - r) * dZ : z - r * dZ;
            case ShapeProfile::Frame: {
                const long double p = std::pow(std::cos((r - 0.5L) * kPi), n);
                return NegativeDZ ? z + dZ * p : z - (1.0L - p) * dZ;
            }
        }
    }
    // Inside the inner shape.
    switch (Kind_.Profile) {
        case ShapeProfile::Roundover:
        case ShapeProfile::Edgeover:
            return NegativeDZ ? z + dZ : z;
        case ShapeProfile::Frame:
            return NegativeDZ ? z : z - dZ;
    }
    return z;
}

}  // namespace velmora
