#pragma once
// "Height Map": leaves every depth as it is, so that a loaded height map (heightmap/HeightMap.h,
// attached to the registry) is the only change: the depth moves by the map's height there minus
// its height at the zero point. Any other model with a map attached is applied first, then the
// map. Without a map this model changes nothing; the front ends refuse to run it so.
//
// No parameters; nothing to clamp.

#include "models/ModelInfo.h"

namespace velmora {

class HeightMapModel {
  public:
    void Prepare(const TParamValues& /*params*/) {}
    long double Evaluate(long double /*x*/, long double /*y*/, long double z) const { return z; }
};

}  // namespace velmora
