#pragma once
// One reader per probe-file format; HeightMapFile.h picks one by the file's content.
//
// Each takes the file's lines (or text) and its name for messages, and gives the points in the
// file's own units and order with their line numbers. A fault of the file throws HeightMapError
// naming the file and line: a field that is not a number, NaN, a row or header of the wrong
// length, a grid index outside the grid. Points are not checked against each other here.

#include <string>
#include <string_view>
#include <vector>

#include "heightmap/MapText.h"
#include "heightmap/ProbeData.h"

namespace velmora {

// Three header lines "xmin xmax xn", "ymin ymax yn", "zmin zmax feed", then "x y z" lines, Y
// outer and X inner, rows apart by blank lines. Absolute work Z.
ProbeData ReadBcncProbe(const std::vector<MapLine>& lines, const std::string& file);

// XML: <heightmap MinX MinY MaxX MaxY SizeX SizeY> with <point X="i" Y="j">z</point> at grid
// indices; points never probed are simply absent. Absolute work Z.
ProbeData ReadOpenCncPilotMap(std::string_view text, const std::string& file);

// ';'-separated: "candle map v3"; border x;y;width;height; origin x;y (the first probe);
// nx;ny;zbottom;ztop;feed; type;px;py; then ny rows of nx heights, lowest Y first. Millimetres,
// heights relative to the first probe.
ProbeData ReadCandleMap(const std::vector<MapLine>& lines, const std::string& file);

// "x y z" per line, X outer and Y inner, in runs of one X: the UGS layout. Anything else of three
// numbers a line ("x,y,z" or "x y z", an optional header line, '#' and ';' comments) is a plain
// scattered set.
ProbeData ReadXyzPoints(const std::vector<MapLine>& lines, const std::string& file);

// Nine numbers a line (X Y Z A B C U V W), in the order probed: a probe log as LinuxCNC's
// PROBEOPEN or CNCjs write it, in program units and the probe's coordinate system.
ProbeData ReadProbeLog(const std::vector<MapLine>& lines, const std::string& file);

}  // namespace velmora
