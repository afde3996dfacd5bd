/*
 * Turns the lines of a Candle map into ProbeData that declares its own lattice, so FitLattice need
 * not cluster coordinates. ReadCandleMap drops blank lines, reads the header by position, works
 * out the X and Y positions from border and counts, and then reads one height per node. FieldsOf
 * checks a line's field count before any field is indexed. A mismatch throws, so no partly filled
 * result is returned.
 */
#include "heightmap/HeightMapError.h"
#include "heightmap/MapReaders.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

// Insists on exactly count fields. With count 4, "0;0;100;50;" splits into five and loses the
// empty last one, but "0;0;100;" already has four, so its empty field stays and goes on to the
// number reader.
std::vector<std::string_view> FieldsOf(const MapLine& line, std::size_t count, const char* what,
                                       const std::string& file) {
    std::vector<std::string_view> fields = SplitAt(TrimBlanks(line.Text), ';');
    // A row may end with a separator; the empty field after it is not a value.
    if (fields.size() == count + 1 && fields.back().empty()) {
        fields.pop_back();
    }
    if (fields.size() != count) {
        std::string reason = what;
        reason += ": ";
        AppendInt(reason, static_cast<std::int64_t>(count));
        reason += " values expected, ";
        AppendInt(reason, static_cast<std::int64_t>(fields.size()));
        reason += " found.";
        throw HeightMapError(file, {line.Number}, reason);
    }
    return fields;
}

}  // namespace

ProbeData ReadCandleMap(const std::vector<MapLine>& lines, const std::string& file) {
    ProbeData data;
    data.Format = MapFormat::CandleMap;
    data.Gridded = true;
    data.ZRelativeToFirst = true;
    data.UnitsStored = true;
    // Pointers keep each line's own Number for messages, while the indices below count filled
    // lines only. The first filled line just has to exist; its content is not read.
    std::vector<const MapLine*> filled;
    for (const MapLine& line : lines) {
        if (!TrimBlanks(line.Text).empty()) {
            filled.push_back(&line);
        }
    }
    if (filled.size() < 5) {
        throw HeightMapError(file, {}, "the five header lines of a Candle map are missing.");
    }
    // 1. The header: border, origin (the first probe), counts, interpolation (not used here).
    const MapLine& borderLine = *filled[1];
    const std::vector<std::string_view> border = FieldsOf(borderLine, 4, "the border x;y;width;height", file);
    const double x0 = ReadMapNumber(border[0], file, borderLine.Number);
    const double y0 = ReadMapNumber(border[1], file, borderLine.Number);
    const double width = ReadMapNumber(border[2], file, borderLine.Number);
    const double height = ReadMapNumber(border[3], file, borderLine.Number);
    if (!(width > 0.0) || !(height > 0.0)) {
        throw HeightMapError(file, {borderLine.Number}, "the border's width and height must be above 0.");
    }
    const MapLine& originLine = *filled[2];
    const std::vector<std::string_view> origin = FieldsOf(originLine, 2, "the origin x;y", file);
    // The origin may differ from the border corner where the rows start, so it is kept apart from
    // Points; HeightMap::Load prefers it to the first point.
    data.HasFirstProbe = true;
    data.FirstProbeX = ReadMapNumber(origin[0], file, originLine.Number);
    data.FirstProbeY = ReadMapNumber(origin[1], file, originLine.Number);
    const MapLine& countLine = *filled[3];
    const std::vector<std::string_view> counts =
        FieldsOf(countLine, 5, "the grid nx;ny;zbottom;ztop;feed", file);
    const int nx = ReadMapCount(counts[0], 2, file, countLine.Number);
    const int ny = ReadMapCount(counts[1], 2, file, countLine.Number);
    for (std::size_t k = 2; k < 5; ++k) {
        ReadMapNumber(counts[k], file, countLine.Number);
    }
    FieldsOf(*filled[4], 3, "the interpolation type;px;py", file);
    // Computed from the border each time, so rounding does not build up: x0 = 10, width = 90 and
    // nx = 4 give 10, 40, 70 and 100. The divisor requires nx of at least 2.
    for (int i = 0; i < nx; ++i) {
        data.LatticeX.push_back(x0 + width * i / (nx - 1));
    }
    for (int j = 0; j < ny; ++j) {
        data.LatticeY.push_back(y0 + height * j / (ny - 1));
    }
    // 2. One row of nx heights per Y, lowest Y first.
    if (filled.size() != 5 + static_cast<std::size_t>(ny)) {
        std::string reason = "the grid has ";
        AppendInt(reason, ny);
        reason += " rows, the file holds ";
        AppendInt(reason, static_cast<std::int64_t>(filled.size()) - 5);
        reason += ".";
        throw HeightMapError(file, {}, reason);
    }
    for (int j = 0; j < ny; ++j) {
        const MapLine& row = *filled[5 + static_cast<std::size_t>(j)];
        const std::vector<std::string_view> values =
            FieldsOf(row, static_cast<std::size_t>(nx), "a row", file);
        for (int i = 0; i < nx; ++i) {
            data.Points.push_back(
                {data.LatticeX[static_cast<std::size_t>(i)], data.LatticeY[static_cast<std::size_t>(j)],
                 ReadMapNumber(values[static_cast<std::size_t>(i)], file, row.Number), row.Number});
        }
    }
    return data;
}

}  // namespace velmora
