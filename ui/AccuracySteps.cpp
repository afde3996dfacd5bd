#include "ui/AccuracySteps.h"

#include <cmath>

std::vector<float> OneTwoFiveSteps(float from, float to) {
    std::vector<float> steps;
    if (!(from > 0.0f) || !(to >= from)) {
        return steps;
    }
    // Each value is formed from its decade in double and rounded once to float, so that 0.002 is
    // the float nearest 0.002, the same a field reads from the text "0.002".
    const int firstDecade = static_cast<int>(std::floor(std::log10(from))) - 1;
    const int lastDecade = static_cast<int>(std::ceil(std::log10(to))) + 1;
    for (int decade = firstDecade; decade <= lastDecade; ++decade) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const auto value = static_cast<float>(factor * std::pow(10.0, decade));
            if (value >= from * (1.0f - 1e-5f) && value <= to * (1.0f + 1e-5f)) {
                steps.push_back(value);
            }
        }
    }
    return steps;
}
