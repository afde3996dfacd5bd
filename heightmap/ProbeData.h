#pragma once
// The points of one probe file as its reader found them, before any surface is made of them.
//
// Coordinates and heights are in the file's own units, as written (the formats that store none are
// taken as the user says, see HeightMapSettings.h). Line is the 1-based line of the file the point
// was read from. A reader that knows the file holds a grid says so (Gridded): a lattice with a
// missing cell is then a fault of the file, not a scattered set.

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

enum class MapFormat { BcncProbe, OpenCncPilotMap, CandleMap, UgsXyz, ProbeLog, PlainXyz };

// The name written in listings and in the output header, e.g. "bCNC .probe".
std::string_view MapFormatName(MapFormat format);

struct ProbePoint {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    std::int32_t Line = 0;
};

struct ProbeData {
    MapFormat Format = MapFormat::PlainXyz;
    std::vector<ProbePoint> Points;  // in the order the file holds them
    bool Gridded = false;            // the format lays the points out on a lattice
    // The lattice the file declares (its node positions along X and Y), when it declares one.
    std::vector<double> LatticeX;
    std::vector<double> LatticeY;
    bool ZRelativeToFirst = false;  // the file's heights count from its first probe (Candle)
    bool UnitsStored = false;       // the format fixes its units (Candle: mm)
    bool StoredInches = false;
    // The first probe where the file names one apart from the points (Candle's origin line).
    bool HasFirstProbe = false;
    double FirstProbeX = 0.0;
    double FirstProbeY = 0.0;
};

}  // namespace velmora
