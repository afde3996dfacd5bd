#pragma once
// The check of a whole program before it is warped: what it holds, what the warp does with each
// construct, and whether it refuses the program (naming the first line it cannot follow).
//
// The check reads the lines of the valid segments once, in order, with the same reader the warp
// uses (gcode/ProgramReader.h). Line numbers are line indices of the text as given: for a loaded
// program, whose line 0 is the load comment, they are the file's own line numbers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gcode/ModalState.h"
#include "gcode/ProgramLines.h"
#include "gcode/ProgramReader.h"
#include "gcode/SegmentScan.h"

namespace velmora {

struct ConstructUse {
    Construct Kind = Construct::StraightMove;
    std::size_t Count = 0;
    std::vector<std::int32_t> FirstLines;  // the first few lines that hold it
};

struct ProgramRefusal {
    std::int32_t Line = 0;
    std::string LineText;
    std::string Reason;

    // "line <n> (<text>): <reason>."
    std::string Message() const;
};

struct SegmentFeed {
    double Length = 0.0;  // X-Y length, in the program's units
    std::size_t Moves = 0;
};

struct ProgramCheckReport {
    std::size_t Lines = 0;  // lines read (those of the valid segments)
    // The text's lines after line 0: for a loaded program, whose line 0 is the load comment, the
    // file's own line count, so that its last line's number is this count.
    std::size_t ProgramLines = 0;
    std::size_t Segments = 0;
    std::size_t Moves = 0;  // straight moves, arcs and cycle holes
    std::size_t StraightMoves = 0;
    std::size_t ArcsIJ = 0;
    std::size_t ArcsR = 0;
    std::size_t ArcsOtherPlane = 0;
    std::size_t CycleHoles = 0;
    LengthUnits Units = LengthUnits::NotSet;
    std::array<bool, 3> AxesSet{};         // X, Y, Z set somewhere by the program
    std::vector<ConstructUse> Constructs;  // those found, in a fixed order
    std::optional<ProgramRefusal> Refusal;
    // Per segment of the table, its feed moves (G1, G2, G3) as far as they were read: what the
    // warp cuts into steps of the XY Accuracy.
    std::vector<SegmentFeed> Feeds;
    bool Stopped = false;  // the check was stopped before its end: the report is partial

    bool CanWarp() const { return !Refusal.has_value() && !Stopped; }
};

inline constexpr std::size_t kLinesShownPerConstruct = 5;

// Asked now and then during a long check; true stops it.
using CheckStopRequest = std::function<bool()>;

ProgramCheckReport CheckProgram(ProgramLines lines, const SegmentTable& segments,
                                const CheckStopRequest& stopRequested = {});

// The same check made from the readings of another reader, so that a run that reads every line
// anyway need not read the program twice. StartProgramCheck counts the segments and finds the
// axes the program sets (AxesSetByProgram), which the other reader must start from; that reader
// then hands over each line it reads, in the order CheckProgram reads them, until Take answers
// false for a refused line (the report's Refusal names it). Finish adds the constructs found.
ProgramCheckReport StartProgramCheck(ProgramLines lines, const SegmentTable& segments);

class ProgramCheckTally {
  public:
    explicit ProgramCheckTally(ProgramCheckReport& report);  // kept by reference until Finish

    bool Take(std::int32_t lineIndex, std::string_view text, const ParsedLine& line,
              const LineReading& reading, LengthUnits units);
    void Finish();

  private:
    ProgramCheckReport& Report_;
    std::array<ConstructUse, kConstructCount> Uses_;
};

// The report as text, one item a line, each line ended by `lineEnd`.
std::string FormatCheckReport(const ProgramCheckReport& report, std::string_view lineEnd = "\n");

// "<construct>: <count>, <what the warp does>; lines <first few>".
std::string DescribeConstructUse(const ConstructUse& use);

// One line for a status bar: the moves, the units and what is passed through or refused.
std::string CheckSummary(const ProgramCheckReport& report);

// The text a source line shows in reports: the line as it stands, cut at 80 characters.
std::string ShownLine(std::string_view text);

}  // namespace velmora
