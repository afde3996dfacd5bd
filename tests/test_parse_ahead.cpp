// Lines parsed ahead on worker threads: handed out in the order of their spans, each parsed and
// its words read as the reader would, and the workers stop wherever the reading ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gcode/LineCodec.h"
#include "gcode/LineWords.h"
#include "gcode/ParseAhead.h"

namespace velmora {
namespace {

// Compares what ParseAhead hands out with the same lines parsed directly on the test's own thread.
// HandOut drains a reader until Next returns null, checks each entry of each batch and returns the
// indexes and ticks, which the first test holds against a plain loop over the spans. The second
// test stops reading after a set number of batches and lets the destructor end the workers. The
// reader gets its text as views into the caller's vector, so that vector must outlive it and stay
// unchanged.
std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k) {
        lines.push_back(k % 97 == 5 ? "G1 X#" + std::to_string(k) : "G1 X" + std::to_string(k) + " Y-0.5");
    }
    return lines;
}

struct Handed {
    std::int32_t Index;
    bool Ticked;
};

std::vector<Handed> HandOut(const std::vector<std::string>& lines, std::vector<LineSpan> spans) {
    ParseAhead parsed(std::move(spans),
                      [&lines](std::int32_t index) { return std::string_view(lines[index]); });
    std::vector<Handed> handed;
    ParsedLine expected;
    WordsReadAhead expectedWords;
    // Null marks the end of the spans, so an empty batch is never a valid way to say it.
    while (const ParseAhead::Batch* batch = parsed.Next()) {
        EXPECT_GT(batch->Count, 0U);
        EXPECT_LE(batch->Count, kParseAheadBatchLines);
        for (std::size_t k = 0; k < batch->Count; ++k) {
            const std::int32_t index = batch->Indices[k];
            handed.push_back({index, batch->Ticked[k]});
            ParseGCodeLine(lines[index], expected);
            ReadWordsAhead(expected, expectedWords);
            // Comparing the rebuilt text covers the words of the line in one go; X is then
            // compared as a value, since rebuilding rounds it.
            EXPECT_EQ(RebuildGCodeLine(batch->Lines[k]), RebuildGCodeLine(expected)) << "line " << index;
            EXPECT_EQ(batch->Lines[k].X, expected.X) << "line " << index;
            EXPECT_EQ(batch->Words[k].Refused, expectedWords.Refused) << "line " << index;
            EXPECT_EQ(batch->Words[k].Problem, expectedWords.Problem) << "line " << index;
            // For a refused line only the refusal and its problem have to agree.
            if (!expectedWords.Refused) {
                EXPECT_EQ(batch->Words[k].Words.Axis, expectedWords.Words.Axis) << "line " << index;
            }
        }
    }
    return handed;
}

TEST(ParseAhead, HandsOutEveryLineOfItsSpansInOrder) {
    const std::vector<std::string> lines = NumberedLines(30 * static_cast<int>(kParseAheadBatchLines));
    struct Case {
        const char* name;
        std::vector<LineSpan> spans;
    };
    const auto n = static_cast<std::int32_t>(lines.size());
    // Spans include both ends: {7, 7} is one line, while {5, 4} and {0, -1} hold none.
    const Case cases[] = {
        {"no span", {}},
        {"empty spans only", {{5, 4, true}, {0, -1, false}}},
        {"one line", {{7, 7, true}}},
        {"all lines", {{0, n - 1, false}}},
        {"spans with gaps, empty ones between, across many batches",
         {{0, 999, true},
          {1500, 1499, false},
          {1500, 1500, false},
          {2000, n - 3000, true},
          {n - 10, n - 1, false}}},
        {"a span that ends on a batch's last line",
         {{0, static_cast<std::int32_t>(kParseAheadBatchLines) - 1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Handed> expected;
        for (const LineSpan& span : c.spans) {
            for (std::int32_t index = span.First; index <= span.Last; ++index) {
                expected.push_back({index, span.Ticked});
            }
        }
        const std::vector<Handed> handed = HandOut(lines, c.spans);
        // Stops here on a mismatch, since the loop below indexes both lists by the same position.
        ASSERT_EQ(handed.size(), expected.size());
        for (std::size_t k = 0; k < handed.size(); ++k) {
            ASSERT_EQ(handed[k].Index, expected[k].Index) << "position " << k;
            ASSERT_EQ(handed[k].Ticked, expected[k].Ticked) << "position " << k;
        }
    }
}

// A reading that ends early (a refusal, a stop) leaves workers waiting for slots the reader will
// never free: going away must still end them, at any point.
TEST(ParseAhead, GoesAwayWhereverTheReadingEnds) {
    // Forty batches' worth of lines, so that even after 25 batches there is text left unread.
    const std::vector<std::string> lines = NumberedLines(40 * static_cast<int>(kParseAheadBatchLines));
    for (const int batchesRead : {0, 1, 3, 8, 9, 25}) {
        // Built inside the loop, so it is destroyed at the end of each round, before the lines it
        // views. With 0 batches it goes away without a single call to Next.
        ParseAhead parsed({{0, static_cast<std::int32_t>(lines.size()) - 1, false}},
                          [&lines](std::int32_t index) { return std::string_view(lines[index]); });
        std::size_t first = 0;
        for (int b = 0; b < batchesRead; ++b) {
            const ParseAhead::Batch* batch = parsed.Next();
            ASSERT_NE(batch, nullptr);
            // The running sum of the counts gives the next expected index, so a skipped or
            // repeated batch is caught without assuming that batches are full.
            ASSERT_EQ(batch->Indices[0], static_cast<std::int32_t>(first));
            first += batch->Count;
        }
    }
}

}  // namespace
}  // namespace velmora
