#pragma once
// The text of a probe file cut into numbered lines and fields, and its numbers read, for the
// format readers.
//
// Lines end at CR LF, LF or CR; a UTF-8 byte-order mark before the first line is dropped. Numbers
// are read as the numeric fields read them (util/NumberFormat.h: a point as the decimal separator,
// an optional exponent, whatever the locale); ReadMapNumber throws HeightMapError naming the file
// and the line for text that is not a number, for NaN and for a number beyond any machine's reach.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct MapLine {
    std::string_view Text;  // without its line end
    std::int32_t Number = 0;
};

std::vector<MapLine> SplitMapLines(std::string_view text);

// Blanks and tabs around the text removed.
std::string_view TrimBlanks(std::string_view text);

// Fields separated by any run of blanks, tabs or commas (empty fields are not kept).
std::vector<std::string_view> SplitNumberFields(std::string_view text);

// Fields between each separator, blanks around each trimmed; "a;;b" gives three fields.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// The field as a finite number; file and line name the fault when it is not one.
double ReadMapNumber(std::string_view field, const std::string& file, std::int32_t line);

// The field as a whole number at least `least`.
int ReadMapCount(std::string_view field, int least, const std::string& file, std::int32_t line);

// Whether the field reads as a number at all (for telling a header line from a data line).
bool IsMapNumber(std::string_view field);

}  // namespace velmora
