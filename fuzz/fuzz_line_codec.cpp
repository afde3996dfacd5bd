// Fuzz target: the line codec on any bytes taken as one line.
//
// Parse, rebuild, parse the rebuilt text and rebuild again. Properties:
// - a record reused from the previous input parses exactly as a fresh one;
// - the re-parse decodes the same words: the same flags, the same N and G, and coordinates, arc
//   offsets and feed that write to the same text;
// - the second rebuild is the first one, except that a comment may gain a blank in front of it:
//   a comment behind a word kept as text (or at the start of the line) is written with one blank
//   before its parenthesis, and the re-parse keeps that blank as part of the word before. That is
//   the only difference the codec allows, so it is all the target tolerates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "gcode/LineCodec.h"
#include "gcode/ParsedLine.h"
#include "util/NumberFormat.h"

namespace {

using velmora::ParsedLine;

bool SameRecord(const ParsedLine& a, const ParsedLine& b) {
    return a.Letters == b.Letters && a.WordText == b.WordText && a.N == b.N && a.G == b.G && a.X == b.X &&
           a.Y == b.Y && a.Z == b.Z && a.F == b.F && a.I == b.I && a.J == b.J && a.NInUse == b.NInUse &&
           a.GInUse == b.GInUse && a.XInUse == b.XInUse && a.YInUse == b.YInUse && a.ZInUse == b.ZInUse &&
           a.IInUse == b.IInUse && a.JInUse == b.JInUse && a.FInUse == b.FInUse;
}

// The value of a decoded word as the rebuild writes it: flag and text.
bool SameWritten(bool inUseA, long double a, bool inUseB, long double b, int decimals) {
    return inUseA == inUseB &&
           (!inUseA || velmora::FormatFixed(a, decimals) == velmora::FormatFixed(b, decimals));
}

bool SameDecodedWords(const ParsedLine& a, const ParsedLine& b) {
    return a.NInUse == b.NInUse && (!a.NInUse || a.N == b.N) && a.GInUse == b.GInUse &&
           (!a.GInUse || a.G == b.G) && SameWritten(a.XInUse, a.X, b.XInUse, b.X, 4) &&
           SameWritten(a.YInUse, a.Y, b.YInUse, b.Y, 4) && SameWritten(a.ZInUse, a.Z, b.ZInUse, b.Z, 4) &&
           SameWritten(a.IInUse, a.I, b.IInUse, b.I, 4) && SameWritten(a.JInUse, a.J, b.JInUse, b.J, 4) &&
           SameWritten(a.FInUse, a.F, b.FInUse, b.F, 0);
}

// later is earlier with blanks inserted, each directly in front of a run of blanks that ends at '('.
bool OnlyBlanksAddedBeforeComments(std::string_view earlier, std::string_view later) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (j < later.size()) {
        if (i < earlier.size() && earlier[i] == later[j]) {
            ++i;
            ++j;
            continue;
        }
        const std::size_t next = later.find_first_not_of(' ', j);
        if (later[j] != ' ' || next == std::string_view::npos || later[next] != '(') {
            return false;
        }
        ++j;
    }
    return i == earlier.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // One record reused from input to input, as the warp reuses one from line to line.
    static ParsedLine reused;
    ParsedLine line;
    velmora::ParseGCodeLine(text, line);
    velmora::ParseGCodeLine(text, reused);
    FUZZ_REQUIRE(SameRecord(line, reused));
    FUZZ_REQUIRE(line.WordText.size() == line.Letters.size());

    const std::string rebuilt = velmora::RebuildGCodeLine(line);
    std::string appended = "earlier lines\r\n";
    velmora::AppendRebuiltLine(line, appended);
    FUZZ_REQUIRE(appended == "earlier lines\r\n" + rebuilt);

    ParsedLine again;
    velmora::ParseGCodeLine(rebuilt, again);
    FUZZ_REQUIRE(SameDecodedWords(line, again));

    const std::string twice = velmora::RebuildGCodeLine(again);
    if (again.Letters.find('(') == std::string::npos) {
        FUZZ_REQUIRE(twice == rebuilt);
    } else {
        FUZZ_REQUIRE(OnlyBlanksAddedBeforeComments(rebuilt, twice));
    }
    return 0;
}
