// The simplified line strips of a scene: the drawn path never leaves the full path by more than
// its tolerance, and no chord runs across a change of kind, of tick or of polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "files/ProgramFile.h"
#include "gcode/SegmentScan.h"
#include "scene/SceneSimplify.h"
#include "scene/ToolpathSceneBuilder.h"

namespace velmora {
namespace {

double DistanceToChord(const SceneVertex& a, const SceneVertex& b, const SceneVertex& p) {
    const double dx = double{b.X} - a.X, dy = double{b.Y} - a.Y, dz = double{b.Z} - a.Z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    double t = length2 > 0.0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy + (p.Z - a.Z) * dz) / length2 : 0.0;
    t = std::fmin(1.0, std::fmax(0.0, t));
    return std::sqrt(std::pow(p.X - (a.X + t * dx), 2) + std::pow(p.Y - (a.Y + t * dy), 2) +
                     std::pow(p.Z - (a.Z + t * dz), 2));
}

// Checks every dropped vertex against the kept chord around it; gives the number of vertices kept.
std::size_t ExpectStripsFollowThePath(const ToolpathScene& scene, SceneDetail detail) {
    const std::vector<SceneVertex>& vertices = scene.Vertices();
    const std::vector<std::uint32_t>& indices = scene.Indices(detail);
    const double tolerance = SimplifyTolerance(detail, scene.Units());
    // A float vertex of a part a few hundred units across is itself only this exact.
    const double rounding = 1e-4 * tolerance + 4e-5;
    std::vector<std::uint32_t> strip;
    std::size_t kept = 0;
    std::size_t polyline = 0;
    const auto checkStrip = [&] {
        ASSERT_LT(polyline, scene.PolylineStarts().size());
        const std::uint32_t first = scene.PolylineStarts()[polyline];
        const std::uint32_t end = polyline + 1 < scene.PolylineStarts().size()
                                      ? scene.PolylineStarts()[polyline + 1]
                                      : static_cast<std::uint32_t>(vertices.size());
        ASSERT_FALSE(strip.empty());
        EXPECT_EQ(strip.front(), first);
        EXPECT_EQ(strip.back(), end - 1);
        for (std::size_t s = 1; s < strip.size(); ++s) {
            const std::uint32_t a = strip[s - 1];
            const std::uint32_t b = strip[s];
            ASSERT_LT(a, b);
            for (std::uint32_t k = a + 1; k <= b; ++k) {
                EXPECT_EQ(vertices[k].LineAndKind & 0x70000000U, vertices[b].LineAndKind & 0x70000000U)
                    << "a chord across a change of kind or tick, vertex " << k;
                if (k < b) {
                    EXPECT_LE(DistanceToChord(vertices[a], vertices[b], vertices[k]), tolerance + rounding)
                        << "vertex " << k << " dropped between " << a << " and " << b;
                }
            }
        }
        kept += strip.size();
        strip.clear();
        ++polyline;
    };
    for (const std::uint32_t index : indices) {
        if (index == kSceneRestart) {
            checkStrip();
        } else {
            strip.push_back(index);
        }
    }
    if (!strip.empty()) {
        checkStrip();
    }
    EXPECT_EQ(polyline, scene.PolylineStarts().size());
    return kept;
}

TEST(SceneSimplify, RealProgramsNeverLeaveThePathByMoreThanTheTolerance) {
    for (const char* name : {"flower_mold.nc", "botomata_bottom.nc", "vcarve.ngc"}) {
        SCOPED_TRACE(name);
        // Loaded as the window loads a program: its load comment opens the first segment.
        std::vector<std::string> lines = ReadProgramFile(std::string(VELMORA_PROGRAMS_DIR) + "/" + name);
        lines.insert(lines.begin(), LoadCommentLine(name));
        const SegmentTable segments = ScanSegments(lines);
        std::vector<bool> ticks(segments.size());
        for (std::size_t k = 0; k < ticks.size(); k += 2) {
            ticks[k] = true;  // every other segment, so that ticks change along the path
        }
        const ToolpathScene scene = ToolpathSceneBuilder::Build(SceneProgramOf(lines, &segments, &ticks));
        ASSERT_GT(scene.Vertices().size(), 1000U);
        const std::size_t still = ExpectStripsFollowThePath(scene, SceneDetail::Still);
        const std::size_t moving = ExpectStripsFollowThePath(scene, SceneDetail::Moving);
        // The coarser list keeps no more than the finer one, and arcs sampled at 2 um fold up.
        EXPECT_LE(moving, still);
        EXPECT_LT(moving, scene.Vertices().size());
        EXPECT_TRUE(scene.Indices(SceneDetail::Full).empty());
    }
}

TEST(SceneSimplify, KeepsChangesOfKindAndTickOnAStraightLine) {
    // Ten collinear vertices: a rapid, then cuts, the last two in another tick.
    std::vector<SceneVertex> vertices;
    for (std::uint32_t k = 0; k < 10; ++k) {
        std::uint32_t bits = k;
        bits |= (k <= 2 ? 0U : 1U) << 28;  // vertices 1 and 2 arrive by rapids, the rest by cuts
        bits |= k >= 8 ? kSceneTickedBit : 0U;
        vertices.push_back({static_cast<float>(k), 0.0F, 0.0F, 0.0F, bits});
    }
    vertices[0].LineAndKind |= kScenePolylineStartBit;
    const std::vector<std::uint32_t> strips = SimplifiedStrips(vertices, {0}, 0.05F);
    EXPECT_EQ(strips, (std::vector<std::uint32_t>{0, 2, 7, 9}));

    // A second polyline is a strip of its own, even where it continues the first.
    vertices[5].LineAndKind |= kScenePolylineStartBit;
    EXPECT_EQ(SimplifiedStrips(vertices, {0, 5}, 0.05F),
              (std::vector<std::uint32_t>{0, 2, 4, kSceneRestart, 5, 7, 9}));
}

TEST(SceneSimplify, ToleranceFollowsTheUnits) {
    EXPECT_FLOAT_EQ(SimplifyTolerance(SceneDetail::Still, LengthUnits::Millimetres), 0.002F);
    EXPECT_FLOAT_EQ(SimplifyTolerance(SceneDetail::Moving, LengthUnits::Millimetres), 0.05F);
    EXPECT_FLOAT_EQ(SimplifyTolerance(SceneDetail::Still, LengthUnits::Inches), 0.002F / 25.4F);
    EXPECT_FLOAT_EQ(SimplifyTolerance(SceneDetail::Moving, LengthUnits::NotSet), 0.05F / 25.4F);
}

}  // namespace
}  // namespace velmora
