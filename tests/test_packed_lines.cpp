#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/PackedLines.h"
#include "files/ProgramFile.h"

namespace {

std::vector<std::string> Unpacked(const velmora::PackedLines& packed) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        lines.emplace_back(packed[i]);
    }
    return lines;
}

// Packed lines split a text exactly as a program file is read, whatever its line breaks.
TEST(PackedLines, SplitsAsProgramFilesAreRead) {
    const std::vector<std::string> texts = {
        "",
        "G1",
        "G1\r\n",
        "G1\r\nG2",
        "G1\nG2\n",
        "G1\rG2\r",
        "a\r\r\nb",
        "\r\n\r\n",
        "\n\n\n",
        "\r\r",
        "\n\r",
        "x\n\ry\r\n\nz",
        "( tail without break )",
        std::string("n\0ul\r\nl", 7),
    };
    for (const std::string& text : texts) {
        const velmora::PackedLines packed = velmora::PackedLines::FromText(text);
        EXPECT_EQ(Unpacked(packed), velmora::SplitLines(text)) << "text: " << text;
    }
}

TEST(PackedLines, KnowsItsLongestLineAndAppends) {
    velmora::PackedLines packed = velmora::PackedLines::FromText("G0\r\nG1X10.0000\nG2");
    EXPECT_EQ(packed.MaxLineLength(), 10u);
    packed.Append("( cut short )");
    packed.Append("");
    EXPECT_EQ(Unpacked(packed), (std::vector<std::string>{"G0", "G1X10.0000", "G2", "( cut short )", ""}));
    EXPECT_EQ(packed.MaxLineLength(), 13u);

    velmora::PackedLines fresh;
    EXPECT_TRUE(fresh.empty());
    fresh.Append("M30");
    EXPECT_EQ(Unpacked(fresh), std::vector<std::string>{"M30"});
}

// Saving packed lines writes the same bytes as saving the same lines one string each.
TEST(PackedLines, SavesLikeAProgramFile) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "packed_lines_save";
    std::filesystem::create_directories(folder);
    const std::string text = "G0 Z5\nG1 X1\r\n\rM30";
    velmora::WritePackedProgramFile((folder / "packed.ngc").string(), velmora::PackedLines::FromText(text));
    velmora::WriteProgramFile((folder / "lines.ngc").string(), velmora::SplitLines(text));
    EXPECT_EQ(velmora::ReadFileBytes((folder / "packed.ngc").string()),
              velmora::ReadFileBytes((folder / "lines.ngc").string()));
    EXPECT_EQ(velmora::ReadFileBytes((folder / "packed.ngc").string()), "G0 Z5\r\nG1 X1\r\n\r\nM30\r\n");
}

}  // namespace
