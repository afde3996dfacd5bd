#pragma once
// What the clearance check of a run found (engine/ClearanceCheck.h), and its texts.
//
// Line numbers are line indices of the text as given, as the check report gives them
// (gcode/ProgramCheck.h): for a loaded program, the file's own line numbers. Depths and
// clearances are in the program's units and are written with 4 decimals through
// util/NumberFormat.h, whatever the locale. A report of a refused program, or of a run that
// checked nothing, is valid and says so.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::size_t kClearanceLinesShown = 5;

// A source line whose move passes below the surface, with how far (positive).
struct ClearanceLine {
    std::int32_t Line = -1;
    long double Depth = 0.0L;
    std::string Text;  // the source line as reports show it (ShownLine)
};

struct ClearanceReport {
    std::size_t LinesBelow = 0;  // source lines whose move passes below, each counted once
    std::vector<ClearanceLine>
        FirstLines;         // the first of them in the run's order, at most kClearanceLinesShown
    ClearanceLine Deepest;  // the deepest point below the surface and its line

    bool Checked = false;                // some point above the threshold was checked
    long double LowestClearance = 0.0L;  // min of z - surface over every checked point
    std::int32_t LowestClearanceLine = -1;

    bool CutWritten = false;       // some step was warped
    long double LowestCut = 0.0L;  // the lowest Z written by a warped step

    bool PassesBelow() const { return LinesBelow > 0; }
};

// Empty when no move passes below the surface; otherwise one sentence list, e.g.
// "Clearance: line 14 (G0 X10 Y10 Z2) passes 1.0000 below the surface; 3 more lines do too: 15,
// 18, 22. Lowest clearance over the surface -1.0000 (line 14); lowest cut -0.5000."
std::string ClearanceWarning(const ClearanceReport& report);

// One line for a status bar, e.g. "Clearance: 3 moves pass below the surface, down to 1.0000
// (line 14)", or how far the moves clear it.
std::string ClearanceStatus(const ClearanceReport& report);

// "Lowest clearance over the surface : <c> (line <n>)" and "Lowest cut : <z>", each followed by
// lineEnd, with "none" and the reason where nothing was checked or warped: the lines a warp's
// summary ends with.
std::string ClearanceSummary(const ClearanceReport& report, std::string_view lineEnd = "\n");

// The report as the lines of a program check: the status line, the first lines that pass below
// with their depths, the lowest clearance and the lowest cut, each line ended by lineEnd.
std::string FormatClearanceReport(const ClearanceReport& report, std::string_view lineEnd = "\n");

}  // namespace velmora
