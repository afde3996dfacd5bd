#include "PathCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

#include "gcode/LineCodec.h"
#include "gcode/ProgramReader.h"
#include "util/MathConstants.h"
#include "util/NumberFormat.h"

namespace velmora::test {
namespace {

enum class ElementKind { Straight, Arc, Point, Hole };

using Point3 = std::array<long double, 3>;
using Interval = std::pair<long double, long double>;  // of an element's parameter t, 0 to 1

constexpr int kArcChords = 64;  // the grid covers an arc by this many chords, padded by their sagitta

// One piece of the source path, followed from t = 0 at its start to t = 1 at its end.
struct PathElement {
    ElementKind Kind = ElementKind::Point;
    std::int32_t SourceLine = 0;
    Point3 Start{};
    Point3 End{};
    // Arcs: the circle in the plane's axes U and V, and the axis W across it. The sweep is signed,
    // counter-clockwise positive.
    int U = kAxisX;
    int V = kAxisY;
    int W = kAxisZ;
    long double CentreU = 0.0L;
    long double CentreV = 0.0L;
    long double Radius = 0.0L;
    long double StartAngle = 0.0L;
    long double Sweep = 0.0L;
    // Holes: the bottom and the retract level.
    long double HoleZ = 0.0L;
    long double HoleR = 0.0L;

    Point3 At(long double t) const {
        Point3 p = End;
        if (Kind == ElementKind::Straight) {
            for (int a = 0; a < 3; ++a) {
                p[a] = Start[a] + t * (End[a] - Start[a]);
            }
        } else if (Kind == ElementKind::Arc) {
            const long double angle = StartAngle + t * Sweep;
            p[U] = CentreU + Radius * std::cos(angle);
            p[V] = CentreV + Radius * std::sin(angle);
            p[W] = Start[W] + t * (End[W] - Start[W]);
        }
        return p;
    }
};

// Makes e the arc the reading describes, swept as G2 and G3 sweep: from the start's angle to the
// target's, a whole turn when they are the same. Gives how far the target lies off the circle.
long double ShapeArc(const LineReading& reading, PathElement& e) {
    static constexpr int kPlaneAxes[3][3] = {
        {kAxisX, kAxisY, kAxisZ}, {kAxisZ, kAxisX, kAxisY}, {kAxisY, kAxisZ, kAxisX}};
    const int plane = reading.Plane == ArcPlane::XY ? 0 : reading.Plane == ArcPlane::ZX ? 1 : 2;
    e.Kind = ElementKind::Arc;
    e.U = kPlaneAxes[plane][0];
    e.V = kPlaneAxes[plane][1];
    e.W = kPlaneAxes[plane][2];
    const long double offsetU = reading.Centre[e.U];
    const long double offsetV = reading.Centre[e.V];
    e.CentreU = e.Start[e.U] + offsetU;
    e.CentreV = e.Start[e.V] + offsetV;
    e.Radius = std::hypot(offsetU, offsetV);
    e.StartAngle = std::atan2(-offsetV, -offsetU);
    const long double endAngle = std::atan2(e.End[e.V] - e.CentreV, e.End[e.U] - e.CentreU);
    long double travel =
        std::fmod(reading.Clockwise ? e.StartAngle - endAngle : endAngle - e.StartAngle, kTwoPi);
    if (travel <= 0.0L) {
        travel += kTwoPi;
    }
    e.Sweep = reading.Clockwise ? -travel : travel;
    return std::fabs(std::hypot(e.End[e.U] - e.CentreU, e.End[e.V] - e.CentreV) - e.Radius);
}

struct SourcePath {
    std::vector<PathElement> Elements;
    long double ArcEndGap = 0.0L;  // the farthest any arc's target lies off its circle
};

// The source's path elements, read as the run reads the source: segment by segment, each once per
// pass. A later pass over the same absolute moves repeats the first pass's elements; only those
// that differ (the move back to the segment's start, moves an incremental program shifts) are kept.
SourcePath ReadSourcePath(const std::vector<std::string>& lines, const SegmentTable& segments, int passes) {
    auto lineAt = [&](std::int32_t c) {
        const bool inText = c >= 0 && static_cast<std::size_t>(c) < lines.size();
        return inText ? std::string_view(lines[static_cast<std::size_t>(c)]) : std::string_view();
    };
    std::vector<std::string_view> read;
    for (const CodeSegment& segment : segments) {
        for (std::int32_t c = segment.FirstLine; segment.Valid && c <= segment.LastLine; ++c) {
            read.push_back(lineAt(c));
        }
    }
    SourcePath path;
    path.Elements.reserve(read.size());
    ProgramReader reader(AxesSetByProgram(read));
    ParsedLine line;
    for (const CodeSegment& segment : segments) {
        if (!segment.Valid || segment.LastLine < segment.FirstLine) {
            continue;
        }
        std::vector<std::int64_t> firstPass(
            static_cast<std::size_t>(segment.LastLine - segment.FirstLine) + 1, -1);
        for (int pass = 1; pass <= passes; ++pass) {
            for (std::int32_t c = segment.FirstLine; c <= segment.LastLine; ++c) {
                ParseGCodeLine(lineAt(c), line);
                const LineReading reading = reader.Read(line);
                const bool moves = reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc ||
                                   reading.Kind == LineKind::KeptMove;
                const bool hole = reading.Kind == LineKind::CycleHole;
                if (!(moves && reading.EndsKnown()) &&
                    !(hole && reading.TargetKnown[kAxisX] && reading.TargetKnown[kAxisY])) {
                    continue;
                }
                PathElement e;
                e.SourceLine = c;
                for (int a = 0; a < 3; ++a) {
                    e.Start[a] = reading.Start.Value[a];
                    e.End[a] = static_cast<long double>(reading.Target[a]);
                }
                if (hole) {
                    e.Kind = ElementKind::Hole;
                    e.HoleZ = reading.HoleZ;
                    e.HoleR = reading.HoleR;
                } else if (!reading.StartsKnown()) {
                    e.Kind = ElementKind::Point;
                } else if (reading.Motion == MotionMode::Clockwise ||
                           reading.Motion == MotionMode::CounterClockwise) {
                    path.ArcEndGap = std::max(path.ArcEndGap, ShapeArc(reading, e));
                } else {
                    e.Kind = ElementKind::Straight;
                }
                std::int64_t& first = firstPass[static_cast<std::size_t>(c - segment.FirstLine)];
                if (first >= 0) {
                    const PathElement& seen = path.Elements[static_cast<std::size_t>(first)];
                    if (seen.Kind == e.Kind && seen.Start == e.Start && seen.End == e.End) {
                        continue;
                    }
                } else {
                    first = static_cast<std::int64_t>(path.Elements.size());
                }
                path.Elements.push_back(e);
            }
        }
    }
    return path;
}

// Adds the parameter ranges over which an arc's angle lies in [from, to] (radians, any turn).
void AddAngleRange(const PathElement& e, long double from, long double to, std::vector<Interval>& out) {
    if (std::fabs(e.Sweep) < 1e-15L) {
        return;
    }
    for (int turn = -3; turn <= 3; ++turn) {
        const long double a = (from + turn * kTwoPi - e.StartAngle) / e.Sweep;
        const long double b = (to + turn * kTwoPi - e.StartAngle) / e.Sweep;
        const long double lo = std::max(std::min(a, b), 0.0L);
        const long double hi = std::min(std::max(a, b), 1.0L);
        if (lo <= hi) {
            out.emplace_back(lo, hi);
        }
    }
}

// The parameter ranges over which the element passes within tol of (x, y) in X and Y.
void CloseRanges(const PathElement& e, long double x, long double y, long double tol,
                 std::vector<Interval>& out) {
    out.clear();
    if (e.Kind == ElementKind::Point || e.Kind == ElementKind::Hole) {
        if (std::hypot(x - e.End[kAxisX], y - e.End[kAxisY]) <= tol) {
            out.emplace_back(1.0L, 1.0L);
        }
        return;
    }
    if (e.Kind == ElementKind::Straight) {
        const long double dx = e.End[kAxisX] - e.Start[kAxisX];
        const long double dy = e.End[kAxisY] - e.Start[kAxisY];
        const long double px = x - e.Start[kAxisX];
        const long double py = y - e.Start[kAxisY];
        const long double length = std::hypot(dx, dy);
        if (length <= tol) {  // one place in X and Y: every depth of the piece is there
            if (std::hypot(px, py) <= tol + length) {
                out.emplace_back(0.0L, 1.0L);
            }
            return;
        }
        const long double across = (px * dy - py * dx) / length;
        if (std::fabs(across) > tol) {
            return;
        }
        const long double along = (px * dx + py * dy) / (length * length);
        const long double half = std::sqrt(tol * tol - across * across) / length;
        if (along - half <= 1.0L && along + half >= 0.0L) {
            out.emplace_back(std::max(along - half, 0.0L), std::min(along + half, 1.0L));
        }
        return;
    }
    const long double r = e.Radius;
    if (e.W == kAxisZ) {  // an X-Y arc: the angles whose points lie within tol of (x, y)
        const long double d = std::hypot(x - e.CentreU, y - e.CentreV);
        if (std::fabs(d - r) > tol) {
            return;
        }
        if (r <= tol || d <= tol) {
            out.emplace_back(0.0L, 1.0L);
            return;
        }
        const long double angle = std::atan2(y - e.CentreV, x - e.CentreU);
        const long double half =
            std::acos(std::clamp((r * r + d * d - tol * tol) / (2.0L * r * d), -1.0L, 1.0L));
        AddAngleRange(e, angle - half, angle + half, out);
        return;
    }
    // A Z-X arc puts X at V = centre + r sin(angle), a Y-Z arc Y at U = centre + r cos(angle); the
    // other of X and Y is the axis across the plane, moving evenly.
    const bool sine = e.W == kAxisY;
    const long double offset = sine ? x - e.CentreV : y - e.CentreU;
    const long double across = sine ? y : x;
    std::vector<Interval> angles;
    if (r <= tol) {
        if (std::fabs(offset) <= r + tol) {
            angles.emplace_back(0.0L, 1.0L);
        }
    } else {
        const long double lo = std::max((offset - tol) / r, -1.0L);
        const long double hi = std::min((offset + tol) / r, 1.0L);
        if (lo > hi) {
            return;
        }
        if (sine) {
            AddAngleRange(e, std::asin(lo), std::asin(hi), angles);
            AddAngleRange(e, kPi - std::asin(hi), kPi - std::asin(lo), angles);
        } else {
            AddAngleRange(e, std::acos(hi), std::acos(lo), angles);
            AddAngleRange(e, -std::acos(lo), -std::acos(hi), angles);
        }
    }
    const long double w0 = e.Start[e.W];
    const long double dw = e.End[e.W] - w0;
    Interval acrossRange{0.0L, 1.0L};
    if (std::fabs(dw) <= 1e-12L) {
        if (std::fabs(across - w0) > tol) {
            return;
        }
    } else {
        const long double a = (across - w0 - tol) / dw;
        const long double b = (across - w0 + tol) / dw;
        acrossRange = {std::min(a, b), std::max(a, b)};
    }
    for (const Interval& range : angles) {
        const long double lo = std::max(range.first, acrossRange.first);
        const long double hi = std::min(range.second, acrossRange.second);
        if (lo <= hi) {
            out.emplace_back(lo, hi);
        }
    }
}

// Whether some depth of the element over the range gives z, kept or warped with one of the scales:
// the difference is sampled, and a sample within tol or a change of sign between samples is a
// match. Over so short a range depth and surface are nearly straight, but for an arc through Z.
bool DepthMatches(const PathElement& e, const Interval& range, long double z,
                  const std::vector<long double>& scales, const ModelRegistry& model, long double tol) {
    constexpr int kMostSamples = 9;
    const int samples = range.second - range.first < 1e-12L           ? 1
                        : e.Kind == ElementKind::Arc && e.W != kAxisZ ? kMostSamples
                                                                      : 3;
    std::array<Point3, kMostSamples> points;
    for (int k = 0; k < samples; ++k) {
        points[k] =
            e.At(samples == 1 ? range.first : range.first + (range.second - range.first) * k / (samples - 1));
    }
    for (std::size_t series = 0; series <= scales.size(); ++series) {
        long double previous = 0.0L;
        for (int k = 0; k < samples; ++k) {
            const Point3& p = points[k];
            const long double depth =
                series == 0 ? p[kAxisZ]
                            : model.EvaluateModel(p[kAxisX], p[kAxisY], p[kAxisZ]) * scales[series - 1];
            const long double difference = depth - z;
            if (std::fabs(difference) <= tol || (k > 0 && (difference < 0.0L) != (previous < 0.0L))) {
                return true;
            }
            previous = difference;
        }
    }
    return false;
}

// Whether a written hole at (x, y) with bottom z and retract level r is the source hole e.
bool HoleMatches(const PathElement& e, long double x, long double y, long double z, long double r,
                 const std::vector<long double>& scales, const ModelRegistry& model, long double xyTol,
                 long double tol) {
    auto matches = [&](long double source, long double written) {
        return std::fabs(source - written) <= tol ||
               std::any_of(scales.begin(), scales.end(), [&](long double scale) {
                   return std::fabs(model.EvaluateModel(x, y, source) * scale - written) <= tol;
               });
    };
    return std::hypot(x - e.End[kAxisX], y - e.End[kAxisY]) <= xyTol && matches(e.HoleZ, z) &&
           matches(e.HoleR, r);
}

// A uniform X-Y grid over the elements, of about one element a cell and at most 2048 cells a side;
// each cell lists the elements that pass within the padding of it.
class ElementGrid {
  public:
    ElementGrid(const std::vector<PathElement>& elements, long double pad) {
        long double minX = 0.0L, minY = 0.0L, maxX = 0.0L, maxY = 0.0L;
        bool first = true;
        for (const PathElement& e : elements) {
            ForEachChord(e, [&](const Point3& a, const Point3& b, long double) {
                for (const Point3* p : {&a, &b}) {
                    minX = first ? (*p)[kAxisX] : std::min(minX, (*p)[kAxisX]);
                    maxX = first ? (*p)[kAxisX] : std::max(maxX, (*p)[kAxisX]);
                    minY = first ? (*p)[kAxisY] : std::min(minY, (*p)[kAxisY]);
                    maxY = first ? (*p)[kAxisY] : std::max(maxY, (*p)[kAxisY]);
                    first = false;
                }
            });
        }
        const long double width = maxX - minX + 2.0L * pad;
        const long double height = maxY - minY + 2.0L * pad;
        const long double count = static_cast<long double>(std::max<std::size_t>(elements.size(), 1));
        Cell_ = std::max({std::sqrt(width * height / count), std::max(width, height) / 2048.0L, 4.0L * pad});
        MinX_ = minX - pad;
        MinY_ = minY - pad;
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
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        First_.assign(static_cast<std::size_t>(Columns_) * static_cast<std::size_t>(Rows_) + 1, 0);
        Items_.reserve(entries.size());
        for (const auto& [cell, element] : entries) {
            ++First_[cell + 1];
            Items_.push_back(element);
        }
        std::partial_sum(First_.begin(), First_.end(), First_.begin());
    }

    // The elements listed for the cell of (x, y); none outside the grid.
    std::pair<const std::uint32_t*, const std::uint32_t*> Near(long double x, long double y) const {
        const long double column = (x - MinX_) / Cell_;
        const long double row = (y - MinY_) / Cell_;
        if (!(column >= 0.0L && row >= 0.0L && column < Columns_ && row < Rows_)) {
            return {nullptr, nullptr};
        }
        const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns_) +
                                 static_cast<std::size_t>(column);
        return {Items_.data() + First_[cell], Items_.data() + First_[cell + 1]};
    }

  private:
    // Visits the straight chords of the element in X-Y, each with how far the element strays from it.
    template <typename Visit>
    static void ForEachChord(const PathElement& e, Visit visit) {
        if (e.Kind != ElementKind::Arc) {
            visit(e.Kind == ElementKind::Straight ? e.Start : e.End, e.End, 0.0L);
            return;
        }
        const long double sagitta = e.Radius * (1.0L - std::cos(std::fabs(e.Sweep) / kArcChords / 2.0L));
        Point3 from = e.At(0.0L);
        for (int k = 1; k <= kArcChords; ++k) {
            const Point3 to = e.At(static_cast<long double>(k) / kArcChords);
            visit(from, to, sagitta);
            from = to;
        }
    }

    int Column(long double x) const {
        return std::clamp(static_cast<int>(std::floor((x - MinX_) / Cell_)), 0, Columns_ - 1);
    }
    int Row(long double y) const {
        return std::clamp(static_cast<int>(std::floor((y - MinY_) / Cell_)), 0, Rows_ - 1);
    }

    // Adds every cell within pad of the straight piece from a to b: column by column, the rows the
    // piece crosses inside the column widened by pad.
    template <typename Add>
    void CoverPiece(const Point3& a, const Point3& b, long double pad, Add add) const {
        const long double x0 = a[kAxisX];
        const long double y0 = a[kAxisY];
        const long double dx = b[kAxisX] - x0;
        const long double dy = b[kAxisY] - y0;
        for (int column = Column(std::min(x0, x0 + dx) - pad); column <= Column(std::max(x0, x0 + dx) + pad);
             ++column) {
            long double lo = 0.0L;
            long double hi = 1.0L;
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

    long double Cell_ = 1.0L;
    long double MinX_ = 0.0L;
    long double MinY_ = 0.0L;
    int Columns_ = 1;
    int Rows_ = 1;
    std::vector<std::size_t> First_;  // cell c lists Items_[First_[c]] up to Items_[First_[c + 1]]
    std::vector<std::uint32_t> Items_;
};

std::string PointText(const Point3& p) {
    // Appended piece by piece: GCC 12 at -O3 takes `"(" + temporary` for an overlapping copy.
    std::string text = "(";
    text.append(FormatFixed(p[kAxisX], 4)).append(", ").append(FormatFixed(p[kAxisY], 4)).append(", ");
    text.append(FormatFixed(p[kAxisZ], 4)).append(")");
    return text;
}

// The element's distance from (x, y) in X-Y, and in closest the parameter where it is reached. An
// arc sure to stay farther than best is not measured (infinity); the others are measured at many
// points, which is enough for a report.
long double XYDistance(const PathElement& e, long double x, long double y, long double best,
                       long double& closest) {
    auto distanceAt = [&](long double t) {
        const Point3 p = e.At(t);
        return std::hypot(p[kAxisX] - x, p[kAxisY] - y);
    };
    closest = 1.0L;
    if (e.Kind == ElementKind::Straight) {
        const long double dx = e.End[kAxisX] - e.Start[kAxisX];
        const long double dy = e.End[kAxisY] - e.Start[kAxisY];
        const long double length2 = dx * dx + dy * dy;
        if (length2 > 0.0L) {
            closest =
                std::clamp(((x - e.Start[kAxisX]) * dx + (y - e.Start[kAxisY]) * dy) / length2, 0.0L, 1.0L);
        }
    } else if (e.Kind == ElementKind::Arc) {
        // An X-Y arc comes no nearer than its circle, which spares most arcs the sampling.
        if (e.W == kAxisZ && std::fabs(std::hypot(x - e.CentreU, y - e.CentreV) - e.Radius) > best) {
            return std::numeric_limits<long double>::infinity();
        }
        constexpr int kSamples = 512;
        long double nearest = distanceAt(closest);
        for (int k = 0; k < kSamples; ++k) {
            const long double t = static_cast<long double>(k) / kSamples;
            const long double distance = distanceAt(t);
            if (distance < nearest) {
                nearest = distance;
                closest = t;
            }
        }
        return nearest;
    }
    return distanceAt(closest);
}

// The source element nearest to (x, y) in X-Y (of those as near, the one whose depth there comes
// nearest to z, kept or warped), with its depths there, for a failure's report.
std::string NearestText(const std::vector<PathElement>& elements, const std::vector<std::string>& source,
                        bool hole, long double x, long double y, long double z,
                        const std::vector<long double>& scales, const ModelRegistry& model, long double tol) {
    auto depthGap = [&](const PathElement& e, const Point3& p) {
        const long double depth = hole ? e.HoleZ : p[kAxisZ];
        long double gap = std::fabs(depth - z);
        for (const long double scale : scales) {
            gap = std::min(gap, std::fabs(model.EvaluateModel(p[kAxisX], p[kAxisY], depth) * scale - z));
        }
        return gap;
    };
    const PathElement* nearest = nullptr;
    long double best = 1e300L;
    long double bestT = 1.0L;
    long double bestGap = 0.0L;
    for (const PathElement& e : elements) {
        if ((e.Kind == ElementKind::Hole) != hole) {
            continue;
        }
        long double t = 1.0L;
        const long double distance = XYDistance(e, x, y, best + tol, t);
        if (distance > best + tol) {
            continue;
        }
        const long double gap = depthGap(e, e.At(t));
        if (distance < best - tol || gap < bestGap) {
            nearest = &e;
            best = distance;
            bestT = t;
            bestGap = gap;
        }
    }
    if (nearest == nullptr) {
        return "the source has no such element";
    }
    const char* const names[] = {"straight piece", "arc", "move from an unknown start", "hole"};
    const Point3 p = nearest->At(bestT);
    const long double depth = hole ? nearest->HoleZ : p[kAxisZ];
    std::string text = std::string("nearest: source line ").append(std::to_string(nearest->SourceLine)) +
                       " \"" + source[static_cast<std::size_t>(nearest->SourceLine)] + "\", " +
                       names[static_cast<int>(nearest->Kind)] + " from " + PointText(nearest->Start) +
                       " to " + PointText(nearest->End) + ", " + FormatFixed(best, 4) +
                       " away in X-Y; its Z there " + FormatFixed(depth, 4) + ", on the surface";
    for (const long double scale : scales) {
        text.append(" ").append(FormatFixed(model.EvaluateModel(p[kAxisX], p[kAxisY], depth) * scale, 4));
        text.append(" (scale ").append(FormatFixed(scale, 3)).append(")");
    }
    if (hole) {
        text.append("; its R ").append(FormatFixed(nearest->HoleR, 4));
    }
    return text;
}

}  // namespace

std::string PathCheckReport::Summary() const {
    std::string text;
    AppendInt(text, static_cast<std::int64_t>(FailedLines.size()));
    text += " of ";
    AppendInt(text, static_cast<std::int64_t>(Checked));
    text += " checked points are off the source path";
    for (const std::string& failure : Failures) {
        text += "\n  " + failure;
    }
    return text;
}

PathCheckReport CheckOutputFollowsSource(const std::vector<std::string>& source, const SegmentTable& segments,
                                         const std::vector<std::string>& output, const ModelRegistry& model,
                                         const PathCheckOptions& options) {
    // The passes as the run counts them: whole roughing passes, then a finishing pass at full
    // depth for a fraction.
    const int roughing = static_cast<int>(std::trunc(options.Passes));
    const bool finishing = options.Passes - roughing > 0.005L;
    std::vector<long double> scales;
    for (int pass = 1; pass <= roughing; ++pass) {
        scales.push_back(pass / options.Passes);
    }
    if (finishing) {
        scales.push_back(1.0L);
    }
    const SourcePath path = ReadSourcePath(source, segments, roughing + (finishing ? 1 : 0));
    const std::vector<PathElement>& elements = path.Elements;
    const long double tol = options.Tolerance;
    const long double xyTol = tol + std::min(path.ArcEndGap, options.ArcEndSlack);
    const ElementGrid grid(elements, xyTol);

    // Whether a written end point (x, y, z), or hole with retract level r, lies on the path.
    std::vector<Interval> ranges;
    auto onPath = [&](long double x, long double y, long double z, bool hole, long double r) {
        for (auto [at, end] = grid.Near(x, y); at != end; ++at) {
            const PathElement& e = elements[*at];
            if (hole || e.Kind == ElementKind::Hole) {
                if (hole && e.Kind == ElementKind::Hole &&
                    HoleMatches(e, x, y, z, r, scales, model, xyTol, tol)) {
                    return true;
                }
                continue;
            }
            CloseRanges(e, x, y, xyTol, ranges);
            for (const Interval& range : ranges) {
                if (DepthMatches(e, range, z, scales, model, tol)) {
                    return true;
                }
            }
        }
        return false;
    };

    PathCheckReport report;
    const std::vector<std::string_view> views(output.begin(), output.end());
    ProgramReader reader(AxesSetByProgram(views));
    ParsedLine line;
    for (std::size_t index = 0; index < output.size(); ++index) {
        ParseGCodeLine(output[index], line);
        const LineReading reading = reader.Read(line);
        if (reading.Kind == LineKind::NoMotion || reading.Kind == LineKind::MachineMove) {
            continue;
        }
        const bool refused = reading.Kind == LineKind::Refused;
        if (!refused) {
            ++report.Moves;
            if (!reading.EndsKnown()) {
                continue;
            }
            ++report.Checked;
        }
        const bool hole = reading.Kind == LineKind::CycleHole;
        const long double y = reading.Target[kAxisY];
        const long double x = reading.Target[kAxisX] + y * options.SkewSine;
        const long double z = hole ? reading.HoleZ : reading.Target[kAxisZ];
        if (!refused && onPath(x, y, z, hole, reading.HoleR)) {
            continue;
        }
        report.FailedLines.push_back(index);
        // Only the failures described are worth the search for the nearest element.
        if (report.Failures.size() < options.FailuresDescribed) {
            std::string text =
                std::string("output line ").append(std::to_string(index)) + " \"" + output[index] + "\" ";
            if (refused) {
                text += "is refused by the reader: " + reading.Problem;
            } else {
                text.append("ends at ").append(PointText({x, y, z}));
                if (hole) {
                    text.append(" R").append(FormatFixed(reading.HoleR, 4));
                }
                text.append(" without the skew; ")
                    .append(NearestText(elements, source, hole, x, y, z, scales, model, xyTol));
            }
            report.Failures.push_back(text);
        }
    }
    return report;
}

}  // namespace velmora::test
