// Real programs from other people's CAM tools through the engine: every source line of every
// segment reaches the output, in order, however many segments a program has; and the programs
// written for industrial controls are accepted whole and warped onto the path they describe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "gcode/LineCodec.h"
#include "gcode/ProgramCheck.h"
#include "support/ModelFixture.h"
#include "support/PathCheck.h"

namespace velmora {
namespace {

// A program of tests/data/programs as the window loads it: the load comment, then the file's lines.
std::vector<std::string> LoadedProgram(const std::string& file) {
    const std::string fileName = std::string(VELMORA_PROGRAMS_DIR) + "/" + file;
    std::vector<std::string> source = ReadProgramFile(fileName);
    source.insert(source.begin(), LoadCommentLine(fileName));
    return source;
}

class RealProgramTest : public ::testing::TestWithParam<const char*> {};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST_P(RealProgramTest, NoSourceLineOfASegmentIsLost) {
    std::vector<std::string> source = LoadedProgram(GetParam());
    const SegmentTable segments = ScanSegments(source);
    ASSERT_FALSE(segments.empty());

    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Elliptical Dome", {{"X Radius", 40.0L}, {"Y Radius", 40.0L}});
    WarpEngine engine;
    engine.Settings = RunSettings::FromFields(0.1f, 0.0f, 1.0f, 0.0f, true);
    const WarpResult result =
        engine.Run(source, segments, std::vector<bool>(segments.size(), true), registry);
    ASSERT_FALSE(result.Check.Refusal.has_value()) << result.Check.Refusal->Message();
    const std::vector<std::string> output = SplitLines(result.Output.Text);

    // With one pass and verbose comments, each segment is its start comment, then for every
    // source line either its move comment and the steps it names, or a passed-along comment and
    // the line itself, rebuilt.
    std::size_t at =
        std::find(output.begin(), output.end(), "( Warp Threshold = 0.000 )") - output.begin() + 1;
    ParsedLine line;
    for (const CodeSegment& segment : segments) {
        ASSERT_LT(at, output.size());
        ASSERT_EQ(output[at++], "( *** New Segment Start ********* )");
        for (std::int32_t c = segment.FirstLine; c <= segment.LastLine; ++c) {
            const std::string& text = source[static_cast<std::size_t>(c)];
            ParseGCodeLine(text, line);
            ASSERT_LT(at + 1, output.size()) << "source line " << c;
            if (StartsWith(output[at], "( Passed along unchanged")) {
                // A line that moves the machine in its own way comes through verbatim.
                ASSERT_EQ(output[at + 1], text) << "source line " << c;
                at += 2;
            } else if (line.XInUse || line.YInUse || line.ZInUse) {
                // The move comment names the line with its own comments' parentheses as brackets.
                const std::string shown = CommentSafeText(text);
                const std::string& comment = output[at++];
                ASSERT_TRUE(StartsWith(comment, "( " + shown + " in "))
                    << "source line " << c << ": " << comment;
                const std::size_t steps = std::stoul(comment.substr(shown.size() + 6));
                ASSERT_GE(steps, 1u);
                at += steps;
            } else {
                ASSERT_TRUE(StartsWith(output[at++], "( Passed along with ")) << "source line " << c;
                line.NInUse = false;  // the line number is renumbered
                std::string rebuilt = output[at++];
                if (rebuilt[0] == 'N') {
                    rebuilt.erase(0, rebuilt.find_first_not_of("N0123456789"));
                }
                ASSERT_EQ(rebuilt, RebuildGCodeLine(line)) << "source line " << c;
            }
        }
    }
    EXPECT_EQ(at, output.size());
}

// A program written for an interpreter (named parameters, expressions) is refused as a whole,
// naming its first such line, and nothing is written.
TEST(RealProgramRefusal, AnInterpretersProgramIsRefusedWithItsFirstParameterLine) {
    std::vector<std::string> source = LoadedProgram("heart.ngc");
    const SegmentTable segments = ScanSegments(source);
    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Elliptical Dome");
    WarpEngine engine;
    const WarpResult result =
        engine.Run(source, segments, std::vector<bool>(segments.size(), true), registry);
    ASSERT_TRUE(result.Check.Refusal.has_value());
    const std::int32_t first = result.Check.Refusal->Line;
    EXPECT_NE(source[static_cast<std::size_t>(first)].find('#'), std::string::npos);
    for (std::int32_t c = 0; c < first; ++c) {
        const std::string& text = source[static_cast<std::size_t>(c)];
        const std::string code = text.substr(0, text.find_first_of("(;"));
        EXPECT_EQ(code.find('#'), std::string::npos) << "an earlier parameter line " << c << ": " << text;
    }
    EXPECT_NE(result.Check.Refusal->Reason.find("interpreter"), std::string::npos);
    EXPECT_TRUE(result.Output.Text.empty());
}

std::string TestName(std::string file) {
    std::replace_if(
        file.begin(), file.end(), [](char c) { return !std::isalnum(c); }, '_');
    return file;
}

INSTANTIATE_TEST_SUITE_P(SharedPrograms, RealProgramTest,
                         ::testing::Values("bear.nc", "flower_mold.nc", "vcarve.ngc", "la_peinture.gc",
                                           "wave.gcode", "engrave.ngc", "botomata_bottom.nc", "text.ngc",
                                           "fusion_fanuc_toolchange.nc", "fusion_fanuc_cycles.nc",
                                           "nx_fanuc_plate.nc", "fanuc_wcs_contour.nc",
                                           "pcb2gcode_milldrill.ngc", "pcb2gcode_milldrill_mm.ngc",
                                           "sketchucam_arc_rword.gcode"),
                         [](const auto& testCase) { return TestName(testCase.param); });

// A program from a CAM post for an industrial control or a board mill, under a dome that covers
// its moves, in the program's own units.
using CheckCount = std::size_t ProgramCheckReport::*;

struct Dome {
    long double CentreX, CentreY, RadiusX, RadiusY, Height;
};

struct WarpFields {
    float Accuracy, Passes, Skew;
};

struct CamProgram {
    const char* File;
    Dome Surface;
    WarpFields Fields;
    std::vector<CheckCount> Holds;  // what the program is in the corpus for: each count is non-zero
};

void PrintTo(const CamProgram& program, std::ostream* out) {
    *out << program.File;
}

constexpr CheckCount kArcsIJ = &ProgramCheckReport::ArcsIJ;
constexpr CheckCount kArcsR = &ProgramCheckReport::ArcsR;
constexpr CheckCount kOtherPlanes = &ProgramCheckReport::ArcsOtherPlane;
constexpr CheckCount kHoles = &ProgramCheckReport::CycleHoles;

const CamProgram kCamPrograms[] = {
    // A program-number line, G28 G91 Z0., tool changes with G43 H, facing and a pocket with
    // helical ramps, G18 lead-ins, half circles, a bored hole and a rigid tap.
    {"fusion_fanuc_toolchange.nc", {0, 0, 130, 70, 3}, {1.0f, 1.0f, 0.0f}, {kArcsIJ, kOtherPlanes, kHoles}},
    // Its operations change tools inside their segments: passes would replay the tool change.
    {"fusion_fanuc_cycles.nc", {0, 10, 40, 20, 2}, {0.5f, 1.0f, 0.0f}, {kHoles}},
    // Bare G53 lines, G81 and G85 with G99 and R below the start, R arcs of both signs.
    {"nx_fanuc_plate.nc", {0, 0, 220, 180, 3}, {2.0f, 1.0f, 5.0f}, {kArcsR, kHoles}},
    // A named program number and the same contour in G54 to G57.
    {"fanuc_wcs_contour.nc", {0, 0, 70, 70, 2}, {0.5f, 1.0f, 0.0f}, {kArcsIJ}},
    // Holes milled as stacked whole circles of a few tenths of a millimetre, in inches and in
    // millimetres.
    {"pcb2gcode_milldrill.ngc", {-4.0L, -2.9L, 1.0L, 0.6L, 0.02L}, {0.002f, 1.0f, 0.0f}, {kArcsIJ}},
    {"pcb2gcode_milldrill_mm.ngc", {130.5L, -95.0L, 3.0L, 8.0L, 0.5L}, {0.05f, 1.0f, 5.0f}, {kArcsIJ}},
    // Modal R arcs in inches.
    {"sketchucam_arc_rword.gcode", {2.4L, 1.8L, 2.5L, 2.0L, 0.1L}, {0.02f, 1.0f, 0.0f}, {kArcsR}},
};

class CamProgramTest : public ::testing::TestWithParam<CamProgram> {};

TEST_P(CamProgramTest, IsAcceptedAndItsWarpFollowsTheSourcePath) {
    const CamProgram& program = GetParam();
    std::vector<std::string> source = LoadedProgram(program.File);
    const SegmentTable segments = ScanSegments(source);
    ASSERT_FALSE(segments.empty());

    const ProgramCheckReport check = CheckProgram(source, segments);
    ASSERT_TRUE(check.CanWarp()) << (check.Refusal ? check.Refusal->Message() : "check stopped");
    for (const CheckCount count : program.Holds) {
        EXPECT_GT(check.*count, 0u) << FormatCheckReport(check);
    }

    ModelRegistry registry;
    const Dome& dome = program.Surface;
    test::PrepareNamedModel(registry, "Elliptical Dome",
                            {{"X centre", dome.CentreX},
                             {"Y centre", dome.CentreY},
                             {"X Radius", dome.RadiusX},
                             {"Y Radius", dome.RadiusY},
                             {"dZ", dome.Height}});
    WarpEngine engine;
    const WarpFields& run = program.Fields;
    engine.Settings = RunSettings::FromFields(run.Accuracy, 0.0f, run.Passes, run.Skew, true);
    const WarpResult result =
        engine.Run(source, segments, std::vector<bool>(segments.size(), true), registry);
    ASSERT_FALSE(result.Check.Refusal.has_value()) << result.Check.Refusal->Message();
    const std::vector<std::string> output = SplitLines(result.Output.Text);

    test::PathCheckOptions options;
    options.Passes = engine.Settings.Passes;
    options.SkewSine = engine.Settings.SkewActive() ? engine.Settings.SkewSine : 0.0L;
    options.Threshold = engine.Settings.WarpThreshold;
    options.XYAccuracy = engine.Settings.XYAccuracy;
    const test::PathCheckReport report = test::CheckOutputFollowsSource(
        source, segments, std::vector<bool>(segments.size(), true), output, registry, options);
    EXPECT_TRUE(report.Passed()) << report.Summary();
    // The check must not pass by leaving points out: nearly every written move is checked.
    EXPECT_GT(report.Checked, 0u);
    EXPECT_GE(report.Checked * 100, report.Moves * 95) << report.Checked << " of " << report.Moves;
}

INSTANTIATE_TEST_SUITE_P(ControlPrograms, CamProgramTest, ::testing::ValuesIn(kCamPrograms),
                         [](const auto& testCase) { return TestName(testCase.param.File); });

// A hole milled as stacked whole circles (each arc ends where it starts) is cut all the way
// round: the steps of each such arc run once around its circle. Checking the written points
// against the path cannot see this, since a circle cut as a single point also lies on it.
struct CircleCase {
    const char* File;
    float Accuracy;
};

void PrintTo(const CircleCase& circleCase, std::ostream* out) {
    *out << circleCase.File;
}

class WholeCircleTest : public ::testing::TestWithParam<CircleCase> {};

TEST_P(WholeCircleTest, IsCutAllTheWayRound) {
    const CircleCase& circleCase = GetParam();
    std::vector<std::string> source = LoadedProgram(circleCase.File);
    const SegmentTable segments = ScanSegments(source);
    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Elliptical Dome");
    WarpEngine engine;
    engine.Settings = RunSettings::FromFields(circleCase.Accuracy, 0.0f, 1.0f, 0.0f, true);
    const WarpResult result =
        engine.Run(source, segments, std::vector<bool>(segments.size(), true), registry);
    ASSERT_FALSE(result.Check.Refusal.has_value()) << result.Check.Refusal->Message();
    const std::vector<std::string> output = SplitLines(result.Output.Text);

    // Written to four decimals, a position is within this of the source's five.
    constexpr long double kSamePoint = 1.5e-4L;
    long double x = 0.0L;
    long double y = 0.0L;
    std::size_t circles = 0;
    ParsedLine line;
    for (std::size_t k = 0; k < output.size(); ++k) {
        const std::string& text = output[k];
        const std::size_t in = text.rfind(" in ");
        if (StartsWith(text, "( ") && in != std::string::npos) {
            ParseGCodeLine(text.substr(2, in - 2), line);
            const bool wholeCircle = line.GInUse && (line.G == 2 || line.G == 3) && line.XInUse &&
                                     line.YInUse && std::abs(line.X - x) < kSamePoint &&
                                     std::abs(line.Y - y) < kSamePoint;
            if (wholeCircle) {
                const long double expected = 2.0L * std::acos(-1.0L) * std::hypot(line.I, line.J);
                const std::size_t steps = std::stoul(text.substr(in + 4));
                long double length = 0.0L;
                ParsedLine step;
                for (std::size_t s = 1; s <= steps; ++s) {
                    ASSERT_LT(k + s, output.size());
                    ParseGCodeLine(output[k + s], step);
                    length += std::hypot(step.X - x, step.Y - y);
                    x = step.X;
                    y = step.Y;
                }
                // The steps are chords of the circle: a little short of it, never longer.
                EXPECT_GT(length, 0.95L * expected) << "output line " << k << ": " << text;
                EXPECT_LT(length, expected + kSamePoint) << "output line " << k << ": " << text;
                ++circles;
                k += steps;
            }
            continue;
        }
        ParseGCodeLine(text, line);
        x = line.XInUse ? line.X : x;
        y = line.YInUse ? line.Y : y;
    }
    EXPECT_GT(circles, 0u);
}

INSTANTIATE_TEST_SUITE_P(MilledHoles, WholeCircleTest,
                         ::testing::Values(CircleCase{"pcb2gcode_milldrill.ngc", 0.002f},
                                           CircleCase{"pcb2gcode_milldrill_mm.ngc", 0.05f}),
                         [](const auto& testCase) { return TestName(testCase.param.File); });

}  // namespace
}  // namespace velmora
