#pragma once
// One random program warped and its output checked, everything drawn from a seed: the program
// (support/RandomProgram.h), the run's accuracy, threshold, passes, skew and ticks, then the
// warp run and the path check of its output (support/PathCheck.h, sweep and drops included).
//
// The surface is one of a few fixed models (kRandomCaseModels): a dome, a dome sunk below the
// stock, the stock lowered and the stock raised. The threshold is 0 on most seeds, and always
// below the programs' safe height; the passes 1, 2 or 2.5; the skew mostly off. A program the run
// refuses gives no check; Describe says what a developer needs to run a case again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PathCheck.h"

namespace velmora::test {

struct RandomCaseModel {
    const char* Name;   // a short name for test names and reports
    const char* Model;  // the model's name in the registry
    std::vector<std::pair<std::string, long double>> Params;
};

extern const std::vector<RandomCaseModel> kRandomCaseModels;

struct RandomWarpCase {
    std::uint64_t Seed = 0;
    std::size_t ModelIndex = 0;
    std::vector<std::string> Program;
    float Accuracy = 0.25f;
    float Threshold = 0.0f;
    float Passes = 1.0f;
    float Skew = 0.0f;
    std::vector<bool> Ticks;
    bool Refused = false;
    std::string Refusal;              // the check's message for a refused program
    std::vector<std::string> Output;  // the warped program of an accepted one
    PathCheckReport Report;           // of its check

    bool Passed() const { return Refused || Report.Passed(); }
    // The seed, model, settings and ticks, the program line by line (numbered from 0) and the check's
    // summary.
    std::string Describe() const;
};

// modelIndex: an index in kRandomCaseModels.
RandomWarpCase RunRandomWarpCase(std::uint64_t seed, std::size_t modelIndex);

}  // namespace velmora::test
