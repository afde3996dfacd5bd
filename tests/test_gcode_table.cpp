// The table of G codes the reader knows: finding a row by its code, and codes in tenths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "gcode/GCodeTable.h"

namespace velmora {
namespace {

// The index must agree with the rows themselves for every code, including the gaps between
// them and codes beyond both ends.
TEST(GCodeTable, FindsEveryRowByItsCodeAndNothingElse) {
    const auto rows = GCodeRows();
    ASSERT_FALSE(rows.empty());
    for (int code = -20; code <= rows.back().Code + 20; ++code) {
        const GCodeRow* expected = nullptr;
        for (const GCodeRow& row : rows) {
            if (row.Code == code) {
                expected = &row;
            }
        }
        EXPECT_EQ(FindGCode(code), expected) << CodeText('G', code);
    }
    EXPECT_EQ(FindGCode(100000), nullptr);
}

TEST(GCodeTable, RefusalsNameTheCode) {
    const GCodeRow* spline = FindGCode(51);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(RefusalOf(*spline),
              "G5.1 is a motion Velmora cannot follow (splines, threading or synchronised moves)");
    const GCodeRow* inverseTime = FindGCode(930);
    ASSERT_NE(inverseTime, nullptr);
    EXPECT_EQ(RefusalOf(*inverseTime).find("inverse-time feed (G93)"), 0u);
    EXPECT_EQ(UnknownGCodeRefusal(381),
              "G38.1 changes how the machine reads coordinates or moves in a way Velmora cannot follow");
}

TEST(CodeInTenths, ReadsCodesWithAtMostOneDecimal) {
    const struct {
        std::string_view text;
        std::optional<int> tenths;
    } cases[] = {
        {"1", 10},     {"01", 10},    {"0", 0},      {"000", 0},     {" 2 ", 20},
        {"38.2", 382}, {"54.1", 541}, {"187", 1870}, {"1.0", 10},    {"-1", -10},
        {"1.25", {}},  {"", {}},      {"x", {}},     {"100000", {}}, {"99999", 999990},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeInTenths(c.text), c.tenths) << '"' << c.text << '"';
    }
}

TEST(CodeText, WritesTheCodeAsAProgramDoes) {
    EXPECT_EQ(CodeText('G', 382), "G38.2");
    EXPECT_EQ(CodeText('G', 10), "G1");
    EXPECT_EQ(CodeText('G', 0), "G0");
    EXPECT_EQ(CodeText('G', 1870), "G187");
    EXPECT_EQ(CodeText('M', 60), "M6");
}

}  // namespace
}  // namespace velmora
