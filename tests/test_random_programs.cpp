// Random programs of every construct the reader follows (support/RandomProgram.h), warped over a
// raised, a lowered and two domed surfaces with thresholds, passes, skews and ticks drawn from
// the seed: every program the run accepts must give an output that follows its source, sweeps
// all its arcs and never lies deeper than the source on the surface (support/PathCheck.h).
//
// A failure names the seed and shows the whole program with its settings and what the check found.
// VELMORA_RANDOM_SEED=<n> runs that seed alone, VELMORA_RANDOM_SEEDS=<count> seeds 1 to count (for
// a long run by hand); fuzz/fuzz_random_programs draws seeds without end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/RandomProgram.h"
#include "support/RandomWarpCase.h"

namespace velmora {
namespace {

constexpr std::uint64_t kSeedsPerModel = 75;
constexpr std::size_t kFailuresShown = 3;

class RandomProgramsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RandomProgramsTest, EveryAcceptedProgramIsFollowed) {
    std::uint64_t first = 1;
    std::uint64_t last = kSeedsPerModel;
    if (const char* count = std::getenv("VELMORA_RANDOM_SEEDS")) {
        last = std::strtoull(count, nullptr, 10);
    }
    if (const char* seed = std::getenv("VELMORA_RANDOM_SEED")) {
        first = last = std::strtoull(seed, nullptr, 10);
    }
    std::size_t accepted = 0;
    std::size_t refused = 0;
    std::vector<std::uint64_t> failedSeeds;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        const test::RandomWarpCase c = test::RunRandomWarpCase(seed, GetParam());
        ++(c.Refused ? refused : accepted);
        if (c.Passed()) {
            continue;
        }
        failedSeeds.push_back(seed);
        if (failedSeeds.size() <= kFailuresShown) {
            ADD_FAILURE() << c.Describe();
        }
    }
    std::string seeds;
    for (const std::uint64_t seed : failedSeeds) {
        // Appended, not `" " + std::to_string(...)`: GCC 12 at -O3 takes that for an overlapping copy.
        seeds += ' ';
        seeds += std::to_string(seed);
    }
    EXPECT_TRUE(failedSeeds.empty()) << failedSeeds.size() << " of " << accepted
                                     << " accepted programs fail the check, seeds" << seeds;
    // A run of refusals would check nothing at all.
    EXPECT_GT(accepted, 0u) << refused << " programs refused";
    RecordProperty("refused", static_cast<int>(refused));
}

INSTANTIATE_TEST_SUITE_P(Models, RandomProgramsTest,
                         ::testing::Range<std::size_t>(0, test::kRandomCaseModels.size()),
                         [](const auto& testCase) {
                             return std::string(test::kRandomCaseModels[testCase.param].Name);
                         });

// The generator's promises that the check relies on: the same seed gives the same program, and
// the program stays within its line budget.
TEST(RandomProgramTest, ASeedGivesOneProgramWithinItsLines) {
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        test::RandomProgramOptions options;
        options.Seed = seed;
        const std::vector<std::string> program = test::MakeRandomProgram(options);
        EXPECT_EQ(program, test::MakeRandomProgram(options)) << seed;
        EXPECT_GE(program.size(), options.MinLines) << seed;
        EXPECT_LE(program.size(), options.MaxLines) << seed;
        options.Seed = seed + 1000;
        EXPECT_NE(program, test::MakeRandomProgram(options)) << seed;
    }
}

}  // namespace
}  // namespace velmora
