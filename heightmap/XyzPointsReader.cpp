/*
 * Reads one x y z point per line, skipping blank lines, comments and one optional header, then
 * decides from the points' arrangement whether they form a grid. The format is therefore settled
 * only after the last line, and a set that fails the grid test is still returned, as scattered
 * points.
 */
#include "heightmap/HeightMapError.h"
#include "heightmap/MapReaders.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

bool IsComment(std::string_view text) {
    return text.empty() || text.front() == '#' || text.front() == ';';
}

// Runs of one X, every run the same length and the same Y values, at least two runs of two: the
// layout UGS writes, X outer and Y inner.
bool XOuterRuns(const std::vector<ProbePoint>& points) {
    // The run length is the number of leading points sharing the first X. Six points with X 0 0 0
    // 5 5 5 give runs of 3, two of them.
    std::size_t run = 1;
    while (run < points.size() && points[run].X == points[0].X) {
        ++run;
    }
    if (run < 2 || points.size() % run != 0 || points.size() / run < 2) {
        return false;
    }
    for (std::size_t k = 0; k < points.size(); ++k) {
        const ProbePoint& p = points[k];
        // Each point is held against the first of its own run for X and its counterpart in the
        // first run for Y: with runs of 3, point 4 takes X from point 3 and Y from point 1.
        if (p.X != points[k - k % run].X || p.Y != points[k % run].Y) {
            return false;
        }
        // X must rise strictly from run to run, so a repeated column is no grid.
        if (k % run == 0 && k > 0 && !(p.X > points[k - run].X)) {
            return false;
        }
    }
    return true;
}

}  // namespace

ProbeData ReadXyzPoints(const std::vector<MapLine>& lines, const std::string& file) {
    ProbeData data;
    data.Format = MapFormat::PlainXyz;
    bool commas = false;
    bool seenData = false;
    for (const MapLine& line : lines) {
        const std::string_view text = TrimBlanks(line.Text);
        if (IsComment(text)) {
            continue;
        }
        const std::vector<std::string_view> fields = SplitNumberFields(text);
        // One header line ("x,y,z") may open the points.
        if (!seenData && !fields.empty() && !IsMapNumber(fields[0])) {
            // Setting the flag here limits the skipping to one line; a second line of words goes
            // on to the checks below.
            seenData = true;
            continue;
        }
        seenData = true;
        if (fields.size() != 3) {
            std::string reason = "3 numbers (x y z) expected, ";
            AppendInt(reason, static_cast<std::int64_t>(fields.size()));
            reason += " found.";
            throw HeightMapError(file, {line.Number}, reason);
        }
        commas = commas || text.find(',') != std::string_view::npos;
        data.Points.push_back({ReadMapNumber(fields[0], file, line.Number),
                               ReadMapNumber(fields[1], file, line.Number),
                               ReadMapNumber(fields[2], file, line.Number), line.Number});
    }
    if (!commas && XOuterRuns(data.Points)) {
        data.Format = MapFormat::UgsXyz;
        data.Gridded = true;
    }
    return data;
}

}  // namespace velmora
