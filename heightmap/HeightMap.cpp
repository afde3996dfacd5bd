/*
 * Loads a probe file into one shared block and answers height queries from it. Load settles the
 * units, then the surface through MakeSurface, then the zero point, whose height is looked up on
 * that surface, and last the outside limit and the statistics. ForProgramUnits copies the small
 * outer value with its own Scale_. Correction and Covers divide program coordinates by Scale_ to
 * reach map units; lengths going out are multiplied by it.
 */
#include "heightmap/HeightMap.h"

#include <stdexcept>

#include "heightmap/GridLattice.h"
#include "heightmap/GridSurface.h"
#include "heightmap/HeightMapError.h"
#include "heightmap/HeightMapFile.h"
#include "heightmap/TriangulatedSurface.h"
#include "util/NumberFormat.h"
#include "util/Sha256.h"

namespace velmora {
namespace {

constexpr long double kMillimetresPerInch = 25.4L;

// A path without a slash comes back whole; one that ends in a slash gives an empty name.
std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<MapSurface> MakeSurface(const ProbeData& data, const HeightMapSettings& settings,
                                        const std::string& file) {
    // Points that fit no lattice fall through to the triangulation, unless the file is marked
    // Gridded: then the load is refused, so gaps are bridged only when the settings ask for
    // triangles.
    if (!settings.Triangulate) {
        LatticeResult lattice = FitLattice(data);
        if (lattice.Fit == LatticeFit::Complete) {
            return std::make_unique<GridSurface>(std::move(lattice.Grid), settings.Interpolation);
        }
        if (data.Gridded) {
            std::string reason = "the grid has ";
            if (lattice.Fit == LatticeFit::MissingCells) {
                AppendInt(reason, static_cast<std::int64_t>(lattice.Missing));
                reason += " cells without a probe (the first after this line)";
            } else {
                reason += "points off its lattice";
            }
            reason += "; the triangulated surface over the probed points can be used instead.";
            std::vector<std::int32_t> lines;
            // The line is 0 when the first node is itself the gap, or when the points fit no
            // lattice; the message then names no line.
            if (lattice.FirstMissingNeighbourLine > 0) {
                lines.push_back(lattice.FirstMissingNeighbourLine);
            }
            throw HeightMapError(file, lines, reason);
        }
    }
    try {
        // The surface reports unusable points with invalid_argument, which does not carry the
        // file's name, so it is rethrown as a HeightMapError.
        return std::make_unique<TriangulatedSurface>(data.Points);
    } catch (const std::invalid_argument& error) {
        throw HeightMapError(file, {}, error.what());
    }
}

std::string PointText(double x, double y) {
    std::string text = "X";
    AppendFixed(text, x, 3);
    text += " Y";
    AppendFixed(text, y, 3);
    return text;
}

}  // namespace

HeightMap HeightMap::Load(std::string_view bytes, const std::string& fileName,
                          const HeightMapSettings& settings) {
    auto shared = std::make_shared<SharedData>();
    SharedData& data = *shared;
    data.Settings = settings;
    data.FileName = LastComponent(fileName);
    data.Sha256 = Sha256Hex(bytes);
    data.Probes = ReadProbeFile(bytes, fileName);
    // 1. Units: a format that stores them wins over a different setting, which is a mistake.
    if (data.Probes.UnitsStored) {
        const MapUnits stored = data.Probes.StoredInches ? MapUnits::Inches : MapUnits::Millimetres;
        if (settings.Units && *settings.Units != stored) {
            throw HeightMapError(fileName, {},
                                 std::string("this format stores its heights in ") +
                                     (stored == MapUnits::Inches ? "inches" : "millimetres") +
                                     ", not in the units asked for.");
        }
        data.Units = stored;
    } else {
        data.Units = settings.Units.value_or(MapUnits::Millimetres);
    }
    // 2. The surface.
    data.Surface = MakeSurface(data.Probes, settings, fileName);
    // 3. The zero point.
    const ProbePoint& first = data.Probes.Points.front();
    // A Candle map's header origin wins here over the first point of its first row.
    const double firstX = data.Probes.HasFirstProbe ? data.Probes.FirstProbeX : first.X;
    const double firstY = data.Probes.HasFirstProbe ? data.Probes.FirstProbeY : first.Y;
    std::string why;
    switch (settings.Zero) {
        case MapZero::Absolute:
            data.ZeroText = "absolute, heights as probed";
            break;
        case MapZero::FirstProbe:
            data.ZeroX = firstX;
            data.ZeroY = firstY;
            why = "first probe";
            break;
        case MapZero::Point:
            data.ZeroX = settings.ZeroX;
            data.ZeroY = settings.ZeroY;
            why = "as given";
            if (data.Surface->OutsideDistance(data.ZeroX, data.ZeroY) > 0.0) {
                throw HeightMapError(
                    fileName, {},
                    "the zero point " + PointText(data.ZeroX, data.ZeroY) + " lies outside the map.");
            }
            break;
        case MapZero::Automatic:
            // Heights stored relative to the first probe keep that probe as zero, as Candle maps
            // do. Otherwise X0 Y0 serves if the surface covers it, and ZeroX and ZeroY already
            // hold 0 by default.
            if (!data.Probes.ZRelativeToFirst && data.Surface->OutsideDistance(0.0, 0.0) == 0.0) {
                why = "program origin";
            } else {
                data.ZeroX = firstX;
                data.ZeroY = firstY;
                why = "first probe";
            }
            break;
    }
    if (settings.Zero != MapZero::Absolute) {
        // Clamped, because a first probe named by the header is not checked against the map's
        // edge. Absolute skips this and leaves ZeroHeight at 0, so Correction then returns plain
        // surface heights.
        data.ZeroHeight = data.Surface->ClampedHeight(data.ZeroX, data.ZeroY);
        data.ZeroText = "Z at " + PointText(data.ZeroX, data.ZeroY) + " is 0, " + why;
    }
    // 4. How far outside a warped point may lie.
    const double millimetre = data.Units == MapUnits::Inches ? 1.0 / 25.4 : 1.0;
    // Covers takes a negative Reach as no limit. The margin is set in millimetres, so 0.5 becomes
    // about 0.0197 on an inch map.
    data.Reach = settings.Outside == OutsidePolicy::Clamp         ? -1.0
                 : settings.Outside == OutsidePolicy::Extrapolate ? data.Surface->CellSize()
                                                                  : settings.MarginMm * millimetre;
    data.Statistics = ComputeMapStatistics(data.Probes.Points, *data.Surface);

    HeightMap map;
    // From here the block is reached only through a pointer to const, which lets copies share it.
    map.Shared_ = std::move(shared);
    return map;
}

HeightMap HeightMap::ForProgramUnits(LengthUnits programUnits) const {
    HeightMap converted = *this;
    converted.ProgramUnits_ = programUnits;
    // Starting from 1, not from the present factor, keeps repeated conversions from multiplying
    // up. Equal units and NotSet stay at 1.
    converted.Scale_ = 1.0L;
    if (programUnits == LengthUnits::Inches && Units() == MapUnits::Millimetres) {
        converted.Scale_ = 1.0L / kMillimetresPerInch;
    } else if (programUnits == LengthUnits::Millimetres && Units() == MapUnits::Inches) {
        converted.Scale_ = kMillimetresPerInch;
    }
    return converted;
}

long double HeightMap::Correction(long double x, long double y) const {
    const SharedData& data = *Shared_;
    // For an inch program on a millimetre map, x = 1 is looked up at 25.4, and a height 0.254
    // above the zero point comes back as 0.01.
    const double mx = static_cast<double>(x / Scale_);
    const double my = static_cast<double>(y / Scale_);
    const double height = data.Settings.Outside == OutsidePolicy::Extrapolate
                              ? data.Surface->ExtrapolatedHeight(mx, my)
                              : data.Surface->ClampedHeight(mx, my);
    return (static_cast<long double>(height) - data.ZeroHeight) * Scale_;
}

bool HeightMap::Covers(long double x, long double y) const {
    const SharedData& data = *Shared_;
    if (data.Reach < 0.0) {
        return true;
    }
    // Compared in map units, as Reach is; a point exactly at the limit is still covered.
    return data.Surface->OutsideDistance(static_cast<double>(x / Scale_), static_cast<double>(y / Scale_)) <=
           data.Reach;
}

long double HeightMap::MaxStepLength() const {
    // A smallest cell of 10 mm gives an inch program steps of about 0.394.
    return static_cast<long double>(Shared_->Surface->CellSize()) * Scale_;
}

double HeightMap::MapHeight(double x, double y) const {
    const SharedData& data = *Shared_;
    // This choice has to match the one in Correction, or charts would differ from the applied
    // heights outside the map. Scale_ plays no part, so ForProgramUnits does not change the
    // result.
    const double height = data.Settings.Outside == OutsidePolicy::Extrapolate
                              ? data.Surface->ExtrapolatedHeight(x, y)
                              : data.Surface->ClampedHeight(x, y);
    return height - data.ZeroHeight;
}

std::string HeightMap::OutsideText() const {
    const HeightMapSettings& settings = Shared_->Settings;
    switch (settings.Outside) {
        case OutsidePolicy::Clamp:
            return "clamp to the boundary";
        case OutsidePolicy::Extrapolate:
            return "extrapolate one cell, then refuse";
        case OutsidePolicy::Refuse:
            // Refuse leaves the switch for the text below, which gives the margin in millimetres
            // even for an inch map.
            break;
    }
    std::string text = "refuse beyond ";
    AppendFixed(text, settings.MarginMm, 3);
    text += " mm";
    return text;
}

}  // namespace velmora
