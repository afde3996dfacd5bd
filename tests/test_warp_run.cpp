// The whole run: header, segments and passes, renumbering, the threshold, skew, verbose comments,
// progress and abort.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "gcode/LineCodec.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class WarpRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::PrepareNamedModel(Registry, "Scale & Shift", {{"Z Scale factor", 2.0L}});
        Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 1.0f, 0.0f, false);
    }

    // Runs over program (lines separated by '\n'), every segment ticked unless ticks are given.
    std::vector<std::string> Run(const std::string& program, std::vector<bool> ticks = {}) {
        Source = SplitLines(program);
        const SegmentTable segments = ScanSegments(Source);
        if (ticks.empty()) {
            ticks.assign(segments.size(), true);
        }
        Result = Engine.Run(Source, segments, ticks, Registry, Progress);
        return SplitLines(Result.Output.Text);
    }
    // The output without the header lines.
    std::vector<std::string> Body(const std::vector<std::string>& output) const {
        const auto end = std::find(output.begin(), output.end(), "( End of Warping Model Description )");
        auto first = end + 3;  // accuracy and threshold lines
        while (first != output.end() &&
               (first->rfind("( Passes", 0) == 0 || first->rfind("( X-Y Skewed", 0) == 0)) {
            ++first;
        }
        return {first, output.end()};
    }
    static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part) {
        std::vector<std::string> found;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
        return found;
    }

    ModelRegistry Registry;
    WarpEngine Engine;
    ProgressCallback Progress;
    std::vector<std::string> Source;
    WarpResult Result;
};

TEST_F(WarpRunTest, WholeRunOfAFourLineProgram) {
    const auto output = Run("( G-code loaded from : /cnc/a.ngc )\nG0 Z5\nG1 Z-1 F100\nG1 X10");
    EXPECT_THAT(output,
                ElementsAre("( Warped Toolpath Output created by Orlwick : Velmora <2012-04-24> <quenby> )",
                            "( Warping Model Description )", "(         Name = Scale & Shift )",
                            "(         Parameters )", "(             Z Scale factor = 2.000 )",
                            "(             Z Shift = 0.000 )", "( End of Warping Model Description )",
                            "( X-Y Accuracy = 0.010 )", "( Warp Threshold = 0.000 )",
                            " ( G-code loaded from : /cnc/a.ngc )", "G0Z5.0000", "G1Z-1.0000F100",
                            "G1X10.0000Z-2.0000"));
    // X is unknown until the third move sets it (Y, never set, is 0 throughout): the first two
    // moves go straight to their end points, and only the third, whose end is known, is warped.
    EXPECT_EQ(Result.Output.LineCount, 13u);
    EXPECT_EQ(Result.MinWarpedZ, -2.0L);
    EXPECT_FALSE(Result.Aborted);
    EXPECT_EQ(Result.EndPosition.Value[kAxisX], 10.0);
    EXPECT_EQ(Result.EndPosition.Value[kAxisZ], -1.0);  // the programmed target, not the warped step
}

TEST_F(WarpRunTest, PassesGiveRoughingScalesAndAFinishingPass) {
    struct Case {
        float passes;
        const char* passesLine;  // nullptr: none
        std::vector<std::string> passComments;
        std::vector<std::string> depths;  // Z of the one warped step, pass by pass
    };
    const Case cases[] = {
        {2.5f,
         "( Passes = 2.50 )",
         {"( Roughing Pass 1 of 2.5 Z Scale=0.400 )", "( Roughing Pass 2 of 2.5 Z Scale=0.800 )",
          "( Finishing Pass )"},
         {"G1Z-0.8000", "G1Z-1.6000", "G1Z-2.0000"}},
        {3.0f,
         "( Passes = 3.00 )",
         {"( Roughing Pass 1 of 3.0 Z Scale=0.333 )", "( Roughing Pass 2 of 3.0 Z Scale=0.667 )",
          "( Roughing Pass 3 of 3.0 Z Scale=1.000 )"},
         {"G1Z-0.6667", "G1Z-1.3333", "G1Z-2.0000"}},
        {1.0f, nullptr, {}, {"G1Z-2.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, c.passes, 0.0f, true);
        // Each later pass starts where the last one ended, down in the cut: it rises straight up.
        const auto output = Run("(Cut)\nG0 Z1\nG1 Z-1");
        EXPECT_EQ(Matching(output, "( Passes").size(), c.passesLine ? 1u : 0u);
        if (c.passesLine) {
            EXPECT_THAT(Matching(output, "( Passes"), ElementsAre(c.passesLine));
        }
        auto comments = Matching(output, "Pass ");
        EXPECT_EQ(std::vector<std::string>(comments.begin(), comments.end()), c.passComments);
        EXPECT_EQ(Matching(output, "G1Z"), c.depths);
        EXPECT_EQ(Matching(output, "( *** New Segment Start ********* )").size(), 1u);
        EXPECT_EQ(Matching(output, " (Cut)").size(), c.depths.size());  // non-moves repeat per pass
    }
}

TEST_F(WarpRunTest, PassesJustAboveOneAddOnlyAFinishingPass) {
    struct Case {
        long double passes;
        std::vector<std::string> depths;
        std::size_t finishing;
    };
    for (const Case& c : {Case{1.008L, {"G1Z-1.9841", "G1Z-2.0000"}, 1}, Case{1.005L, {"G1Z-1.9900"}, 0}}) {
        SCOPED_TRACE(static_cast<double>(c.passes));
        Engine.Settings.VerboseComments = true;
        Engine.Settings.Passes = c.passes;
        const auto output = Run("(Cut)\nG0 Z1\nG1 Z-1");
        EXPECT_TRUE(Matching(output, "( Passes").empty());
        EXPECT_TRUE(Matching(output, "Roughing").empty());
        EXPECT_EQ(Matching(output, "( Finishing Pass )").size(), c.finishing);
        EXPECT_EQ(Matching(output, "G1Z"), c.depths);
    }
}

TEST_F(WarpRunTest, SegmentWithNothingAtTheThresholdIsWrittenOnce) {
    Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 3.0f, 0.0f, true);
    const auto output = Run("(Up high)\nG0 X0 Z5\nG0 X1\n(Down)\nG0 Z1\nG1 Z-1");
    EXPECT_EQ(Matching(output, " (Up high)").size(), 1u);
    EXPECT_EQ(Matching(output, " (Down)").size(), 3u);
    EXPECT_THAT(Matching(output, "NotWarped"),
                ElementsAre("( G0 X0 Z5 in 1 steps <Start Position Unknown : NotWarped> )",
                            "( G0 X1 in 1 steps <Z Over Warp Threshold : NotWarped> )",
                            "( G0 Z1 in 1 steps <Z Over Warp Threshold : NotWarped> )"));
    EXPECT_EQ(Matching(output, "Roughing Pass 2").size(), 1u);  // the second segment's only
}

TEST_F(WarpRunTest, UntickedSegmentIsCutButNotWarpedInEveryPass) {
    Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 3.0f, 0.0f, false);
    const auto output = Run("(A)\nG0 Z1\nG1 Z-1\n(B)\nG0 Z1\nG1 Z-1", {false, true});
    EXPECT_EQ(Matching(output, "G1Z-1.0000").size(), 3u);  // segment A, unwarped, three times
    EXPECT_EQ(Matching(output, "G1Z-2.0000").size(), 1u);  // segment B's last pass
}

TEST_F(WarpRunTest, LineNumbersStartAt12AndAdvanceForEveryStep) {
    Engine.Settings = RunSettings::FromFields(0.5f, 0.0f, 1.0f, 0.0f, false);
    test::PrepareNamedModel(Registry, "Elliptical Dome");
    const auto output = Body(Run("(Start)\nN5 G1 X0 Z-0.1\nN6 M8\nG1 X1\nM9\nN7 G1 X0"));
    ASSERT_EQ(output.size(), 8u);
    EXPECT_EQ(output[0], " (Start)");  // no line number: none given, counter untouched
    EXPECT_EQ(output[1].substr(0, 5), "N12G1");
    EXPECT_EQ(output[2], "N14M8");
    EXPECT_EQ(output[3].substr(0, 3), "G1X");  // steps of an unnumbered move carry no number...
    EXPECT_EQ(output[4].substr(0, 3), "G1X");
    EXPECT_EQ(output[5], "M9");
    EXPECT_EQ(output[6].substr(0, 5), "N20G1");  // ...yet advance the counter (16, 18)
    EXPECT_EQ(output[7].substr(0, 5), "N22G1");
}

TEST_F(WarpRunTest, VerboseCommentsLabelEveryKindOfLine) {
    Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 1.0f, 0.0f, true);
    Engine.Settings.WarpThreshold = 1.0L;
    const auto output =
        Body(Run("(S)\nG0 X0 Y0 Z5\nG0 X2\nN3 M3\nG1 Z-1\nG2 X1 Y-1 I-1 J0\nG3 X2 Y0 I0 J1\nG53 G0 Z0"));
    EXPECT_THAT(output, ::testing::Contains("( Passed along with no changes )"));
    EXPECT_THAT(output, ::testing::Contains("( Passed along with renumbering )"));
    EXPECT_THAT(output,
                ::testing::Contains("( G0 X0 Y0 Z5 in 1 steps <Start Position Unknown : NotWarped> )"));
    EXPECT_THAT(output, ::testing::Contains("( G1 Z-1 in 1 steps < Linear move > )"));
    EXPECT_THAT(output, ::testing::Contains("( Passed along unchanged: moves the machine its own way )"));
    EXPECT_THAT(output, ::testing::Contains("( G0 X2 in 1 steps <Z Over Warp Threshold : NotWarped> )"));
    EXPECT_THAT(output, ::testing::Contains("( G2 X1 Y-1 I-1 J0 in 157 steps < CW Arc > )"));
    EXPECT_THAT(output, ::testing::Contains("( G3 X2 Y0 I0 J1 in 157 steps < CCW Arc > )"));
    // Without verbose comments: the header and the rebuilt lines only.
    Engine.Settings.VerboseComments = false;
    EXPECT_TRUE(Matching(Body(Run("(S)\nG0 Z5\nN3 M3\nG1 Z-1")), "( ").empty());
}

// The move comment shows the source line, whose own comment must not end ours: a machine reads
// the words after a closing parenthesis.
TEST_F(WarpRunTest, MoveCommentsCannotBeLeftBySourceText) {
    Engine.Settings.VerboseComments = true;
    // A ramp through the threshold: above it on its line, below it on the surface.
    const auto output = Body(Run("(S)\nG0 X0 Y0 Z1\nG1 X5 (cut) Y2 Z-1"));
    EXPECT_THAT(output, ::testing::Contains("( G1 X5 [cut] Y2 Z-1 in 3 steps < Linear move > )"));
    ParsedLine line;
    for (const std::string& text : output) {
        if (text.rfind("( ", 0) == 0) {
            ParseGCodeLine(text, line);
            EXPECT_EQ(line.Letters, "(") << text;
        }
    }
}

TEST_F(WarpRunTest, ArcStepsAreStraightMovesNamingBothCoordinates) {
    const auto output = Body(Run("(S)\nG1 X0 Z-1\nG2 X2 I1 J0 F50"));
    const auto steps = Matching(output, "Y");
    ASSERT_EQ(steps.size(), 314u);
    EXPECT_EQ(steps.front().find('I'), std::string::npos);
    EXPECT_THAT(steps.front(), HasSubstr("Y"));
    EXPECT_THAT(steps.front(), HasSubstr("F50"));
    EXPECT_EQ(steps.back(), "G1X2.0000Y0.0000Z-2.0000");
}

// Arc steps leave the machine in G1; a later line that counts on the modal arc gets its motion
// word again, and that word must be read: never after a `;`, which makes the rest of a line comment.
TEST_F(WarpRunTest, AMotionWordALineNowNeedsGoesBeforeItsComment) {
    const auto output = Body(Run("(S)\nG0 X0 Y0 Z1\nG1 Z-1\nG2 X2 Z1 I1 J0\nI-1 J0 ; again"));
    const auto kept = Matching(output, "; again");
    ASSERT_EQ(kept.size(), 1u);
    ParsedLine line;
    ParseGCodeLine(kept.front(), line);
    EXPECT_EQ(line.Letters, "IJG;") << kept.front();
    EXPECT_EQ(line.G, 2) << kept.front();
}

TEST_F(WarpRunTest, ArcAboveTheThresholdStaysAnArcUnlessSkewed) {
    const std::string program = "(S)\nG0 X0 Y0 Z5\nG3 X0 Y2 I-1 J1";
    EXPECT_THAT(Body(Run(program)).back(), "G3X0.0000Y2.0000Z5.0000I-1.0000J1.0000");
    Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 1.0f, 30.0f, true);
    const auto skewed = Body(Run(program));
    EXPECT_THAT(skewed,
                ::testing::Contains("( G3 X0 Y2 I-1 J1 in 222 steps <Z Over Warp Threshold : NotWarped> )"));
    const auto steps = Matching(skewed, "G1X");
    ASSERT_EQ(steps.size(), 222u);
    // The last step is the target sheared by sin(30) = 0.5: X 0 - 2 * 0.5.
    EXPECT_EQ(steps.back(), "G1X-1.0000Y2.0000Z5.0000");
}

TEST_F(WarpRunTest, SkewShearsStepsButNotTheSurface) {
    Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 1.0f, 30.0f, false);
    const auto output = Run("(S)\nG1 X4 Y2 Z-1\nM3\nG1 X5\n");
    EXPECT_THAT(output, ::testing::Contains("( X-Y Skewed by 30.000 degrees CCW )"));
    const auto body = Body(output);
    EXPECT_EQ(body[1], "G1X3.0000Y2.0000Z-2.0000");
    EXPECT_EQ(body[2], "M3");                     // no coordinate letter: nothing to write the sheared X at
    EXPECT_EQ(body.back(), "G1X4.0000Z-2.0000");  // X 5 - 2 * 0.5
    // "Y*" does not convert: where that line takes the tool is unknown, so the program is refused.
    Run("(S)\nG1 X4 Y2 Z-1\nM3\nG1 Y*\n");
    ASSERT_TRUE(Result.Check.Refusal.has_value());
    EXPECT_EQ(Result.Check.Refusal->Line, 3);
    EXPECT_TRUE(Result.Output.Text.empty());
    // An angle of 0.0004 degrees counts as no skew.
    Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 1.0f, 0.0004f, false);
    const auto straight = Run("(S)\nG1 X4 Y2 Z-1");
    EXPECT_TRUE(Matching(straight, "Skewed").empty());
    EXPECT_EQ(straight.back(), "G1X4.0000Y2.0000Z-2.0000");
}

// Found by fuzz_warp: two increments, each within reach, add up beyond the 64-bit range. The
// reader refuses the line that gets there, rather than keeping an infinite position and writing
// the next move as G90G1 XNANZNAN.
TEST_F(WarpRunTest, IncrementsThatAddUpBeyondAnyMachinesReachAreRefused) {
    const std::string huge(308, '9');
    Run("(S)\nG0 X0 Y0 Z0\nG91 G1 X" + huge + "\nG1 X" + huge + "\nG90 G1 X1 Z-1");
    ASSERT_TRUE(Result.Check.Refusal.has_value());
    EXPECT_EQ(Result.Check.Refusal->Line, 3);
    EXPECT_TRUE(Result.Output.Text.empty());
}

TEST_F(WarpRunTest, RunWithNoMoveReportsAThousand) {
    Run("(Only words)\nM3\nM5");
    EXPECT_EQ(Result.MinWarpedZ, 1000.0L);
    Run("G1 Z-1\nG1 X5");  // no opening line: no segment
    EXPECT_EQ(Result.Output.LineCount, 9u);
    EXPECT_EQ(Result.MinWarpedZ, 1000.0L);
}

TEST_F(WarpRunTest, EachRunStartsAfresh) {
    const std::string program = "(S)\nG1 Z-1\nG1 X10\nG1 X0";
    const auto first = Run(program);
    EXPECT_EQ(Result.EndPosition.Value[kAxisX], 0.0);
    EXPECT_EQ(Run(program), first);
}

TEST_F(WarpRunTest, SegmentsPastTheEndOfAnEditedTextReadAsEmptyLines) {
    Source = SplitLines("(A)\nG1 Z-1\nG1 X1\nG1 X2");
    const SegmentTable segments = ScanSegments(Source);
    Source.resize(2);
    Result = Engine.Run(Source, segments, {true}, Registry);
    const auto output = Body(SplitLines(Result.Output.Text));
    EXPECT_THAT(output, ElementsAre(" (A)", "G1Z-2.0000", "", ""));
}

TEST_F(WarpRunTest, EverySegmentIsWarpedHoweverManyThereAre) {
    std::string program;
    for (int k = 1; k <= 350; ++k) {
        program += "(Segment " + std::to_string(k) + ")\nG1 Z-" + std::to_string(k) + "\n";
    }
    const auto output = Body(Run(program));
    ASSERT_EQ(output.size(), 700u);
    EXPECT_EQ(output[698], " (Segment 350)");
    EXPECT_EQ(output[699], "G1Z-700.0000");
    EXPECT_EQ(Result.MinWarpedZ, -700.0L);
}

// With a sink the output leaves the run in pieces as it is made: the same bytes, never much more
// than a piece held at once; a refused program hands nothing over.
TEST_F(WarpRunTest, ASinkGetsTheOutputInPieces) {
    std::string program = "(Long)\nG0 X0 Y0 Z1\nG1 Z-1\n";
    for (int i = 0; i < 80; ++i) {
        program += "G2 X0 Y0 I10 J0\n";  // a whole circle of 1999 steps
    }
    Engine.Settings.VerboseComments = true;
    const std::vector<std::string> whole = Run(program);
    const std::size_t lineCount = Result.Output.LineCount;

    std::string collected;
    std::size_t pieces = 0;
    std::size_t largest = 0;
    Engine.Sink = [&](std::string_view piece) {
        collected += piece;
        ++pieces;
        largest = std::max(largest, piece.size());
    };
    Run(program);
    EXPECT_TRUE(Result.Output.Text.empty());
    EXPECT_EQ(Result.Output.LineCount, lineCount);
    EXPECT_EQ(SplitLines(collected), whole);
    EXPECT_GE(pieces, 4u);  // some 5 MB in pieces of about 1 MB
    EXPECT_LT(largest, OutputProgram::kChunk + 1000);

    pieces = 0;
    Run("(S)\nG0 X0 Y0 Z1\nG1 Z#1");
    EXPECT_TRUE(Result.Check.Refusal.has_value());
    EXPECT_EQ(pieces, 0u);
}

TEST_F(WarpRunTest, ProgressComesEvery999LinesAndCanAbort) {
    std::string program = "(Long)\nG0 Z1\nG1 Z-1\n";
    for (int i = 0; i < 3000; ++i) {
        program += "G1 X" + std::to_string(i % 2) + "\n";
    }
    std::vector<int> reportedLines;
    Progress = [&](const RunProgress& progress) {
        reportedLines.push_back(progress.LineIndex);
        EXPECT_EQ(progress.PassIndex, 1);
        EXPECT_THAT(std::string(progress.MoveComment), HasSubstr("steps < Linear move >"));
        return false;
    };
    Engine.Settings.VerboseComments = true;
    Run(program);
    EXPECT_THAT(reportedLines, ElementsAre(998, 1997, 2996));

    // Abort at the second report in the first of three passes: nothing after it is written.
    reportedLines.clear();
    Progress = [&](const RunProgress& progress) {
        reportedLines.push_back(progress.LineIndex);
        return reportedLines.size() == 2;
    };
    Engine.Settings = RunSettings::FromFields(0.01f, 0.0f, 3.0f, 0.0f, false);
    const auto output = Body(Run(program));
    EXPECT_TRUE(Result.Aborted);
    ASSERT_EQ(output.size(), 1998u);  // lines 0 to 1997 of the first pass
    EXPECT_EQ(output.front(), " (Long)");
    EXPECT_LT(Result.MinWarpedZ, 0.0L);
}

// A stop asked for while the program is still being checked ends the run as aborted before any
// output, and a check that was stopped is not a check that passed.
TEST_F(WarpRunTest, StopDuringTheCheckAbortsBeforeAnyOutput) {
    std::string program = "(Long)\nG0 Z1\nG1 Z-1\n";
    for (int i = 0; i < 10000; ++i) {
        program += "G1 X" + std::to_string(i % 2) + "\n";
    }
    int asked = 0;
    Engine.StopRequested = [&asked] { return ++asked == 2; };
    EXPECT_TRUE(Run(program).empty());
    EXPECT_TRUE(Result.Aborted);
    EXPECT_TRUE(Result.Check.Stopped);
    EXPECT_FALSE(Result.Check.CanWarp());
    EXPECT_EQ(asked, 2);
    EXPECT_LT(Result.Check.Lines, 10002u);

    Engine.StopRequested = [] { return false; };
    EXPECT_FALSE(Run(program).empty());
    EXPECT_FALSE(Result.Aborted);
    EXPECT_FALSE(Result.Check.Stopped);
}

// Long moves over a curved surface give a megabyte of output well before the 999 source lines
// of a progress report: a stop asked for meanwhile ends the run at the next piece handed to the
// sink, which ends with a whole line, and the lowest Z so far is kept.
TEST_F(WarpRunTest, StopBetweenProgressReportsEndsAfterAWholePiece) {
    test::PrepareNamedModel(Registry, "Elliptical Dome", {});
    std::string program = "(Long)\nG0 X-2 Y0 Z5\nG1 Z-1\n";
    for (int i = 0; i < 400; ++i) {
        program += (i % 2 == 0) ? "G1 X2\n" : "G1 X-2\n";
    }
    std::string handed;
    bool stop = false;
    Engine.Sink = [&](std::string_view piece) {
        handed.append(piece);
        stop = true;  // asked for as soon as output flows
    };
    Engine.StopRequested = [&stop] { return stop; };
    Engine.Settings = RunSettings::FromFields(0.001f, 0.0f, 1.0f, 0.0f, false);
    Run(program);
    Engine.Sink = nullptr;
    EXPECT_TRUE(Result.Aborted);
    EXPECT_FALSE(Result.Check.Stopped);
    ASSERT_GE(handed.size(), 2u);
    EXPECT_EQ(handed.substr(handed.size() - 2), "\r\n");
    const std::vector<std::string> lines = SplitLines(handed);
    EXPECT_EQ(Result.Output.LineCount, lines.size());
    // Only about one piece of the whole run's output was written.
    EXPECT_LT(handed.size(), 3 * OutputProgram::kChunk);
    EXPECT_LT(Result.MinWarpedZ, 0.0L);
}

}  // namespace
}  // namespace velmora
