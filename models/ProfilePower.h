#pragma once
// The power a profile raises its cosine to: c^n as std::pow gives it, in long double.
//
// In: c, a cosine (any finite value), and the profile's exponent n. Out: exactly std::pow(c, n).
// The default exponent is 1, and pow(c, 1) is c itself, so that case skips the library call that
// otherwise takes a good part of every warped step. Nothing is refused.

#include <cmath>

namespace velmora {

inline long double ProfilePower(long double c, long double n) {
    return n == 1.0L ? c : std::pow(c, n);
}

}  // namespace velmora
