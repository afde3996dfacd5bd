#pragma once
// The clearance check of a warp run: do the moves the run leaves at their own depth stay above
// the surface it lays the cuts on?
//
// The run hands in every move it does not warp as a whole, as the source has it (X and Y before
// the skew, Z as written), with the pass scale and the source line's index and text, and the
// depth of every warped step. Only points above the warp threshold are checked: those are the
// clearance moves, rapids and moves over the threshold, in ticked and unticked segments alike (at
// or below the threshold a point is warped, or a cut the user chose to leave as it is). The
// surface at (x, y) is the threshold's height moved by the surface:
// EvaluateModel(x, y, threshold) * passScale.
//
// A straight move is sampled along its X-Y path at most XYAccuracy apart, in at most
// kClearanceSamples intervals, both ends included; an arc along its true curve the same way (the
// chords of an arc cut into steps lie within a step's sagitta of it). A move from an unknown start
// gives only its end point, a move with an unknown end nothing; a canned-cycle hole gives its
// traverse to the hole at the level it starts from (R when that is higher) and the drop to R. A
// point counts as below the surface when it lies more than kClearanceTolerance below it: closer
// than that, the written numbers (4 decimals) cannot tell. Nothing is ever refused; every checked
// point costs one model evaluation.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ArcInterpolator.h"
#include "engine/ClearanceReport.h"
#include "engine/Interpolation.h"
#include "engine/StepBuffers.h"
#include "gcode/ProgramReader.h"

namespace velmora {

inline constexpr int kClearanceSamples = 2000;
inline constexpr long double kClearanceTolerance = 0.00005L;

using Point3 = std::array<long double, 3>;

class ClearanceCheck {
  public:
    // The model must stay prepared, and alive, while moves are added.
    explicit ClearanceCheck(const InterpolationContext& context);

    // A move as the reader read it, not warped as a whole: a straight move or an arc from its
    // start, a canned-cycle hole, or only its end point when its start is unknown.
    void AddMove(const LineReading& reading, long double passScale, std::int32_t line, std::string_view text);

    // The pieces AddMove is made of, for callers that have no reading (the check's own tests).
    void AddStraight(const Point3& from, const Point3& to, long double passScale, std::int32_t line,
                     std::string_view text);
    void AddPoint(const Point3& at, long double passScale, std::int32_t line, std::string_view text);

    // A warped step's written Z; the steps of an interpolation that StepWarped marks, from to to.
    void AddCut(long double z);
    void AddCuts(const StepBuffers& steps, int from, int to);

    const ClearanceReport& Report() const { return Report_; }

  private:
    void SampleStraight(const Point3& from, const Point3& to, long double passScale);
    void SampleArc(const ArcMove& arc, long double passScale);
    void SamplePoint(const Point3& at, long double passScale);
    void FinishMove(std::int32_t line, std::string_view text);
    int Intervals(long double length) const;

    InterpolationContext Context_;
    ClearanceReport Report_;
    bool MoveChecked_ = false;       // some point of the current move was checked
    long double MoveLowest_ = 0.0L;  // its lowest clearance
    std::vector<bool> LinesBelow_;   // by line index: this line has passed below already
};

}  // namespace velmora
