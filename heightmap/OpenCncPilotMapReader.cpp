/*
 * Reads an OpenCNCPilot map by searching the text for the tags it needs, without building an XML
 * tree. The heightmap tag comes first, because its limits and sizes give the lattice from which
 * each point takes its X and Y; a point itself carries only two indices and a height. The search
 * for points starts where that tag ends. Each tag's line is worked out from its position, for the
 * error messages and for the stored points.
 */
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "heightmap/HeightMapError.h"
#include "heightmap/MapReaders.h"

namespace velmora {
namespace {

// The 1-based line of a position in the text.
std::int32_t LineAt(std::string_view text, std::size_t position) {
    // Line feeds before the position, plus one, so a tag on the first line gives 1. The min keeps
    // the end of the range within the text.
    return static_cast<std::int32_t>(std::count(
               text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(position, text.size())),
               '\n')) +
           1;
}

// The value of name="..." (or '...') inside one tag's text, if present.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    // The name may also turn up inside a longer one. Looking for X in SizeX="5" X="3", the first
    // hit follows a letter and is passed over; the second follows a blank and gives 3.
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool startsWord = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' ||
                                           tag[at - 1] == '\r');
        std::size_t after = at + name.size();
        while (after < tag.size() && (tag[after] == ' ' || tag[after] == '\t')) {
            ++after;
        }
        if (startsWord && after < tag.size() && tag[after] == '=') {
            ++after;
            while (after < tag.size() && (tag[after] == ' ' || tag[after] == '\t')) {
                ++after;
            }
            if (after < tag.size() && (tag[after] == '"' || tag[after] == '\'')) {
                // Looks for the same kind of quote that opened the value, so the other kind may
                // stand inside it.
                const std::size_t close = tag.find(tag[after], after + 1);
                if (close != std::string_view::npos) {
                    return tag.substr(after + 1, close - after - 1);
                }
            }
            // A name followed by = but without a complete quoted value counts as absent; the
            // search does not go on to a later one.
            return std::nullopt;
        }
        at += name.size();
    }
    return std::nullopt;
}

std::string_view RequiredAttribute(std::string_view tag, std::string_view name, const std::string& file,
                                   std::int32_t line) {
    const std::optional<std::string_view> value = Attribute(tag, name);
    if (!value) {
        throw HeightMapError(file, {line}, "the attribute " + std::string(name) + " is missing.");
    }
    return *value;
}

}  // namespace

ProbeData ReadOpenCncPilotMap(std::string_view text, const std::string& file) {
    ProbeData data;
    data.Format = MapFormat::OpenCncPilotMap;
    data.Gridded = true;
    // 1. The grid from the <heightmap> element.
    const std::size_t open = text.find("<heightmap");
    // npos is passed on, so the one test below covers both a missing tag and one that never ends.
    const std::size_t openEnd = open == std::string_view::npos ? open : text.find('>', open);
    if (openEnd == std::string_view::npos) {
        throw HeightMapError(file, {}, "no <heightmap> element.");
    }
    const std::string_view head = text.substr(open, openEnd - open);
    // Faults in any of the attributes name the line where the tag begins, even when it runs over
    // several lines.
    const std::int32_t headLine = LineAt(text, open);
    const double minX = ReadMapNumber(RequiredAttribute(head, "MinX", file, headLine), file, headLine);
    const double minY = ReadMapNumber(RequiredAttribute(head, "MinY", file, headLine), file, headLine);
    const double maxX = ReadMapNumber(RequiredAttribute(head, "MaxX", file, headLine), file, headLine);
    const double maxY = ReadMapNumber(RequiredAttribute(head, "MaxY", file, headLine), file, headLine);
    // At least 2 each way, since the steps below divide by the size less one.
    const int sizeX = ReadMapCount(RequiredAttribute(head, "SizeX", file, headLine), 2, file, headLine);
    const int sizeY = ReadMapCount(RequiredAttribute(head, "SizeY", file, headLine), 2, file, headLine);
    if (!(maxX > minX) || !(maxY > minY)) {
        throw HeightMapError(file, {headLine}, "MaxX and MaxY must lie beyond MinX and MinY.");
    }
    for (int i = 0; i < sizeX; ++i) {
        // MinX 0, MaxX 50 and SizeX 11 put index 3 at 0 + 50 * 3 / 10 = 15 and the last, index 10,
        // at 50.
        data.LatticeX.push_back(minX + (maxX - minX) * i / (sizeX - 1));
    }
    for (int j = 0; j < sizeY; ++j) {
        data.LatticeY.push_back(minY + (maxY - minY) * j / (sizeY - 1));
    }
    // 2. The points at their grid indices; the same index twice is named with both lines.
    std::map<std::pair<int, int>, std::int32_t> seen;
    std::size_t at = openEnd;
    while ((at = text.find("<point", at)) != std::string_view::npos) {
        const std::int32_t line = LineAt(text, at);
        const std::size_t tagEnd = text.find('>', at);
        const std::size_t close = tagEnd == std::string_view::npos ? tagEnd : text.find("</point>", tagEnd);
        if (close == std::string_view::npos) {
            throw HeightMapError(file, {line}, "a <point> element is not closed.");
        }
        const std::string_view tag = text.substr(at, tagEnd - at);
        const int i = ReadMapCount(RequiredAttribute(tag, "X", file, line), 0, file, line);
        const int j = ReadMapCount(RequiredAttribute(tag, "Y", file, line), 0, file, line);
        // Indices count from 0, so with SizeX 11 the highest is 10. This must come before the
        // lattice lookups below, which check no bounds.
        if (i >= sizeX || j >= sizeY) {
            throw HeightMapError(file, {line}, "the point's grid index lies outside SizeX x SizeY.");
        }
        // emplace leaves an existing entry as it is, so where->second is still the line of the
        // first point with this index.
        const auto [where, fresh] = seen.emplace(std::make_pair(i, j), line);
        if (!fresh) {
            throw HeightMapError(file, {where->second, line}, "the same grid point is given twice.");
        }
        const double z = ReadMapNumber(TrimBlanks(text.substr(tagEnd + 1, close - tagEnd - 1)), file, line);
        data.Points.push_back({data.LatticeX[static_cast<std::size_t>(i)],
                               data.LatticeY[static_cast<std::size_t>(j)], z, line});
        // Going on from the closing tag moves past this point; the slash keeps that tag from
        // matching the search itself.
        at = close;
    }
    return data;
}

}  // namespace velmora
