#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/PackedLines.h"
#include "files/ProgramFile.h"
#include "support/UnpackedLines.h"

namespace {

using velmora::test::Unpacked;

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

// Text added piece by piece reads as the same text taken whole, wherever the pieces end, however
// many blocks they fill, and with lines appended between them.
TEST(PackedLines, AppendedTextReadsAsTheWholeText) {
    struct Case {
        const char* Name;
        std::vector<std::string> Pieces;
    };
    // Pieces big enough to fill several blocks: a block of its own, and lines that cross where a
    // block would end if they were not kept whole.
    std::string manyLines;
    for (int i = 0; i < 200000; ++i) {
        manyLines += "G1 X" + std::to_string(i) + " Y-" + std::to_string(i % 977) + "\r\n";
    }
    const std::string hugePiece(std::size_t{3} << 20, 'x');
    const std::vector<Case> cases = {
        {"one piece", {"G0 Z5\r\nG1 X1\r\n"}},
        {"one line a piece", {"G0\r\n", "G1\n", "G2\r", "\r\n", "M30\r\n"}},
        {"unended pieces", {"G0", "G1\r\nG2"}},
        {"empty pieces", {"", "G0\r\n", "", "\n"}},
        {"many blocks", {manyLines, "M5\r\n", manyLines, manyLines}},
        {"a piece longer than any block", {"G0\r\n", hugePiece + "\r\n", "M30\r\n"}},
    };
    for (const Case& c : cases) {
        velmora::PackedLines packed;
        std::vector<std::string> expected;
        std::size_t expectedBytes = 0;
        std::size_t longest = 0;
        for (const std::string& piece : c.Pieces) {
            packed.AppendText(piece);
            for (const std::string& line : velmora::SplitLines(piece)) {
                expected.push_back(line);
                longest = std::max(longest, line.size());
            }
            // The bytes as given, and a CR LF for an unended last line.
            const bool unended = !piece.empty() && piece.back() != '\r' && piece.back() != '\n';
            expectedBytes += piece.size() + (unended ? 2 : 0);
        }
        packed.Append("( cut short )");
        expected.emplace_back("( cut short )");
        expectedBytes += 15;
        EXPECT_EQ(Unpacked(packed), expected) << c.Name;
        EXPECT_EQ(packed.MaxLineLength(), std::max<std::size_t>(longest, 13)) << c.Name;
        EXPECT_EQ(packed.ByteSize(), expectedBytes) << c.Name;
    }
}

// Lines appended after a text taken whole, or after appended text, follow it in order.
TEST(PackedLines, MixesWholeTextAppendedTextAndLines) {
    velmora::PackedLines packed = velmora::PackedLines::FromText("G0\r\nG1");
    packed.AppendText("G2\r\nG3\n");
    packed.Append("G4");
    packed.AppendText("G5");
    packed.Append("");
    EXPECT_EQ(Unpacked(packed), (std::vector<std::string>{"G0", "G1", "G2", "G3", "G4", "G5", ""}));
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
