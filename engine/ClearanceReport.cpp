/*
 * Turns a finished ClearanceReport into text at several lengths: a warning that is empty when
 * nothing passes below, a status line, the closing lines of a summary and a full listing. The
 * helpers at the top write a value or the reason it is missing, so the public functions agree on
 * wording and decimals. The report is only read, and its flags Checked and CutWritten decide
 * whether the zero defaults count as results.
 */
#include "engine/ClearanceReport.h"

#include "util/NumberFormat.h"

namespace velmora {
namespace {

// kClearanceTolerance is half a unit of this last decimal, so the two constants belong together
// when either changes.
constexpr int kDecimals = 4;

void AppendLineNumber(std::string& out, std::int32_t line) {
    out += "line ";
    AppendInt(out, line);
}

// "<clearance> (line <n>)", or why there is none.
void AppendLowestClearance(std::string& out, const ClearanceReport& report) {
    if (!report.Checked) {
        out += "none (no move above the threshold)";
        return;
    }
    AppendFixed(out, report.LowestClearance, kDecimals);
    out += " (";
    AppendLineNumber(out, report.LowestClearanceLine);
    out += ')';
}

// "<z>", or why there is none.
void AppendLowestCut(std::string& out, const ClearanceReport& report) {
    if (!report.CutWritten) {
        out += "none (no step was warped)";
        return;
    }
    AppendFixed(out, report.LowestCut, kDecimals);
}

// "line <n> (<the source line>)".
void AppendLineAndText(std::string& out, const ClearanceLine& below) {
    AppendLineNumber(out, below.Line);
    out += " (";
    out += below.Text;
    out += ')';
}

}  // namespace

std::string ClearanceWarning(const ClearanceReport& report) {
    if (!report.PassesBelow() || report.FirstLines.empty()) {
        return {};
    }
    const ClearanceLine& first = report.FirstLines.front();
    std::string text = "Clearance: ";
    AppendLineAndText(text, first);
    text += " passes ";
    AppendFixed(text, first.Depth, kDecimals);
    text += " below the surface";
    // PassesBelow has made LinesBelow at least 1, so this unsigned subtraction cannot wrap.
    const std::size_t more = report.LinesBelow - 1;
    if (more > 0) {
        text += "; ";
        AppendInt(text, static_cast<std::int64_t>(more));
        text += more == 1 ? " more line does too: " : " more lines do too: ";
        for (std::size_t k = 1; k < report.FirstLines.size(); ++k) {
            if (k > 1) {
                text += ", ";
            }
            AppendInt(text, report.FirstLines[k].Line);
        }
        // With 8 lines below and 5 kept, the first is described, "7 more lines do too" lists 4,
        // and 8 - 5 gives " and 3 more".
        if (report.LinesBelow > report.FirstLines.size()) {
            text += " and ";
            AppendInt(text, static_cast<std::int64_t>(report.LinesBelow - report.FirstLines.size()));
            text += " more";
        }
    }
    text += ". Lowest clearance over the surface ";
    AppendLowestClearance(text, report);
    if (report.CutWritten) {
        text += "; lowest cut ";
        AppendLowestCut(text, report);
    } else {
        text += "; no step was warped";
    }
    text += '.';
    return text;
}

std::string ClearanceStatus(const ClearanceReport& report) {
    std::string text = "Clearance: ";
    // This case comes first because a report with lines below also has Checked set, and the next
    // branch would then say that no move passes below.
    if (report.PassesBelow()) {
        // LinesBelow counts source lines, so one line that goes below in three passes still reads
        // as 1 move.
        AppendInt(text, static_cast<std::int64_t>(report.LinesBelow));
        text += report.LinesBelow == 1 ? " move passes" : " moves pass";
        text += " below the surface, down to ";
        AppendFixed(text, report.Deepest.Depth, kDecimals);
        text += " (";
        AppendLineNumber(text, report.Deepest.Line);
        text += ')';
    } else if (report.Checked) {
        text += "no move passes below the surface; the lowest clears it by ";
        AppendLowestClearance(text, report);
    } else {
        text += "no move above the threshold to check";
    }
    return text;
}

std::string ClearanceSummary(const ClearanceReport& report, std::string_view lineEnd) {
    std::string text = "Lowest clearance over the surface : ";
    AppendLowestClearance(text, report);
    text += lineEnd;
    text += "Lowest cut : ";
    AppendLowestCut(text, report);
    text += lineEnd;
    return text;
}

std::string FormatClearanceReport(const ClearanceReport& report, std::string_view lineEnd) {
    std::string out = ClearanceStatus(report);
    out += lineEnd;
    for (const ClearanceLine& below : report.FirstLines) {
        out += "  ";
        AppendLineAndText(out, below);
        out += ": ";
        AppendFixed(out, below.Depth, kDecimals);
        out += " below the surface";
        out += lineEnd;
    }
    // The dots mark lines that were counted but not kept; the status line above already gives
    // their full number.
    if (report.LinesBelow > report.FirstLines.size()) {
        out += "  ...";
        out += lineEnd;
    }
    out += "Lowest clearance over the surface: ";
    AppendLowestClearance(out, report);
    out += lineEnd;
    out += "Lowest cut: ";
    AppendLowestCut(out, report);
    out += lineEnd;
    return out;
}

}  // namespace velmora
