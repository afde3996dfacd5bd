/*
 * Runs one random program through the warp engine and checks the output against the source. The
 * seed fixes the program and the settings, and the index picks the model, so these two name a
 * case. RunRandomWarpCase prepares the model in a registry that both the engine and the path check
 * then use, and records what it drew as it goes; Describe turns that record into text from which a
 * failing case can be followed.
 */
#include "RandomWarpCase.h"

#include <algorithm>
#include <stdexcept>

#include "ModelFixture.h"
#include "RandomProgram.h"
#include "SeededRandom.h"
#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "util/NumberFormat.h"

namespace velmora::test {

// A case is named by its index here, so reordering entries changes what it means. The labels have
// to match the model's own exactly, or RunRandomWarpCase throws.
const std::vector<RandomCaseModel> kRandomCaseModels = {
    {"Dome",
     "Elliptical Dome",
     {{"X centre", 3.0L}, {"Y centre", -2.0L}, {"X Radius", 28.0L}, {"Y Radius", 22.0L}, {"dZ", 2.0L}}},
    {"SunkDome",
     "Elliptical Dome",
     {{"X centre", -4.0L}, {"Y centre", 5.0L}, {"X Radius", 20.0L}, {"Y Radius", 26.0L}, {"dZ", -1.5L}}},
    {"Lowered", "Scale & Shift", {{"Z Scale factor", 1.0L}, {"Z Shift", -1.0L}}},
    {"Raised", "Scale & Shift", {{"Z Scale factor", 1.0L}, {"Z Shift", 1.0L}}},
};

RandomWarpCase RunRandomWarpCase(std::uint64_t seed, std::size_t modelIndex) {
    RandomWarpCase c;
    c.Seed = seed;
    c.ModelIndex = modelIndex;
    RandomProgramOptions options;
    options.Seed = seed;
    c.Program = MakeRandomProgram(options);

    // The settings come from a stream of their own, so that the program stays the same whatever
    // is drawn here.
    SeededRandom random(seed ^ 0x5eed5e77116e5ULL);
    // A value listed twice is drawn twice as often: 0.25 comes up half the time.
    constexpr float kAccuracies[] = {0.1f, 0.25f, 0.25f, 0.5f};
    c.Accuracy = kAccuracies[random.Whole(0, 3)];
    // The highest, 1.25, lies below the default SafeZ of 5 that the program is made with; a
    // threshold above that would break the rule in RandomProgram.h.
    constexpr float kThresholds[] = {0.5f, -0.5f, 1.25f, -1.0f};
    c.Threshold = random.Chance(0.6L) ? 0.0f : kThresholds[random.Whole(0, 3)];
    constexpr float kPasses[] = {1.0f, 1.0f, 2.0f, 2.5f};
    c.Passes = kPasses[random.Whole(0, 3)];
    c.Skew = random.Chance(0.7L) ? 0.0f : static_cast<float>(random.Whole(-10, 10));
    const SegmentTable segments = ScanSegments(c.Program);
    const bool allTicked = random.Chance(0.75L);
    for (std::size_t k = 0; k < segments.size(); ++k) {
        c.Ticks.push_back(allTicked || random.Chance(0.5L));
    }

    ModelRegistry registry;
    const RandomCaseModel& model = kRandomCaseModels.at(modelIndex);
    PrepareNamedModel(registry, model.Model, {});
    TModelInfo info = registry.GetModelInfo();
    for (const auto& [label, value] : model.Params) {
        const auto at = std::find(info.Labels.begin(), info.Labels.end(), label);
        if (at == info.Labels.end()) {
            throw std::invalid_argument("no parameter " + label + " in " + model.Model);
        }
        // Labels and Params run in parallel, so a label's index is its value's index. Parameters
        // not listed keep what the prepared model gave them.
        info.Params[static_cast<std::size_t>(at - info.Labels.begin())] = value;
    }
    registry.PrepareModel(info);

    WarpEngine engine;
    engine.Settings = RunSettings::FromFields(c.Accuracy, c.Threshold, c.Passes, c.Skew, true);
    const WarpResult result = engine.Run(c.Program, segments, c.Ticks, registry);
    // A refused run is a result of its own: it returns with Output and Report untouched.
    if (!result.Check.CanWarp()) {
        c.Refused = true;
        c.Refusal = result.Check.Refusal ? result.Check.Refusal->Message() : "the check was stopped";
        return c;
    }
    // Taken from the engine's settings and not from the drawn fields, so that the check works with
    // the values the run used.
    PathCheckOptions check;
    check.Passes = engine.Settings.Passes;
    check.Threshold = engine.Settings.WarpThreshold;
    check.SkewSine = engine.Settings.SkewActive() ? engine.Settings.SkewSine : 0.0L;
    check.XYAccuracy = engine.Settings.XYAccuracy;
    c.Output = SplitLines(result.Output.Text);
    c.Report = CheckOutputFollowsSource(c.Program, segments, c.Ticks, c.Output, registry, check);
    return c;
}

std::string RandomWarpCase::Describe() const {
    const RandomCaseModel& model = kRandomCaseModels.at(ModelIndex);
    std::string text = "seed ";
    AppendInt(text, static_cast<std::int64_t>(Seed));
    text += ", model " + std::string(model.Model);
    for (const auto& [label, value] : model.Params) {
        text += ", " + label + "=" + FormatFixed(value, 3);
    }
    text += "; accuracy " + FormatFixed(Accuracy, 3) + ", threshold " + FormatFixed(Threshold, 3) +
            ", passes " + FormatFixed(Passes, 1) + ", skew " + FormatFixed(Skew, 1) + ", ticks ";
    // One digit for each segment: 101 means that the second of three was not ticked.
    for (const bool tick : Ticks) {
        text += tick ? '1' : '0';
    }
    text += "\n";
    for (std::size_t k = 0; k < Program.size(); ++k) {
        AppendInt(text, static_cast<std::int64_t>(k));
        text += ": " + Program[k] + "\n";
    }
    text += Refused ? "refused: " + Refusal : Report.Summary();
    return text;
}

}  // namespace velmora::test
