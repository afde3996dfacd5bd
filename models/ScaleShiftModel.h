#pragma once
// "Scale & Shift": the depth times the factor P0 plus the shift P1, the same at every X and Y.
//
// Prepare keeps the two values as entered (any values, nothing is clamped); Evaluate gives the
// warped depth. Extended precision throughout.

#include "models/ModelInfo.h"

namespace velmora {

class ScaleShiftModel {
  public:
    void Prepare(const TParamValues& params) {
        Factor_ = params[0];
        Shift_ = params[1];
    }
    // Inline: the cheapest model should cost no call beyond the registry's dispatch.
    long double Evaluate(long double /*x*/, long double /*y*/, long double z) const {
        return z * Factor_ + Shift_;
    }

  private:
    // Zero until the first Prepare: every depth then becomes 0.
    long double Factor_ = 0.0L;
    long double Shift_ = 0.0L;
};

}  // namespace velmora
