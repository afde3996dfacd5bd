#include "engine/OutputEstimate.h"

#include <algorithm>

#include "engine/StepBuffers.h"

namespace velmora {

double EstimateOutputLines(const ProgramCheckReport& check, const std::vector<bool>& selected,
                           std::size_t sourceLines, const RunSettings& settings) {
    const double accuracy = std::max(static_cast<double>(settings.XYAccuracy), 0.001);
    // No move is cut into more steps than the step buffers hold.
    constexpr double kMostStepsAMove = std::max(kMaxLinearSteps, kMaxArcSteps);
    double steps = 0.0;
    const std::size_t segments = std::min(selected.size(), check.Feeds.size());
    for (std::size_t s = 0; s < segments; ++s) {
        if (selected[s]) {
            const SegmentFeed& feed = check.Feeds[s];
            steps += std::min(feed.Length / accuracy, static_cast<double>(feed.Moves) * kMostStepsAMove);
        }
    }
    const double passes = settings.RoughingPasses() + (settings.FinishingPassDue() ? 1 : 0);
    // Room for the header, and a tenth more for what later passes add around their segments (the
    // modes and the moves that take the tool back to a segment's start).
    constexpr double kHeaderLines = 50.0;
    constexpr double kPassRoom = 1.1;
    return kHeaderLines + passes * kPassRoom * (static_cast<double>(sourceLines) + steps);
}

bool OutputLooksLarge(double estimate, std::size_t sourceLines) {
    return estimate > kLargeOutputLines ||
           (estimate > kGrownOutputLines && estimate > kLargeOutputFactor * static_cast<double>(sourceLines));
}

}  // namespace velmora
