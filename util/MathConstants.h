#pragma once
// Mathematical constants of the warp arithmetic, in full extended precision.

namespace velmora {

inline constexpr long double kPi = 3.141592653589793238462643383279502884L;
inline constexpr long double kTwoPi = 2.0L * kPi;

}  // namespace velmora
