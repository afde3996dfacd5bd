// Dividing a program into toolpath segments.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/ProgramFile.h"
#include "gcode/SegmentScan.h"

namespace velmora {
namespace {

// What a test expects of one segment.
struct ExpectedSegment {
    // Lines count from zero and both ends are included, so a segment of one line has equal
    // numbers, as in {2, 2, "2-2 : %"}.
    std::int32_t firstLine;
    std::int32_t lastLine;
    std::string itemText;
};

// Scans the lines and compares the table with the expected one, entry by entry. The size check is
// an ASSERT because the loop indexes both with the same k. On a mismatch it leaves only this
// helper, so a calling loop still goes on to its next case.
void ExpectSegments(const std::vector<std::string>& lines, const std::vector<ExpectedSegment>& expected) {
    const SegmentTable segments = ScanSegments(lines);
    ASSERT_EQ(segments.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "segment " << k + 1);
        const CodeSegment& segment = segments[k];
        const ExpectedSegment& want = expected[k];
        EXPECT_TRUE(segment.Valid);
        EXPECT_EQ(segment.FirstLine, want.firstLine);
        EXPECT_EQ(segment.LastLine, want.lastLine);
        // The expected first line is used as an index here, so a case must name a line that its
        // program has.
        EXPECT_EQ(segment.FirstLineText, lines[static_cast<std::size_t>(want.firstLine)]);
        EXPECT_EQ(SegmentItemText(segment), want.itemText);
    }
}

TEST(ScanSegments, LoadedProgramWithACommentLine) {
    const std::vector<std::string> lines = {LoadCommentLine("a.ngc"), "G0 Z5", "G1 X1", "(Pocket)", "G1 Y2"};
    const SegmentTable segments = ScanSegments(lines);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(SegmentItemText(segments[0]), "0-2 : ( G-code loaded from : a.ngc )");
    EXPECT_EQ(SegmentItemText(segments[1]), "3-4 : (Pocket)");
}

// A segment starts at a line with an opening parenthesis or a percent sign and ends just before
// the next such line, or at the last line of the program. The cases take this rule to its edges:
// no opener, no lines, lines ahead of the first opener, and openers in a row.
TEST(ScanSegments, OpeningLinesAndTheLinesTheyTake) {
    struct Case {
        const char* note;
        std::vector<std::string> lines;
        std::vector<ExpectedSegment> segments;
    };
    const Case cases[] = {
        {"no line holds a parenthesis or a percent sign", {"G0 Z5", "G1 X1", "", "M30"}, {}},
        {"an empty program", {}, {}},
        {"lines before the first opening line belong to no segment",
         {"G0 Z5", "G1 X1", "G1 Y1", "(first)", "G1 X2"},
         {{3, 4, "3-4 : (first)"}}},
        {"percent signs open segments of their own",
         {"%", "G0 Z1", "%"},
         {{0, 1, "0-1 : %"}, {2, 2, "2-2 : %"}}},
        {"a comment behind a move opens a segment",
         {"(a)", "G1 X1", "G0 Z5 (lift)", "G1 Y1"},
         {{0, 1, "0-1 : (a)"}, {2, 3, "2-3 : G0 Z5 (lift)"}}},
        {"a percent sign anywhere in a line counts",
         {"(a)", "G1 X1 %", "G1 Y1"},
         {{0, 0, "0-0 : (a)"}, {1, 2, "1-2 : G1 X1 %"}}},
        {"a lone closing parenthesis does not open", {"(a)", "G1 X1 )", "G1 Y1"}, {{0, 2, "0-2 : (a)"}}},
        {"empty lines extend a segment",
         {"(a)", "", "", "(b)", ""},
         {{0, 2, "0-2 : (a)"}, {3, 4, "3-4 : (b)"}}},
        {"consecutive opening lines each give a one-line segment",
         {"(a)", "(b)", "(c)"},
         {{0, 0, "0-0 : (a)"}, {1, 1, "1-1 : (b)"}, {2, 2, "2-2 : (c)"}}},
        {"the item keeps the opening line as typed",
         {"  g0 z5 ( Lift Off )\t"},
         {{0, 0, "0-0 :   g0 z5 ( Lift Off )\t"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ExpectSegments(c.lines, c.segments);
    }
}

// An opening byte at each place of lines up to 24 bytes long, among bytes that a scan of many
// bytes at once could take for one (one bit away, or the same above 0x80), opens a segment; those
// bytes alone never do.
TEST(ScanSegments, OpensAtAParenthesisOrPercentSignAtAnyPlace) {
    // '$' is one bit away from '%', and \xA8 and \xA5 are '(' and '%' with the top bit set. The
    // zero byte checks that a line is read by its length and not up to a terminator.
    const char nearMisses[] = {'a', ')', '$', '\x28' ^ 0x01, '\0', '\xA8', '\xA5', '\xD8', '\xFA', '\xFF'};
    for (std::size_t length = 0; length <= 24; ++length) {
        for (const char filler : nearMisses) {
            const std::string plain(length, filler);
            // Length 0 makes this an empty line, which extends the segment just as a line of near
            // misses must.
            ExpectSegments({"(start)", plain, "G1 X1"}, {{0, 2, "0-2 : (start)"}});
            for (std::size_t at = 0; at < length; ++at) {
                for (const char opener : {'(', '%'}) {
                    std::string line = plain;
                    // Replacing one byte at a time takes the opener through each position, the
                    // first and the last byte included, where a block-wise scan changes over to
                    // its remainder.
                    line[at] = opener;
                    SCOPED_TRACE(::testing::PrintToString(line));
                    ExpectSegments({"(start)", line, "G1 X1"},
                                   {{0, 0, "0-0 : (start)"}, {1, 2, "1-2 : " + line}});
                }
            }
        }
    }
}

// Segment k has k % 4 moves behind its opening line, so lengths of one to four lines alternate:
// segment 1 is 0-1, segment 2 is 2-4, segment 3 is 5-8 and segment 4 is 9-9.
TEST(ScanSegments, KeepsEverySegmentBeyondThreeHundred) {
    std::vector<std::string> lines;
    std::vector<ExpectedSegment> expected;
    for (int k = 1; k <= 1000; ++k) {
        // Taken before the opening line is added, so the size is the index that line is about to
        // get.
        const auto first = static_cast<std::int32_t>(lines.size());
        lines.push_back("(segment " + std::to_string(k) + ")");
        for (int j = 0; j < k % 4; ++j) {
            lines.push_back("G1 X" + std::to_string(j));
        }
        const auto last = static_cast<std::int32_t>(lines.size()) - 1;
        expected.push_back(
            {first, last,
             std::to_string(first) + "-" + std::to_string(last) + " : (segment " + std::to_string(k) + ")"});
    }
    ExpectSegments(lines, expected);
}

// The text is built from the range and the opening line alone. An empty opening line still leaves
// the separator with its trailing space.
TEST(SegmentItemText, WritesTheLineRangeAndTheOpeningLine) {
    CodeSegment segment;
    segment.FirstLine = 12;
    segment.LastLine = 345;
    segment.FirstLineText = "(Pocket 1)";
    EXPECT_EQ(SegmentItemText(segment), "12-345 : (Pocket 1)");
    segment.FirstLineText.clear();
    EXPECT_EQ(SegmentItemText(segment), "12-345 : ");
}

// On real programs loaded as the window loads them, the segments cover every line, in order,
// without gaps.
TEST(ScanSegmentsOnRealPrograms, SegmentsTileTheLoadedProgram) {
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_PROGRAMS_DIR)) {
        if (entry.path().extension() == ".md") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::vector<std::string> lines = ReadProgramFile(entry.path().string());
        lines.insert(lines.begin(), LoadCommentLine(entry.path().string()));
        const SegmentTable segments = ScanSegments(lines);
        ASSERT_FALSE(segments.empty());
        std::int32_t nextLine = 0;
        for (const CodeSegment& segment : segments) {
            ASSERT_TRUE(segment.Valid);
            ASSERT_EQ(segment.FirstLine, nextLine);
            ASSERT_LE(segment.FirstLine, segment.LastLine);
            for (std::int32_t j = segment.FirstLine; j <= segment.LastLine; ++j) {
                const std::string& line = lines[static_cast<std::size_t>(j)];
                // The opening rule is worked out again here from the text, independently of the
                // scan. The comparison below then works both ways: the first line of a segment
                // must open, and no later line in it may.
                const bool opens = line.find('(') != std::string::npos || line.find('%') != std::string::npos;
                ASSERT_EQ(opens, j == segment.FirstLine) << "line " << j << ": " << line;
            }
            nextLine = segment.LastLine + 1;
        }
        // The loop only shows that the segments join up. This shows that the last one reaches the
        // last line.
        EXPECT_EQ(nextLine, static_cast<std::int32_t>(lines.size()));
    }
}

}  // namespace
}  // namespace velmora
