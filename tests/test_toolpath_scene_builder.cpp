// The toolpath scene as the builder makes it from a program: vertices per kind, polylines, the
// maps between lines and vertices, arcs along their curve, and where a scene ends.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "files/PackedLines.h"
#include "gcode/SegmentScan.h"
#include "scene/ToolpathSceneBuilder.h"

namespace velmora {
namespace {

// Builds toolpath scenes from short programs and compares vertices, line maps and polylines with
// values worked out by hand. A program is first scanned into segments, and the builder then gets
// the lines together with the table and its ticks. The default ticks have one entry, which fits
// programs with a single segment, while programs with more pass their own. Later tests call the
// builder directly to stop it, to run it without a table or to give it packed lines.
ToolpathScene SceneOf(const std::vector<std::string>& lines, const std::vector<bool>& ticks = {true}) {
    const SegmentTable segments = ScanSegments(lines);
    return ToolpathSceneBuilder::Build(SceneProgramOf(lines, &segments, &ticks));
}

// The kind serves as the index, so the counts come out in the order rapid, cut, arc step, kept,
// which the case tables below rely on.
std::array<int, 4> CountsByKind(const ToolpathScene& scene) {
    std::array<int, 4> counts{};
    for (std::uint32_t v = 0; v < scene.Vertices().size(); ++v) {
        ++counts[static_cast<std::size_t>(scene.KindOfVertex(v))];
    }
    return counts;
}

// Every vertex is found in its line's range, every range holds only its line's vertices, and the
// ranges of all lines together hold each vertex once.
void ExpectLineMapsAgree(const ToolpathScene& scene, std::uint32_t lineCount) {
    std::size_t covered = 0;
    for (std::uint32_t line = 0; line < lineCount + 2; ++line) {
        const auto [first, last] = scene.VerticesOfLine(line);
        // Comes before the subtraction because the numbers are unsigned and a reversed range would
        // wrap around to a huge count.
        ASSERT_LE(first, last);
        covered += last - first;
        for (std::uint32_t v = first; v < last; ++v) {
            EXPECT_EQ(scene.LineOfVertex(v), line) << "vertex " << v;
        }
    }
    // Together with the line check above, an equal total means that no vertex is missing from the
    // ranges or counted twice.
    EXPECT_EQ(covered, scene.Vertices().size());
    for (std::uint32_t v = 0; v < scene.Vertices().size(); ++v) {
        const auto [first, last] = scene.VerticesOfLine(scene.LineOfVertex(v));
        EXPECT_TRUE(first <= v && v < last) << "vertex " << v;
    }
}

TEST(ToolpathSceneBuilder, ProgramsToVerticesByKindAndLine) {
    struct Case {
        const char* note;
        std::vector<std::string> lines;
        std::array<int, 4> kinds;  // Rapid, Cut, ArcStep (0: none, -1: more than one), Kept
        std::size_t polylines;
        // Lines that move, with their vertex counts (an arc: more than that); any other has none.
        std::map<std::uint32_t, std::uint32_t> verticesOfLines;
        std::array<float, 3> end;  // the last vertex
    };
    // The first known position after an unknown one counts as kept, so each program here has at
    // least one kept vertex. In the canned cycles each hole gives four rapids and one cut, so two
    // holes make 8 and 2. In the incremental case X0 Y0 Z5 plus X1 Y2 Z-6 gives 1, 2, -1, and a
    // further X1 ends at 2, 2, -1.
    const Case cases[] = {
        {"straight moves: the first from an unknown start is kept and opens the polyline",
         {"(part)", "G21", "G0 X0 Y0 Z5", "G1 Z-1 F100", "X10", "G0 Z5"},
         {1, 2, 0, 1},
         1,
         {{2, 1}, {3, 1}, {4, 1}, {5, 1}},
         {10, 0, 5}},
        {"increments are turned into positions",
         {"(part)", "G21", "G0 X0 Y0 Z5", "G91", "G1 X1 Y2 Z-6", "X1", "G90"},
         {0, 2, 0, 1},
         1,
         {{2, 1}, {4, 1}, {5, 1}},
         {2, 2, -1}},
        {"an arc in X-Y along its curve",
         {"(part)", "G21", "G0 X10 Y0 Z0", "G3 X-10 Y0 I-10 J0"},
         {0, 0, -1, 1},
         1,
         {{2, 1}, {3, 1}},
         {-10, 0, 0}},
        {"a whole circle in Z-X",
         {"(part)", "G21", "G0 X0 Y0 Z0", "G18 G2 X0 Z0 I2 K0"},
         {0, 0, -1, 1},
         1,
         {{2, 1}, {3, 1}},
         {0, 0, 0}},
        {"a helix in Y-Z",
         {"(part)", "G21", "G0 X0 Y0 Z0", "G19 G3 Y0 Z0 X-3 J1 K0"},
         {0, 0, -1, 1},
         1,
         {{2, 1}, {3, 1}},
         {-3, 0, 0}},
        {"canned cycle holes retract to R under G99: rise, traverse, down to R, feed, retract",
         {"(part)", "G21", "G0 X0 Y0 Z10", "G99 G81 X5 Y5 Z-2 R1 F100", "X8", "G80"},
         {8, 2, 0, 1},
         1,
         {{2, 1}, {3, 5}, {4, 5}},
         {8, 5, 1}},
        {"canned cycle holes retract to the first level under G98",
         {"(part)", "G21", "G0 X0 Y0 Z10", "G98 G81 X5 Y5 Z-2 R1 F100", "X8", "G80"},
         {8, 2, 0, 1},
         1,
         {{2, 1}, {3, 5}, {4, 5}},
         {8, 5, 10}},
        {"a move with another axis is kept as written",
         {"(part)", "G21", "G0 X0 Y0 Z5", "G1 X1 A10 F100", "X2"},
         {0, 1, 0, 2},
         1,
         {{2, 1}, {3, 1}, {4, 1}},
         {2, 0, 5}},
        {"after homing the start is unknown: a new polyline opens at the next move's end",
         {"(part)", "G21", "G0 X0 Y0 Z5", "G1 X1 F100", "G28", "G0 X2 Y2 Z5", "G1 X3"},
         {0, 2, 0, 2},
         2,
         {{2, 1}, {3, 1}, {5, 1}, {6, 1}},
         {3, 2, 5}},
        {"G92 makes the axes it names unknown: a new polyline opens where they are known again",
         {"(part)", "G21", "G0 X0 Y0 Z5", "G92 X0 Y0", "G1 X1 F100", "G0 X1 Y1", "G1 X2"},
         {0, 1, 0, 2},
         2,
         {{2, 1}, {5, 1}, {6, 1}},
         {2, 1, 5}},
        {"lines before the first segment are not read, as a warp run reads none",
         {"G0 X9 Y9 Z9", "(part)", "G21", "G0 X0 Y0 Z5", "G1 X1 F100"},
         {0, 1, 0, 1},
         1,
         {{3, 1}, {4, 1}},
         {1, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const ToolpathScene scene = SceneOf(c.lines);
        EXPECT_TRUE(scene.Whole());
        EXPECT_EQ(scene.Units(), LengthUnits::Millimetres);
        const std::array<int, 4> counts = CountsByKind(scene);
        for (std::size_t k = 0; k < 4; ++k) {
            // The number of samples on an arc follows from the tolerance, so -1 asks only for more
            // than one and does not tie the test to a count.
            if (c.kinds[k] < 0) {
                EXPECT_GT(counts[k], 1) << "kind " << k;
            } else {
                EXPECT_EQ(counts[k], c.kinds[k]) << "kind " << k;
            }
        }
        EXPECT_EQ(scene.PolylineStarts().size(), c.polylines);
        for (std::uint32_t line = 0; line < c.lines.size(); ++line) {
            const auto [first, last] = scene.VerticesOfLine(line);
            const auto found = c.verticesOfLines.find(line);
            if (found == c.verticesOfLines.end()) {
                // Lines that only set a mode, hold a comment or leave the position unknown must
                // not appear in the map.
                EXPECT_EQ(first, last) << "line " << line;
            } else if (counts[2] > 0 && scene.KindOfVertex(last - 1) == SceneMoveKind::ArcStep) {
                EXPECT_GT(last - first, found->second) << "line " << line;
            } else {
                EXPECT_EQ(last - first, found->second) << "line " << line;
            }
        }
        ExpectLineMapsAgree(scene, static_cast<std::uint32_t>(c.lines.size()));
        ASSERT_FALSE(scene.Vertices().empty());
        const SceneVertex& end = scene.Vertices().back();
        EXPECT_NEAR(end.X, c.end[0], 1e-5);
        EXPECT_NEAR(end.Y, c.end[1], 1e-5);
        EXPECT_NEAR(end.Z, c.end[2], 1e-5);
        for (const std::uint32_t start : scene.PolylineStarts()) {
            // The list of starts and the bit in the vertex record the same fact, so they have to
            // agree.
            EXPECT_NE(scene.Vertices()[start].LineAndKind & kScenePolylineStartBit, 0U);
        }
    }
}

// Arcs in every plane: every sample lies on the circle, the axis across the plane moves evenly,
// and no chord between samples strays from the circle by more than 2 micrometres.
TEST(ToolpathSceneBuilder, ArcsFollowTheirCircleInEveryPlane) {
    struct Case {
        const char* note;
        std::vector<std::string> lines;
        std::array<int, 3> axes;  // the plane's two axes and the axis across
        std::array<double, 2> centre;
        double radius;
        double sweep;  // radians
    };
    // Axes are numbered X 0, Y 1, Z 2, and the centre is given in the order of the plane's axes.
    // In the G18 case these are Z and then X, so I2 from the origin puts the centre at {0, 2}. The
    // G19 case starts at Y5 Z0 with J-5, which puts it at {0, 0}.
    const Case cases[] = {
        {"G17 half circle",
         {"(a)", "G21", "G0 X10 Y0 Z0", "G17 G3 X-10 Y0 I-10 J0"},
         {0, 1, 2},
         {0, 0},
         10,
         std::numbers::pi},
        {"G18 whole circle",
         {"(a)", "G21", "G0 X0 Y0 Z0", "G18 G2 X0 Z0 I2 K0"},
         {2, 0, 1},
         {0, 2},
         2,
         2 * std::numbers::pi},
        {"G19 quarter helix",
         {"(a)", "G21", "G0 X0 Y5 Z0", "G19 G3 Y0 Z5 X-2 J-5 K0"},
         {1, 2, 0},
         {0, 0},
         5,
         std::numbers::pi / 2},
        {"a tiny arc is one chord",
         {"(a)", "G21", "G0 X0.001 Y0 Z0", "G3 X0 Y0.001 I-0.001 J0"},
         {0, 1, 2},
         {0, 0},
         0.001,
         std::numbers::pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const ToolpathScene scene = SceneOf(c.lines);
        const auto [first, last] = scene.VerticesOfLine(3);
        ASSERT_GE(last - first, 1U);
        // With n equal steps the chord is 2 r sin(sweep / 2n), and the sagitta is how far its
        // middle lies inside the circle. A half circle of radius 10 needs at least 79 steps to
        // stay within 0.002. The tiny arc strays by only about 0.0003 with a single one.
        const double chord = 2.0 * c.radius * std::sin(c.sweep / 2.0 / (last - first));
        const double sagitta = c.radius - std::sqrt(c.radius * c.radius - chord * chord / 4.0);
        EXPECT_LE(sagitta, 0.002 + 1e-6);
        EXPECT_LE(last - first, static_cast<std::uint32_t>(kMaxArcSamples));
        const SceneVertex& before = scene.Vertices()[first - 1];
        const auto axis = [](const SceneVertex& v, int a) { return a == 0 ? v.X : a == 1 ? v.Y : v.Z; };
        const double acrossStart = axis(before, c.axes[2]);
        const double acrossEnd = axis(scene.Vertices()[last - 1], c.axes[2]);
        for (std::uint32_t v = first; v < last; ++v) {
            const SceneVertex& vertex = scene.Vertices()[v];
            EXPECT_EQ(scene.KindOfVertex(v), SceneMoveKind::ArcStep);
            const double u = axis(vertex, c.axes[0]) - c.centre[0];
            const double w = axis(vertex, c.axes[1]) - c.centre[1];
            EXPECT_NEAR(std::hypot(u, w), c.radius, 1e-5) << "vertex " << v;
            // The first vertex of the line is already one step along, so t runs from 1 / n to
            // exactly 1. On the quarter helix X goes from 0 to -2, and a vertex at t = 0.5 must
            // have X at -1.
            const double t = static_cast<double>(v - first + 1) / (last - first);
            EXPECT_NEAR(axis(vertex, c.axes[2]), acrossStart + t * (acrossEnd - acrossStart), 1e-5);
        }
    }
}

TEST(ToolpathSceneBuilder, TicksFollowTheSegments) {
    const std::vector<std::string> lines = {"(one)", "G21 G0 X0 Y0 Z5", "G1 X1 F100", "(two)", "G1 X2"};
    const ToolpathScene scene = SceneOf(lines, {false, true});
    ASSERT_EQ(scene.Vertices().size(), 3U);
    EXPECT_EQ(scene.Vertices()[1].LineAndKind & kSceneTickedBit, 0U);
    EXPECT_NE(scene.Vertices()[2].LineAndKind & kSceneTickedBit, 0U);
}

TEST(ToolpathSceneBuilder, ARefusedLineEndsTheSceneAndSaysSo) {
    const std::vector<std::string> lines = {"(part)", "G21", "G0 X0 Y0 Z5", "G1 X1 F100", "#1=5", "G1 X2"};
    const ToolpathScene scene = SceneOf(lines);
    EXPECT_FALSE(scene.Whole());
    ASSERT_TRUE(scene.Refusal().has_value());
    EXPECT_EQ(scene.Refusal()->Line, 4U);
    EXPECT_NE(scene.Refusal()->Message.find("line 4 (#1=5)"), std::string::npos) << scene.Refusal()->Message;
    EXPECT_EQ(scene.Vertices().size(), 2U);
    const auto [first, last] = scene.VerticesOfLine(5);
    EXPECT_EQ(first, last);
}

TEST(ToolpathSceneBuilder, AStopEndsTheBuildAsPartial) {
    std::vector<std::string> lines = {"(part)", "G21 G0 X0 Y0 Z5"};
    for (int k = 0; k < 10000; ++k) {
        lines.push_back(k % 2 == 0 ? "G1 X1" : "G1 X0");
    }
    const SegmentTable segments = ScanSegments(lines);
    // The callback stops the build by returning true, which it does from the third time it is
    // asked.
    int asked = 0;
    const ToolpathScene scene = ToolpathSceneBuilder::Build(SceneProgramOf(lines, &segments),
                                                            [&asked](double) { return ++asked > 2; });
    EXPECT_TRUE(scene.Stopped());
    EXPECT_FALSE(scene.Whole());
    // The whole program has one vertex for each line but the first, so fewer than lines.size() - 2
    // shows that moves are really missing.
    EXPECT_LT(scene.Vertices().size(), lines.size() - 2);

    // A callback that never asks for a stop must leave the build whole, so being asked does not
    // change the result by itself.
    const ToolpathScene whole =
        ToolpathSceneBuilder::Build(SceneProgramOf(lines, &segments), [](double) { return false; });
    EXPECT_TRUE(whole.Whole());
    EXPECT_EQ(whole.Vertices().size(), lines.size() - 1);
}

// Lines are parsed in batches on other threads, several at once: a long program comes out in its
// own order, its ticks by segment, and a refusal far into it ends the scene at that line.
TEST(ToolpathSceneBuilder, ManyBatchesKeepTheProgramsOrder) {
    std::vector<std::string> lines = {"(first)", "G21 G0 X0 Y0 Z5"};
    // The 123 extra moves keep the program from ending on a batch boundary, so the last batch is
    // only partly filled.
    constexpr int kMoves = 20 * static_cast<int>(kParseAheadBatchLines) + 123;
    for (int k = 1; k <= kMoves; ++k) {
        // This line makes no vertex but moves the later lines down by one: move k stands on line k
        // + 1 before it and on line k + 2 from here on. The line map has to follow that shift.
        if (k == kMoves / 2) {
            lines.push_back("(second)");  // opens the second segment, which is not ticked
        }
        lines.push_back("G1 X" + std::to_string(k) + " Y" + std::to_string(k % 7));
    }
    const SegmentTable segments = ScanSegments(lines);
    ASSERT_EQ(segments.size(), 2U);
    const std::vector<bool> ticks = {true, false};
    const ToolpathScene whole = ToolpathSceneBuilder::Build(SceneProgramOf(lines, &segments, &ticks));
    ASSERT_TRUE(whole.Whole());
    ASSERT_EQ(whole.Vertices().size(), static_cast<std::size_t>(kMoves) + 1);
    // Vertex 0 is the opening G0, so vertex v belongs to move v. X equals the move number, which
    // makes batches put together in the wrong order show at the first vertex out of place.
    int move = 0;
    for (std::uint32_t v = 1; v < whole.Vertices().size(); ++v) {
        ++move;
        const SceneVertex& vertex = whole.Vertices()[v];
        ASSERT_EQ(vertex.X, static_cast<float>(move)) << "vertex " << v;
        ASSERT_EQ(vertex.Y, static_cast<float>(move % 7)) << "vertex " << v;
        // Looking up the text by the vertex's line checks the map on both sides of the segment
        // comment without working out the shift.
        ASSERT_EQ(lines[whole.LineOfVertex(v)],
                  "G1 X" + std::to_string(move) + " Y" + std::to_string(move % 7));
        ASSERT_EQ((vertex.LineAndKind & kSceneTickedBit) != 0,
                  whole.LineOfVertex(v) < static_cast<std::uint32_t>(segments[1].FirstLine));
    }
    ExpectLineMapsAgree(whole, static_cast<std::uint32_t>(lines.size()));

    // This leaves more than two full batches behind the refused line, and these may already be
    // parsed when the refusal is reached. None of their vertices may enter the scene.
    const std::size_t refused = lines.size() - 2 * kParseAheadBatchLines - 5;
    // The new text has neither a parenthesis nor a percent sign, so the table scanned earlier
    // still fits the program.
    lines[refused] = "G1 X#1";
    const ToolpathScene cut = ToolpathSceneBuilder::Build(SceneProgramOf(lines, &segments, &ticks));
    ASSERT_TRUE(cut.Refusal().has_value());
    EXPECT_EQ(cut.Refusal()->Line, refused);
    ASSERT_FALSE(cut.Vertices().empty());
    // The line just before is a move, so the last vertex must come from it: nothing is lost ahead
    // of the refusal and nothing is added after it.
    EXPECT_EQ(cut.LineOfVertex(static_cast<std::uint32_t>(cut.Vertices().size() - 1)), refused - 1);
}

// Packed lines feed the builder as a vector of strings does, and an output (no table) is read whole.
TEST(ToolpathSceneBuilder, PackedLinesAndOutputsWithoutATable) {
    const std::vector<std::string> lines = {"G20", "G0 X0 Y0 Z0.2", "G1 Z-0.1 F10", "G2 X1 Y0 I0.5 J0"};
    PackedLines packed;
    for (const std::string& line : lines) {
        packed.Append(line);
    }
    const ToolpathScene fromStrings = ToolpathSceneBuilder::Build(SceneProgramOf(lines));
    const ToolpathScene fromPacked = ToolpathSceneBuilder::Build(SceneProgramOf(packed));
    EXPECT_EQ(fromStrings.Units(), LengthUnits::Inches);
    ASSERT_EQ(fromStrings.Vertices().size(), fromPacked.Vertices().size());
    EXPECT_GT(fromStrings.Vertices().size(), 3U);
    for (std::size_t v = 0; v < fromStrings.Vertices().size(); ++v) {
        EXPECT_EQ(fromStrings.Vertices()[v].X, fromPacked.Vertices()[v].X);
        // Line, kind and flags share this one value, so a single comparison covers them all.
        EXPECT_EQ(fromStrings.Vertices()[v].LineAndKind, fromPacked.Vertices()[v].LineAndKind);
        // Without a table and ticks no vertex counts as ticked.
        EXPECT_EQ(fromStrings.Vertices()[v].LineAndKind & kSceneTickedBit, 0U);
    }
    // The bounds take in the first, kept position as well, which is where the highest Z of 0.2
    // comes from.
    const SceneBounds& bounds = fromStrings.Bounds();
    EXPECT_FALSE(bounds.Empty);
    EXPECT_NEAR(bounds.MinX, 0.0F, 1e-6);
    EXPECT_NEAR(bounds.MaxX, 1.0F, 1e-6);
    EXPECT_NEAR(bounds.MinY, 0.0F, 1e-6);
    EXPECT_NEAR(bounds.MaxY, 0.5F, 1.1e-4);  // over Y0 along the clockwise arc, to a chord's 0.0001 in
    EXPECT_NEAR(bounds.MinZ, -0.1F, 1e-6);
    EXPECT_NEAR(bounds.MaxZ, 0.2F, 1e-6);
}

}  // namespace
}  // namespace velmora
