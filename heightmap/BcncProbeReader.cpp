/*
 * Turns the lines of a bCNC .probe file into probe data: two lattice axes computed from the
 * header, and the list of measured points. One cursor serves both the header loop and the point
 * loop and moves only forward, so the header has to be read first. A filled line without exactly
 * three fields, or a number of points other than the header's, ends the read with a
 * HeightMapError.
 */
#include <cmath>

#include "heightmap/HeightMapError.h"
#include "heightmap/MapReaders.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

std::vector<std::string_view> ThreeFields(const MapLine& line, const std::string& file) {
    std::vector<std::string_view> fields = SplitNumberFields(line.Text);
    if (fields.size() != 3) {
        std::string reason = "3 numbers expected, ";
        AppendInt(reason, static_cast<std::int64_t>(fields.size()));
        reason += " found.";
        throw HeightMapError(file, {line.Number}, reason);
    }
    return fields;
}

}  // namespace

ProbeData ReadBcncProbe(const std::vector<MapLine>& lines, const std::string& file) {
    ProbeData data;
    data.Format = MapFormat::BcncProbe;
    data.Gridded = true;
    std::size_t at = 0;
    const auto nextFilled = [&lines, &at]() -> const MapLine* {
        while (at < lines.size() && TrimBlanks(lines[at].Text).empty()) {
            ++at;
        }
        // The cursor steps past the line it hands out, so the next call goes on behind it; null
        // means that no filled line is left.
        return at < lines.size() ? &lines[at++] : nullptr;
    };
    // 1. The header: the X and Y ranges with their counts, then Z limits and feed (not used).
    int counts[2] = {0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        const MapLine* line = nextFilled();
        if (line == nullptr) {
            throw HeightMapError(file, {}, "the three header lines of a .probe file are missing.");
        }
        const std::vector<std::string_view> fields = ThreeFields(*line, file);
        const double low = ReadMapNumber(fields[0], file, line->Number);
        const double high = ReadMapNumber(fields[1], file, line->Number);
        if (axis < 2) {
            counts[axis] = ReadMapCount(fields[2], 2, file, line->Number);
            std::vector<double>& lattice = axis == 0 ? data.LatticeX : data.LatticeY;
            for (int k = 0; k < counts[axis]; ++k) {
                // Dividing by the gaps between points, one fewer than the points, puts both ends
                // on the lattice: 0 to 30 with a count of 4 gives 0, 10, 20, 30. A count of 1
                // would divide by zero.
                lattice.push_back(low + (high - low) * k / (counts[axis] - 1));
            }
        } else {
            ReadMapNumber(fields[2], file, line->Number);
        }
    }
    // 2. The points, as many as the header promises.
    while (const MapLine* line = nextFilled()) {
        const std::vector<std::string_view> fields = ThreeFields(*line, file);
        data.Points.push_back({ReadMapNumber(fields[0], file, line->Number),
                               ReadMapNumber(fields[1], file, line->Number),
                               ReadMapNumber(fields[2], file, line->Number), line->Number});
    }
    // Each count is widened before the multiplication, because the product can exceed a 32-bit
    // int: 50000 x 50000 is 2.5 billion.
    const std::size_t promised = static_cast<std::size_t>(counts[0]) * static_cast<std::size_t>(counts[1]);
    if (data.Points.size() != promised) {
        std::string reason = "the header promises ";
        AppendInt(reason, counts[0]);
        reason += " x ";
        AppendInt(reason, counts[1]);
        reason += " points, the file holds ";
        AppendInt(reason, static_cast<std::int64_t>(data.Points.size()));
        reason += ".";
        throw HeightMapError(file, {}, reason);
    }
    return data;
}

}  // namespace velmora
