#include "scene/ToolpathSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <utility>

#include "engine/ArcInterpolator.h"
#include "gcode/LineCodec.h"
#include "gcode/LineWords.h"
#include "gcode/ParseAhead.h"
#include "gcode/ProgramCheck.h"
#include "scene/SceneSimplify.h"
#include "util/LargeBuffer.h"

namespace velmora {
namespace {

// The axes a program sets are nearly always all set within its first lines: those are read first,
// and the whole program only when they do not set all three.
constexpr std::size_t kAxesPrefixLines = 4096;

constexpr double kArcChordMillimetres = 0.002;
constexpr double kArcChordInches = 0.0001;

std::uint32_t KindBits(SceneMoveKind kind) {
    return static_cast<std::uint32_t>(kind) << 28;
}

bool IsArcMotion(MotionMode motion) {
    return motion == MotionMode::Clockwise || motion == MotionMode::CounterClockwise;
}

// Samples of an arc of this radius and sweep so that no chord leaves the curve by more than the
// tolerance.
int ArcSamples(double radius, double sweep, double tolerance) {
    if (!(radius > tolerance) || !(sweep > 0.0)) {
        return 1;
    }
    const double stepAngle = 2.0 * std::acos(1.0 - tolerance / radius);
    const double samples = std::ceil(sweep / stepAngle);
    if (!(samples >= 1.0)) {
        return 1;
    }
    return samples > kMaxArcSamples ? kMaxArcSamples : static_cast<int>(samples);
}

}  // namespace

ToolpathScene ToolpathSceneBuilder::Build(const SceneProgram& program, const SceneBuildProgress& progress) {
    ToolpathSceneBuilder builder(program);
    const std::vector<LineSpan> ranges = builder.LinesToRead();
    std::size_t total = 0;
    for (const LineSpan& range : ranges) {
        total += static_cast<std::size_t>(range.Last - range.First + 1);
    }
    builder.Scene_.Vertices_.reserve(total + total / 8 + 16);
    // Millions of vertices are written once each: in large pages, the first touch of the
    // buffer costs a few hundred faults instead of tens of thousands.
    AdviseLargeBuffer(builder.Scene_.Vertices_.data(),
                      builder.Scene_.Vertices_.capacity() * sizeof(SceneVertex));
    ProgramReader reader(builder.AxesSet(ranges, progress));

    // Lines are parsed and their words read on two other threads while this one reads them.
    ParseAhead parsed(ranges, [&builder](std::int32_t index) { return builder.LineText(index); });
    std::size_t read = 0;
    std::size_t nextAsk = 0;
    while (const ParseAhead::Batch* batch = parsed.Next()) {
        if (progress && read >= nextAsk) {
            nextAsk = read + kSceneProgressLines;
            if (progress(total > 0 ? static_cast<double>(read) / static_cast<double>(total) : 1.0)) {
                builder.Scene_.Stopped_ = true;
                break;
            }
        }
        if (!builder.ReadBatch(*batch, reader)) {
            break;
        }
        read += batch->Count;
    }
    builder.Finish();
    return std::move(builder.Scene_);
}

bool ToolpathSceneBuilder::ReadBatch(const ParseAhead::Batch& batch, ProgramReader& reader) {
    for (std::size_t k = 0; k < batch.Count; ++k) {
        const std::int32_t c = batch.Indices[k];
        const auto index = static_cast<std::uint32_t>(c);
        if (index > kSceneLineMask) {
            Scene_.Refusal_ =
                SceneRefusal{index, "the program has more lines than the toolpath view can show"};
            return false;
        }
        const LineReading reading = reader.Read(batch.Lines[k], batch.Words[k]);
        if (reading.Kind == LineKind::Refused) {
            Scene_.Refusal_ =
                SceneRefusal{index, ProgramRefusal{c, std::string(LineText(c)), reading.Problem}.Message()};
            return false;
        }
        if (Scene_.Units_ == LengthUnits::NotSet) {
            Scene_.Units_ = reader.State().Units;
        }
        AddPath(reading, index, batch.Ticked[k]);
    }
    return true;
}

ToolpathSceneBuilder::ToolpathSceneBuilder(const SceneProgram& program) : Program_(program) {}

std::vector<LineSpan> ToolpathSceneBuilder::LinesToRead() const {
    std::vector<LineSpan> ranges;
    if (Program_.Segments == nullptr) {
        if (Program_.LineCount > 0) {
            const auto last = static_cast<std::int32_t>(
                std::min<std::size_t>(Program_.LineCount, std::numeric_limits<std::int32_t>::max()) - 1);
            ranges.push_back({0, last, false});
        }
        return ranges;
    }
    const SegmentTable& segments = *Program_.Segments;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const CodeSegment& segment = segments[k];
        if (!segment.Valid || segment.LastLine < segment.FirstLine) {
            continue;
        }
        const bool ticked =
            Program_.Selected != nullptr && k < Program_.Selected->size() && (*Program_.Selected)[k];
        ranges.push_back({segment.FirstLine, segment.LastLine, ticked});
    }
    return ranges;
}

std::string_view ToolpathSceneBuilder::LineText(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Program_.LineCount) {
        return {};  // a table may point past the end of an edited text
    }
    return Program_.Line(static_cast<std::size_t>(index));
}

std::array<bool, 3> ToolpathSceneBuilder::AxesSet(const std::vector<LineSpan>& ranges,
                                                  const SceneBuildProgress& progress) const {
    // The reading is sequential, so the axes set by the first lines are set by the whole program
    // too: once a prefix sets all three, the rest cannot change the answer.
    std::vector<std::string_view> lines;
    std::size_t limit = kAxesPrefixLines;
    const auto stop = [&progress] { return progress && progress(0.0); };
    for (;;) {
        lines.clear();
        bool whole = true;
        for (const LineSpan& range : ranges) {
            for (std::int32_t c = range.First; c <= range.Last; ++c) {
                if (lines.size() == limit) {
                    whole = false;
                    break;
                }
                lines.push_back(LineText(c));
            }
            if (!whole) {
                break;
            }
        }
        const std::array<bool, 3> set = AxesSetByProgram(lines, stop);
        if (whole || (set[0] && set[1] && set[2])) {
            return set;
        }
        limit *= 16;
    }
}

void ToolpathSceneBuilder::AddPath(const LineReading& reading, std::uint32_t index, bool ticked) {
    const std::uint32_t lineBits = index | (ticked ? kSceneTickedBit : 0U);
    switch (reading.Kind) {
        case LineKind::NoMotion:
            if (reading.SetsPosition || reading.ChangesOrigin) {
                PenDown_ = false;
            }
            return;
        case LineKind::MachineMove:
        case LineKind::Refused:
            PenDown_ = false;
            return;
        default:
            break;
    }
    if (reading.Kind == LineKind::CycleHole) {
        AddHole(reading, lineBits);
    } else if (!reading.EndsKnown()) {
        PenDown_ = false;
    } else if (!reading.StartsKnown()) {
        // Nothing is drawn from where the tool might have been: the move shows as its end.
        PenDown_ = false;
        AddVertex(static_cast<double>(reading.Target[kAxisX]), static_cast<double>(reading.Target[kAxisY]),
                  static_cast<double>(reading.Target[kAxisZ]), lineBits | KindBits(SceneMoveKind::Kept));
    } else {
        const bool kept = reading.Kind == LineKind::KeptMove;
        const bool arc = IsArcMotion(reading.Motion);
        const SceneMoveKind kind = kept                                  ? SceneMoveKind::Kept
                                   : arc                                 ? SceneMoveKind::ArcStep
                                   : reading.Motion == MotionMode::Rapid ? SceneMoveKind::Rapid
                                                                         : SceneMoveKind::Cut;
        const std::uint32_t bits = lineBits | KindBits(kind);
        MoveFrom(reading.Start.Value, bits);
        if (arc) {
            AddArc(reading, bits);
        } else {
            AddVertex(static_cast<double>(reading.Target[kAxisX]),
                      static_cast<double>(reading.Target[kAxisY]),
                      static_cast<double>(reading.Target[kAxisZ]), bits);
        }
    }
    if (reading.SetsPosition || reading.ChangesOrigin) {
        PenDown_ = false;
    }
}

void ToolpathSceneBuilder::AddArc(const LineReading& reading, std::uint32_t bits) {
    ArcMove move;
    move.Plane = reading.Plane;
    move.Clockwise = reading.Clockwise;
    move.Start = {reading.Start.Value[kAxisX], reading.Start.Value[kAxisY], reading.Start.Value[kAxisZ]};
    move.Target = reading.Target;
    move.CentreOffset = reading.Centre;
    move.WholeTurn = reading.WholeCircle;
    const ArcPath path = ArcPathOf(move);
    const double radius = static_cast<double>(path.Radius);
    const double sweep = static_cast<double>(path.Sweep);
    const double tolerance =
        Scene_.Units_ == LengthUnits::Millimetres ? kArcChordMillimetres : kArcChordInches;
    const int samples = ArcSamples(radius, sweep, tolerance);
    // In double precision: a float vertex needs no more, and this runs for every sample.
    const double centreU = static_cast<double>(path.CentreU);
    const double centreV = static_cast<double>(path.CentreV);
    const double startAngle = static_cast<double>(path.StartAngle);
    const double startW = static_cast<double>(path.StartW);
    const double endW = static_cast<double>(path.EndW);
    const double direction = path.Clockwise ? -1.0 : 1.0;
    std::array<double, 3> point{};
    for (int k = 1; k < samples; ++k) {
        const double t = static_cast<double>(k) / samples;
        const double a = startAngle + direction * t * sweep;
        point[path.Axes.U] = centreU + radius * std::cos(a);
        point[path.Axes.V] = centreV + radius * std::sin(a);
        point[path.Axes.W] = startW + t * (endW - startW);
        AddVertex(point[0], point[1], point[2], bits);
    }
    // The last sample is the end as the reader has it, where the next move starts.
    AddVertex(static_cast<double>(reading.Target[kAxisX]), static_cast<double>(reading.Target[kAxisY]),
              static_cast<double>(reading.Target[kAxisZ]), bits);
}

void ToolpathSceneBuilder::AddHole(const LineReading& reading, std::uint32_t bits) {
    if (!reading.TargetKnown[kAxisX] || !reading.TargetKnown[kAxisY]) {
        PenDown_ = false;
        return;
    }
    const double x = static_cast<double>(reading.Target[kAxisX]);
    const double y = static_cast<double>(reading.Target[kAxisY]);
    const double r = static_cast<double>(reading.HoleR);
    const double bottom = static_cast<double>(reading.HoleZ);
    const std::uint32_t rapid = bits | KindBits(SceneMoveKind::Rapid);
    if (reading.StartsKnown()) {
        // Up to R first when the tool stands below it, across, down to R. The rise is written even
        // when it is nothing, so that every hole has the same vertices, source and output alike.
        const std::array<double, 3>& start = reading.Start.Value;
        const double level = std::max(start[kAxisZ], r);
        MoveFrom(start, rapid);
        AddVertex(start[kAxisX], start[kAxisY], level, rapid);
        AddVertex(x, y, level, rapid);
        AddVertex(x, y, r, rapid);
    } else {
        PenDown_ = false;
        AddVertex(x, y, r, bits | KindBits(SceneMoveKind::Kept));
    }
    AddVertex(x, y, bottom, bits | KindBits(SceneMoveKind::Cut));
    // The reader leaves the tool at the retract level of G98 or G99.
    const double retract = static_cast<double>(reading.Target[kAxisZ]);
    if (reading.TargetKnown[kAxisZ]) {
        AddVertex(x, y, retract, rapid);
    } else {
        PenDown_ = false;
    }
}

void ToolpathSceneBuilder::MoveFrom(const std::array<double, 3>& start, std::uint32_t bits) {
    if (!PenDown_) {
        AddVertex(start[kAxisX], start[kAxisY], start[kAxisZ], bits);
    }
}

void ToolpathSceneBuilder::AddVertex(double x, double y, double z, std::uint32_t bits) {
    std::vector<SceneVertex>& vertices = Scene_.Vertices_;
    if (!PenDown_) {
        bits |= kScenePolylineStartBit;
        Scene_.PolylineStarts_.push_back(static_cast<std::uint32_t>(vertices.size()));
        PenDown_ = true;
    }
    vertices.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                        std::numeric_limits<float>::quiet_NaN(), bits});
}

void ToolpathSceneBuilder::Finish() {
    ToolpathScene& scene = Scene_;
    std::vector<SceneVertex>& vertices = scene.Vertices_;
    // An output fits what was reserved; arcs may have made a source grow well past it.
    if (vertices.capacity() - vertices.size() > vertices.size() / 4 + 4096) {
        vertices.shrink_to_fit();
    }
    // The two lists are independent: the still one is made on a second thread.
    std::future<std::vector<std::uint32_t>> still =
        std::async(std::launch::async, SimplifiedStrips, std::cref(vertices),
                   std::cref(scene.PolylineStarts_), SimplifyTolerance(SceneDetail::Still, scene.Units_));
    scene.MovingIndices_ = SimplifiedStrips(vertices, scene.PolylineStarts_,
                                            SimplifyTolerance(SceneDetail::Moving, scene.Units_));
    SceneBounds bounds;
    for (const SceneVertex& vertex : vertices) {
        if (!std::isfinite(vertex.X) || !std::isfinite(vertex.Y) || !std::isfinite(vertex.Z)) {
            continue;
        }
        if (bounds.Empty) {
            bounds = {vertex.X, vertex.Y, vertex.Z, vertex.X, vertex.Y, vertex.Z, false};
            continue;
        }
        bounds.MinX = std::min(bounds.MinX, vertex.X);
        bounds.MinY = std::min(bounds.MinY, vertex.Y);
        bounds.MinZ = std::min(bounds.MinZ, vertex.Z);
        bounds.MaxX = std::max(bounds.MaxX, vertex.X);
        bounds.MaxY = std::max(bounds.MaxY, vertex.Y);
        bounds.MaxZ = std::max(bounds.MaxZ, vertex.Z);
    }
    scene.Bounds_ = bounds;
    scene.StillIndices_ = still.get();
    scene.StillIndices_.shrink_to_fit();
    scene.MovingIndices_.shrink_to_fit();
}

}  // namespace velmora
