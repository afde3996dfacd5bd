// Real programs from other people's CAM tools through the engine: every source line of every
// segment reaches the output, in order, however many segments a program has.

#include <gtest/gtest.h>

#include "engine/WarpEngine.h"
#include "gcode/LineCodec.h"
#include "gcode/ProgramFile.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

class RealProgramTest : public ::testing::TestWithParam<const char*> {};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST_P(RealProgramTest, NoSourceLineOfASegmentIsLost) {
    const std::string fileName = std::string(VELMORA_PROGRAMS_DIR) + "/" + GetParam();
    std::vector<std::string> source = ReadProgramFile(fileName);
    source.insert(source.begin(), LoadCommentLine(fileName));
    const SegmentTable segments = ScanSegments(source);
    ASSERT_FALSE(segments.empty());

    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Elliptical Dome", {{"X Radius", 40.0L}, {"Y Radius", 40.0L}});
    WarpEngine engine;
    engine.Settings = RunSettings::FromFields(0.1f, 0.0f, 1.0f, 0.0f, true);
    const WarpResult result =
        engine.Run(source, segments, std::vector<bool>(segments.size(), true), registry);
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
                const std::string& comment = output[at++];
                ASSERT_TRUE(StartsWith(comment, "( " + text + " in "))
                    << "source line " << c << ": " << comment;
                const std::size_t steps = std::stoul(comment.substr(text.size() + 6));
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
    const std::string fileName = std::string(VELMORA_PROGRAMS_DIR) + "/heart.ngc";
    std::vector<std::string> source = ReadProgramFile(fileName);
    source.insert(source.begin(), LoadCommentLine(fileName));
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

INSTANTIATE_TEST_SUITE_P(SharedPrograms, RealProgramTest,
                         ::testing::Values("bear.nc", "flower_mold.nc", "vcarve.ngc", "la_peinture.gc",
                                           "wave.gcode", "engrave.ngc", "botomata_bottom.nc", "text.ngc"),
                         [](const auto& testCase) {
                             std::string name = testCase.param;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
}  // namespace velmora
