/*
 * Turns the text of a probe file into points of which no two share an X-Y. The text is cut into
 * lines, then tests on the content run in a fixed order and the first that matches hands over to
 * its reader; plain x y z is what remains when none matches. The points that come back pass
 * through the check for repeats, and only then are they counted.
 */
#include "heightmap/HeightMapFile.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "heightmap/HeightMapError.h"
#include "heightmap/MapReaders.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

// Changes A to Z only, by arithmetic on the character, so the result does not depend on the
// locale.
std::string Lowered(std::string_view text) {
    std::string lower;
    for (const char c : text) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower;
}

// Three header lines of three numbers, the first two ending in a count, then either the promised
// number of points or rows kept apart by blank lines.
bool LooksLikeBcncProbe(const std::vector<MapLine>& lines) {
    std::vector<const MapLine*> filled;
    bool blankAmongPoints = false;  // a blank line with points on both sides: rows apart
    bool blankAfterPoint = false;
    for (const MapLine& line : lines) {
        if (TrimBlanks(line.Text).empty()) {
            // More than 3 filled lines means a point has been seen, so blank lines within or right
            // after the header do not count.
            blankAfterPoint = blankAfterPoint || filled.size() > 3;
        } else {
            // Set only when a filled line follows the blank one, so blank lines at the end of the
            // file are not taken for row breaks.
            blankAmongPoints = blankAmongPoints || blankAfterPoint;
            filled.push_back(&line);
        }
    }
    if (filled.size() < 4) {
        return false;
    }
    long double counts[2] = {0.0L, 0.0L};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::vector<std::string_view> fields = SplitNumberFields(filled[k]->Text);
        // SplitNumberFields splits at commas as well, so a comma has to be looked for in the line
        // itself.
        if (fields.size() != 3 || filled[k]->Text.find(',') != std::string_view::npos) {
            return false;
        }
        for (std::size_t f = 0; f < 3; ++f) {
            long double value = 0.0L;
            if (!ReadFieldNumber(fields[f], value)) {
                return false;
            }
            if (k < 2 && f == 2) {
                counts[k] = value;
            }
        }
    }
    // Rows apart by blank lines say bCNC whatever the counts (the reader then names a bad one);
    // without them, the counts must be whole and promise exactly the points that follow.
    const bool wholeCounts = counts[0] >= 2.0L && counts[1] >= 2.0L && counts[0] == std::floor(counts[0]) &&
                             counts[1] == std::floor(counts[1]);
    // Without blank lines, counts of 3 and 2 need exactly 6 lines after the header.
    return blankAmongPoints ||
           (wholeCounts && static_cast<long double>(filled.size() - 3) == counts[0] * counts[1]);
}

// Takes the first line that starts with a number, so comments and a heading such as "x y z" are
// passed over; 0 when there is no such line.
std::size_t FieldsOnFirstDataLine(const std::vector<MapLine>& lines) {
    for (const MapLine& line : lines) {
        const std::string_view text = TrimBlanks(line.Text);
        if (!text.empty() && text.front() != '#' && text.front() != ';') {
            const std::vector<std::string_view> fields = SplitNumberFields(text);
            if (!fields.empty() && IsMapNumber(fields[0])) {
                return fields.size();
            }
        }
    }
    return 0;
}

ProbeData ReadByContent(std::string_view text, const std::string& file) {
    const std::vector<MapLine> lines = SplitMapLines(text);
    if (text.find("<heightmap") != std::string_view::npos) {
        return ReadOpenCncPilotMap(text, file);
    }
    for (const MapLine& line : lines) {
        const std::string_view filled = TrimBlanks(line.Text);
        if (!filled.empty()) {
            // rfind from position 0 can match only at the start, which makes this a prefix test.
            // Only the first filled line is asked.
            if (Lowered(filled).rfind("candle map", 0) == 0) {
                return ReadCandleMap(lines, file);
            }
            break;
        }
    }
    // Has to come before the plain reader, since the lines of a bCNC file are three numbers each
    // as well.
    if (LooksLikeBcncProbe(lines)) {
        return ReadBcncProbe(lines, file);
    }
    if (FieldsOnFirstDataLine(lines) == 9) {
        return ReadProbeLog(lines, file);
    }
    return ReadXyzPoints(lines, file);
}

// Points at the same X-Y: one height is kept once, two heights are a fault naming both lines.
void DropRepeatedPoints(ProbeData& data, const std::string& file) {
    std::vector<std::size_t> order(data.Points.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto& points = data.Points;
    // Sorts indices, so the points keep their own order. Being stable, it leaves equal X-Y in the
    // order read: the earlier line is named first and the earliest point is kept. The comparison
    // is a valid order only without NaN, which the readers' contract rules out.
    std::stable_sort(order.begin(), order.end(), [&points](std::size_t a, std::size_t b) {
        return points[a].X != points[b].X ? points[a].X < points[b].X : points[a].Y < points[b].Y;
    });
    std::vector<bool> drop(points.size(), false);
    // Equal X-Y now stand side by side, so comparing neighbours is enough even for three in a row:
    // each dropped point has the height of the one before it.
    for (std::size_t k = 1; k < order.size(); ++k) {
        const ProbePoint& first = points[order[k - 1]];
        const ProbePoint& again = points[order[k]];
        if (first.X == again.X && first.Y == again.Y) {
            if (first.Z != again.Z) {
                throw HeightMapError(file, {first.Line, again.Line},
                                     "the same X-Y is probed twice with different heights.");
            }
            drop[order[k]] = true;
        }
    }
    std::vector<ProbePoint> kept;
    kept.reserve(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!drop[k]) {
            kept.push_back(points[k]);
        }
    }
    data.Points = std::move(kept);
}

}  // namespace

std::string_view MapFormatName(MapFormat format) {
    switch (format) {
        case MapFormat::BcncProbe:
            return "bCNC .probe";
        case MapFormat::OpenCncPilotMap:
            return "OpenCNCPilot .hmap";
        case MapFormat::CandleMap:
            return "Candle .map";
        case MapFormat::UgsXyz:
            return "UGS .xyz";
        case MapFormat::ProbeLog:
            return "probe log (X Y Z A B C U V W)";
        case MapFormat::PlainXyz:
            return "plain x y z";
    }
    return "unknown";
}

ProbeData ReadProbeFile(std::string_view text, const std::string& file) {
    ProbeData data = ReadByContent(text, file);
    DropRepeatedPoints(data, file);
    // Four lines that give one point twice leave three points and pass; three such lines leave two
    // and fail.
    if (data.Points.size() < 3) {
        std::string reason = "a height map needs at least 3 probe points, the file holds ";
        AppendInt(reason, static_cast<std::int64_t>(data.Points.size()));
        reason += ".";
        throw HeightMapError(file, {}, reason);
    }
    return data;
}

}  // namespace velmora
