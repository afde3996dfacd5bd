#pragma once
// What the move interpolators read besides the move itself.

#include "models/ModelRegistry.h"

namespace velmora {

struct InterpolationContext {
    long double XYAccuracy;      // 0.001 to 1
    long double WarpThreshold;   // moves above this Z keep their depth
    const ModelRegistry& Model;  // prepared current model: EvaluateModel gives the warped Z
};

}  // namespace velmora
