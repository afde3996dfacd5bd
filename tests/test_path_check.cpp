// The path checker (support/PathCheck.h) on outputs changed by hand: a step put at its source's
// depth where the surface lies above it is a drop only where the source stays level or climbs; an
// arc whose steps are left out is not swept; and later passes are read in the modal state their
// segment started in, whatever the segment leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "gcode/LineCodec.h"
#include "support/ModelFixture.h"
#include "support/PathCheck.h"

namespace velmora {
namespace {

// A level cut, a climb and a descent at depth, all ticked, then the same level cut unticked.
const char* const kCuts =
    "(cuts at depth)\n"
    "G21 G90 G0 X0 Y0 Z5\n"
    "G1 Z-1 F200\n"
    "G1 X10 Y0\n"
    "G1 X20 Y0 Z-0.5\n"
    "G1 X30 Y0 Z-1.5\n"
    "G0 Z5\n"
    "(the level cut unticked)\n"
    "G0 X0 Y5\n"
    "G1 Z-1\n"
    "G1 X10 Y5\n"
    "G0 Z5\n";

// One program warped with every segment but the second ticked, and checked.
class CheckedProgram {
  public:
    CheckedProgram(const std::string& text, float passes) {
        Source_ = SplitLines(text);
        Segments_ = ScanSegments(Source_);
        Ticks_.assign(Segments_.size(), true);
        if (Ticks_.size() > 1) {
            Ticks_[1] = false;
        }
        test::PrepareNamedModel(Registry_, "Scale & Shift", {{"Z Shift", 1.0L}});
        Passes_ = passes;
    }

    // The output of a one-pass run over text (the source itself unless given).
    std::vector<std::string> Warp(const std::string& text = {}) {
        const std::vector<std::string> lines = text.empty() ? Source_ : SplitLines(text);
        const SegmentTable segments = ScanSegments(lines);
        WarpEngine engine;
        engine.Settings = RunSettings::FromFields(0.5f, 0.0f, 1.0f, 0.0f, true);
        const std::vector<bool> ticks = text.empty() ? Ticks_ : std::vector<bool>(segments.size(), true);
        return SplitLines(engine.Run(lines, segments, ticks, Registry_).Output.Text);
    }

    test::PathCheckReport Check(const std::vector<std::string>& output) const {
        test::PathCheckOptions options;
        options.Passes = Passes_;
        options.XYAccuracy = 0.5L;
        return test::CheckOutputFollowsSource(Source_, Segments_, Ticks_, output, Registry_, options);
    }

    // The index of the first output step written for the source line, and the number of steps.
    static std::pair<std::size_t, std::size_t> Steps(const std::vector<std::string>& output,
                                                     const char* line) {
        const std::string opening = std::string("( ") + line + " in ";
        const auto comment = std::find_if(output.begin(), output.end(), [&](const std::string& text) {
            return text.rfind(opening, 0) == 0;
        });
        EXPECT_NE(comment, output.end()) << line;
        if (comment == output.end()) {
            return {0, 0};
        }
        return {static_cast<std::size_t>(comment - output.begin()) + 1,
                std::stoul(comment->substr(opening.size()))};
    }

  private:
    std::vector<std::string> Source_;
    SegmentTable Segments_;
    std::vector<bool> Ticks_;
    ModelRegistry Registry_;
    float Passes_ = 1.0f;
};

struct DropCase {
    const char* SourceLine;  // a point is written among this line's steps
    const char* Inserted;    // the point, on the source path at the source's own depth
    bool Dropped;
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.SourceLine << ": " << c.Inserted;
}

class PathDropTest : public ::testing::TestWithParam<DropCase> {};

// The surface lies 1 above the source (Scale & Shift). A point at the source's own depth lies on
// the path, kept, but 1 too deep where the source, ticked, stays level or climbs.
TEST_P(PathDropTest, APointBelowTheSurfaceIsADropUnlessTheSourceDescends) {
    CheckedProgram program(kCuts, 1.0f);
    std::vector<std::string> output = program.Warp();
    ASSERT_TRUE(program.Check(output).Passed()) << program.Check(output).Summary();

    const std::size_t at = CheckedProgram::Steps(output, GetParam().SourceLine).first;
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(at), GetParam().Inserted);

    const test::PathCheckReport report = program.Check(output);
    const std::vector<std::size_t> expected =
        GetParam().Dropped ? std::vector<std::size_t>{at} : std::vector<std::size_t>{};
    EXPECT_EQ(report.DroppedLines, expected) << report.Summary();
    EXPECT_EQ(report.FailedLines, expected) << report.Summary();
}

INSTANTIATE_TEST_SUITE_P(Points, PathDropTest,
                         ::testing::Values(DropCase{"G1 X10 Y0", "G1 X5 Y0 Z-1", true},
                                           DropCase{"G1 X20 Y0 Z-0.5", "G1 X15 Y0 Z-0.75", true},
                                           DropCase{"G1 X30 Y0 Z-1.5", "G1 X25 Y0 Z-1", false},
                                           DropCase{"G1 X10 Y5", "G1 X5 Y5 Z-1", false}),
                         [](const auto& testCase) {
                             return std::string(testCase.param.Dropped ? "Dropped" : "Kept") +
                                    std::to_string(testCase.index);
                         });

// A whole circle written as one step to its end (the start) leaves the circle unswept; so does an
// arc whose middle steps are left out.
TEST(PathSweepTest, AnArcWithoutItsStepsIsNotSwept) {
    const char* const text =
        "(arcs)\n"
        "G21 G90 G0 X0 Y0 Z5\n"
        "G1 Z-1 F200\n"
        "G2 I5 J0\n"
        "G1 X10\n"
        "G3 X20 Y0 I5 J0\n"
        "G0 Z5\n";
    CheckedProgram program(text, 1.0f);
    const std::vector<std::string> output = program.Warp();
    ASSERT_TRUE(program.Check(output).Passed()) << program.Check(output).Summary();

    for (const char* arc : {"G2 I5 J0", "G3 X20 Y0 I5 J0"}) {
        std::vector<std::string> cut = output;
        const auto [first, steps] = CheckedProgram::Steps(cut, arc);
        ASSERT_GE(steps, 3u);
        cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(first),
                  cut.begin() + static_cast<std::ptrdiff_t>(first + steps - 1));
        const test::PathCheckReport report = program.Check(cut);
        const std::vector<std::int32_t> line{arc[1] == '2' ? 3 : 5};
        EXPECT_EQ(report.UnsweptLines, line) << arc << "\n" << report.Summary();
        EXPECT_TRUE(report.FailedLines.empty()) << arc << "\n" << report.Summary();
    }
}

// A circle that starts off its axes reaches farthest left between the grid's chords of it: a point
// written there is still on the circle.
TEST(PathSweepTest, APointAtAnArcsOutermostBulgeLiesOnIt) {
    const char* const text =
        "(a circle about 3, 4)\n"
        "G21 G90 G0 X0 Y0 Z5\n"
        "G1 Z-1 F200\n"
        "G2 I3 J4\n"
        "G0 Z5\n";
    CheckedProgram program(text, 1.0f);
    std::vector<std::string> output = program.Warp();
    const std::size_t at = CheckedProgram::Steps(output, "G2 I3 J4").first;
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(at), "G1 X-2 Y4 Z0");
    EXPECT_TRUE(program.Check(output).Passed()) << program.Check(output).Summary();
}

// The segment turns to G91 and the Z-X plane and leaves them so. Its second pass, written out as
// a segment of its own that first restores G90 and G17, follows the source read over two passes;
// written out without them (read in the state the first pass left), it does not.
TEST(PathPassesTest, ALaterPassStartsInTheModalStateItsSegmentStartedIn) {
    const std::string segment =
        "G0 Z5\n"
        "G0 X0 Y0\n"
        "G1 Z-1 F200\n"
        "G2 X10 Y0 I5 J0\n"
        "G91 G18\n"
        "G1 X2 Y3\n"
        "G2 X2 Z0 I1 K0\n"
        "G0 Z6\n";
    const std::string source = "(modal state left behind)\n" + segment;
    CheckedProgram program(source, 2.0f);

    const std::vector<std::string> restored = program.Warp(source + "(second pass)\nG90 G17\n" + segment);
    EXPECT_TRUE(program.Check(restored).Passed()) << program.Check(restored).Summary();

    const std::vector<std::string> leftBehind = program.Warp(source + "(second pass)\n" + segment);
    EXPECT_FALSE(program.Check(leftBehind).FailedLines.empty());
}

}  // namespace
}  // namespace velmora
