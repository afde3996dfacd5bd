#pragma once
// One line of G-code as words, with the decoded values of the eight letters the warp works on.
//
// Letters holds one character per word, in line order: the word's letter (A to Z), '(' or ';' for
// a comment, or a lead character that came before the first letter (a blank, '%', '/'...).
// WordText[k] is the text of word k: for a letter, everything up to the next letter; for '(', the
// comment after the parenthesis up to its closing one, and what follows up to the next letter;
// for ';', the rest of the line (comments keep their case); for a lead character, empty. A line may hold any
// number of words. A value is meaningful, and written back, only while its flag is set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gcode/WordTexts.h"

namespace velmora {

struct ParsedLine {
    std::string Letters;
    WordTexts WordText;  // same length as Letters

    std::int64_t N = 0;  // read within the 32-bit range; written as any whole number a run hands out
    std::int32_t G = 1;
    long double X = 0.0L;
    long double Y = 0.0L;
    long double Z = 0.0L;
    long double F = 0.0L;
    long double I = 0.0L;
    long double J = 0.0L;

    bool NInUse = false;
    bool GInUse = false;
    bool XInUse = false;
    bool YInUse = false;
    bool ZInUse = false;
    bool IInUse = false;
    bool JInUse = false;
    bool FInUse = false;

    // Set by ParseGCodeLine when no word outside a comment holds a character that only an
    // interpreter or polar coordinates give a meaning to (# [ ] @ ^), so that the word reader need
    // not look at every byte again. False, which makes the reader look, for a line made otherwise.
    bool WithoutMarks = false;
};

// Puts a word of its own before word `position` (or at the end), e.g. a motion word that a line
// must now carry. The decoded values and flags are not touched.
inline void InsertWord(ParsedLine& line, std::size_t position, char letter, std::string_view text) {
    line.Letters.insert(line.Letters.begin() + static_cast<std::ptrdiff_t>(position), letter);
    line.WordText.Insert(position, text);
}

}  // namespace velmora
