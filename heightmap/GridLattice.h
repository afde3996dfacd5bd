#pragma once
// Finds the regular grid in a set of probe points: the node positions along X and along Y, and
// each point's node.
//
// A set is a grid when every point lies within a tenth of a step of one node of a lattice (the
// lattice the file declares, or one made of the points' clustered X and Y values; spacing may vary
// from column to column, as where the last column lies closer) and no node holds two points. It is
// complete when every node holds one. Nothing is refused: the result says which it is.

#include <cstdint>
#include <vector>

#include "heightmap/ProbeData.h"

namespace velmora {

struct GridNodes {
    std::vector<double> Xs;  // increasing
    std::vector<double> Ys;  // increasing
    std::vector<double> Z;   // row by row, lowest Y first: Z[j * Xs.size() + i]
};

enum class LatticeFit { Complete, MissingCells, NotALattice };

struct LatticeResult {
    LatticeFit Fit = LatticeFit::NotALattice;
    GridNodes Grid;                              // complete only when Fit is Complete
    std::size_t Missing = 0;                     // nodes without a point, for MissingCells
    std::int32_t FirstMissingNeighbourLine = 0;  // a line near the first gap, for the message
};

LatticeResult FitLattice(const ProbeData& data);

}  // namespace velmora
