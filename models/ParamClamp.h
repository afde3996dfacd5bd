#pragma once
// The clamp every prepare step applies to its working parameters.
//
// In: one extended-precision working parameter and a range given in double precision. Out: the
// parameter, replaced by the clamped value. The comparison is made on the value rounded to double
// precision and that rounded value is what is stored back, so a parameter inside the range also
// loses its extended bits; the surfaces, and so the warped programs, depend on exactly these
// values. A NaN passes through unchanged (it is neither below nor above).

#include <cmath>

namespace velmora {

inline void ClampParam(long double& param, double lo, double hi) {
    double value = static_cast<double>(param);
    if (value < lo) {
        value = lo;
    } else if (value > hi) {
        value = hi;
    }
    param = value;
}

// Sizes that only make sense as magnitudes: the sign the user typed is dropped before the clamp.
inline void ClampMagnitude(long double& param, double lo, double hi) {
    param = std::fabs(param);
    ClampParam(param, lo, hi);
}

}  // namespace velmora
