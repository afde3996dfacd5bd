#pragma once
// Numbers in ranges from a seed, the same on every machine: a std::mt19937_64 whose numbers are
// mapped here rather than through the standard library's distributions, whose results differ
// between libraries.

#include <cstdint>
#include <random>

namespace velmora::test {

class SeededRandom {
  public:
    explicit SeededRandom(std::uint64_t seed) : Engine_(seed) {}

    // A number in [0, 1), from the top 53 bits.
    long double Unit() { return static_cast<long double>(Engine_() >> 11) / 9007199254740992.0L; }
    long double Between(long double lo, long double hi) { return lo + (hi - lo) * Unit(); }
    // A whole number from lo to hi, both included; the modulo's bias is far below what matters here.
    std::int64_t Whole(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(Engine_() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool Chance(long double p) { return Unit() < p; }

  private:
    std::mt19937_64 Engine_;
};

}  // namespace velmora::test
