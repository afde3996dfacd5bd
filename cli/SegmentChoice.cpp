/*
 * Parses the segment list in the constructor, before the number of segments is needed, and matches
 * it to a program later in Ticks. A malformed text therefore fails at construction, and a number
 * past the last segment only in Ticks. For "none", both the flag and the ranges stay empty.
 */
#include "cli/SegmentChoice.h"

#include <charconv>
#include <string>

#include "cli/CliError.h"

namespace velmora::cli {
namespace {

std::size_t SegmentNumber(const std::string& whole, std::string_view text) {
    std::size_t number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so the end pointer check is what
    // refuses "3x". A number too large for size_t sets ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || number == 0) {
        throw CliError("--segments: \"" + whole +
                       "\" is not all, none or a list of segment numbers from 1 such as 1,3-5.");
    }
    return number;
}

}  // namespace

SegmentChoice::SegmentChoice(const std::string& text) {
    if (text == "all") {
        All_ = true;
        return;
    }
    if (text == "none") {
        return;
    }
    std::string_view rest = text;
    do {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // "1,3-5" first gives item "1", stored as 1 to 1, and rest "3-5"; the next round stores 3
        // to 5 and ends, as no comma is left.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t dash = item.find('-');
        const std::size_t first = SegmentNumber(text, item.substr(0, dash));
        const std::size_t last =
            dash == std::string_view::npos ? first : SegmentNumber(text, item.substr(dash + 1));
        if (last < first) {
            throw CliError("--segments: the range \"" + std::string(item) + "\" runs backwards.");
        }
        Ranges_.emplace_back(first, last);
        if (comma == std::string_view::npos) {
            break;
        }
        if (rest.empty()) {
            SegmentNumber(text, rest);  // a trailing comma
        }
    } while (true);
}

std::vector<bool> SegmentChoice::Ticks(std::size_t segmentCount) const {
    std::vector<bool> ticks(segmentCount, All_);
    for (const auto& [first, last] : Ranges_) {
        if (last > segmentCount) {
            std::string message = "--segments: there is no segment " + std::to_string(last) +
                                  "; the program has " + std::to_string(segmentCount) + " segment" +
                                  (segmentCount == 1 ? "" : "s") + ".";
            throw CliError(message);
        }
        // Overlapping or repeated ranges just set the same tick again. With five segments, "1,3-5"
        // leaves only index 1 unticked.
        for (std::size_t number = first; number <= last && number <= segmentCount; ++number) {
            ticks[number - 1] = true;
        }
    }
    return ticks;
}

}  // namespace velmora::cli
