// The estimate of a run's output size made before the run: the feed lengths the check measures,
// the segments ticked, the passes, and how close the estimate comes to what a run writes.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/OutputEstimate.h"
#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "gcode/ProgramCheck.h"
#include "support/ModelFixture.h"
#include "util/MathConstants.h"

namespace velmora {
namespace {

struct Checked {
    std::vector<std::string> Lines;
    SegmentTable Segments;
    ProgramCheckReport Report;
};

Checked CheckText(const std::string& program) {
    Checked checked;
    checked.Lines = SplitLines(program);
    checked.Lines.insert(checked.Lines.begin(), LoadCommentLine("part.ngc"));
    checked.Segments = ScanSegments(checked.Lines);
    checked.Report = CheckProgram(checked.Lines, checked.Segments);
    return checked;
}

TEST(OutputEstimate, FeedLengthsCountFeedMovesAlongTheirPathPerSegment) {
    const double quarter = static_cast<double>(kPi) * 10.0 / 2.0;  // a quarter turn of radius 10
    const struct {
        const char* Name;
        std::string Program;
        std::vector<double> Expected;  // per segment; segment 1 is the load comment's
        std::vector<std::size_t> Moves;
    } cases[] = {
        {"straight feeds in X-Y; Z alone adds nothing",
         "G0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X3 Y4\nG1 X3 Y4 Z-2\n",
         {5.0},
         {3}},
        {"rapids are left out", "G0 X0 Y0 Z1\nG0 X100\nG1 Z-1 F100\nG1 X110\n", {10.0}, {2}},
        {"an arc counts along its curve", "G0 X10 Y0 Z1\nG1 Z-1 F100\nG3 X0 Y10 I-10 J0\n", {quarter}, {2}},
        {"a clockwise arc the long way round",
         "G0 X10 Y0 Z1\nG1 Z-1 F100\nG2 X0 Y10 I-10 J0\n",
         {3.0 * quarter},
         {2}},
        {"an R arc", "G0 X10 Y0 Z1\nG1 Z-1 F100\nG3 X0 Y10 R10\n", {quarter}, {2}},
        {"a whole circle", "G0 X10 Y0 Z1\nG1 Z-1 F100\nG2 X10 Y0 I-10 J0\n", {4.0 * quarter}, {2}},
        {"each segment its own",
         "G0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X1\n(Second)\nG1 X3\n%\n",
         {1.0, 2.0, 0.0},
         {2, 1, 0}},
        {"a first move from an unknown place counts nothing", "G1 X5 Y5 Z-1 F100\nG1 X6\n", {1.0}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Checked checked = CheckText(c.Program);
        ASSERT_EQ(checked.Report.Feeds.size(), c.Expected.size());
        for (std::size_t s = 0; s < c.Expected.size(); ++s) {
            EXPECT_NEAR(checked.Report.Feeds[s].Length, c.Expected[s], 1e-9) << "segment " << s + 1;
            EXPECT_EQ(checked.Report.Feeds[s].Moves, c.Moves[s]) << "segment " << s + 1;
        }
    }
}

TEST(OutputEstimate, CountsTickedSegmentsOncePerPass) {
    const Checked checked = CheckText("G0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X1\n(Second)\nG1 X3\n");
    const std::size_t source = checked.Lines.size();
    const struct {
        std::vector<bool> Ticks;
        float Accuracy;
        float Passes;
        int PassCount;
        double Steps;  // each pass
    } cases[] = {
        {{true, true}, 0.01f, 1.0f, 1, 300.0},
        {{true, false}, 0.01f, 1.0f, 1, 100.0},
        {{false, false}, 0.01f, 1.0f, 1, 0.0},
        {{true, true}, 0.1f, 1.0f, 1, 30.0},
        {{true, true}, 0.01f, 3.0f, 3, 300.0},
        {{true, true}, 0.01f, 2.5f, 3, 300.0},     // two roughing passes and a finishing pass
        {{true, true}, 0.0001f, 1.0f, 1, 3000.0},  // the field's smallest accuracy, 0.001, at most
    };
    for (const auto& c : cases) {
        const RunSettings settings = RunSettings::FromFields(c.Accuracy, 0.0f, c.Passes, 0.0f, true);
        const double expected = 50.0 + c.PassCount * 1.1 * (static_cast<double>(source) + c.Steps);
        EXPECT_NEAR(EstimateOutputLines(checked.Report, c.Ticks, source, settings), expected, 1e-3 * expected)
            << c.Accuracy << " " << c.Passes;
    }
}

// The estimate is never below what a run writes, and close to it where the surface curves under
// every step (steps on a flat stretch are merged).
TEST(OutputEstimate, BoundsTheRunsOwnCountFromAbove) {
    // Rows back and forth inside the dome (radius 5), joined by half circles.
    std::string program = "G0 X-3 Y-3 Z1\n(Rows)\nG0 Z1\nG1 Z-1 F100\n";
    for (int k = 0; k < 6; ++k) {
        const std::string y = std::to_string(k - 3);
        const std::string nextY = std::to_string(k - 2);
        program += (k % 2 == 0) ? "G1 X3 Y" + y + "\nG3 X3 Y" + nextY + " R0.5\n"
                                : "G1 X-3 Y" + y + "\nG2 X-3 Y" + nextY + " R0.5\n";
    }
    const Checked checked = CheckText(program);
    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Elliptical Dome", {});
    for (const float accuracy : {0.01f, 0.05f, 0.2f}) {
        for (const float passes : {1.0f, 2.5f}) {
            WarpEngine engine;
            engine.Settings = RunSettings::FromFields(accuracy, 0.0f, passes, 0.0f, false);
            const std::vector<bool> ticks(checked.Segments.size(), true);
            const WarpResult result = engine.Run(checked.Lines, checked.Segments, ticks, registry);
            ASSERT_TRUE(result.Check.CanWarp());
            const auto written = static_cast<double>(SplitLines(result.Output.Text).size());
            const double estimate =
                EstimateOutputLines(checked.Report, ticks, checked.Lines.size(), engine.Settings);
            EXPECT_GE(estimate, written) << accuracy << " " << passes;
            EXPECT_LE(estimate, 1.5 * written) << accuracy << " " << passes;
        }
    }
}

// A very long move is cut into no more steps than the step buffers hold, and the estimate knows.
TEST(OutputEstimate, NoMoveCountsMoreStepsThanTheBuffersHold) {
    const Checked checked = CheckText("G0 X0 Y0 Z1\nG1 Z-1 F100\nG1 X5000\n");
    const RunSettings settings = RunSettings::FromFields(0.001f, 0.0f, 1.0f, 0.0f, false);
    const double estimate =
        EstimateOutputLines(checked.Report, std::vector<bool>(checked.Segments.size(), true), 4, settings);
    EXPECT_LE(estimate, 50.0 + 1.1 * (4.0 + 2.0 * 2000.0));
    EXPECT_GE(estimate, 50.0 + 1.1 * (4.0 + 1995.0));
}

TEST(OutputEstimate, LooksLargeAboveFiveMillionOrTwentyTimesAMillionLineSource) {
    const struct {
        double Estimate;
        std::size_t Source;
        bool Large;
    } cases[] = {
        {5'000'001.0, 1'000'000, true},   // above five million, whatever the source
        {4'999'999.0, 1'000'000, false},  // under 20 times the source
        {3'270'000.0, 6'217, true},       // 526 times a short program, and over a million
        {900'000.0, 6'217, false},        // many times the source, but under a million lines
        {2'000.0, 6, false},              // a short program's warped form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutputLooksLarge(c.Estimate, c.Source), c.Large) << c.Estimate << " from " << c.Source;
    }
}

}  // namespace
}  // namespace velmora
