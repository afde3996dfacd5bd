// Fuzz target: random programs warped and checked against their source, for runs far longer than
// test_random_programs makes (tests/support/RandomWarpCase.h: the generator, the settings drawn from
// the seed, the run and the path check with drops and sweep).
//
// The input is 9 bytes: the seed (little-endian) and the surface (any byte, taken modulo the
// number of surfaces). Property: a program the run accepts gives an output that follows its
// source. A failure prints the seed, the surface, the settings, the program and what the check
// found; VELMORA_RANDOM_SEED=<seed> tests/test_random_programs runs the same seed over every surface.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/FuzzCheck.h"
#include "support/RandomWarpCase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kInputBytes = 9;
    if (size != kInputBytes) {
        return -1;  // not a seed and a surface: kept out of the corpus
    }
    std::uint64_t seed = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        seed |= static_cast<std::uint64_t>(data[k]) << (8 * k);
    }
    const std::size_t model = data[8] % velmora::test::kRandomCaseModels.size();
    const velmora::test::RandomWarpCase c = velmora::test::RunRandomWarpCase(seed, model);
    if (!c.Passed()) {
        std::fprintf(stderr, "surface %zu, %s\n", model, c.Describe().c_str());
    }
    FUZZ_REQUIRE(c.Passed());
    return 0;
}
