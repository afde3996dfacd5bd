#pragma once
// The one writer and the one reader of every number in G-code text, output comments and fields.
//
// Text is always written with a point as the decimal separator and no digit grouping, whatever
// the locale: nothing here goes through printf, iostreams or the C locale.
//
// AppendFixed writes "%.Nf" as the machinist's G-code expects it: the value is first taken to 18
// significant decimal digits (so 0.12345 counts as exactly 0.12345, not as the binary value just
// below it), then rounded at the N-th decimal with halves going away from zero. A value that is
// zero after rounding is written without a sign. Infinities and NaN are written INF, -INF, NAN.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Appends value with exactly `decimals` decimals (0 to 18; 0 writes no point).
void AppendFixed(std::string& out, long double value, int decimals);
std::string FormatFixed(long double value, int decimals);

// Appends "%d": optional '-' and the digits, no leading zeros.
void AppendInt(std::string& out, std::int64_t value);

// A G-code coordinate, feed or arc offset: an optional '+' or '-', digits, optionally a point and
// more digits, with at least one digit or the point ("." reads as 0). Nothing else may be in the
// text. Gives false, leaving value untouched, when the text does not convert or the number lies
// beyond the range of long double.
bool ReadGCodeDecimal(std::string_view text, long double& value);

// A line or G number: an optional sign and decimal digits inside the 32-bit signed range.
bool ReadGCodeInteger(std::string_view text, std::int32_t& value);

// A number typed into a numeric field or given on the command line: leading blanks, an optional
// sign, digits with an optional point and fraction (at least one digit), and an optional exponent
// (E or e, an optional sign, digits). The whole text must be the number; a trailing blank fails.
// Gives false for text that is not a number; a number too large for long double reads as
// infinity, one too small to tell from zero as zero.
bool ReadFieldNumber(std::string_view text, long double& value);

}  // namespace velmora
