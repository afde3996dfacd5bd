#include "models/PlaneModel.h"

#include <cmath>

namespace velmora {

void PlaneModel::Prepare(TParamValues& workParams) {
    a = -workParams[3];
    b = -workParams[4];
    d = -(a * workParams[0] + b * workParams[1] + workParams[2]);
    workParams[5] = std::fabs(workParams[5]);
}

long double PlaneModel::Evaluate(const TParamValues& workParams, long double x, long double y,
                                 long double z) const {
    const long double maxDepth = workParams[5];
    const long double h = -(a * x + b * y + d);
    if (h >= 0.0L) {
        return z;
    }
    if (h > -maxDepth) {
        return z + h;
    }
    return z - maxDepth;
}

}  // namespace velmora
