/*
 * Turns each non-blank line of the log into one probe point made of its first three numbers and
 * its line number, in file order. The first line with a wrong field count ends the reading with an
 * exception, so no partial set is returned.
 */
#include "heightmap/HeightMapError.h"
#include "heightmap/MapReaders.h"
#include "util/NumberFormat.h"

namespace velmora {

ProbeData ReadProbeLog(const std::vector<MapLine>& lines, const std::string& file) {
    ProbeData data;
    data.Format = MapFormat::ProbeLog;
    for (const MapLine& line : lines) {
        const std::string_view text = TrimBlanks(line.Text);
        if (text.empty()) {
            continue;
        }
        const std::vector<std::string_view> fields = SplitNumberFields(text);
        // The count must match exactly: a line with only X Y Z fails with "expected, 3 found."
        if (fields.size() != 9) {
            std::string reason = "9 numbers (X Y Z A B C U V W) expected, ";
            AppendInt(reason, static_cast<std::int64_t>(fields.size()));
            reason += " found.";
            throw HeightMapError(file, {line.Number}, reason);
        }
        // The last six values are not kept; the calls matter only for what ReadMapNumber itself
        // does with a field.
        for (std::size_t k = 3; k < 9; ++k) {
            ReadMapNumber(fields[k], file, line.Number);
        }
        data.Points.push_back({ReadMapNumber(fields[0], file, line.Number),
                               ReadMapNumber(fields[1], file, line.Number),
                               ReadMapNumber(fields[2], file, line.Number), line.Number});
    }
    return data;
}

}  // namespace velmora
