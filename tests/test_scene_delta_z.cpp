// The warp's change in Z on an output's scene: output Z less the source's Z at the same point,
// found by walking the output along its source over passes and skew.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "gcode/SegmentScan.h"
#include "scene/SceneDeltaZ.h"
#include "scene/ToolpathSceneBuilder.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

// Two segments at Z5 over the part and Z-1 in it: the first, ticked, with a straight cut and an
// arc; the second, not ticked, with a straight cut.
const std::vector<std::string> kSource = {
    "(one)", "G21 G90 G17", "G0 X0 Y0 Z5", "G1 Z-1 F100", "G1 X10 Y0", "G2 X10 Y10 I0 J5",
    "G0 Z5", "(two)",       "G0 X20 Y0",   "G1 Z-1",      "X30",       "G0 Z5",
};

TEST(SceneDeltaZ, IsOutputLessSourceOverPassesAndSkew) {
    struct Case {
        const char* note;
        float passes;
        float skewDegrees;
    };
    const Case cases[] = {
        {"one pass", 1.0F, 0.0F},
        {"two passes: the first at half the shift, so its cuts keep their depth", 2.0F, 0.0F},
        {"skewed by 10 degrees", 1.0F, 10.0F},
    };
    ModelRegistry registry;
    // Z * 1 - 1: every warped point one lower.
    test::PrepareNamedModel(registry, "Scale & Shift", {{"Z Scale factor", 1.0L}, {"Z Shift", -1.0L}});
    const SegmentTable segments = ScanSegments(kSource);
    const std::vector<bool> ticks = {true, false};
    const ToolpathScene source = ToolpathSceneBuilder::Build(SceneProgramOf(kSource, &segments, &ticks));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        WarpEngine engine;
        engine.Settings = RunSettings::FromFields(0.5F, 0.0F, c.passes, c.skewDegrees, true);
        const WarpResult result = engine.Run(kSource, segments, ticks, registry);
        ASSERT_TRUE(result.Check.CanWarp());
        const std::vector<std::string> outputLines = SplitLines(result.Output.Text);
        ToolpathScene output = ToolpathSceneBuilder::Build(SceneProgramOf(outputLines));
        SceneDeltaZ::Attach(output, source, segments, engine.Settings, registry);

        EXPECT_EQ(output.HeaderLines(), RunHeaderLineCount(registry, engine.Settings));
        EXPECT_GT(output.HeaderLines(), 5U);
        EXPECT_EQ(output.VerticesOfLine(output.HeaderLines() - 1).second, 0U) << "a header line has vertices";

        int lowered = 0;
        int kept = 0;
        const double skewSine = std::sin(static_cast<double>(c.skewDegrees) * 3.14159265358979323846 / 180.0);
        for (std::uint32_t v = 0; v < output.Vertices().size(); ++v) {
            const SceneVertex& vertex = output.Vertices()[v];
            SCOPED_TRACE(::testing::Message() << "output vertex " << v << " at " << vertex.X << " "
                                              << vertex.Y << " " << vertex.Z);
            ASSERT_FALSE(std::isnan(vertex.DeltaZ));
            // The source lies at Z5 over the part and at Z-1 in it.
            const double sourceZ = vertex.Z > 0.0F ? 5.0 : -1.0;
            EXPECT_NEAR(vertex.DeltaZ, vertex.Z - sourceZ, 1e-4);
            const bool inSegmentTwo = vertex.X + vertex.Y * skewSine > 15.0;
            EXPECT_EQ((vertex.LineAndKind & kSceneTickedBit) != 0U, !inSegmentTwo);
            if (std::fabs(vertex.DeltaZ + 1.0F) < 1e-4F) {
                EXPECT_FALSE(inSegmentTwo);
                ++lowered;
            } else {
                EXPECT_NEAR(vertex.DeltaZ, 0.0F, 1e-4);
                kept += vertex.Z < 0.0F ? 1 : 0;
            }
        }
        EXPECT_GT(lowered, 20);  // the cut and the arc's steps
        EXPECT_NEAR(output.MinDeltaZ(), -1.0F, 1e-4);
        EXPECT_NEAR(output.MaxDeltaZ(), 0.0F, 1e-4);
        // Cuts left at their depth: segment two's, and the first pass's where there are two.
        EXPECT_GT(kept, c.passes > 1.0F ? lowered / 2 : 0);
    }
}

// Real programs, skewed: every output point is found on its source, and the shift is all it sees.
TEST(SceneDeltaZ, RealProgramsAreFollowedPointByPoint) {
    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Scale & Shift", {{"Z Scale factor", 1.0L}, {"Z Shift", -1.0L}});
    for (const char* name :
         {"vcarve.ngc", "nx_fanuc_plate.nc", "pcb2gcode_milldrill_mm.ngc", "engrave.ngc"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> lines = ReadProgramFile(std::string(VELMORA_PROGRAMS_DIR) + "/" + name);
        lines.insert(lines.begin(), LoadCommentLine(name));
        const SegmentTable segments = ScanSegments(lines);
        const std::vector<bool> ticks(segments.size(), true);
        const ToolpathScene source = ToolpathSceneBuilder::Build(SceneProgramOf(lines, &segments, &ticks));
        WarpEngine engine;
        engine.Settings = RunSettings::FromFields(0.05F, 0.0F, 1.0F, 5.0F, false);
        const WarpResult result = engine.Run(lines, segments, ticks, registry);
        ASSERT_TRUE(result.Check.CanWarp());
        const std::vector<std::string> outputLines = SplitLines(result.Output.Text);
        ToolpathScene output = ToolpathSceneBuilder::Build(SceneProgramOf(outputLines));
        SceneDeltaZ::Attach(output, source, segments, engine.Settings, registry);
        ASSERT_GT(output.Vertices().size(), source.Vertices().size() / 2);
        int lowered = 0;
        for (std::uint32_t v = 0; v < output.Vertices().size(); ++v) {
            const SceneVertex& vertex = output.Vertices()[v];
            ASSERT_FALSE(std::isnan(vertex.DeltaZ))
                << "output vertex " << v << " of line " << outputLines[output.LineOfVertex(v)];
            // Written to four decimals, in floats.
            const bool isLowered = std::fabs(vertex.DeltaZ + 1.0F) < 2e-4F;
            EXPECT_TRUE(isLowered || std::fabs(vertex.DeltaZ) < 2e-4F)
                << "output vertex " << v << ": " << vertex.DeltaZ;
            if (isLowered) {
                ++lowered;
                EXPECT_LE(vertex.Z - vertex.DeltaZ, 1e-4F) << "warped above the threshold, vertex " << v;
            }
        }
        EXPECT_GT(lowered, 0);
    }
}

TEST(SceneDeltaZ, APointOffTheSourceStaysUnknown) {
    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Scale & Shift", {{"Z Scale factor", 1.0L}, {"Z Shift", -1.0L}});
    const SegmentTable segments = ScanSegments(kSource);
    const std::vector<bool> ticks = {true, false};
    const ToolpathScene source = ToolpathSceneBuilder::Build(SceneProgramOf(kSource, &segments, &ticks));
    // An "output" that strays from the source's path in its middle move, then comes back.
    const std::vector<std::string> output = {"G21 G90", "G0 X0 Y0 Z5", "G1 Z-2", "G1 X5 Y3", "G1 X10 Y0"};
    ToolpathScene scene = ToolpathSceneBuilder::Build(SceneProgramOf(output));
    RunSettings settings;
    SceneDeltaZ::Attach(scene, source, segments, settings, registry);
    ASSERT_EQ(scene.Vertices().size(), 4U);
    EXPECT_NEAR(scene.Vertices()[1].DeltaZ, -1.0F, 1e-5);
    EXPECT_TRUE(std::isnan(scene.Vertices()[2].DeltaZ)) << "matched where the source never goes";
    EXPECT_NEAR(scene.Vertices()[3].DeltaZ, -1.0F, 1e-5);
}

}  // namespace
}  // namespace velmora
