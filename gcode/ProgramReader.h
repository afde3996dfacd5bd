#pragma once
// Reads a program line by line as the machine reads it and says, for each line, where it takes
// the tool.
//
// The reader keeps the machine's modal state (gcode/ModalState.h) and classifies every line: no
// motion; a straight move; an arc in any plane, with its centre worked out from I/J/K or R; one
// hole of a canned cycle; a line that moves the machine outside the work coordinates (G53, G28,
// G30, G38.x, G10, G92, G52, G43 with axis words), which makes the axes it moves unknown; a move
// that has to stay one line as written (other axes, or words that must not be repeated on every
// step); or a line it refuses, with the reason. Increments (G91) are turned into absolute targets.
// An axis the program sets somewhere is unknown until the program first sets it; an axis it never
// sets stays at 0 throughout. The reader never changes the line and never throws.
//
// A line is read in the steps a machine takes, in its order: the words; the modal words; the
// motion word; lines that move the machine in their own way; the target; the kind of move. What
// each G code does is its row in one table (gcode/GCodeTable.h).

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gcode/Construct.h"
#include "gcode/LineWords.h"
#include "gcode/ModalState.h"
#include "gcode/ParsedLine.h"
#include "gcode/ProgramLines.h"
#include "gcode/SegmentScan.h"

namespace velmora {

struct GCodeRow;

enum class LineKind {
    NoMotion,     // nothing moves: no axis word
    Straight,     // G0, G1, or axis words before any motion word
    Arc,          // G2 or G3 in the active plane
    CycleHole,    // one hole of a canned cycle, in absolute mode
    MachineMove,  // moves the machine in another way: passed through verbatim
    KeptMove,     // a move that stays one line as written
    Refused,      // the program cannot be warped: Problem says why
};

struct LineReading {
    LineKind Kind = LineKind::NoMotion;
    std::string Problem;                      // why the line is refused
    std::bitset<kConstructCount> Constructs;  // what the line holds

    MotionMode Motion = MotionMode::None;  // the motion the line runs in
    int MotionWord = -1;                   // index in Letters of the line's own motion G word, -1 when modal

    AxisPosition Start;                   // where the line starts
    std::array<long double, 3> Target{};  // where it ends, absolute (valid where TargetKnown)
    std::array<bool, 3> TargetKnown{};
    std::array<bool, 3> Named{};  // the line has a word for this axis
    bool SetsPosition = false;    // G92 or G52: the named axes are given new coordinates
    // G10, G92, G52, another work coordinate system, a tool length or a tool change (M6): the same
    // coordinates mean another place afterwards, so the line cannot be replayed from elsewhere.
    bool ChangesOrigin = false;

    // Arcs: the plane, the sweep and the centre (absolute, in X, Y, Z).
    ArcPlane Plane = ArcPlane::XY;
    bool Clockwise = false;
    bool WholeCircle = false;  // the arc ends where it starts (as written): a whole turn
    std::array<long double, 3> Centre{};

    // Canned-cycle holes: the hole's bottom and retract level, absolute.
    long double HoleZ = 0.0L;
    long double HoleR = 0.0L;

    void Note(Construct construct) { Constructs.set(static_cast<std::size_t>(construct)); }
    bool StartsKnown() const { return Start.AllKnown(); }
    bool EndsKnown() const { return TargetKnown[0] && TargetKnown[1] && TargetKnown[2]; }
};

class ProgramReader {
  public:
    // axesSet[k]: the program sets axis k somewhere (see AxesSetByProgram); until it does, that
    // axis is unknown. Axes it never sets are known at 0.
    explicit ProgramReader(const std::array<bool, 3>& axesSet);

    // Reads one parsed line and moves the modal state past it.
    LineReading Read(const ParsedLine& line);
    // The same, with the line's words read ahead (gcode/LineWords.h): the same reading.
    LineReading Read(const ParsedLine& line, const WordsReadAhead& words);

    const ModalState& State() const { return State_; }

    // Goes on with every mode of `modes` (motion, plane, distances, work coordinates, canned-cycle
    // values) but with the position where the reader stands now, and the units it has (they cannot
    // change once a move is made): a later pass over a segment starts with the modes the segment
    // started with, from where the last pass ended.
    void ResumeWithModes(const ModalState& modes);

  private:
    struct LineEffects;  // what the line's modal words do beyond the modal state

    // The steps of Read, numbered in the order the machine takes them (step 1 reads the words,
    // gcode/LineWords.h; step 6 is in gcode/ProgramReaderMoves.cpp). Each may refuse the line by
    // throwing LineRefused (gcode/LineRefused.h); what a step changed before that stays changed,
    // and a line that passes as a machine move (4) or has no target (5) is read completely.
    void ReadWithWords(const ParsedLine& line, const LineWords& words, LineReading& reading);  // 2 to 7
    void ApplyModalWords(const ParsedLine& line, const LineWords& words, LineEffects& effects,
                         LineReading& reading);  // 2
    void ApplyModalWord(const GCodeRow& row, const ParsedLine& line, LineEffects& effects,
                        LineReading& reading);
    void ApplyMotionWord(const LineEffects& effects, LineReading& reading);      // 3
    bool PassesAsMachineMove(const LineEffects& effects, LineReading& reading);  // 4
    bool FindTarget(const LineWords& words, LineReading& reading) const;         // 5
    void ClassifyMove(const ParsedLine& line, const LineWords& words, bool happensOnce,
                      LineReading& reading);  // 6
    void ClassifyArc(const ParsedLine& line, const LineWords& words, LineReading& reading) const;
    void ClassifyCycleHole(const LineWords& words, LineReading& reading);
    void MoveToTarget(const LineReading& reading);  // 7

    std::array<bool, 3> AxesSet_;
    ModalState State_;
    bool MoveSeen_ = false;
    WordsReadAhead Words_;  // the words of the line being read, its storage reused
};

// Which of X, Y and Z the lines set by a move (of any kind) or by G92 and G52; a line that only
// names an axis as an offset (G10) does not count. A line this reading refuses counts with the
// axes it names: with every position taken as known, an R arc may be refused that the real
// reading, from an unknown start, takes as a move. stopRequested, when set, is asked every few
// thousand lines; once it answers true the reading ends there and its answer is partial.
std::array<bool, 3> AxesSetByProgram(const std::vector<std::string_view>& lines,
                                     const std::function<bool()>& stopRequested = {});
// The same over the lines of the table's valid segments, in table order (the lines the check and
// the run read), without listing them first. A line index past the end of the text reads as empty.
std::array<bool, 3> AxesSetByProgram(ProgramLines lines, const SegmentTable& segments,
                                     const std::function<bool()>& stopRequested = {});

}  // namespace velmora
