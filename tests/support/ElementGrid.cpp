/*
 * Sorts path elements into square X-Y cells so that the candidates near a point come from one
 * list. The constructor walks the chords twice: first for the bounds, which fix the cell size and
 * counts, then to cover cells, which needs those fields already set. The gathered pairs are sorted
 * and flattened into First_ and Items_, which Near only reads.
 */
#include "ElementGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::test {
namespace {

constexpr int kArcChords = 64;  // the grid covers an arc by this many chords, padded by their sagitta

// Visits the straight chords of the element in X-Y, each with how far the element strays from it.
template <typename Visit>
void ForEachChord(const PathElement& e, Visit visit) {
    // Holes and points become a zero-length piece at End; their Start is not covered.
    if (e.Kind != ElementKind::Arc) {
        visit(e.Kind == ElementKind::Straight ? e.Start : e.End, e.End, 0.0L);
        return;
    }
    // Half a chord's angle gives its sagitta: a full circle of radius 10 has 0.0491 rad, so about
    // 0.012.
    const long double sagitta = e.Radius * (1.0L - std::cos(std::fabs(e.Sweep) / kArcChords / 2.0L));
    Point3 from = e.At(0.0L);
    for (int k = 1; k <= kArcChords; ++k) {
        const Point3 to = e.At(static_cast<long double>(k) / kArcChords);
        visit(from, to, sagitta);
        from = to;
    }
}

}  // namespace

int ElementGrid::Column(long double x) const {
    // Clamping keeps a border value that rounding pushes outside in an edge cell, so CoverPiece
    // never yields a cell beyond First_.
    return std::clamp(static_cast<int>(std::floor((x - MinX_) / Cell_)), 0, Columns_ - 1);
}

int ElementGrid::Row(long double y) const {
    return std::clamp(static_cast<int>(std::floor((y - MinY_) / Cell_)), 0, Rows_ - 1);
}

// Column by column, the rows the piece crosses inside the column widened by pad.
template <typename Add>
void ElementGrid::CoverPiece(const Point3& a, const Point3& b, long double pad, Add add) const {
    const long double x0 = a[kAxisX];
    const long double y0 = a[kAxisY];
    const long double dx = b[kAxisX] - x0;
    const long double dy = b[kAxisY] - y0;
    for (int column = Column(std::min(x0, x0 + dx) - pad); column <= Column(std::max(x0, x0 + dx) + pad);
         ++column) {
        long double lo = 0.0L;
        long double hi = 1.0L;
        // lo and hi bound the part of the piece inside the widened column. From x 0 to 10, a
        // column from 4 to 6 with pad 0.5 gives 0.35 to 0.65. A piece with no extent in X keeps 0
        // to 1.
        if (dx != 0.0L) {
            const long double left = MinX_ + column * Cell_ - pad;
            const long double enter = (left - x0) / dx;
            const long double leave = (left + Cell_ + 2.0L * pad - x0) / dx;
            lo = std::max(std::min(enter, leave), 0.0L);
            hi = std::min(std::max(enter, leave), 1.0L);
            if (lo > hi) {
                continue;
            }
        }
        const long double ya = y0 + lo * dy;
        const long double yb = y0 + hi * dy;
        for (int row = Row(std::min(ya, yb) - pad); row <= Row(std::max(ya, yb) + pad); ++row) {
            add(static_cast<std::uint32_t>(row * Columns_ + column));
        }
    }
}

ElementGrid::ElementGrid(const std::vector<PathElement>& elements, long double pad) {
    long double minX = 0.0L, minY = 0.0L, maxX = 0.0L, maxY = 0.0L;
    bool first = true;
    for (const PathElement& e : elements) {
        // An arc bulges past its chords' ends by up to their sagitta: the grid must reach that far.
        ForEachChord(e, [&](const Point3& a, const Point3& b, long double sagitta) {
            for (const Point3* p : {&a, &b}) {
                minX = first ? (*p)[kAxisX] - sagitta : std::min(minX, (*p)[kAxisX] - sagitta);
                maxX = first ? (*p)[kAxisX] + sagitta : std::max(maxX, (*p)[kAxisX] + sagitta);
                minY = first ? (*p)[kAxisY] - sagitta : std::min(minY, (*p)[kAxisY] - sagitta);
                maxY = first ? (*p)[kAxisY] + sagitta : std::max(maxY, (*p)[kAxisY] + sagitta);
                first = false;
            }
        });
    }
    const long double width = maxX - minX + 2.0L * pad;
    const long double height = maxY - minY + 2.0L * pad;
    const long double count = static_cast<long double>(std::max<std::size_t>(elements.size(), 1));
    // An extent of 100 by 100 with 400 elements gives cells of 5. The second term bounds the cells
    // a side for long, thin layouts; the third, with a positive pad, keeps the size above zero
    // even without elements.
    Cell_ = std::max({std::sqrt(width * height / count), std::max(width, height) / 2048.0L, 4.0L * pad});
    MinX_ = minX - pad;
    MinY_ = minY - pad;
    // The extra column holds the far edge: width 10 with cells of 5 puts x = 10 in column 2.
    Columns_ = static_cast<int>(width / Cell_) + 1;
    Rows_ = static_cast<int>(height / Cell_) + 1;

    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;  // cell, element
    for (std::size_t k = 0; k < elements.size(); ++k) {
        ForEachChord(elements[k], [&](const Point3& a, const Point3& b, long double sagitta) {
            CoverPiece(a, b, pad + sagitta, [&](std::uint32_t cell) {
                entries.emplace_back(cell, static_cast<std::uint32_t>(k));
            });
        });
    }
    // Neighbouring chords of one arc often share a cell, so repeats are dropped. Sorting also
    // leaves each cell's elements in ascending order.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    First_.assign(static_cast<std::size_t>(Columns_) * static_cast<std::size_t>(Rows_) + 1, 0);
    Items_.reserve(entries.size());
    for (const auto& [cell, element] : entries) {
        // Counting one slot late lets the running sum yield starts: counts 2, 0, 3 become 0, 2, 2,
        // 5.
        ++First_[cell + 1];
        Items_.push_back(element);
    }
    std::partial_sum(First_.begin(), First_.end(), First_.begin());
}

std::pair<const std::uint32_t*, const std::uint32_t*> ElementGrid::Near(long double x, long double y) const {
    const long double column = (x - MinX_) / Cell_;
    const long double row = (y - MinY_) / Cell_;
    // Written as a negation so that NaN is refused too, before the casts below. The equal null
    // pointers make an empty range.
    if (!(column >= 0.0L && row >= 0.0L && column < Columns_ && row < Rows_)) {
        return {nullptr, nullptr};
    }
    const std::size_t cell =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns_) + static_cast<std::size_t>(column);
    return {Items_.data() + First_[cell], Items_.data() + First_[cell + 1]};
}

}  // namespace velmora::test
