// Every move the warp writes lies on its source program's path, with only the surface added: real
// CAM programs and small programs of every construct the reader follows, over several models and
// settings, checked point by point against the source path (support/PathCheck.h). Moving one
// written step off the path is caught, on that line and no other.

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

// Puts programs through the warp engine and has the path checker compare what comes out with what
// went in. A CheckedRun does the loading, scanning, ticking and warping in its constructor, so a
// test holds a finished run and can check its output, or an altered copy, as often as it likes.
// The first suite checks the output as written; the second looks a case up by name, shifts one
// step in a copy and compares the failed lines before and after. Both suites share one table, and
// the second finds its steps by the exact text of a source line, so editing a program there can
// break it.
struct FollowCase {
    // Becomes the gtest parameter name, so it must be unique and hold only letters, digits and
    // underscores. FindCase looks cases up by it too.
    const char* Name;
    const char* File;  // a program of tests/data/programs, loaded as the window loads it
    const char* Text;  // or the program itself, when File is null
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*Prepare)(ModelRegistry&);
    // This and the next three go to RunSettings::FromFields in this order, with Verbose last. The
    // checks read the settings that come out of it, not these raw fields.
    float Accuracy;
    float Threshold;
    float Passes;
    float Skew;
    // Must not be 0, as it is a divisor. With 2, segments 0, 2 and 4 are ticked while 1 and 3 are
    // not.
    int TickEvery;  // segment k (from 0) is ticked when k % TickEvery == 0
    bool Verbose;
};

// A dome over the small programs, whose moves lie within 30 of the origin.
void SmallDome(ModelRegistry& registry) {
    // The ellipse spans X -20 to 40 and Y -20 to 30. The far corner of the ramps program, X30 Y15,
    // is inside it: (20/30)^2 + (10/25)^2 is about 0.60, below 1.
    test::PrepareNamedModel(
        registry, "Elliptical Dome",
        {{"X centre", 10.0L}, {"Y centre", 5.0L}, {"X Radius", 30.0L}, {"Y Radius", 25.0L}, {"dZ", 2.0L}});
}

// Values are given by position, in the member order of FollowCase, so a new member belongs at the
// end or in every entry. Exactly one of File and Text is null in each entry.
const FollowCase kCases[] = {
    {"bear", "bear.nc", nullptr,
     [](ModelRegistry& r) {
         test::PrepareNamedModel(r, "Elliptical Dome",
                                 {{"X centre", 40.0L},
                                  {"Y centre", 40.0L},
                                  {"X Radius", 40.0L},
                                  {"Y Radius", 40.0L},
                                  {"dZ", 5.0L}});
     },
     0.5f, 0.0f, 1.0f, 0.0f, 1, true},
    {"flower_mold", "flower_mold.nc", nullptr,
     [](ModelRegistry& r) {
         test::PrepareNamedModel(r, "Elliptical Roundover",
                                 {{"X centre", 1.1L},
                                  {"Y centre", 1.1L},
                                  {"X Radius", 1.0L},
                                  {"Y Radius", 0.9L},
                                  {"Border Width", 0.3L},
                                  {"dZ", 0.1L}});
     },
     0.1f, 0.05f, 2.5f, 0.0f, 1, false},
    {"vcarve", "vcarve.ngc", nullptr,
     [](ModelRegistry& r) {
         test::PrepareNamedModel(
             r, "Elliptical Dome",
             {{"X centre", 0.2L}, {"Y centre", 0.1L}, {"X Radius", 0.3L}, {"Y Radius", 0.3L}, {"dZ", 0.05L}});
     },
     0.005f, 0.0f, 1.0f, 5.0f, 2, true},
    {"la_peinture", "la_peinture.gc", nullptr,
     [](ModelRegistry& r) {
         // Half sizes about the centre: X runs from 5 to 95 and Y from 7 to 127.
         test::PrepareNamedModel(r, "Rectangular Roundover",
                                 {{"X centre", 50.0L},
                                  {"Y centre", 67.0L},
                                  {"Half Width in X", 45.0L},
                                  {"Half Height in Y", 60.0L},
                                  {"Border Width", 10.0L},
                                  {"dZ", 2.0L}});
     },
     0.5f, 0.0f, 1.0f, 0.0f, 1, false},
    {"wave", "wave.gcode", nullptr,
     [](ModelRegistry& r) {
         test::PrepareNamedModel(r, "Elliptical Dome",
                                 {{"X centre", 46.0L},
                                  {"Y centre", 46.0L},
                                  {"X Radius", 46.0L},
                                  {"Y Radius", 46.0L},
                                  {"dZ", 3.0L}});
     },
     0.25f, 0.5f, 1.0f, 5.0f, 1, true},  // a tool change in a segment: one pass
    {"engrave", "engrave.ngc", nullptr,
     [](ModelRegistry& r) {
         test::PrepareNamedModel(r, "Plane 1",
                                 {{"Slope along X", 0.02L}, {"Slope along Y", -0.03L}, {"dZ", 2.0L}});
     },
     0.1f, 1.0f, 1.0f, -5.0f, 2, true},
    {"botomata_bottom", "botomata_bottom.nc", nullptr,
     [](ModelRegistry& r) {
         test::PrepareNamedModel(r, "Elliptical Frame",
                                 {{"X centre", 0.0L},
                                  {"Y centre", -30.0L},
                                  {"X Radius", 40.0L},
                                  {"Y Radius", 60.0L},
                                  {"Border Width", 10.0L},
                                  {"dZ", 3.0L}});
     },
     0.5f, 0.0f, 1.0f, 0.0f, 2, true},  // work offsets set inside segments: one pass
    {"text", "text.ngc", nullptr,
     [](ModelRegistry& r) {
         // The ellipse spans X 12.7 to 42.7 and Y 0 to 70, which takes in the X36 and Y37.28 of
         // the two lines that PathFaultTest shifts in this case.
         test::PrepareNamedModel(r, "Elliptical Dome",
                                 {{"X centre", 27.7L},
                                  {"Y centre", 35.0L},
                                  {"X Radius", 15.0L},
                                  {"Y Radius", 35.0L},
                                  {"dZ", 1.5L},
                                  {"N", 2.0L}});
     },
     0.05f, 0.0f, 1.0f, 5.0f, 1, true},
    {"incremental", nullptr,
     "(incremental moves and arcs)\n"
     "G21 G90 G0 X0 Y0 Z5\n"
     "G91 G1 Z-6 F300\n"
     "X20 Y5\n"
     "X-5 Y15 Z0.5\n"
     "G2 X10 Y0 I5 J0\n"
     "G3 X-10 Y0 I-5 J0 Z-0.5\n"
     "G90 G0 Z5\n",
     SmallDome, 0.1f, 0.0f, 2.5f, 5.0f, 1, true},
    {"radius_arcs", nullptr,
     "(arcs given by their radius)\n"
     "G21 G90 G0 X0 Y0 Z2\n"
     "G1 Z-1 F200\n"
     "G2 X10 Y0 R5\n"
     "G3 X20 Y0 R-6\n"
     "G2 X10 Y10 R7.5 Z-2\n"
     "G0 Z5\n",
     SmallDome, 0.05f, 0.0f, 1.0f, 0.0f, 1, true},
    {"other_planes", nullptr,
     "(arcs in the Z-X and Y-Z planes)\n"
     "G21 G90 G0 X0 Y0 Z2\n"
     "G1 Z-1 F200\n"
     "G18 G2 X10 Z-1 I5 K0\n"
     "G3 X20 Y3 Z-1 I5 K0\n"
     "G19 G2 Y13 Z-1 J5 K0\n"
     "G3 X22 Y18 Z-6 J5 K0\n"
     "G17 G0 Z5\n",
     SmallDome, 0.1f, 0.5f, 1.0f, 5.0f, 1, true},
    {"absolute_centres", nullptr,
     "(absolute arc centres)\n"
     "G21 G90 G90.1 G0 X0 Y0 Z2\n"
     "G1 Z-1 F200\n"
     "G2 X20 Y0 I10 J0\n"
     "G3 X30 Y10 I20 J10 Z-1.5\n"
     "G91.1\n"
     "G2 X20 Y20 I-10 J0\n"
     "G0 Z5\n",
     SmallDome, 0.1f, 0.0f, 2.5f, 0.0f, 1, true},
    {"modal_arcs", nullptr,
     "(arcs continued without a motion word)\n"
     "G21 G90 G0 X0 Y0 Z2\n"
     "G1 Z-1 F200\n"
     "G2 X10 Y10 I10 J0\n"
     "X20 Y0 I0 J-10\n"
     "X10 Y-10 I-10 J0 Z-2\n"
     "G1 X0 Y0\n"
     "G0 Z5\n",
     SmallDome, 0.1f, 0.0f, 1.0f, 5.0f, 1, true},
    {"canned_cycles", nullptr,
     "(drilling)\n"
     "G21 G90 G0 X0 Y0 Z5\n"
     "G81 X15 Y10 Z-2 R1 F100\n"
     "X25\n"
     "Y20 Z-3\n"
     "(spot facing)\n"
     "G0 Z5\n"
     "G99 G82 X5 Y5 Z-1 R0.5 P0.2\n"
     "X-5\n"
     "G80\n"
     "G0 X0 Y0 Z5\n",
     SmallDome, 0.1f, 2.0f, 2.5f, 5.0f, 1, true},
    {"machine_moves", nullptr,
     "(homing, machine coordinates, probing and offsets)\n"
     "G21 G90 G0 X0 Y0 Z5\n"
     "G1 Z-1 F200\n"
     "X10 Y5\n"
     "G28\n"
     "G0 X10 Y5 Z5\n"
     "G1 Z-1\n"
     "X20 Y10\n"
     "G53 G0 Z0\n"
     "G0 Z5\n"
     "G1 X25 Y0 Z-1\n"
     "G38.2 Z-10 F50\n"
     "G0 Z5\n"
     "G10 L2 P1 X0 Y0 Z0\n"
     "G1 X5 Y5 Z-1\n"
     "X15 Y-5\n"
     "G0 Z5\n",
     SmallDome, 0.1f, 0.0f, 1.0f, 0.0f, 1, true},
    {"ramps", nullptr,
     "(ramps in a ticked segment)\n"
     "G21 G90 G0 X0 Y0 Z2\n"
     "G1 X10 Y0 Z-1 F200\n"
     "X20 Y5\n"
     "X30 Y5 Z2\n"
     "(the same ramps in a segment left unticked)\n"
     "G0 X0 Y10\n"
     "G1 X10 Y10 Z-1\n"
     "X20 Y15\n"
     "X30 Y15 Z2\n",
     SmallDome, 0.1f, 0.0f, 1.0f, 0.0f, 2, true},
    {"whole_circles_as_written", nullptr,
     "(arcs above the threshold whose written ends would make or unmake a whole circle)\n"
     "G21 G90 G90.1 G0 X-5.45881 Y21.48167 Z5\n"
     "G1 Z-0.18675 F600\n"
     // A helix through the threshold: its last step lies on its circle, a hair above -0.18675.
     "G19 G2 X-5.14581 Y21.48167 Z-0.18675 J22.15567 K-2.52075\n"
     // A whole circle from there, all of it above the threshold.
     "G2 X-5.14581 Y21.48167 Z-0.18675 J21.48167 K1.90125\n"
     "G17 G91.1 G0 Z5\n"
     "G0 X0 Y0\n"
     // A tiny arc whose end, written to four decimals, is its start.
     "G2 X0.00003 Y0.00003 I1 J0\n"
     "G0 Z6\n",
     SmallDome, 0.25f, -0.5f, 1.0f, 0.0f, 1, true},
    {"unknown_start", nullptr,
     "(a first move from where the program has not said)\n"
     "G21 G90\n"
     "G1 X5 Y5 Z-1 F200\n"
     "X15 Y10\n"
     "G2 X25 Y10 I5 J0\n"
     "G0 Z5\n",
     SmallDome, 0.1f, 0.0f, 1.0f, 0.0f, 1, true},  // passes could not replay that first move
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FollowCase.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const FollowCase& c, std::ostream* out) {
    *out << c.Name;
}

// The name must be one in kCases, as the search result is dereferenced directly. The reference
// stays valid throughout, since the table is static.
const FollowCase& FindCase(const std::string& name) {
    return *std::find_if(std::begin(kCases), std::end(kCases),
                         [&](const FollowCase& c) { return name == c.Name; });
}

// One case run and checked.
struct CheckedRun {
    std::vector<std::string> Source;
    SegmentTable Segments;
    // One flag for each entry of Segments, at the same index.
    std::vector<bool> Ticks;
    // Given to both the engine and the checker, so the output is judged against the same surface
    // it was warped over.
    ModelRegistry Registry;
    // Copied out of the engine, which lives only as long as the constructor.
    RunSettings Settings;
    // The line indexes in a check's report are indexes into this list.
    std::vector<std::string> Output;

    // The order matters: the source must be complete before it is scanned, the ticks need the
    // segment count, and the registry must be prepared before the engine runs.
    explicit CheckedRun(const FollowCase& c) {
        if (c.File != nullptr) {
            const std::string fileName = std::string(VELMORA_PROGRAMS_DIR) + "/" + c.File;
            Source = ReadProgramFile(fileName);
            // The extra first line moves every line of the file down by one. It has to go in
            // before ScanSegments, or the segments would refer to the wrong lines.
            Source.insert(Source.begin(), LoadCommentLine(fileName));
        } else {
            Source = SplitLines(c.Text);
        }
        Segments = ScanSegments(Source);
        Ticks.resize(Segments.size());
        for (std::size_t k = 0; k < Ticks.size(); ++k) {
            Ticks[k] = k % static_cast<std::size_t>(c.TickEvery) == 0;
        }
        c.Prepare(Registry);
        WarpEngine engine;
        engine.Settings = RunSettings::FromFields(c.Accuracy, c.Threshold, c.Passes, c.Skew, c.Verbose);
        Settings = engine.Settings;
        const WarpResult result = engine.Run(Source, Segments, Ticks, Registry);
        // ASSERT macros return from the function and cannot be used in a constructor, so a refusal
        // is recorded here and the run goes on. The message is built only when the expectation
        // fails, so Refusal is not dereferenced while empty.
        EXPECT_FALSE(result.Check.Refusal.has_value()) << result.Check.Refusal->Message();
        Output = SplitLines(result.Output.Text);
    }

    // Takes the output as an argument instead of reading the member, so that PathFaultTest can
    // check a changed copy against the same source, ticks and surface.
    test::PathCheckReport Check(const std::vector<std::string>& output) const {
        test::PathCheckOptions options;
        options.Passes = Settings.Passes;
        options.Threshold = Settings.WarpThreshold;
        // With skew off the checker gets 0, whatever SkewSine holds then.
        options.SkewSine = Settings.SkewActive() ? Settings.SkewSine : 0.0L;
        options.XYAccuracy = Settings.XYAccuracy;
        return test::CheckOutputFollowsSource(Source, Segments, Ticks, output, Registry, options);
    }
};

class OutputFollowsSourceTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(OutputFollowsSourceTest, EveryWrittenPointLiesOnTheSourcePath) {
    const CheckedRun run(GetParam());
    const test::PathCheckReport report = run.Check(run.Output);
    EXPECT_TRUE(report.Passed()) << report.Summary();
    // The check must not pass by leaving points out: nearly every written move is checked.
    EXPECT_GT(report.Checked, 0u);
    // Whole-number form of "at least 95 percent": 190 of 200 passes (19000 against 19000), 189
    // fails (18900). With no moves at all it would hold as 0 >= 0, which is why the count is
    // tested above first.
    EXPECT_GE(report.Checked * 100, report.Moves * 95) << report.Checked << " of " << report.Moves;
}

// The name function makes tests selectable by case, such as those ending in /bear, instead of by a
// bare index that shifts when the table changes.
INSTANTIATE_TEST_SUITE_P(Programs, OutputFollowsSourceTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// One written step moved off the path: the check reports that line, and only that line.
struct Fault {
    // Must equal the Name of an entry in kCases.
    const char* Case;
    const char* SourceLine;  // the step is the middle one of the steps this line was cut into
    char Letter;             // X or Z
    // Added to the value of the step, so it must be large enough, and so directed, that the step
    // really leaves the path.
    long double Shift;
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.Case << ": " << fault.SourceLine;
}

class PathFaultTest : public ::testing::TestWithParam<Fault> {};

// Compares the whole list of failed lines, not just the presence of the moved one, so a fault that
// spills over to neighbouring steps also fails the test.
TEST_P(PathFaultTest, AMovedStepIsReportedOnItsLine) {
    const Fault& fault = GetParam();
    const CheckedRun run(FindCase(fault.Case));

    // The move comment names the source line and its step count; its steps follow it.
    const std::string opening = std::string("( ") + fault.SourceLine + " in ";
    // rfind with position 0 is a starts-with test. If the same source line occurs more than once,
    // its first move comment is the one used.
    const auto comment = std::find_if(run.Output.begin(), run.Output.end(),
                                      [&](const std::string& line) { return line.rfind(opening, 0) == 0; });
    ASSERT_NE(comment, run.Output.end()) << fault.SourceLine;
    // stoul reads the digits right after " in " and stops at the first character that is not one.
    const std::size_t steps = std::stoul(comment->substr(opening.size()));
    ASSERT_GE(steps, 3u);
    // The steps start one line below the comment, so the offset counts from 1: 3 steps give (3 +
    // 1) / 2 = 2, the middle one, and 4 steps also give 2. With at least 3 steps this is neither
    // the first nor the last.
    const std::size_t moved = static_cast<std::size_t>(comment - run.Output.begin()) + (steps + 1) / 2;

    std::vector<std::string> output = run.Output;
    ParsedLine line;
    // Parsing and rebuilding keeps the rest of the line's words while one value changes. Any
    // letter other than X shifts Z.
    ParseGCodeLine(output[moved], line);
    (fault.Letter == 'X' ? line.X : line.Z) += fault.Shift;
    output[moved] = RebuildGCodeLine(line);

    // Whatever the check found in the run as written, it now finds the moved step as well.
    std::vector<std::size_t> expected = run.Check(run.Output).FailedLines;
    // If this line had already failed, inserting it below would list it twice and the comparison
    // would mean nothing.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), moved), 0);
    // Inserting at the upper bound keeps the list ascending, as the comparison needs: {4, 90} with
    // 37 moved becomes {4, 37, 90}.
    expected.insert(std::upper_bound(expected.begin(), expected.end(), moved), moved);
    const test::PathCheckReport report = run.Check(output);
    EXPECT_EQ(report.FailedLines, expected) << report.Summary();
}

// Each shift must point off the path. A step of G1 X36 shifted in X would slide along its own
// line, so it is shifted in Z, while G1 Y37.28 runs along Y and is shifted in X. X20 Y10 comes
// from X10 Y5, so 0.5 in X puts it about 0.22 to the side.
INSTANTIATE_TEST_SUITE_P(Steps, PathFaultTest,
                         ::testing::Values(Fault{"machine_moves", "X20 Y10", 'X', 0.5L},
                                           Fault{"machine_moves", "X20 Y10", 'Z', 0.3L},
                                           Fault{"modal_arcs", "X20 Y0 I0 J-10", 'X', 0.5L},
                                           Fault{"other_planes", "G3 X20 Y3 Z-1 I5 K0", 'Z', 0.3L},
                                           Fault{"text", "G1 X36", 'Z', 0.3L},
                                           Fault{"text", "G1 Y37.28", 'X', 0.5L}),
                         [](const auto& testCase) {
                             std::string name =
                                 std::string(testCase.param.Case) + "_" + testCase.param.Letter;
                             // The index keeps names unique should a case and letter be repeated.
                             // The names run from machine_moves_X0 to text_X5.
                             return name + std::to_string(testCase.index);
                         });

}  // namespace
}  // namespace velmora
