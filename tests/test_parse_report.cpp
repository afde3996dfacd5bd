// The Testing page's report of how one typed line parses and rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode/ParseReport.h"

namespace velmora {
namespace {

// The report's lines, split at its CR LF breaks.
std::vector<std::string> ReportLines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = report.find("\r\n", start);
        lines.push_back(report.substr(start, end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 2;
    }
}

TEST(ParseReport, ReportsTheDefaultTestingText) {
    EXPECT_EQ(ParseReport("N82120G1X4.5743Y5.1650Z-0.2937F100.0"),
              "N Text : 82120 \r\n"
              "G Text : 1 \r\n"
              "X Text : 4.5743 \r\n"
              "Y Text : 5.1650 \r\n"
              "Z Text : -0.2937 \r\n"
              "F Text : 100.0 \r\n"
              "X in Use 4.5743 \r\n"
              "Y in Use 5.1650 \r\n"
              "Z in Use -0.2937 \r\n"
              "Line Number in Use 82120 \r\n"
              "F in Use 100 \r\n"
              "Rebuilt Line : N82120G1X4.5743Y5.1650Z-0.2937F100");
}

TEST(ParseReport, ListsWordsThenValuesInUseThenTheRebuiltLine) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Values in use in the order X, Y, Z, I, J, line number, F; none for G.
        {"n5 g3 x1 y-1 i.5 j-.25 f1200.5 (Arc)",
         {"N Text : 5  ", "G Text : 3  ", "X Text : 1  ", "Y Text : -1  ", "I Text : .5  ", "J Text : -.25  ",
          "F Text : 1200.5  ", "( Text : Arc) ", "X in Use 1.0000 ", "Y in Use -1.0000 ", "I in Use 0.5000 ",
          "J in Use -0.2500 ", "Line Number in Use 5 ", "F in Use 1201 ",
          "Rebuilt Line : N5G3X1.0000Y-1.0000I0.5000J-0.2500F1201 (Arc)"}},
        // A line that decodes nothing: word lines and the rebuilt line only.
        {"M3 S12000 (spindle)",
         {"M Text : 3  ", "S Text : 12000  ", "( Text : spindle) ", "Rebuilt Line : M3 S12000  (spindle)"}},
        {"G38.2 Z- X1.2.3", {"G Text : 38.2  ", "Z Text : -  ", "X Text : 1.2.3 ", "Rebuilt Line : G38.2 "}},
        // Lead characters have a line with an empty text.
        {" %", {"  Text :  ", "% Text :  ", "Rebuilt Line :  %"}},
        {"", {"Rebuilt Line : "}},
        // Values are written as the rebuild writes them.
        {"X-0.00001 Z2.00005",
         {"X Text : -0.00001  ", "Z Text : 2.00005 ", "X in Use 0.0000 ", "Z in Use 2.0001 ",
          "Rebuilt Line : X0.0000Z2.0001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line \"" + c.text + "\"");
        EXPECT_EQ(ReportLines(ParseReport(c.text)), c.lines);
    }
}

TEST(ParseReport, EndsWithTheRebuiltLineAndNoBreak) {
    const std::string report = ParseReport("G1 X1");
    EXPECT_EQ(report.substr(report.size() - std::string("Rebuilt Line : G1X1.0000").size()),
              "Rebuilt Line : G1X1.0000");
    // Each break is a CR LF pair: no lone CR or LF.
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\r') {
            ASSERT_LT(i + 1, report.size());
            EXPECT_EQ(report[i + 1], '\n');
        } else if (report[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(report[i - 1], '\r');
        }
    }
}

}  // namespace
}  // namespace velmora
