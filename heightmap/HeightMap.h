#pragma once
// A loaded height map as the warp applies it: the surface made from a probe file, the height at
// the zero point, the outside policy and the conversion into the program's units.
//
// Load reads the file's bytes (any of the formats of HeightMapFile.h), makes a grid surface of a
// complete lattice or a triangulation of scattered points, resolves the zero point and computes
// the statistics; every fault throws HeightMapError naming the file and line. The loaded map is a
// light value sharing its immutable surface: copies are cheap and may be read from several
// threads. Correction gives the height at (x, y) minus the height at the zero point, in the
// program's units (ForProgramUnits converts); it never refuses: outside the map it takes the
// policy's height (refuse: the nearest boundary point). Covers says whether the policy allows the
// point at all; the warp refuses the first line whose warped point it does not cover.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/ModalState.h"
#include "heightmap/HeightMapSettings.h"
#include "heightmap/MapStatistics.h"
#include "heightmap/MapSurface.h"
#include "heightmap/ProbeData.h"

namespace velmora {

class HeightMap {
  public:
    // fileName: the name shown and recorded (its last path component is written in the header).
    static HeightMap Load(std::string_view bytes, const std::string& fileName,
                          const HeightMapSettings& settings);

    // The same map for a program in these units (NotSet: taken as the map's own).
    HeightMap ForProgramUnits(LengthUnits programUnits) const;

    long double Correction(long double x, long double y) const;
    bool Covers(long double x, long double y) const;
    // The longest warped step that never passes a whole cell, in program units.
    long double MaxStepLength() const;
    // The surface's height above the zero point, in the map's units and coordinates (for charts).
    double MapHeight(double x, double y) const;

    const MapStatistics& Statistics() const { return Shared_->Statistics; }
    const ProbeData& Probes() const { return Shared_->Probes; }
    const MapSurface& Surface() const { return *Shared_->Surface; }
    const HeightMapSettings& Settings() const { return Shared_->Settings; }
    const std::string& FileName() const { return Shared_->FileName; }  // last path component
    const std::string& Sha256() const { return Shared_->Sha256; }
    MapUnits Units() const { return Shared_->Units; }
    std::string_view UnitName() const { return Shared_->Units == MapUnits::Inches ? "in" : "mm"; }
    LengthUnits ProgramUnits() const { return ProgramUnits_; }
    double ZeroX() const { return Shared_->ZeroX; }
    double ZeroY() const { return Shared_->ZeroY; }
    // "Z at X.. Y.. is 0, first probe", or "absolute, heights as probed" (no parentheses: the
    // text goes inside a comment of the output header).
    const std::string& ZeroText() const { return Shared_->ZeroText; }
    // "refuse beyond 0.500 mm", "clamp to the boundary", "extrapolate one cell, then refuse".
    std::string OutsideText() const;

  private:
    struct SharedData {
        ProbeData Probes;
        std::unique_ptr<MapSurface> Surface;
        MapStatistics Statistics;
        HeightMapSettings Settings;
        std::string FileName;
        std::string Sha256;
        MapUnits Units = MapUnits::Millimetres;
        double ZeroX = 0.0;
        double ZeroY = 0.0;
        double ZeroHeight = 0.0;  // 0 for absolute heights
        std::string ZeroText;
        double Reach = 0.0;  // how far outside a point may lie, map units; negative: no limit
    };

    std::shared_ptr<const SharedData> Shared_;
    LengthUnits ProgramUnits_ = LengthUnits::NotSet;
    long double Scale_ = 1.0L;  // program units per map unit
};

}  // namespace velmora
