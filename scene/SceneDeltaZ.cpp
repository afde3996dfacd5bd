#include "scene/SceneDeltaZ.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/OutputProgram.h"
#include "engine/RunHeader.h"

namespace velmora {
namespace {

constexpr double kMatchMillimetres = 0.005;
constexpr double kMatchInches = 0.0002;
// How many source moves past the last match a vertex may be matched to: an output may leave out
// what draws nothing, but never more than a few moves.
constexpr std::uint32_t kLookAhead = 16;

// A stretch of the source the output repeats in order: one segment in one pass.
struct SourceStretch {
    std::uint32_t First = 0;  // source vertices [First, End)
    std::uint32_t End = 0;
};

// An output move keeps its source move's kind: rapids stay rapids, an arc may be cut into straight
// steps, and the reader may read a move kept as written in the source differently in the output.
bool KindsAgree(SceneMoveKind output, SceneMoveKind source) {
    if (output == source || output == SceneMoveKind::Kept || source == SceneMoveKind::Kept) {
        return true;
    }
    const bool outputCuts = output == SceneMoveKind::Cut || output == SceneMoveKind::ArcStep;
    const bool sourceCuts = source == SceneMoveKind::Cut || source == SceneMoveKind::ArcStep;
    return outputCuts && sourceCuts;
}

struct Match {
    std::uint32_t Vertex = 0;  // the source vertex the matched move arrives at
    double Along = 0.0;        // how far along that move, 0 to 1
    double Z = 0.0;            // the source's Z there
};

class PathWalk {
  public:
    PathWalk(const std::vector<SceneVertex>& source, std::vector<SourceStretch> stretches, double tolerance)
        : Source_(source), Stretches_(std::move(stretches)), Tolerance_(tolerance) {
        if (!Stretches_.empty()) {
            Vertex_ = Stretches_[0].First;
        }
    }

    // The match of an output point (its skew undone) that arrives by a move of this kind, if there
    // is one.
    bool Next(double x, double y, SceneMoveKind kind, Match& match) {
        Kind_ = kind;
        if (Stretch_ >= Stretches_.size()) {
            return false;
        }
        if (FindFrom(Stretches_[Stretch_], Vertex_, Along_, x, y, match)) {
            Take(match);
            return true;
        }
        // Once the stretch is (nearly) done, the output goes on with the next one.
        const std::size_t next = Stretch_ + 1;
        if (Vertex_ + kLookAhead >= Stretches_[Stretch_].End && next < Stretches_.size() &&
            FindFrom(Stretches_[next], Stretches_[next].First, 0.0, x, y, match)) {
            Stretch_ = next;
            Take(match);
            return true;
        }
        return false;
    }

  private:
    void Take(const Match& match) {
        Vertex_ = match.Vertex;
        Along_ = match.Along;
        if (Along_ >= 1.0) {
            ++Vertex_;
            Along_ = 0.0;
        }
    }

    bool FindFrom(const SourceStretch& stretch, std::uint32_t from, double along, double x, double y,
                  Match& match) const {
        const std::uint32_t end = std::min(stretch.End, from + kLookAhead);
        for (std::uint32_t v = from; v < end; ++v) {
            double distance2 = 0.0;
            if (!TryMove(v, v == from ? along : 0.0, x, y, match, distance2)) {
                continue;
            }
            // A point just past the end of a move lies on the next one, which the chord of a
            // sampled arc bends away from: the nearer of the two holds it.
            Match next;
            double nextDistance2 = 0.0;
            if (match.Along >= 1.0 && v + 1 < stretch.End && TryMove(v + 1, 0.0, x, y, next, nextDistance2) &&
                nextDistance2 < distance2 && next.Along < 1.0) {
                match = next;
            }
            return true;
        }
        return false;
    }

    // The point's match on the move arriving at vertex v, at or after `along` of it.
    bool TryMove(std::uint32_t v, double along, double x, double y, Match& match, double& distance2) const {
        const double tolerance2 = Tolerance_ * Tolerance_;
        const SceneVertex& b = Source_[v];
        if (!KindsAgree(Kind_, static_cast<SceneMoveKind>((b.LineAndKind >> 28) & 3U))) {
            return false;
        }
        const bool point = (b.LineAndKind & kScenePolylineStartBit) != 0U || v == 0;
        const SceneVertex& a = point ? b : Source_[v - 1];
        const double dx = double{b.X} - a.X;
        const double dy = double{b.Y} - a.Y;
        const double length2 = dx * dx + dy * dy;
        double t = 1.0;
        if (length2 > tolerance2) {
            t = ((x - a.X) * dx + (y - a.Y) * dy) / length2;
            // A point that makes no headway along the move it was last matched on belongs to a
            // later one: output steps are a micrometre apart at the least, and the end of a move
            // may be written a hair from where its last step went.
            if (along > 0.0 && (t - along) * std::sqrt(length2) < 0.05 * Tolerance_) {
                return false;
            }
            t = std::clamp(t, along, 1.0);
        } else if (along > 0.0) {
            return false;  // a vertical run is matched vertex by vertex: this one is taken
        }
        const double ex = a.X + t * dx - x;
        const double ey = a.Y + t * dy - y;
        distance2 = ex * ex + ey * ey;
        if (distance2 > tolerance2) {
            return false;
        }
        match = {v, t, double{a.Z} + t * (double{b.Z} - a.Z)};
        return true;
    }

    const std::vector<SceneVertex>& Source_;
    std::vector<SourceStretch> Stretches_;
    double Tolerance_;
    std::size_t Stretch_ = 0;
    SceneMoveKind Kind_ = SceneMoveKind::Cut;  // of the output point being matched
    std::uint32_t Vertex_ = 0;                 // the move the last match was on
    double Along_ = 0.0;
};

}  // namespace

std::uint32_t RunHeaderLineCount(const ModelRegistry& model, const RunSettings& settings) {
    OutputProgram header;
    AppendRunHeader(header, model.GetModelInfo(), settings);
    return static_cast<std::uint32_t>(header.LineCount);
}

void SceneDeltaZ::Attach(ToolpathScene& output, const ToolpathScene& source, const SegmentTable& segments,
                         const RunSettings& settings, const ModelRegistry& model) {
    output.HeaderLines_ = RunHeaderLineCount(model, settings);
    std::vector<SourceStretch> stretches;
    const int passes = settings.RoughingPasses() + (settings.FinishingPassDue() ? 1 : 0);
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const CodeSegment& segment = segments[k];
        if (!segment.Valid || segment.LastLine < segment.FirstLine || segment.FirstLine < 0) {
            continue;
        }
        const std::uint32_t first =
            source.VerticesOfLine(static_cast<std::uint32_t>(segment.FirstLine)).first;
        const std::uint32_t end = source.VerticesOfLine(static_cast<std::uint32_t>(segment.LastLine)).second;
        if (first == end) {
            continue;
        }
        // A segment none of whose moves reaches the threshold gets no further passes.
        bool reaches = false;
        const float threshold = static_cast<float>(settings.WarpThreshold);
        for (std::uint32_t v = first > 0 ? first - 1 : 0; v < end && !reaches; ++v) {
            reaches = source.Vertices()[v].Z <= threshold;
        }
        for (int pass = 0; pass < (reaches ? passes : 1); ++pass) {
            stretches.push_back({first, end});
        }
    }
    const LengthUnits units = source.Units() != LengthUnits::NotSet ? source.Units() : output.Units();
    PathWalk walk(source.Vertices(), std::move(stretches),
                  units == LengthUnits::Millimetres ? kMatchMillimetres : kMatchInches);
    const double skew = settings.SkewActive() ? static_cast<double>(settings.SkewSine) : 0.0;
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (SceneVertex& vertex : output.Vertices_) {
        vertex.DeltaZ = std::numeric_limits<float>::quiet_NaN();
        vertex.LineAndKind &= ~kSceneTickedBit;
        // The skew sheared X by Y after the depth was taken: undo it to find the source's point.
        const double x = double{vertex.X} + double{vertex.Y} * skew;
        Match match;
        if (!walk.Next(x, vertex.Y, static_cast<SceneMoveKind>((vertex.LineAndKind >> 28) & 3U), match)) {
            continue;
        }
        vertex.DeltaZ = static_cast<float>(double{vertex.Z} - match.Z);
        vertex.LineAndKind |= source.Vertices()[match.Vertex].LineAndKind & kSceneTickedBit;
        minimum = std::min(minimum, vertex.DeltaZ);
        maximum = std::max(maximum, vertex.DeltaZ);
    }
    output.MinDeltaZ_ = minimum <= maximum ? minimum : 0.0F;
    output.MaxDeltaZ_ = minimum <= maximum ? maximum : 0.0F;
}

}  // namespace velmora
