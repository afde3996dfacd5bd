// A run that checks the program from its own reading, as it writes, must end as a run that checks
// the whole program first: the same output, the same report, the same refusal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ClearanceReport.h"
#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "gcode/ProgramCheck.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

struct Settings {
    const char* note;
    RunSettings run;
};

// Everything a caller sees of a run, as text.
std::string Outcome(const WarpResult& result) {
    std::string text = result.Output.Text;
    text += "\n--- lines ";
    text += std::to_string(result.Output.LineCount);
    text += result.Aborted ? " aborted" : "";
    text += "\n--- check\n" + FormatCheckReport(result.Check);
    text += "--- refusal\n" + (result.Check.Refusal ? result.Check.Refusal->Message() : std::string("none"));
    if (!result.Check.Refusal) {
        text += "\n--- lowest " + std::to_string(static_cast<double>(result.MinWarpedZ));
        text += "\n--- clearance\n" + ClearanceSummary(result.Clearance);
    }
    return text;
}

class CheckWhileRunningTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::PrepareNamedModel(Registry, "Elliptical Dome",
                                {{"X Radius", 40.0L}, {"Y Radius", 30.0L}, {"dZ", 2.0L}, {"N", 1.5L}});
    }

    // Runs the program both ways, every segment ticked but the second; gives the two outcomes.
    std::pair<std::string, std::string> BothWays(const std::vector<std::string>& source,
                                                 const RunSettings& settings) {
        const SegmentTable segments = ScanSegments(source);
        std::vector<bool> ticks(segments.size(), true);
        if (ticks.size() > 1) {
            ticks[1] = false;
        }
        WarpEngine first;
        first.Settings = settings;
        WarpEngine reading;
        reading.Settings = settings;
        reading.CheckWhileRunning = true;
        std::string handed;  // what reached the sink: thrown away by a caller on a refusal
        reading.Sink = [&handed](std::string_view piece) { handed += piece; };
        WarpResult sunk = reading.Run(source, segments, ticks, Registry);
        if (!sunk.Check.Refusal) {
            sunk.Output.Text = handed;
        }
        return {Outcome(first.Run(source, segments, ticks, Registry)), Outcome(sunk)};
    }

    ModelRegistry Registry;
};

const Settings kSettings[] = {
    {"one pass", RunSettings::FromFields(0.5f, 0.0f, 1.0f, 0.0f, true)},
    {"one pass, threshold and skew", RunSettings::FromFields(0.2f, -0.5f, 1.0f, 2.5f, false)},
    {"several passes, checked first", RunSettings::FromFields(1.0f, 0.0f, 2.5f, 0.0f, true)},
};

TEST_F(CheckWhileRunningTest, RealProgramsEndAsWhenCheckedFirst) {
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_PROGRAMS_DIR)) {
        if (entry.path().extension() == ".md") {
            continue;
        }
        ++programs;
        const std::vector<std::string> source = ReadProgramFile(entry.path().string());
        for (const Settings& settings : kSettings) {
            const auto [checkedFirst, checkedWhileRunning] = BothWays(source, settings.run);
            ASSERT_EQ(checkedWhileRunning, checkedFirst) << entry.path().filename() << ", " << settings.note;
        }
    }
    EXPECT_GT(programs, 10);
}

TEST_F(CheckWhileRunningTest, RefusedProgramsGiveTheSameRefusalAndNoOutput) {
    // A segment starts at a comment, as a loaded program's first line is.
    const std::vector<std::vector<std::string>> programs = {
        // refused in the first segment, in a later one, in one left unticked, at the last line
        {"(one)", "G0 X0 Y0 Z1", "G1 X1 X2", "G1 X3"},
        {"(one)", "G0 X0 Y0 Z1", "G1 Z-1", "G1 X5", "(two)", "G1 X7", "(three)", "G0 Z#1", "G1 X1"},
        {"(one)", "G0 X0 Y0 Z1", "(two)", "G2 X10 Y0 R4", "(three)", "G1 X1"},
        {"(one)", "G0 X0 Y0 Z1", "G1 Z-1 X3", "G1 X4", "M98 P100"},
        // a change of units after the first move: refused only because of what came before
        {"(one)", "G21 G0 X0 Y0 Z1", "G1 Z-1 X5", "G20 G1 X1"},
    };
    for (const std::vector<std::string>& source : programs) {
        for (const Settings& settings : kSettings) {
            const auto [checkedFirst, checkedWhileRunning] = BothWays(source, settings.run);
            EXPECT_EQ(checkedWhileRunning, checkedFirst) << source.back() << ", " << settings.note;
            EXPECT_NE(checkedFirst.find("--- refusal\nline "), std::string::npos) << source.back();
        }
    }
}

}  // namespace
}  // namespace velmora
