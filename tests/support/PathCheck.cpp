#include "PathCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "ElementGrid.h"
#include "PathElement.h"
#include "gcode/LineCodec.h"
#include "gcode/ProgramReader.h"
#include "util/NumberFormat.h"

namespace velmora::test {
namespace {

// --- The source path ---

// The word alone that puts a reader in the motion mode of state.
std::string MotionWordOf(const ModalState& state) {
    switch (state.Motion) {
        case MotionMode::None:
            return "G80";
        case MotionMode::Rapid:
            return "G0";
        case MotionMode::Linear:
            return "G1";
        case MotionMode::Clockwise:
            return "G2";
        case MotionMode::CounterClockwise:
            return "G3";
        case MotionMode::Cycle: {
            std::string word = "G";
            AppendInt(word, state.CycleCode);
            return word;
        }
        case MotionMode::Probe:
            return "G38.2";
    }
    return "G80";
}

// A reader in the modal state that atStart holds, at position. The reader offers no way to set
// its state, so a copy of atStart is brought there with lines it reads as a machine would: homing
// forgets every axis, an absolute rapid names the known ones (with their values as held, not as
// text), then the distance mode and the motion mode are given back. Entering a cycle mode so
// takes the cycle's start level from position.
ProgramReader ReaderAt(const ProgramReader& atStart, const AxisPosition& position) {
    ProgramReader reader = atStart;
    const AxisPosition& was = atStart.State().Position;
    bool same = true;
    for (int a = 0; a < 3; ++a) {
        same =
            same && was.Known[a] == position.Known[a] && (!was.Known[a] || was.Value[a] == position.Value[a]);
    }
    if (same) {
        return reader;
    }
    ParsedLine line;
    auto read = [&](std::string_view text) {
        ParseGCodeLine(text, line);
        reader.Read(line);
    };
    read("G28");
    std::string move = "G90 G0";
    for (int a = 0; a < 3; ++a) {
        if (position.Known[a]) {
            move += std::string(" ") + "XYZ"[a] + "0";
        }
    }
    ParseGCodeLine(move, line);
    long double* const values[3] = {&line.X, &line.Y, &line.Z};
    for (int a = 0; a < 3; ++a) {
        *values[a] = position.Value[a];
    }
    reader.Read(line);
    const ModalState& modal = atStart.State();
    if (modal.Incremental) {
        read("G91");
    }
    read(MotionWordOf(modal));
    return reader;
}

// Whether the run counts the line as a move that reaches the threshold (a pass without one ends
// its segment's passes): a move written as one line by its end, when that is warped; a hole by its
// bottom; other moves when either end lies at or below the threshold, or, for an arc out of the
// X-Y plane, its circle's lowest point.
bool ReachesThreshold(const LineReading& reading, bool incremental, long double threshold) {
    const bool moves = reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc ||
                       reading.Kind == LineKind::KeptMove || reading.Kind == LineKind::CycleHole;
    if (!moves) {
        return false;
    }
    const bool xyKnown = reading.TargetKnown[kAxisX] && reading.TargetKnown[kAxisY];
    if (!reading.StartsKnown() || reading.Kind == LineKind::KeptMove ||
        (reading.Kind == LineKind::CycleHole && !xyKnown)) {
        const bool straight = reading.Kind == LineKind::Straight || reading.Kind == LineKind::CycleHole;
        return !incremental && straight && reading.EndsKnown() && reading.Target[kAxisZ] <= threshold;
    }
    if (reading.Kind == LineKind::CycleHole) {
        return reading.HoleZ <= threshold;
    }
    const long double startZ = reading.Start.Value[kAxisZ];
    bool reaches = reading.Target[kAxisZ] <= threshold || startZ <= threshold;
    if (reading.Kind == LineKind::Arc && reading.Plane != ArcPlane::XY) {
        const PlaneAxes axes = AxesOf(reading.Plane);
        const long double radius = std::hypot(reading.Centre[axes.U], reading.Centre[axes.V]);
        reaches = reaches || startZ + reading.Centre[kAxisZ] - radius <= threshold;
    }
    return reaches;
}

struct SourcePath {
    std::vector<PathElement> Elements;
    long double ArcEndGap = 0.0L;  // the farthest any arc's target lies off its circle
};

// The source's path elements, read as the run reads the source: segment by segment, each once per
// pass. A later pass over the same absolute moves repeats the first pass's elements; only those
// that differ (the move from where the last pass ended, moves an incremental program shifts) are
// kept.
SourcePath ReadSourcePath(const std::vector<std::string>& lines, const SegmentTable& segments,
                          const std::vector<bool>& ticks, int passes, long double threshold) {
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
    for (std::size_t number = 0; number < segments.size(); ++number) {
        const CodeSegment& segment = segments[number];
        if (!segment.Valid || segment.LastLine < segment.FirstLine) {
            continue;
        }
        const bool ticked = number < ticks.size() && ticks[number];
        const ProgramReader atStart = reader;
        std::vector<std::int64_t> firstPass(
            static_cast<std::size_t>(segment.LastLine - segment.FirstLine) + 1, -1);
        for (int pass = 1; pass <= passes; ++pass) {
            if (pass > 1) {
                reader = ReaderAt(atStart, reader.State().Position);
            }
            bool reached = false;
            for (std::int32_t c = segment.FirstLine; c <= segment.LastLine; ++c) {
                ParseGCodeLine(lineAt(c), line);
                const LineReading reading = reader.Read(line);
                reached = reached || ReachesThreshold(reading, reader.State().Incremental, threshold);
                const bool moves = reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc ||
                                   reading.Kind == LineKind::KeptMove;
                const bool hole = reading.Kind == LineKind::CycleHole;
                if (!(moves && reading.EndsKnown()) &&
                    !(hole && reading.TargetKnown[kAxisX] && reading.TargetKnown[kAxisY])) {
                    continue;
                }
                PathElement e;
                e.SourceLine = c;
                e.Warpable = ticked && reading.Kind != LineKind::KeptMove;
                e.FirstPass = pass == 1;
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
            if (!reached) {
                break;  // nothing of the segment reaches the surface: the run does not repeat it
            }
        }
    }
    return path;
}

// --- Depths ---

// What a point is checked against: the passes' scales, the model and the run's threshold.
struct Depths {
    const std::vector<long double>& Scales;
    const ModelRegistry& Model;
    long double Threshold;
    long double Tolerance;
    long double ArcEndSlack;

    // The tolerance in Z for the element: an arc through Z may be off by its end gap, as in X and Y.
    long double ZTolerance(const PathElement& e) const {
        const bool throughZ = e.Kind == ElementKind::Arc && e.W != kAxisZ;
        return throughZ ? Tolerance + std::min(e.EndGap, ArcEndSlack) : Tolerance;
    }

    // The lowest Z the run may write for the element's point p (see Drops in the header).
    long double Allowed(const PathElement& e, const Point3& p) const {
        const long double z = p[kAxisZ];
        if (!e.Warpable || z > Threshold + Tolerance) {
            return z;
        }
        long double lowest = std::numeric_limits<long double>::infinity();
        for (const long double scale : Scales) {
            lowest = std::min(lowest, Model.EvaluateModel(p[kAxisX], p[kAxisY], z) * scale);
        }
        return z < Threshold - Tolerance ? lowest : std::min(lowest, z);
    }
};

// The element's points sampled over the range: one for a point-like range, more for an arc through
// Z, whose depth is no straight line even over a short range.
int SampleCount(const PathElement& e, const Interval& range) {
    return range.second - range.first < 1e-12L ? 1 : e.Kind == ElementKind::Arc && e.W != kAxisZ ? 9 : 3;
}

Point3 Sample(const PathElement& e, const Interval& range, int k, int samples) {
    return e.At(samples == 1 ? range.first : range.first + (range.second - range.first) * k / (samples - 1));
}

// Whether some depth of the element over the range gives z, kept or warped with one of the scales:
// the difference is sampled, and a sample within tol or a change of sign between samples is a
// match. Over so short a range depth and surface are nearly straight, but for an arc through Z.
bool DepthMatches(const PathElement& e, const Interval& range, long double z, const Depths& depths) {
    const int samples = SampleCount(e, range);
    std::array<Point3, 9> points;
    for (int k = 0; k < samples; ++k) {
        points[k] = Sample(e, range, k, samples);
    }
    for (std::size_t series = 0; series <= depths.Scales.size(); ++series) {
        long double previous = 0.0L;
        for (int k = 0; k < samples; ++k) {
            const Point3& p = points[k];
            const long double depth =
                series == 0
                    ? p[kAxisZ]
                    : depths.Model.EvaluateModel(p[kAxisX], p[kAxisY], p[kAxisZ]) * depths.Scales[series - 1];
            const long double difference = depth - z;
            if (std::fabs(difference) <= depths.ZTolerance(e) ||
                (k > 0 && (difference < 0.0L) != (previous < 0.0L))) {
                return true;
            }
            previous = difference;
        }
    }
    return false;
}

// Whether z lies deeper than the element allows everywhere over the range. The depth takes every
// value between those of the samples, so a depth kept as it is (at or above the threshold) is
// looked for among those values, not only at the samples: the range may cross the threshold on a
// steep arc between two samples.
bool TooDeep(const PathElement& e, const Interval& range, long double z, const Depths& depths) {
    const int samples = SampleCount(e, range);
    long double lowest = std::numeric_limits<long double>::infinity();
    long double highest = -lowest;
    for (int k = 0; k < samples; ++k) {
        const Point3 p = Sample(e, range, k, samples);
        if (z >= depths.Allowed(e, p) - depths.ZTolerance(e)) {
            return false;
        }
        lowest = std::min(lowest, p[kAxisZ]);
        highest = std::max(highest, p[kAxisZ]);
    }
    const long double keptFrom = e.Warpable ? depths.Threshold - depths.Tolerance : lowest;
    return std::max(lowest, keptFrom) > std::min(highest, z + depths.ZTolerance(e));
}

// Whether a written hole at (x, y) with bottom z and retract level r is the source hole e.
bool HoleMatches(const PathElement& e, long double x, long double y, long double z, long double r,
                 const Depths& depths, long double xyTol) {
    auto matches = [&](long double source, long double written) {
        return std::fabs(source - written) <= depths.Tolerance ||
               std::any_of(depths.Scales.begin(), depths.Scales.end(), [&](long double scale) {
                   return std::fabs(depths.Model.EvaluateModel(x, y, source) * scale - written) <=
                          depths.Tolerance;
               });
    };
    return std::hypot(x - e.End[kAxisX], y - e.End[kAxisY]) <= xyTol && matches(e.HoleZ, z) &&
           matches(e.HoleR, r);
}

// --- Reports ---

std::string PointText(const Point3& p) {
    // Appended piece by piece: GCC 12 at -O3 takes `"(" + temporary` for an overlapping copy.
    std::string text = "(";
    text.append(FormatFixed(p[kAxisX], 4)).append(", ").append(FormatFixed(p[kAxisY], 4)).append(", ");
    text.append(FormatFixed(p[kAxisZ], 4)).append(")");
    return text;
}

// "source line <n> "<text>", <kind> from <start> to <end>".
std::string ElementText(const PathElement& e, const std::vector<std::string>& source) {
    const char* const names[] = {"straight piece", "arc", "move from an unknown start", "hole"};
    return std::string("source line ").append(std::to_string(e.SourceLine)) + " \"" +
           source[static_cast<std::size_t>(e.SourceLine)] + "\", " + names[static_cast<int>(e.Kind)] +
           " from " + PointText(e.Start) + " to " + PointText(e.End);
}

// The element's depth at p and that depth on the surface at each scale.
std::string DepthText(const Point3& p, long double depth, const Depths& depths) {
    std::string text = "its Z there " + FormatFixed(depth, 4) + ", on the surface";
    for (const long double scale : depths.Scales) {
        text.append(" ").append(
            FormatFixed(depths.Model.EvaluateModel(p[kAxisX], p[kAxisY], depth) * scale, 4));
        text.append(" (scale ").append(FormatFixed(scale, 3)).append(")");
    }
    return text;
}

// The source element nearest to (x, y) in X-Y (of those as near, the one whose depth there comes
// nearest to z, kept or warped), with its depths there, for a failure's report.
std::string NearestText(const std::vector<PathElement>& elements, const std::vector<std::string>& source,
                        bool hole, long double x, long double y, long double z, const Depths& depths,
                        long double tol) {
    auto depthGap = [&](const PathElement& e, const Point3& p) {
        const long double depth = hole ? e.HoleZ : p[kAxisZ];
        long double gap = std::fabs(depth - z);
        for (const long double scale : depths.Scales) {
            gap =
                std::min(gap, std::fabs(depths.Model.EvaluateModel(p[kAxisX], p[kAxisY], depth) * scale - z));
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
    const Point3 p = nearest->At(bestT);
    std::string text = "nearest: " + ElementText(*nearest, source) + ", " + FormatFixed(best, 4) +
                       " away in X-Y; " + DepthText(p, hole ? nearest->HoleZ : p[kAxisZ], depths);
    if (hole) {
        text.append("; its R ").append(FormatFixed(nearest->HoleR, 4));
    }
    return text;
}

// --- The output ---

enum class Verdict { OnPath, Dropped, Off };

// The element of the output move the reading describes, taken back through the skew; an end point
// when the move's start is unknown. Gives false for a line that is no such move.
bool OutputElement(const LineReading& reading, long double skewSine, PathElement& e) {
    const bool moves = reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc ||
                       reading.Kind == LineKind::KeptMove;
    const bool hole = reading.Kind == LineKind::CycleHole;
    if (!(moves && reading.EndsKnown()) &&
        !(hole && reading.TargetKnown[kAxisX] && reading.TargetKnown[kAxisY])) {
        return false;
    }
    for (int a = 0; a < 3; ++a) {
        e.Start[a] = reading.Start.Value[a];
        e.End[a] = reading.Target[a];
    }
    e.Start[kAxisX] += e.Start[kAxisY] * skewSine;
    e.End[kAxisX] += e.End[kAxisY] * skewSine;
    if (hole || !reading.StartsKnown()) {
        e.Kind = ElementKind::Point;
    } else if (reading.Kind == LineKind::Arc ||
               (reading.Kind == LineKind::KeptMove && (reading.Motion == MotionMode::Clockwise ||
                                                       reading.Motion == MotionMode::CounterClockwise))) {
        ShapeArc(reading, e);
    } else {
        e.Kind = ElementKind::Straight;
    }
    return true;
}

// Whether an element the grid lists near p passes within reach of it in X and Y, at any depth;
// holes do not count. ranges is scratch space.
bool PassesNear(const ElementGrid& grid, const std::vector<PathElement>& elements, const Point3& p,
                long double reach, std::vector<Interval>& ranges) {
    for (auto [at, end] = grid.Near(p[kAxisX], p[kAxisY]); at != end; ++at) {
        if (elements[*at].Kind == ElementKind::Hole) {
            continue;
        }
        CloseRanges(elements[*at], p[kAxisX], p[kAxisY], reach, ranges);
        if (!ranges.empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string PathCheckReport::Summary() const {
    std::string text;
    AppendInt(text, static_cast<std::int64_t>(FailedLines.size()));
    text += " of ";
    AppendInt(text, static_cast<std::int64_t>(Checked));
    text += " checked points are off the source path";
    if (!DroppedLines.empty()) {
        text += " (";
        AppendInt(text, static_cast<std::int64_t>(DroppedLines.size()));
        text += " of them lie on it, deeper than the source on the surface allows)";
    }
    if (!UnsweptLines.empty()) {
        text += "; ";
        AppendInt(text, static_cast<std::int64_t>(UnsweptLines.size()));
        text += " source moves are not swept by the output";
    }
    for (const std::string& failure : Failures) {
        text += "\n  " + failure;
    }
    return text;
}

PathCheckReport CheckOutputFollowsSource(const std::vector<std::string>& source, const SegmentTable& segments,
                                         const std::vector<bool>& ticks,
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
    const long double tol = options.Tolerance;
    const Depths depths{scales, model, options.Threshold, tol, options.ArcEndSlack};
    const SourcePath path =
        ReadSourcePath(source, segments, ticks, roughing + (finishing ? 1 : 0), options.Threshold);
    const std::vector<PathElement>& elements = path.Elements;
    const long double xyTol = tol + std::min(path.ArcEndGap, options.ArcEndSlack);
    const ElementGrid grid(elements, xyTol);

    // Whether a written end point (x, y, z), or hole with retract level r, lies on the path; for a
    // drop, the first element that gives it and where.
    std::vector<Interval> ranges;
    auto judge = [&](long double x, long double y, long double z, bool hole, long double r,
                     const PathElement*& dropElement, long double& dropT) {
        bool dropped = false;
        for (auto [at, end] = grid.Near(x, y); at != end; ++at) {
            const PathElement& e = elements[*at];
            if (hole || e.Kind == ElementKind::Hole) {
                if (hole && e.Kind == ElementKind::Hole && HoleMatches(e, x, y, z, r, depths, xyTol)) {
                    return Verdict::OnPath;
                }
                continue;
            }
            CloseRanges(e, x, y, xyTol, ranges);
            for (const Interval& range : ranges) {
                if (!DepthMatches(e, range, z, depths)) {
                    continue;
                }
                if (!e.LevelOrClimbing(range) || !TooDeep(e, range, z, depths)) {
                    return Verdict::OnPath;
                }
                if (!dropped) {
                    dropped = true;
                    dropElement = &e;
                    dropT = (range.first + range.second) / 2.0L;
                }
            }
        }
        return dropped ? Verdict::Dropped : Verdict::Off;
    };

    PathCheckReport report;
    std::vector<PathElement> outputElements;
    std::vector<std::pair<std::size_t, PathElement>> outputArcs;  // written as arcs, ends on the path
    const std::vector<std::string_view> views(output.begin(), output.end());
    ProgramReader reader(AxesSetByProgram(views));
    ParsedLine line;
    for (std::size_t index = 0; index < output.size(); ++index) {
        ParseGCodeLine(output[index], line);
        const LineReading reading = reader.Read(line);
        if (reading.Kind == LineKind::NoMotion || reading.Kind == LineKind::MachineMove) {
            continue;
        }
        PathElement moved;
        const bool isElement = OutputElement(reading, options.SkewSine, moved);
        if (isElement) {
            outputElements.push_back(moved);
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
        const PathElement* dropElement = nullptr;
        long double dropT = 1.0L;
        const Verdict verdict =
            refused ? Verdict::Off : judge(x, y, z, hole, reading.HoleR, dropElement, dropT);
        if (verdict == Verdict::OnPath) {
            if (isElement && moved.Kind == ElementKind::Arc) {
                outputArcs.emplace_back(index, moved);
            }
            continue;
        }
        report.FailedLines.push_back(index);
        if (verdict == Verdict::Dropped) {
            report.DroppedLines.push_back(index);
        }
        // Only the failures described are worth the search for the nearest element.
        if (report.FailedLines.size() <= options.FailuresDescribed) {
            std::string text =
                std::string("output line ").append(std::to_string(index)) + " \"" + output[index] + "\" ";
            if (refused) {
                text += "is refused by the reader: " + reading.Problem;
            } else {
                text.append("ends at ").append(PointText({x, y, z}));
                if (hole) {
                    text.append(" R").append(FormatFixed(reading.HoleR, 4));
                }
                text.append(" without the skew; ");
                if (verdict == Verdict::Dropped) {
                    const Point3 p = dropElement->At(dropT);
                    text.append("deeper than ")
                        .append(ElementText(*dropElement, source))
                        .append(" allows there, where it stays level or climbs: ")
                        .append(DepthText(p, p[kAxisZ], depths))
                        .append("; no deeper than ")
                        .append(FormatFixed(depths.Allowed(*dropElement, p), 4));
                } else {
                    text.append(NearestText(elements, source, hole, x, y, z, depths, xyTol));
                }
            }
            report.Failures.push_back(text);
        }
    }

    // An arc written as an arc is followed along its curve as well: its end on the path says
    // nothing of a whole circle written where the source has a tiny arc. Each point along it must
    // lie near some source move in X-Y, at any depth, within the reach of a step, the rounding of
    // its ends, and what that rounding does to a radius arc's centre: near a half circle, ends
    // moved by e move it by up to sqrt(2 R e).
    if (!outputArcs.empty()) {
        const long double reach = options.XYAccuracy + xyTol;
        auto tolerance = [&](const PathElement& arc) { return reach + std::sqrt(2.0L * arc.Radius * xyTol); };
        long double widest = 0.0L;
        for (const auto& [index, arc] : outputArcs) {
            widest = std::max(widest, tolerance(arc));
        }
        const ElementGrid sourceGrid(elements, widest);
        constexpr int kPointsAlong = 16;
        for (const auto& [index, arc] : outputArcs) {
            const long double near = tolerance(arc);
            for (int k = 1; k < kPointsAlong; ++k) {
                const Point3 p = arc.At(static_cast<long double>(k) / kPointsAlong);
                if (PassesNear(sourceGrid, elements, p, near, ranges)) {
                    continue;
                }
                report.FailedLines.insert(
                    std::lower_bound(report.FailedLines.begin(), report.FailedLines.end(), index), index);
                if (report.FailedLines.size() <= options.FailuresDescribed) {
                    report.Failures.push_back(std::string("output line ") + std::to_string(index) + " \"" +
                                              output[index] + "\" passes through " + PointText(p) +
                                              " along its arc, where no source move passes within " +
                                              FormatFixed(near, 4) + " in X-Y");
                }
                break;
            }
        }
    }

    const bool arcs = std::any_of(elements.begin(), elements.end(), [](const PathElement& e) {
        return e.FirstPass && e.Kind == ElementKind::Arc;
    });
    if (options.XYAccuracy > 0.0L && arcs) {
        // Every arc of a first pass, point by point, near some output move.
        const long double reach = options.XYAccuracy + xyTol;
        const ElementGrid outputGrid(outputElements, reach);
        constexpr int kArcPoints = 33;
        for (const PathElement& e : elements) {
            if (!e.FirstPass || e.Kind != ElementKind::Arc) {
                continue;
            }
            for (int k = 0; k < kArcPoints; ++k) {
                const Point3 p = e.At(static_cast<long double>(k) / (kArcPoints - 1));
                if (PassesNear(outputGrid, outputElements, p, reach, ranges)) {
                    continue;
                }
                report.UnsweptLines.push_back(e.SourceLine);
                if (report.UnsweptLines.size() <= options.FailuresDescribed) {
                    report.Failures.push_back(ElementText(e, source) + ": no output move passes within " +
                                              FormatFixed(reach, 4) + " of its point " + PointText(p) +
                                              " in X-Y");
                }
                break;
            }
        }
    }
    return report;
}

}  // namespace velmora::test
