#pragma once
// The surface over a complete grid of probe heights: bilinear in each cell, or bicubic.
//
// The bicubic surface is a cubic Hermite patch per cell whose slopes are the central differences
// of the neighbouring nodes (Catmull-Rom on an even grid). At the border the missing neighbours
// are ghost nodes that continue the last two nodes in a straight line, not copies of the edge
// nodes: a tilted plane is then reproduced to rounding in every cell, the border cells included.
// Outside the grid the edge cell's bilinear slope continues from the boundary. Nodes may be spaced
// unevenly (a closer last row or column). Queries neither allocate nor take locks.

#include <vector>

#include "heightmap/GridLattice.h"
#include "heightmap/MapSurface.h"

namespace velmora {

enum class GridInterpolation { Bilinear, Bicubic };

class GridSurface final : public MapSurface {
  public:
    // nodes: at least 2 x 2, strictly increasing positions.
    GridSurface(GridNodes nodes, GridInterpolation interpolation);

    double Height(double x, double y) const override;
    double ClampedHeight(double x, double y) const override;
    double ExtrapolatedHeight(double x, double y) const override;
    double OutsideDistance(double x, double y) const override;
    double CellSize() const override { return CellSize_; }
    MapExtent Extent() const override;
    std::string Layout() const override;

    const GridNodes& Nodes() const { return Nodes_; }

  private:
    double Bilinear(double x, double y) const;
    double Bicubic(double x, double y) const;
    double Inside(double x, double y) const;
    // The cell whose span holds v, the first or last one beyond the ends.
    static std::size_t CellOf(const std::vector<double>& axis, double v, double inverseStep);
    double Node(long i, long j) const;
    static double Position(const std::vector<double>& axis, long k);

    GridNodes Nodes_;
    GridInterpolation Interpolation_;
    std::size_t Nx_ = 0;
    std::size_t Ny_ = 0;
    double InverseStepX_ = 0.0;
    double InverseStepY_ = 0.0;
    double CellSize_ = 0.0;
};

}  // namespace velmora
