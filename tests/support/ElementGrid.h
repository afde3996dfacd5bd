#pragma once
// A uniform X-Y grid over path elements, for finding the elements that pass near a point.
//
// The grid has about one element a cell and at most 2048 cells a side; each cell lists every
// element that passes within the padding of it (an arc is covered by 64 chords, each padded by
// its sagitta). A point outside the grid has no elements near it. Building takes time in
// proportion to the elements' extent in cells; a look-up is one cell's list.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "PathElement.h"

namespace velmora::test {

class ElementGrid {
  public:
    ElementGrid(const std::vector<PathElement>& elements, long double pad);

    // The indices of the elements listed for the cell of (x, y); none outside the grid.
    std::pair<const std::uint32_t*, const std::uint32_t*> Near(long double x, long double y) const;

  private:
    int Column(long double x) const;
    int Row(long double y) const;
    // Adds every cell within pad of the straight piece from a to b.
    template <typename Add>
    void CoverPiece(const Point3& a, const Point3& b, long double pad, Add add) const;

    long double Cell_ = 1.0L;
    long double MinX_ = 0.0L;
    long double MinY_ = 0.0L;
    int Columns_ = 1;
    int Rows_ = 1;
    std::vector<std::size_t> First_;  // cell c lists Items_[First_[c]] up to Items_[First_[c + 1]]
    std::vector<std::uint32_t> Items_;
};

}  // namespace velmora::test
