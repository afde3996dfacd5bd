/*
 * Cuts the text of a probe file into numbered lines and fields, and turns fields into checked
 * numbers for the readers. Lines and fields are views into the caller's text, which has to outlive
 * them. ReadMapCount builds on ReadMapNumber, so a count meets the faults of a number before its
 * own limits are tested.
 */
#include "heightmap/MapText.h"

#include <cmath>

#include "heightmap/HeightMapError.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

// Beyond a kilometre of any origin no probe lies; such numbers are typing faults.
constexpr double kReach = 1.0e6;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Finds "nan" anywhere and in either case, so "-NaN" counts too. It only chooses the message, once
// the field has failed to read as a number.
bool NamesNaN(std::string_view field) {
    std::string lower;
    for (const char c : field) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower.find("nan") != std::string::npos;
}

// The field in double quotes. Appended, not `"\"" + std::string(field)`: GCC 12 at -O3 takes that
// for an overlapping copy.
std::string Quoted(std::string_view field) {
    std::string text = "\"";
    text.append(field);
    text += '"';
    return text;
}

}  // namespace

std::vector<MapLine> SplitMapLines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<MapLine> lines;
    std::size_t start = 0;
    std::int32_t number = 1;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Blank lines are kept, as the numbering and the search for row breaks need them. "a", a
        // blank line and "b" with its line end give three lines, with no empty fourth.
        lines.push_back({text.substr(start, end - start), number++});
        // CR LF is stepped over as one end; otherwise the LF would make an extra empty line and
        // shift every later number.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> SplitNumberFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (IsBlank(text[at]) || text[at] == ',')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && !IsBlank(text[at]) && text[at] != ',') {
            ++at;
        }
        // Nothing is left to add when the text ends in separators, so "1, ,2," gives two fields.
        if (at > start) {
            fields.push_back(text.substr(start, at - start));
        }
    }
    return fields;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // A length of npos takes the rest of the text. At least one field comes back: an empty
        // text gives one empty field, ";" gives two.
        fields.push_back(TrimBlanks(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
    }
}

bool IsMapNumber(std::string_view field) {
    long double value = 0.0L;
    return ReadFieldNumber(field, value);
}

double ReadMapNumber(std::string_view field, const std::string& file, std::int32_t line) {
    long double value = 0.0L;
    if (!ReadFieldNumber(field, value)) {
        if (NamesNaN(field)) {
            throw HeightMapError(file, {line}, "NaN where a number belongs (a failed probe?).");
        }
        throw HeightMapError(file, {line}, Quoted(field) + " is not a number.");
    }
    // Written as a negated "at most", so that a NaN would fail here too; exactly 1.0e6 still
    // passes.
    if (!(std::fabs(value) <= kReach)) {
        throw HeightMapError(file, {line}, std::string(field) + " lies beyond any machine's reach.");
    }
    return static_cast<double>(value);
}

int ReadMapCount(std::string_view field, int least, const std::string& file, std::int32_t line) {
    const double value = ReadMapNumber(field, file, line);
    // "3.0" passes as 3 and "3.5" does not. The upper limit also keeps the value within int for
    // the cast below.
    if (value != std::floor(value) || value < least || value > 100000.0) {
        std::string reason = Quoted(field) + " is not a count of ";
        AppendInt(reason, least);
        reason += " or more points.";
        throw HeightMapError(file, {line}, reason);
    }
    return static_cast<int>(value);
}

}  // namespace velmora
