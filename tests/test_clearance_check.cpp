// The clearance check: the moves a run leaves at their own depth, held against the surface the
// cuts are laid on, and the lowest cut; its texts.

#include <gtest/gtest.h>

#include <optional>

#include "engine/ClearanceCheck.h"
#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

using Params = std::vector<std::pair<std::string, long double>>;

struct RunSetup {
    std::string Model = "Scale & Shift";
    Params ModelParams;
    float Accuracy = 0.1f;
    float Threshold = 0.0f;
    float Passes = 1.0f;
    float Skew = 0.0f;
    std::vector<bool> Ticks{};  // empty: every segment ticked
};

// Warps program (lines separated by '\n'; line k is index k) and gives the run's result.
WarpResult RunProgram(const std::string& program, const RunSetup& setup) {
    ModelRegistry registry;
    test::PrepareNamedModel(registry, setup.Model, setup.ModelParams);
    const std::vector<std::string> source = SplitLines(program);
    const SegmentTable segments = ScanSegments(source);
    std::vector<bool> ticks = setup.Ticks;
    if (ticks.empty()) {
        ticks.assign(segments.size(), true);
    }
    WarpEngine engine;
    engine.Settings =
        RunSettings::FromFields(setup.Accuracy, setup.Threshold, setup.Passes, setup.Skew, false);
    return engine.Run(source, segments, ticks, registry);
}

std::vector<std::int32_t> FirstLineNumbers(const ClearanceReport& report) {
    std::vector<std::int32_t> lines;
    for (const ClearanceLine& line : report.FirstLines) {
        lines.push_back(line.Line);
    }
    return lines;
}

// A pocket cut at -0.5 with its retract and rapid at Z2, between moves well clear at Z10.
const char* const kPocket =
    "(Cut)\n"
    "G0 X0 Y0 Z10\n"
    "G1 Z-0.5 F100\n"
    "G1 X10\n"
    "G0 Z2\n"
    "G0 X10 Y10\n"
    "G0 Z10\n";

// A rapid at Z-1.2 from one side of a dome to the other. The dome never rises above the
// threshold; with the threshold at -2 and two passes, the first pass lays it at half its depth,
// so that its top (-1) lies above the rapid while its rim (-1.5) lies below both ends.
const char* const kRapidOverDome =
    "(Cut)\n"
    "G0 X-15 Y0 Z-1.2\n"
    "G0 X15\n"
    "G1 Z-3\n"
    "G0 Z-1.2\n";  // back up, so that the next pass starts above the threshold
const Params kDome = {{"X Radius", 10.0L}, {"Y Radius", 10.0L}, {"dZ", 1.0L}};

// The same in an arc whose chord stays clear of that dome and whose curve runs over its top.
const char* const kArcOverDome =
    "(Arc)\n"
    "G0 X-6 Y-6 Z-1.2\n"
    "G2 X6 Y-6 I6 J0\n"
    "G1 Z-3\n"
    "G0 Z-1.2\n";
const Params kSmallDome = {{"X Radius", 8.0L}, {"Y Radius", 8.0L}, {"dZ", 1.0L}};

struct Case {
    const char* name;
    std::string program;
    RunSetup setup;
    std::vector<std::int32_t> linesBelow;  // every line that passes below, in the run's order
    long double deepest;                   // and how far the deepest does (0 when none does)
    std::int32_t deepestLine;
    long double lowestClearance;
    std::int32_t lowestClearanceLine;
    std::optional<long double> lowestCut;
    long double tolerance = 1e-6L;
};

TEST(ClearanceCheckRunTest, FindsTheMovesLeftBelowTheSurface) {
    const Case cases[] = {
        // The surface raised 3 above the stock: the cuts rise to 2.5; the retract, the rapid and the
        // start of the last retract stay at Z2, 1 inside it.
        {"raised surface under rapids",
         kPocket,
         {"Scale & Shift", {{"Z Shift", 3.0L}}},
         {4, 5, 6},
         1.0L,
         4,
         -1.0L,
         4,
         2.5L},
        {"lowered surface", kPocket, {"Scale & Shift", {{"Z Shift", -3.0L}}}, {}, 0.0L, -1, 5.0L, 4, -3.5L},
        // Unticked, the cut is not warped and not checked (it lies below the threshold); the rapids
        // above it are checked all the same.
        {"unticked segment",
         kPocket,
         {"Scale & Shift", {{"Z Shift", 3.0L}}, 0.1f, 0.0f, 1.0f, 0.0f, {false}},
         {4, 5, 6},
         1.0L,
         4,
         -1.0L,
         4,
         std::nullopt},
        {"long rapid over a dome, ends clear",
         kRapidOverDome,
         {"Elliptical Dome", kDome, 0.1f, -2.0f, 2.0f},
         {2},
         0.2L,
         2,
         -0.2L,
         2,
         -4.0L},
        {"arc above the threshold over a dome",
         kArcOverDome,
         {"Elliptical Dome", kSmallDome, 0.1f, -2.0f, 2.0f},
         {2},
         0.2L,
         2,
         -0.2L,
         2,
         -4.0L,
         1e-3L},
        // Skewed, the arc is cut into steps; the check still sees it where the source has it.
        {"skewed arc over a dome",
         kArcOverDome,
         {"Elliptical Dome", kSmallDome, 0.1f, -2.0f, 2.0f, 30.0f},
         {2},
         0.2L,
         2,
         -0.2L,
         2,
         -4.0L,
         1e-3L},
        // Pass 1 lays the surface at 1.5, pass 2 at 3: the rapids at Z1 pass 0.5 and then 2
        // below it; each line counts once, with its deeper reading.
        {"passes scale the surface",
         "(Cut)\nG0 X0 Y0 Z10\nG1 Z-0.5 F100\nG0 Z1\nG0 X10\nG1 Z-0.5\nG0 Z10\n",
         {"Scale & Shift", {{"Z Shift", 3.0L}}, 0.1f, 0.0f, 2.0f},
         {3, 4},
         2.0L,
         3,
         -2.0L,
         3,
         1.25L},
        // A helix through the threshold: its steps above it keep their own depth, 0 to 1, under a
        // surface at 3; those below it are warped to 2 .. 3, the lowest cut, although the lowest
        // Z written is an unwarped step just above 0.
        {"helix through the threshold",
         "(Helix)\nG0 X0 Y0 Z1\nG2 X0 Y0 I5 J0 Z-1\n",
         {"Scale & Shift", {{"Z Shift", 3.0L}}},
         {1, 2},
         3.0L,
         2,
         -3.0L,
         2,
         2.0L,
         0.01L},
        // A machine move is not checked, and the move after it, from an unknown Z, only at its end.
        {"machine moves and unknown starts",
         "(Cut)\nG0 X0 Y0 Z10\nG1 Z-0.5\nG53 G0 Z1\nG0 X5 Y5 Z10\n",
         {"Scale & Shift", {{"Z Shift", 3.0L}}},
         {},
         0.0L,
         -1,
         7.0L,
         1,
         2.5L},
        // Drilling with R above the threshold: the drop to R and the traverse at R between holes
        // lie inside the raised part; the traverse to the first hole at Z10 does not.
        {"canned cycle retract level",
         "(Holes)\nG0 X0 Y0 Z10\nG99 G81 X5 Y0 Z-1 R2 F100\nX10\nG80\nG0 Z10\n",
         {"Scale & Shift", {{"Z Shift", 3.0L}}},
         {2, 3, 5},
         1.0L,
         2,
         -1.0L,
         2,
         2.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WarpResult result = RunProgram(c.program, c.setup);
        ASSERT_TRUE(result.Check.CanWarp());
        const ClearanceReport& report = result.Clearance;
        EXPECT_EQ(FirstLineNumbers(report), c.linesBelow);
        EXPECT_EQ(report.LinesBelow, c.linesBelow.size());
        EXPECT_EQ(report.PassesBelow(), !c.linesBelow.empty());
        EXPECT_EQ(report.Deepest.Line, c.deepestLine);
        EXPECT_NEAR(static_cast<double>(report.Deepest.Depth), static_cast<double>(c.deepest),
                    static_cast<double>(c.tolerance));
        ASSERT_TRUE(report.Checked);
        EXPECT_EQ(report.LowestClearanceLine, c.lowestClearanceLine);
        EXPECT_NEAR(static_cast<double>(report.LowestClearance), static_cast<double>(c.lowestClearance),
                    static_cast<double>(c.tolerance));
        EXPECT_EQ(report.CutWritten, c.lowestCut.has_value());
        if (c.lowestCut) {
            EXPECT_NEAR(static_cast<double>(report.LowestCut), static_cast<double>(*c.lowestCut), 1e-9);
        }
    }
}

// The skew shears only what is written: the check, like the surface, sees the source's X and Y.
TEST(ClearanceCheckRunTest, SkewLeavesTheReportAsItIs) {
    const std::string program =
        "(Cut)\nG0 X-6 Y-6 Z-1.2\nG2 X6 Y-6 I6 J0\nG0 X-8 Y4\nG1 Z-3 F100\nG1 X8 Y-3\nG0 Z-1.2\nG0 X0 Y7\n";
    RunSetup setup{"Elliptical Dome", kSmallDome, 0.1f, -2.0f, 2.0f};
    const ClearanceReport plain = RunProgram(program, setup).Clearance;
    setup.Skew = -40.0f;
    const ClearanceReport skewed = RunProgram(program, setup).Clearance;
    ASSERT_TRUE(plain.PassesBelow());
    EXPECT_EQ(FirstLineNumbers(skewed), FirstLineNumbers(plain));
    EXPECT_EQ(skewed.Deepest.Depth, plain.Deepest.Depth);
    EXPECT_EQ(skewed.LowestClearance, plain.LowestClearance);
    EXPECT_EQ(skewed.LowestClearanceLine, plain.LowestClearanceLine);
    EXPECT_EQ(skewed.LowestCut, plain.LowestCut);
}

TEST(ClearanceCheckRunTest, ARefusedProgramReportsNothing) {
    const WarpResult result =
        RunProgram("(Cut)\nG0 X0 Y0 Z2\n#1 = 2\n", {"Scale & Shift", {{"Z Shift", 3.0L}}});
    ASSERT_FALSE(result.Check.CanWarp());
    EXPECT_FALSE(result.Clearance.Checked);
    EXPECT_FALSE(result.Clearance.PassesBelow());
    EXPECT_EQ(ClearanceWarning(result.Clearance), "");
}

class ClearanceCheckTest : public ::testing::Test {
  protected:
    void Prepare(const std::string& model, const Params& params) {
        test::PrepareNamedModel(Registry, model, params);
    }
    ClearanceCheck Check(long double accuracy, long double threshold) {
        return ClearanceCheck(InterpolationContext{accuracy, threshold, Registry});
    }
    ModelRegistry Registry;
};

// Both ends of the rapid over the dome are clear; only samples along the way find its top.
TEST_F(ClearanceCheckTest, SamplesAlongTheWholeMove) {
    Prepare("Elliptical Dome", kDome);
    ClearanceCheck ends = Check(0.1L, -2.0L);
    ends.AddPoint({-15.0L, 0.0L, -1.2L}, 0.5L, 1, "");
    ends.AddPoint({15.0L, 0.0L, -1.2L}, 0.5L, 2, "");
    EXPECT_FALSE(ends.Report().PassesBelow());
    EXPECT_NEAR(static_cast<double>(ends.Report().LowestClearance), 0.3, 1e-12);

    ClearanceCheck along = Check(0.1L, -2.0L);
    along.AddStraight({-15.0L, 0.0L, -1.2L}, {15.0L, 0.0L, -1.2L}, 0.5L, 3, "G0 X15");
    EXPECT_EQ(along.Report().LinesBelow, 1u);
    EXPECT_NEAR(static_cast<double>(along.Report().Deepest.Depth), 0.2, 1e-12);
    EXPECT_EQ(along.Report().Deepest.Text, "G0 X15");
}

// A bump narrower than a coarse spacing is found at the run's accuracy.
TEST_F(ClearanceCheckTest, SamplesAtMostTheAccuracyApart) {
    // The narrowest dome (radius 0.1) at x = 0.37, its top at -1.0 with half scale and threshold -2.
    Prepare("Elliptical Dome", {{"X centre", 0.37L}, {"X Radius", 0.1L}, {"Y Radius", 0.1L}, {"dZ", 1.0L}});
    ClearanceCheck fine = Check(0.01L, -2.0L);
    fine.AddStraight({0.0L, 0.0L, -1.2L}, {1.0L, 0.0L, -1.2L}, 0.5L, 1, "");
    EXPECT_NEAR(static_cast<double>(fine.Report().Deepest.Depth), 0.2, 1e-9);
    ClearanceCheck coarse = Check(1.0L, -2.0L);
    coarse.AddStraight({0.0L, 0.0L, -1.2L}, {1.0L, 0.0L, -1.2L}, 0.5L, 1, "");
    EXPECT_FALSE(coarse.Report().PassesBelow());

    // A move too long for the accuracy is sampled kClearanceSamples times, no more: over 1000 units
    // its samples lie 0.5 apart, so that the same narrow dome at 500.37 passes between them, while
    // one 4 wide cannot.
    Prepare("Elliptical Dome", {{"X centre", 500.37L}, {"X Radius", 0.1L}, {"Y Radius", 0.1L}, {"dZ", 1.0L}});
    ClearanceCheck narrow = Check(0.01L, -2.0L);
    narrow.AddStraight({0.0L, 0.0L, -1.2L}, {1000.0L, 0.0L, -1.2L}, 0.5L, 1, "");
    EXPECT_FALSE(narrow.Report().PassesBelow());
    Prepare("Elliptical Dome", {{"X centre", 500.37L}, {"X Radius", 2.0L}, {"Y Radius", 2.0L}, {"dZ", 1.0L}});
    ClearanceCheck longMove = Check(0.01L, -2.0L);
    longMove.AddStraight({0.0L, 0.0L, -1.2L}, {1000.0L, 0.0L, -1.2L}, 0.5L, 1, "");
    EXPECT_TRUE(longMove.Report().PassesBelow());
}

// Within half the last written decimal of the surface, a move counts as on it, not below.
TEST_F(ClearanceCheckTest, ToleranceIsHalfTheLastWrittenDecimal) {
    Prepare("Scale & Shift", {{"Z Shift", 3.0L}});
    struct Row {
        long double z;
        bool below;
    };
    for (const Row row : {Row{3.0L, false}, Row{2.99996L, false}, Row{2.9999L, true}, Row{3.5L, false}}) {
        SCOPED_TRACE(static_cast<double>(row.z));
        ClearanceCheck check = Check(0.1L, 0.0L);
        check.AddPoint({1.0L, 2.0L, row.z}, 1.0L, 7, "");
        EXPECT_EQ(check.Report().PassesBelow(), row.below);
        EXPECT_NEAR(static_cast<double>(check.Report().LowestClearance), static_cast<double>(row.z - 3.0L),
                    1e-15);
    }
}

// At or below the threshold a point is a cut, warped or left as it is: never a clearance move.
TEST_F(ClearanceCheckTest, PointsAtOrBelowTheThresholdAreNotChecked) {
    Prepare("Scale & Shift", {{"Z Shift", 3.0L}});
    ClearanceCheck check = Check(0.1L, 0.0L);
    check.AddStraight({0.0L, 0.0L, -1.0L}, {10.0L, 0.0L, 0.0L}, 1.0L, 1, "");
    check.AddPoint({0.0L, 0.0L, 0.0L}, 1.0L, 2, "");
    EXPECT_FALSE(check.Report().Checked);
    // A ramp out of the cut is checked from where it crosses the threshold.
    check.AddStraight({0.0L, 0.0L, -1.0L}, {10.0L, 0.0L, 1.0L}, 1.0L, 3, "");
    EXPECT_TRUE(check.Report().Checked);
    EXPECT_EQ(check.Report().LowestClearanceLine, 3);
    EXPECT_GT(check.Report().Deepest.Depth, 2.9L);
    EXPECT_LT(check.Report().Deepest.Depth, 3.0L);
}

TEST_F(ClearanceCheckTest, KeepsTheFirstFewLinesAndCountsEveryOne) {
    Prepare("Scale & Shift", {{"Z Shift", 3.0L}});
    ClearanceCheck check = Check(0.1L, 0.0L);
    for (std::int32_t line = 10; line < 18; ++line) {
        check.AddPoint({0.0L, 0.0L, 2.0L - 0.1L * (line - 10)}, 1.0L, line, "G0 Z2");
    }
    check.AddPoint({0.0L, 0.0L, 0.5L}, 1.0L, 11, "G0 Z2");  // read again, deeper
    const ClearanceReport& report = check.Report();
    EXPECT_EQ(report.LinesBelow, 8u);
    EXPECT_EQ(FirstLineNumbers(report), (std::vector<std::int32_t>{10, 11, 12, 13, 14}));
    EXPECT_NEAR(static_cast<double>(report.FirstLines[1].Depth), 2.5, 1e-15);
    EXPECT_EQ(report.Deepest.Line, 11);
    EXPECT_EQ(report.LowestClearanceLine, 11);
}

TEST_F(ClearanceCheckTest, LowestCutComesFromWarpedStepsOnly) {
    Prepare("Scale & Shift", {});
    ClearanceCheck check = Check(0.1L, 0.0L);
    StepBuffers steps;
    steps.StepZ[1] = -3.0L;
    steps.StepWarped[1] = false;
    steps.StepZ[2] = -1.0L;
    steps.StepWarped[2] = true;
    steps.StepZ[3] = -2.0L;
    steps.StepWarped[3] = true;
    steps.StepZ[4] = -5.0L;  // past the count
    steps.StepWarped[4] = true;
    check.AddCuts(steps, 1, 3);
    EXPECT_TRUE(check.Report().CutWritten);
    EXPECT_EQ(check.Report().LowestCut, -2.0L);
    // Steps handed on a range at a time count from the range's first step.
    ClearanceCheck later = Check(0.1L, 0.0L);
    later.AddCuts(steps, 1, 1);
    EXPECT_FALSE(later.Report().CutWritten);
    later.AddCuts(steps, 3, 4);
    EXPECT_EQ(later.Report().LowestCut, -5.0L);
}

ClearanceReport SampleReport(std::size_t linesBelow) {
    ClearanceReport report;
    report.LinesBelow = linesBelow;
    const std::int32_t lines[] = {14, 15, 18, 22, 30};
    for (std::size_t k = 0; k < std::min(linesBelow, kClearanceLinesShown); ++k) {
        report.FirstLines.push_back({lines[k], 0.5L, "G0 X" + std::to_string(k)});
    }
    report.FirstLines.front() = {14, 1.0L, "G0 X10 Y10 Z2"};
    report.Deepest = report.FirstLines.front();
    report.Checked = true;
    report.LowestClearance = -1.0L;
    report.LowestClearanceLine = 14;
    report.CutWritten = true;
    report.LowestCut = -0.5L;
    return report;
}

TEST(ClearanceReportTest, WarningNamesTheFirstLinesAndTheLowestPoints) {
    struct Row {
        std::size_t linesBelow;
        const char* warning;
    };
    const Row rows[] = {
        {1,
         "Clearance: line 14 (G0 X10 Y10 Z2) passes 1.0000 below the surface. Lowest clearance over the "
         "surface -1.0000 (line 14); lowest cut -0.5000."},
        {2,
         "Clearance: line 14 (G0 X10 Y10 Z2) passes 1.0000 below the surface; 1 more line does too: 15. "
         "Lowest clearance over the surface -1.0000 (line 14); lowest cut -0.5000."},
        {4,
         "Clearance: line 14 (G0 X10 Y10 Z2) passes 1.0000 below the surface; 3 more lines do too: 15, 18, "
         "22. Lowest clearance over the surface -1.0000 (line 14); lowest cut -0.5000."},
        {12,
         "Clearance: line 14 (G0 X10 Y10 Z2) passes 1.0000 below the surface; 11 more lines do too: 15, 18, "
         "22, 30 and 7 more. Lowest clearance over the surface -1.0000 (line 14); lowest cut -0.5000."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.linesBelow);
        EXPECT_EQ(ClearanceWarning(SampleReport(row.linesBelow)), row.warning);
    }
    ClearanceReport uncut = SampleReport(1);
    uncut.CutWritten = false;
    EXPECT_EQ(ClearanceWarning(uncut),
              "Clearance: line 14 (G0 X10 Y10 Z2) passes 1.0000 below the surface. Lowest clearance over the "
              "surface -1.0000 (line 14); no step was warped.");
}

TEST(ClearanceReportTest, StatusAndSummarySayWhatWasFound) {
    ClearanceReport clear;
    clear.Checked = true;
    clear.LowestClearance = 2.25L;
    clear.LowestClearanceLine = 3;
    const ClearanceReport nothing;
    struct Row {
        const char* name;
        ClearanceReport report;
        const char* status;
        const char* summary;
    };
    const Row rows[] = {
        {"below", SampleReport(3), "Clearance: 3 moves pass below the surface, down to 1.0000 (line 14)",
         "Lowest clearance over the surface : -1.0000 (line 14)\nLowest cut : -0.5000\n"},
        {"one below", SampleReport(1), "Clearance: 1 move passes below the surface, down to 1.0000 (line 14)",
         "Lowest clearance over the surface : -1.0000 (line 14)\nLowest cut : -0.5000\n"},
        {"clear", clear,
         "Clearance: no move passes below the surface; the lowest clears it by 2.2500 (line 3)",
         "Lowest clearance over the surface : 2.2500 (line 3)\nLowest cut : none (no step was warped)\n"},
        {"nothing checked", nothing, "Clearance: no move above the threshold to check",
         "Lowest clearance over the surface : none (no move above the threshold)\nLowest cut : none (no step "
         "was warped)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClearanceStatus(row.report), row.status);
        EXPECT_EQ(ClearanceSummary(row.report), row.summary);
    }
    EXPECT_EQ(ClearanceWarning(clear), "");
    EXPECT_EQ(FormatClearanceReport(SampleReport(6), "\r\n"),
              "Clearance: 6 moves pass below the surface, down to 1.0000 (line 14)\r\n"
              "  line 14 (G0 X10 Y10 Z2): 1.0000 below the surface\r\n"
              "  line 15 (G0 X1): 0.5000 below the surface\r\n"
              "  line 18 (G0 X2): 0.5000 below the surface\r\n"
              "  line 22 (G0 X3): 0.5000 below the surface\r\n"
              "  line 30 (G0 X4): 0.5000 below the surface\r\n"
              "  ...\r\n"
              "Lowest clearance over the surface: -1.0000 (line 14)\r\n"
              "Lowest cut: -0.5000\r\n");
}

}  // namespace
}  // namespace velmora
