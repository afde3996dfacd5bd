#include "engine/RunSettings.h"

#include <algorithm>
#include <cmath>

#include "util/MathConstants.h"

namespace velmora {

RunSettings RunSettings::FromFields(float accuracy, float threshold, float passes, float skewAngle,
                                    bool verbose) {
    RunSettings settings;
    // The accuracy is clamped in double precision, so its bounds are the doubles nearest to
    // 0.001 and 1, not extended ones.
    settings.XYAccuracy = std::clamp(std::fabs(static_cast<double>(accuracy)), 0.001, 1.0);
    settings.WarpThreshold = threshold;
    settings.Passes = std::clamp(std::fabs(static_cast<double>(passes)), 1.0, 100.0);
    settings.SkewAngle = skewAngle;
    settings.SkewSine = std::sin(settings.SkewAngle * kPi / 180.0L);
    settings.VerboseComments = verbose;
    return settings;
}

bool RunSettings::SkewActive() const {
    return std::fabs(SkewAngle) > 0.0005L;
}

bool RunSettings::MultiPass() const {
    return Passes > 1.01L;
}

int RunSettings::RoughingPasses() const {
    return static_cast<int>(std::trunc(Passes));
}

bool RunSettings::FinishingPassDue() const {
    return Passes - std::trunc(Passes) > 0.005L;
}

}  // namespace velmora
