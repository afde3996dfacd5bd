// The profiles' power skips the library call for the exponent 1 and must give what it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "models/ProfilePower.h"
#include "util/MathConstants.h"

namespace velmora {
namespace {

// Bit for bit: the warped depths, and so the written bytes, rest on these values.
bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;  // the 80-bit value, without the padding
}

TEST(ProfilePower, GivesWhatPowGivesForTheExponentOne) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> angle(-4.0, 4.0);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int k = 0; k < 1000000; ++k) {
        // Cosines as the profiles make them, with all 64 bits of the mantissa in use, and the
        // values at the ends of their range.
        const long double c = std::cos(static_cast<long double>(angle(random)) +
                                       static_cast<long double>(bits(random) >> 11) * 1e-30L);
        ASSERT_TRUE(SameBits(ProfilePower(c, 1.0L), std::pow(c, 1.0L))) << static_cast<double>(c);
    }
    for (const long double c : {0.0L, -0.0L, 1.0L, -1.0L, 1e-4000L, 0.5L}) {
        EXPECT_TRUE(SameBits(ProfilePower(c, 1.0L), std::pow(c, 1.0L))) << static_cast<double>(c);
    }
}

TEST(ProfilePower, CallsPowForEveryOtherExponent) {
    const long double c = std::cos(kPi / 7.0L);
    for (const long double n : {0.1L, 0.5L, 0.9999999999L, 1.0000000001L, 2.0L, 50.0L}) {
        EXPECT_TRUE(SameBits(ProfilePower(c, n), std::pow(c, n))) << static_cast<double>(n);
    }
}

}  // namespace
}  // namespace velmora
