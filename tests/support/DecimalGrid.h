#pragma once
// Coordinates of generated programs as whole numbers of 0.00001, the finest decimal they write, so
// that what a program says and what it is taken to say never differ (increments and whole
// circles included). A value on the grid of d decimals is a multiple of GridStep(d).

#include <cmath>
#include <cstdint>

namespace velmora::test {

using Fixed = std::int64_t;
inline constexpr int kFinestDecimals = 5;
inline constexpr long double kFixedUnit = 100000.0L;

inline long double Real(Fixed value) {
    return static_cast<long double>(value) / kFixedUnit;
}

inline Fixed GridStep(int decimals) {
    Fixed step = 1;
    for (int d = decimals; d < kFinestDecimals; ++d) {
        step *= 10;
    }
    return step;
}

// The value on the grid of `decimals`, rounded to the nearest point or up.
inline Fixed Rounded(long double value, int decimals, bool up = false) {
    const long double steps = value * kFixedUnit / static_cast<long double>(GridStep(decimals));
    return static_cast<Fixed>(up ? std::ceil(steps) : std::nearbyint(steps)) * GridStep(decimals);
}

// The fewest decimals that write the value exactly.
inline int DecimalsNeeded(Fixed value) {
    int decimals = kFinestDecimals;
    while (decimals > 0 && value % GridStep(decimals - 1) == 0) {
        --decimals;
    }
    return decimals;
}

}  // namespace velmora::test
