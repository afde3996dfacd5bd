#include "models/EllipticalDome.h"

#include <cmath>

#include "models/ParamClamp.h"
#include "util/MathConstants.h"

namespace velmora {

namespace {

// The dome divides by its radii, so they get a floor well above the common clamp's 0.001.
constexpr long double kMinRadius = 0.1L;

}  // namespace

void EllipticalDome::Prepare(TParamValues& workParams) {
    long double& radiusX = workParams[2];
    long double& radiusY = workParams[3];
    ClampMagnitude(radiusY, 0.001, 10000.0);
    ClampMagnitude(radiusX, 0.001, 10000.0);
    if (radiusX < kMinRadius) {
        radiusX = kMinRadius;
    }
    if (radiusY < kMinRadius) {
        radiusY = kMinRadius;
    }
    NegativeDZ = workParams[4] < 0.0L;
    KX = (kPi / 2.0L) / radiusX;
    KY = (kPi / 2.0L) / radiusY;
    ClampParam(workParams[5], 0.1, 50.0);
}

long double EllipticalDome::Evaluate(const TParamValues& workParams, long double x, long double y,
                                     long double z) const {
    const long double dZ = workParams[4];
    const long double n = workParams[5];
    const long double u = std::fabs(x - workParams[0]);
    const long double v = std::fabs(y - workParams[1]);
    const long double ux = u * KX;
    const long double vy = v * KY;
    const long double c = std::cos(std::sqrt(ux * ux + vy * vy));
    // Beyond twice a radius the cosine turns positive again; those rings are outside the dome.
    if (c <= 0.0L || u > 2.0L * workParams[2] || v > 2.0L * workParams[3]) {
        return NegativeDZ ? z : z - dZ;
    }
    const long double p = std::pow(c, n);
    return NegativeDZ ? z + dZ * p : z - (1.0L - p) * dZ;
}

}  // namespace velmora
