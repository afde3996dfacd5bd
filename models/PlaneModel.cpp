/*
 * Reduces a point and two slopes to plane coefficients once, so that an evaluation needs only a
 * height and two comparisons.
 */
#include "models/PlaneModel.h"

#include <cmath>

namespace velmora {

void PlaneModel::Prepare(const TParamValues& params) {
    A_ = -params[3];
    B_ = -params[4];
    D_ = -(A_ * params[0] + B_ * params[1] + params[2]);
    MaxDepth_ = std::fabs(params[5]);
}

long double PlaneModel::Evaluate(long double x, long double y, long double z) const {
    const long double h = -(A_ * x + B_ * y + D_);
    if (h >= 0.0L) {
        return z;
    }
    // With a limit of 5, h = -2 gives z - 2 and h = -8 gives z - 5.
    if (h > -MaxDepth_) {
        return z + h;
    }
    return z - MaxDepth_;
}

}  // namespace velmora
