/*
 * Samples points along the moves a warp run leaves unwarped and records how near they come to the
 * warped surface. The sampling methods feed SamplePoint, which keeps the current move's lowest
 * clearance in MoveLowest_ and MoveChecked_; FinishMove then carries it into Report_ and resets
 * the flag. FinishMove must therefore follow each sampled move, or the samples of two moves would
 * merge under one line. Depths of warped steps take a separate path through AddCut into the
 * report's cut fields.
 */
#include "engine/ClearanceCheck.h"

#include <algorithm>
#include <cmath>

#include "engine/Threshold.h"
#include "gcode/ProgramCheck.h"

namespace velmora {

ClearanceCheck::ClearanceCheck(const InterpolationContext& context) : Context_(context) {}

void ClearanceCheck::AddMove(const LineReading& reading, long double passScale, std::int32_t line,
                             std::string_view text) {
    const Point3 start{reading.Start.Value[kAxisX], reading.Start.Value[kAxisY], reading.Start.Value[kAxisZ]};
    const Point3& target = reading.Target;
    switch (reading.Kind) {
        case LineKind::CycleHole: {
            if (!reading.TargetKnown[kAxisX] || !reading.TargetKnown[kAxisY]) {
                return;
            }
            const Point3 atR{target[kAxisX], target[kAxisY], reading.HoleR};
            if (reading.StartsKnown()) {
                // The machine goes up to R first when it starts below it, then across, then down to R.
                const long double level = std::max<long double>(start[kAxisZ], reading.HoleR);
                // With a start at Z 10 and R 2 the traverse is sampled at 10 and the drop ends at
                // 2; with a start at Z 1 and R 5 the traverse is at 5 and the drop has no height.
                const Point3 across{target[kAxisX], target[kAxisY], level};
                SampleStraight({start[kAxisX], start[kAxisY], level}, across, passScale);
                SampleStraight(across, atR, passScale);
            } else {
                SamplePoint(atR, passScale);
            }
            break;
        }
        case LineKind::Straight:
        case LineKind::Arc:
        case LineKind::KeptMove: {
            if (!reading.EndsKnown()) {
                return;
            }
            // Motion decides the shape, because KeptMove shares this branch and its kind alone
            // does not tell a line from a curve.
            const bool arc =
                reading.Motion == MotionMode::Clockwise || reading.Motion == MotionMode::CounterClockwise;
            if (!reading.StartsKnown()) {
                SamplePoint(target, passScale);
            } else if (arc) {
                SampleArc({reading.Plane, reading.Clockwise, start, target, reading.Centre}, passScale);
            } else {
                SampleStraight(start, target, passScale);
            }
            break;
        }
        default:
            return;  // nothing moves, or the machine moves its own way
    }
    FinishMove(line, text);
}

void ClearanceCheck::AddStraight(const Point3& from, const Point3& to, long double passScale,
                                 std::int32_t line, std::string_view text) {
    SampleStraight(from, to, passScale);
    FinishMove(line, text);
}

void ClearanceCheck::AddPoint(const Point3& at, long double passScale, std::int32_t line,
                              std::string_view text) {
    SamplePoint(at, passScale);
    FinishMove(line, text);
}

void ClearanceCheck::AddCut(long double z) {
    // LowestCut starts at 0, so without the CutWritten test a run whose cuts all lie at 0.3 would
    // report 0.
    if (!Report_.CutWritten || z < Report_.LowestCut) {
        Report_.LowestCut = z;
    }
    Report_.CutWritten = true;
}

void ClearanceCheck::AddCuts(const StepBuffers& steps, int from, int to) {
    for (int s = from; s <= to; ++s) {
        if (steps.StepWarped[static_cast<std::size_t>(s)]) {
            AddCut(steps.StepZ[static_cast<std::size_t>(s)]);
        }
    }
}

int ClearanceCheck::Intervals(long double length) const {
    // At an accuracy of 1, a length of 2.5 gives 3 intervals, a length of 0 gives 1, and 5000 is
    // capped at 2000, which spaces the samples 2.5 apart.
    const long double count = std::ceil(length / Context_.XYAccuracy);
    if (!(count >= 1.0L)) {  // also catches NaN
        return 1;
    }
    return count > kClearanceSamples ? kClearanceSamples : static_cast<int>(count);
}

void ClearanceCheck::SampleStraight(const Point3& from, const Point3& to, long double passScale) {
    const long double threshold = Context_.WarpThreshold;
    if (AtOrBelowThreshold(from[kAxisZ], threshold) && AtOrBelowThreshold(to[kAxisZ], threshold)) {
        return;  // Z runs straight between the ends: no point of the move lies above the threshold
    }
    const long double dX = to[kAxisX] - from[kAxisX];
    const long double dY = to[kAxisY] - from[kAxisY];
    const long double dZ = to[kAxisZ] - from[kAxisZ];
    const int intervals = Intervals(std::sqrt(dX * dX + dY * dY));
    for (int k = 0; k < intervals; ++k) {
        // Each sample from the start and its index, so that nothing adds up along a long move.
        const long double t = static_cast<long double>(k) / intervals;
        SamplePoint({from[kAxisX] + t * dX, from[kAxisY] + t * dY, from[kAxisZ] + t * dZ}, passScale);
    }
    SamplePoint(to, passScale);
}

void ClearanceCheck::SampleArc(const ArcMove& arc, long double passScale) {
    const ArcPath path = ArcPathOf(arc);
    // The end depths settle it only when Z is the arc's axis; in the other planes Z follows the
    // curve and can rise above both ends.
    if (path.Axes.W == kAxisZ && path.StartW <= Context_.WarpThreshold &&
        path.EndW <= Context_.WarpThreshold) {
        return;  // an X-Y arc whose Z stays at or below the threshold all along
    }
    // Arc length plus travel along the axis is never shorter than the helix itself, so the spacing
    // stays within the accuracy until the cap: radius 10, half a turn and a rise of 2 give 33.4,
    // so 34 intervals at an accuracy of 1.
    const int intervals = Intervals(path.Radius * path.Sweep + std::fabs(path.EndW - path.StartW));
    for (int k = 0; k <= intervals; ++k) {
        SamplePoint(path.PointAt(static_cast<long double>(k) / intervals), passScale);
    }
}

void ClearanceCheck::SamplePoint(const Point3& at, long double passScale) {
    const long double threshold = Context_.WarpThreshold;
    if (AtOrBelowThreshold(at[kAxisZ], threshold)) {
        return;
    }
    const long double surface = Context_.Model.EvaluateModel(at[kAxisX], at[kAxisY], threshold) * passScale;
    const long double clearance = at[kAxisZ] - surface;
    // A NaN stored first would stay, because no later clearance compares less than it, and the
    // whole move would be judged by it.
    if (!std::isfinite(clearance)) {
        return;
    }
    if (!MoveChecked_ || clearance < MoveLowest_) {
        MoveLowest_ = clearance;
    }
    MoveChecked_ = true;
}

void ClearanceCheck::FinishMove(std::int32_t line, std::string_view text) {
    if (!MoveChecked_) {
        return;
    }
    // Clearing the flag is enough: the next move's first checked point overwrites MoveLowest_
    // whatever it holds.
    MoveChecked_ = false;
    if (!Report_.Checked || MoveLowest_ < Report_.LowestClearance) {
        Report_.LowestClearance = MoveLowest_;
        Report_.LowestClearanceLine = line;
    }
    Report_.Checked = true;
    // A clearance of -0.00004 still passes as clear, while -0.00006 goes on to be counted.
    if (!(MoveLowest_ < -kClearanceTolerance)) {
        return;
    }
    const long double depth = -MoveLowest_;
    if (Report_.Deepest.Line < 0 || depth > Report_.Deepest.Depth) {
        Report_.Deepest = {line, depth, ShownLine(text)};
    }
    // Passes read a line again: it counts once, with the deepest of its readings.
    if (line >= 0) {
        const auto index = static_cast<std::size_t>(line);
        if (index >= LinesBelow_.size()) {
            LinesBelow_.resize(index + 1);
        }
        if (LinesBelow_[index]) {
            // A line that came after the list was full finds no match here, so its deeper reading
            // can reach Deepest but not the list.
            for (ClearanceLine& shown : Report_.FirstLines) {
                if (shown.Line == line) {
                    shown.Depth = std::max(shown.Depth, depth);
                }
            }
            return;
        }
        LinesBelow_[index] = true;
    }
    ++Report_.LinesBelow;
    if (Report_.FirstLines.size() < kClearanceLinesShown) {
        Report_.FirstLines.push_back({line, depth, ShownLine(text)});
    }
}

}  // namespace velmora
