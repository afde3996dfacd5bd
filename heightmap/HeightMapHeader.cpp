/*
 * Writes what is known of an applied map as program comments, and looks for such comments in a
 * program. Both directions share kFileLine, so the first line written is also the mark searched
 * for; if its text changes, programs written with the former text are no longer recognised.
 */
#include "heightmap/HeightMapHeader.h"

#include <algorithm>

#include "util/NumberFormat.h"

namespace velmora {
namespace {

constexpr std::string_view kFileLine = "( Height Map File = ";
// Indices 0 to 63 are searched; a mark further down is not found.
constexpr std::size_t kHeaderLinesSearched = 64;

// A map in inches under a program in millimetres gives "program in mm, converted"; equal units
// leave the last word out.
std::string ProgramUnitsText(const HeightMap& map) {
    switch (map.ProgramUnits()) {
        case LengthUnits::Millimetres:
            return map.Units() == MapUnits::Millimetres ? "program in mm" : "program in mm, converted";
        case LengthUnits::Inches:
            return map.Units() == MapUnits::Inches ? "program in inches" : "program in inches, converted";
        case LengthUnits::NotSet:
            break;
    }
    return "program units not set, taken as the map's";
}

}  // namespace

std::vector<std::string> HeightMapHeaderLines(const HeightMap& map) {
    const MapStatistics& s = map.Statistics();
    const std::string unit(map.UnitName());
    std::vector<std::string> lines;
    // A name holding parentheses would end the comment early.
    std::string name = map.FileName();
    // Works on a copy: "a(1).map" is recorded as "a[1].map".
    std::replace(name.begin(), name.end(), '(', '[');
    std::replace(name.begin(), name.end(), ')', ']');
    lines.push_back(std::string(kFileLine) + name + " )");
    lines.push_back("( Height Map SHA-256 = " + map.Sha256() + " )");
    lines.push_back("( Height Map Format = " + std::string(MapFormatName(map.Probes().Format)) + " )");
    lines.push_back("( Height Map Units = " + unit + ", " + ProgramUnitsText(map) + " )");
    lines.push_back("( Height Map Zero = " + map.ZeroText() + " )");
    lines.push_back("( Height Map Outside = " + map.OutsideText() + " )");
    for (const std::string& line : DescribeMapStatistics(s, unit)) {
        lines.push_back("( Height Map " + line + " )");
    }
    return lines;
}

std::int32_t FindHeightMapHeader(ProgramLines lines) {
    const std::size_t end = std::min(lines.size(), kHeaderLinesSearched);
    for (std::size_t k = 0; k < end; ++k) {
        // Matches anywhere in the line, so the mark is found behind a line number too.
        if (lines[k].find(kFileLine) != std::string_view::npos) {
            return static_cast<std::int32_t>(k);
        }
    }
    return -1;
}

}  // namespace velmora
