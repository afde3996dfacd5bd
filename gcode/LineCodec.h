#pragma once
// Reads one line of G-code into a ParsedLine and writes the text of a line back from one.
//
// The codec does not validate G-code and never fails: a decoded word whose number does not
// convert just keeps its flag false, and the rebuild leaves it out (G words excepted: a G word
// that is not a whole number, such as G38.2, is written back verbatim). N and G decode as 32-bit
// integers, X, Y, Z, F, I and J as extended-precision decimals; only the first word of each of
// those letters is decoded, blanks inside a number passed over as a machine does. Every other word, and every
// comment, is carried as text and written back verbatim (words upper-cased, comments as typed). A parenthesis
// comment runs to its closing parenthesis and the words after it are read; a semicolon comment runs to the
// end of the line. The rebuild writes coordinates and arc offsets "%.4f", the feed "%.0f" and N and G "%d",
// with the number format of util/NumberFormat.h. Neither function keeps any state between calls.

#include <cstdint>
#include <string>
#include <string_view>

#include "gcode/ParsedLine.h"

namespace velmora {

// Longest comment text kept; the rest of a longer comment is cut, its closing parenthesis kept.
inline constexpr std::size_t kMaxCommentLength = 1000;

// Overwrites line completely from text (one line without its terminator). Reusing one record for
// line after line keeps its storage.
void ParseGCodeLine(std::string_view text, ParsedLine& line);

// Text that may stand inside a comment we write without ending it or starting a line: each
// parenthesis becomes a bracket ( [ ] ) and each control character a '?'.
std::string CommentSafeText(std::string_view text);

// A word's text without the blanks and control characters around it, as numbers are read from it.
std::string_view TrimmedWordText(std::string_view text);

// A word's number as a machine reads it: the blanks and tabs around and inside the number are
// passed over ("Y - 2" is Y-2, "X1 000" is X1000). False when no number remains.
bool ReadWordDecimal(std::string_view wordText, long double& value);
bool ReadWordInteger(std::string_view wordText, std::int32_t& value);

// The text of the line as the record says; the record itself is not changed.
std::string RebuildGCodeLine(const ParsedLine& line);
// The same text appended to out, for writers that collect many lines in one buffer.
void AppendRebuiltLine(const ParsedLine& line, std::string& out);

}  // namespace velmora
