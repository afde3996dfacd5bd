// A warp with a height map: the map after the model, the header that records it, the steps cut
// where the map demands, the units converted, the lines that leave the map or apply it twice
// refused, and a real program that stays on its path put onto the map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "gcode/LineCodec.h"
#include "gcode/SegmentScan.h"
#include "heightmap/HeightMap.h"
#include "support/ModelFixture.h"
#include "support/PathCheck.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

// A square grid from `from` to `to` with `count` nodes a side, of a surface with bumps that no
// straight line crosses evenly.
std::string BumpyGrid(double from, double to, int count) {
    std::string text;
    // A row of `count` nodes has one gap fewer, so 21 nodes from 0 to 10 lie 0.5 apart. A count of
    // 1 would divide by zero.
    const double step = (to - from) / (count - 1);
    // Both axes share one range and node count, so the same header line is written twice.
    for (const int axis : {0, 1}) {
        (void)axis;
        AppendFixed(text, from, 6);
        text += ' ';
        AppendFixed(text, to, 6);
        text += ' ';
        AppendInt(text, count);
        text += '\n';
    }
    text += "-1 1 100\n";
    // X runs fastest and a blank line ends each row of equal Y, the layout kPlaneFile has too.
    for (int j = 0; j < count; ++j) {
        for (int i = 0; i < count; ++i) {
            const double x = from + i * step;
            const double y = from + j * step;
            AppendFixed(text, x, 6);
            text += ' ';
            AppendFixed(text, y, 6);
            text += ' ';
            // The wave swings at most 0.3 either way, and the tilt adds 0.01 per unit of x.
            AppendFixed(text, 0.3 * std::sin(x / 1.7) * std::cos(y / 2.3) + 0.01 * x, 6);
            text += '\n';
        }
        text += '\n';
    }
    return text;
}

// The plane z = 0.1 x + 0.02 y + 1 on 0..10 mm, 3 x 3.
const char* const kPlaneFile =
    "0 10 3\n0 10 3\n-1 1 100\n0 0 1\n5 0 1.5\n10 0 2\n\n0 5 1.1\n5 5 1.6\n10 5 2.1\n\n"
    "0 10 1.2\n5 10 1.7\n10 10 2.2\n";

// With the zero set to absolute the heights count as probed, so the correction at a point is the
// plane's own value there, 1.6 at (5, 5). The path holds a directory and a blank so that the
// header test can see that just the file name is recorded.
HeightMap PlaneMap(OutsidePolicy outside = OutsidePolicy::Refuse) {
    HeightMapSettings settings;
    settings.Zero = MapZero::Absolute;
    settings.Outside = outside;
    return HeightMap::Load(kPlaneFile, "/boards/left vice.probe", settings);
}

// GoogleTest builds a new fixture for each test, so an attached map or a changed engine flag lasts
// until the end of its test and has to be undone by hand within it.
class HeightMapWarpTest : public ::testing::Test {
  protected:
    // Warps the whole program, with every segment selected, through whatever model and map
    // Registry holds at that moment. Source and Segments are replaced on each call, so afterwards
    // they describe the latest program.
    WarpResult Warp(const std::vector<std::string>& program, float accuracy = 0.1f) {
        Source = program;
        Segments = ScanSegments(Source);
        Engine.Settings = RunSettings::FromFields(accuracy, 0.0f, 1.0f, 0.0f, false);
        return Engine.Run(Source, Segments, std::vector<bool>(Segments.size(), true), Registry);
    }

    // Kept beyond the call because the path check needs the source together with the segments
    // scanned from it.
    std::vector<std::string> Source;
    SegmentTable Segments;
    ModelRegistry Registry;
    WarpEngine Engine;
};

TEST_F(HeightMapWarpTest, TheMapFollowsTheModel) {
    test::PrepareNamedModel(Registry, "Scale & Shift", {{"Z Scale factor", 2.0L}});
    Registry.AttachHeightMap(PlaneMap());
    // The plane at (5, 5) lies 1.6 up: the depth doubled, then raised by the map.
    EXPECT_EQ(Registry.EvaluateModel(5.0L, 5.0L, -1.0L),
              -2.0L + Registry.AttachedHeightMap()->Correction(5.0L, 5.0L));
    // Doubling first gives -2 + 1.6 = -0.4; with the map applied first it would be (-1 + 1.6) * 2
    // = 1.2, so the number settles the order.
    EXPECT_NEAR(static_cast<double>(Registry.EvaluateModel(5.0L, 5.0L, -1.0L)), -0.4, 1e-12);
    // The map attached above stays in place when another model is prepared. This model leaves the
    // depth alone, so the map's correction is all that is added.
    test::PrepareNamedModel(Registry, "Height Map");
    EXPECT_EQ(Registry.EvaluateModel(2.0L, 0.0L, -1.0L),
              -1.0L + Registry.AttachedHeightMap()->Correction(2.0L, 0.0L));
    // An empty optional detaches the map, and the same model then returns the depth unchanged.
    Registry.AttachHeightMap(std::nullopt);
    EXPECT_EQ(Registry.EvaluateModel(2.0L, 0.0L, -1.0L), -1.0L);
}

TEST_F(HeightMapWarpTest, TheHeaderRecordsTheMapAndTheRunReportsItsCorrections) {
    test::PrepareNamedModel(Registry, "Height Map");
    Registry.AttachHeightMap(PlaneMap());
    const WarpResult result = Warp({"(cut)", "G21 G90", "G0 Z1", "G0 X1 Y1", "G1 Z-1 F100", "G1 X9 Y9"});
    ASSERT_FALSE(result.Check.Refusal) << result.Check.Refusal->Message();
    const std::vector<std::string> output = SplitLines(result.Output.Text);
    const std::vector<std::string> expected = {
        "( Height Map File = left vice.probe )",
        "( Height Map SHA-256 = " + Registry.AttachedHeightMap()->Sha256() + " )",
        "( Height Map Format = bCNC .probe )",
        "( Height Map Units = mm, program in mm )",
        "( Height Map Zero = absolute, heights as probed )",
        "( Height Map Outside = refuse beyond 0.500 mm )",
        "( Height Map Points: 9, grid 3 x 3, steps 5.0000 x 5.0000, bilinear )",
    };
    // Each line is looked for anywhere in the output, so neither its place nor the order of the
    // header is tested.
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(output.begin(), output.end(), line), output.end()) << line;
    }
    EXPECT_TRUE(result.Map.Applied);
    // The cut runs from (1, 1) to (9, 9) at Z-1. The plane gives 0.1 + 0.02 + 1 = 1.12 at the
    // start and 0.9 + 0.18 + 1 = 2.08 at the end, which puts the warped Z between 0.12 and 1.08.
    EXPECT_NEAR(static_cast<double>(result.Map.LowestCorrection), 1.12, 1e-12);
    EXPECT_NEAR(static_cast<double>(result.Map.HighestCorrection), 2.08, 1e-12);
    EXPECT_NEAR(static_cast<double>(result.Map.LowestWarpedZ), 0.12, 1e-12);
    EXPECT_NEAR(static_cast<double>(result.Map.HighestWarpedZ), 1.08, 1e-12);
    EXPECT_EQ(output.back(), "G1X9.0000Y9.0000Z1.0800");
}

TEST_F(HeightMapWarpTest, NoStepPassesAWholeCell) {
    // Cells of 0.5 mm under an accuracy of 1 mm: the map, not the accuracy, sets the steps.
    HeightMapSettings settings;
    settings.Zero = MapZero::Absolute;
    test::PrepareNamedModel(Registry, "Height Map");
    Registry.AttachHeightMap(HeightMap::Load(BumpyGrid(0.0, 10.0, 21), "bumps.probe", settings));
    // The arc's chord of 8 mm is twice its radius, so it is a half circle. Clockwise it dips to
    // Y4.9 and stays on the grid; the other way round it would reach Y12.9 and leave it.
    const WarpResult result =
        Warp({"(cut)", "G21 G90", "G0 Z1", "G0 X0.2 Y0.3", "G1 Z-1 F100", "G1 X9.7 Y8.9", "G2 X1.7 Y8.9 R4"},
             1.0f);
    ASSERT_FALSE(result.Check.Refusal) << result.Check.Refusal->Message();
    const std::vector<std::string> output = SplitLines(result.Output.Text);
    std::size_t steps = 0;
    // Distances are measured from the end of the last rapid, where the first cut starts.
    long double lastX = 0.2L;
    long double lastY = 0.3L;
    for (const std::string& line : output) {
        ParsedLine parsed;
        ParseGCodeLine(line, parsed);
        // Rapids and the plunge are passed over without moving the last position, so a gap in the
        // cut would show up as too long a step.
        if (line.rfind("G1X", 0) != 0 || !parsed.XInUse || !parsed.YInUse) {
            continue;
        }
        // The extra 1e-4 leaves room for coordinates rounded to four decimals.
        EXPECT_LE(std::hypot(parsed.X - lastX, parsed.Y - lastY), 0.5L + 1e-4L) << line;
        lastX = parsed.X;
        lastY = parsed.Y;
        ++steps;
    }
    // Keeps the loop from passing on no matching lines. The line is about 12.8 mm long and the arc
    // 12.6 mm, so steps of 0.5 mm need at least 26 for each.
    EXPECT_GT(steps, 40u);
}

TEST_F(HeightMapWarpTest, AnInchProgramGetsTheMillimetreMapConverted) {
    test::PrepareNamedModel(Registry, "Height Map");
    Registry.AttachHeightMap(PlaneMap());
    const WarpResult result =
        Warp({"(cut)", "G20 G90", "G0 Z0.1", "G0 X0.1 Y0.1", "G1 Z-0.01 F10", "G1 X0.3"});
    ASSERT_FALSE(result.Check.Refusal) << result.Check.Refusal->Message();
    // The position goes to millimetres, X0.3 Y0.1 becoming 7.62 and 2.54, and the correction of
    // 1.8128 mm comes back as 0.0714 inches. Added to -0.01 that gives Z0.0614.
    const long double expected = -0.01L + (1.0L + 0.1L * 7.62L + 0.02L * 2.54L) / 25.4L;
    EXPECT_EQ(SplitLines(result.Output.Text).back(), "G1X0.3000Z" + FormatFixed(expected, 4));
    EXPECT_NE(result.Output.Text.find("( Height Map Units = mm, program in inches, converted )"),
              std::string::npos);
}

TEST_F(HeightMapWarpTest, ALineThatLeavesTheMapIsRefusedWithNothingWritten) {
    test::PrepareNamedModel(Registry, "Height Map");
    Registry.AttachHeightMap(PlaneMap());
    const WarpResult result =
        Warp({"(cut)", "G21 G90", "G0 Z1", "G0 X1 Y1", "G1 Z-1 F100", "G1 X9", "G1 X12 Y2", "G1 X1"});
    ASSERT_TRUE(result.Check.Refusal);
    // Lines count from zero, so 6 is "G1 X12 Y2", which ends 2 mm past the edge at X10, beyond the
    // 0.5 mm allowed. The move to X9 before it is fine, yet no output is kept for it either.
    EXPECT_EQ(result.Check.Refusal->Line, 6);
    EXPECT_NE(result.Check.Refusal->Reason.find("outside the height map: refuse beyond 0.500 mm"),
              std::string::npos)
        << result.Check.Refusal->Reason;
    EXPECT_TRUE(result.Output.Text.empty());
    EXPECT_FALSE(result.Map.Applied);

    // Above the threshold the tool may travel anywhere; clamped, the cut may too.
    EXPECT_FALSE(Warp({"(cut)", "G0 Z1", "G0 X40 Y40", "G0 X1 Y1", "G1 Z-1 F100", "G1 X9"}).Check.Refusal);
    Registry.AttachHeightMap(PlaneMap(OutsidePolicy::Clamp));
    EXPECT_FALSE(Warp({"(cut)", "G0 Z1", "G0 X1 Y1", "G1 Z-1 F100", "G1 X40"}).Check.Refusal);
}

TEST_F(HeightMapWarpTest, AProgramWarpedWithAMapIsNotWarpedWithOneAgainUnlessAsked) {
    test::PrepareNamedModel(Registry, "Height Map");
    Registry.AttachHeightMap(PlaneMap());
    const WarpResult first = Warp({"(cut)", "G21 G90", "G0 Z1", "G0 X1 Y1", "G1 Z-1 F100", "G1 X9 Y9"});
    ASSERT_FALSE(first.Check.Refusal);
    std::vector<std::string> warped = SplitLines(first.Output.Text);
    // Puts a load comment on top, as a program read from a file has, so the height map header is
    // not at the very start.
    warped.insert(warped.begin(), "( G-code loaded from : /tmp/Warped part.ngc )");
    const WarpResult again = Warp(warped);
    ASSERT_TRUE(again.Check.Refusal);
    // The refusal quotes the header line that gave the earlier map away.
    EXPECT_EQ(again.Check.Refusal->LineText, "( Height Map File = left vice.probe )");
    EXPECT_NE(again.Check.Refusal->Reason.find("warped with a height map already"), std::string::npos);

    Engine.WarpAgainWithMap = true;
    EXPECT_FALSE(Warp(warped).Check.Refusal);
    // Without a map the header is no reason to refuse.
    Engine.WarpAgainWithMap = false;
    test::PrepareNamedModel(Registry, "Elliptical Dome");
    // Preparing a model does not detach the map, so it has to be removed here for the run to be
    // one without a map.
    Registry.AttachHeightMap(std::nullopt);
    EXPECT_FALSE(Warp(warped).Check.Refusal);
}

TEST_F(HeightMapWarpTest, ARealProgramLiesOnItsPathPutOntoTheMap) {
    const std::string fileName = std::string(VELMORA_PROGRAMS_DIR) + "/pcb2gcode_milldrill_mm.ngc";
    std::vector<std::string> source = ReadProgramFile(fileName);
    source.insert(source.begin(), LoadCommentLine(fileName));
    HeightMapSettings settings;
    // The program may reach past the grid, and clamping keeps that from ending the run in a
    // refusal.
    settings.Outside = OutsidePolicy::Clamp;
    settings.Interpolation = GridInterpolation::Bicubic;
    test::PrepareNamedModel(Registry, "Height Map");
    // 41 nodes over 200 mm make cells of 5 mm.
    Registry.AttachHeightMap(HeightMap::Load(BumpyGrid(-50.0, 150.0, 41), "bumps.probe", settings));
    const WarpResult result = Warp(source, 0.05f);
    ASSERT_FALSE(result.Check.Refusal) << result.Check.Refusal->Message();
    ASSERT_TRUE(result.Map.Applied);
    EXPECT_GT(result.Map.Points, 100u);
    EXPECT_LT(result.Map.LowestCorrection, result.Map.HighestCorrection);

    test::PathCheckOptions options;
    options.Threshold = Engine.Settings.WarpThreshold;
    options.XYAccuracy = Engine.Settings.XYAccuracy;
    // Compares the output with the source moves put through the same Registry, so the model and
    // map must still be those of the run.
    const test::PathCheckReport report =
        test::CheckOutputFollowsSource(Source, Segments, std::vector<bool>(Segments.size(), true),
                                       SplitLines(result.Output.Text), Registry, options);
    EXPECT_TRUE(report.Passed()) << report.Summary();
    // At least 95 percent of the moves must really have been checked, or a pass would say little.
    // Multiplying both sides avoids a division: 190 of 200 is enough, 189 is not.
    EXPECT_GE(report.Checked * 100, report.Moves * 95) << report.Checked << " of " << report.Moves;
}

}  // namespace
}  // namespace velmora
