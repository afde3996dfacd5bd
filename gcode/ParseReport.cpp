/*
 * Parses one line and lays the record out as text: the words in line order, then the decoded
 * values in use, then the line rebuilt from the same record. Values come in a fixed order, X, Y,
 * Z, I, J, N, F, whatever their order in the line.
 */
#include "gcode/ParseReport.h"

#include "gcode/LineCodec.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

constexpr std::string_view kBreak = "\r\n";

// A value not in use adds nothing; X at 1.5 with 4 decimals gives "X in Use 1.5000 " and a break.
void AddValue(std::string& report, bool inUse, std::string_view name, long double value, int decimals) {
    if (inUse) {
        report += name;
        report += " in Use ";
        AppendFixed(report, value, decimals);
        report += ' ';
        report += kBreak;
    }
}

}  // namespace

std::string ParseReport(std::string_view text) {
    ParsedLine line;
    ParseGCodeLine(text, line);
    std::string report;
    for (std::size_t k = 0; k < line.Letters.size(); ++k) {
        report += line.Letters[k];
        report += " Text : ";
        report += line.WordText[k];
        report += ' ';
        report += kBreak;
    }
    AddValue(report, line.XInUse, "X", line.X, 4);
    AddValue(report, line.YInUse, "Y", line.Y, 4);
    AddValue(report, line.ZInUse, "Z", line.Z, 4);
    AddValue(report, line.IInUse, "I", line.I, 4);
    AddValue(report, line.JInUse, "J", line.J, 4);
    if (line.NInUse) {
        report += "Line Number in Use ";
        AppendInt(report, line.N);
        report += ' ';
        report += kBreak;
    }
    AddValue(report, line.FInUse, "F", line.F, 0);
    report += "Rebuilt Line : ";
    // Appended straight to the report, with no break added after it.
    AppendRebuiltLine(line, report);
    return report;
}

}  // namespace velmora
