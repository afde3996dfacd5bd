#pragma once
// The words of one line that the program reader looks at, read once and checked as a machine
// checks them before it does anything: X, Y, Z, I, J, K and R as numbers, the G words as codes in
// tenths, and what the M words and the other axes mean for a move. A line a machine would refuse
// (a word twice, a number it cannot read, parameters, expressions, subroutines, polar coordinates,
// a comment inside a comment) throws LineRefused (gcode/LineRefused.h) with the reason.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gcode/ParsedLine.h"

namespace velmora {

struct LineWords {
    std::array<std::optional<long double>, 3> Axis;    // X, Y, Z
    std::array<std::optional<long double>, 3> Offset;  // I, J, K
    std::optional<long double> R;
    std::vector<std::pair<int, std::size_t>> GCodes;  // code in tenths, word index
    bool OtherAxes = false;
    bool WordsNotRepeated = false;
    bool ToolChange = false;     // M6: another tool, whose length the program has not said yet
    bool OtherAxisWord = false;  // A, B, C, U, V or W: an axis Velmora does not follow

    bool AnyAxis() const { return Axis[0] || Axis[1] || Axis[2]; }
};

// Overwrites words completely; one record reused line after line keeps its storage.
void ReadLineWords(const ParsedLine& line, LineWords& words);

// A line's words read before the line itself is read, e.g. on another thread while the reader
// reads earlier lines: the words, or why a machine would refuse the line (Problem is empty unless
// Refused; Words means nothing when it is). Never throws.
struct WordsReadAhead {
    LineWords Words;
    bool Refused = false;
    std::string Problem;
};
void ReadWordsAhead(const ParsedLine& line, WordsReadAhead& ahead);

// The number of the line's first word with this letter, if it has one that can be read.
std::optional<long double> FirstValue(const ParsedLine& line, char letter);

}  // namespace velmora
