#pragma once
// Checks that a warped program follows its source: every point an output move ends at, or an
// output arc passes, lies on the source's toolpath, with Z either kept or put on the surface and
// never deeper than the source, followed by the surface, allows; and the output passes every point
// of the source's arcs.
//
// The source is read as a run reads it: the lines of the valid segments in table order, each
// segment once per pass (the roughing passes, and a finishing pass for a fraction). Every pass of
// a segment starts in the modal state the segment started in (motion mode, plane, distance modes,
// retract mode, cycle values, units, coordinate system), where the pass before it ended; a segment
// that starts in a canned cycle takes the cycle's start level from where a later pass starts. A
// pass in which no move reaches the threshold is the segment's last, as in the run (which counts
// a move by its ends, an arc out of the X-Y plane by its circle's lowest point, a hole by its
// bottom). Each move from a known start to a known end is a path element (support/PathElement.h):
// a straight piece, or an arc in its plane whose radius is the start's distance from the centre,
// swept from the start's angle to the target's (a whole turn when the reader finds that it ends
// where it starts), with the axis across the plane moving evenly (a helix). A move from an unknown
// start gives only its end point; a canned-cycle hole gives its point with its Z and R.
//
// The output is read with a reader of its own. The end of every output move whose X, Y and Z are
// all known is taken back through the skew (X + Y * skewSine) and must lie, in X and Y, within the
// tolerance of an element; at the element's positions that close to the point, its depth z must
// give the output's Z either as kept (z) or as put on the surface (EvaluateModel(x, y, z) * scale,
// for the scale of each roughing pass and of the finishing pass), within the tolerance. A hole
// matches a hole only, by its Z and its R. Lines the output passes through verbatim are not
// checked; an output line its reader refuses fails.
//
// Drops: where the element that gives an output point stays level or climbs, the point must lie
// no deeper (less the tolerance) than the element's depth there put on the surface, at the
// deepest of the passes' scales, when that depth is at or below the threshold in a ticked segment;
// elsewhere no deeper than the depth itself. A move the run keeps as written (words that must
// happen once, other axes) is never put on the surface; holes, which plunge, are not checked for
// drops. A point is a drop when it matches elements as above and every one of them says so.
//
// Sweep, when XYAccuracy is set: every arc a segment's first pass reads must be passed by the
// output: 33 points along it must each lie within XYAccuracy plus the tolerance, in X and Y, of an
// output move (a straight line from a known start, an arc, or an end point). The run cuts an arc
// into chords of less than two steps, which stray from it by less than a step. (A straight move
// needs no such check: the run always writes its end, and the points it writes on the way lie on
// it.)
//
// Arcs the output writes as arcs, whose ends lie on the path, are followed along their curve: 15
// points along each must lie, in X and Y, within XYAccuracy plus the tolerance plus sqrt(2 R
// tolerance) of a source move (a radius arc near a half circle moves its centre that far when its
// ends move by the tolerance). An arc whose end rounds onto its start is a whole circle to a
// machine, which only this finds.
//
// An arc ends on its start's circle, at the target's angle: when a program's arcs end off their
// circles (CAM systems round the centre), the X-Y tolerance grows by the largest such gap, up to
// a slack, since the tool stays that far off on the moves after such an arc.
//
// Every position an element takes within the tolerance of the point is tried, so a step of a short
// steep piece is not failed for the four decimals it was written with. Elements are looked up in
// a uniform X-Y grid (support/ElementGrid.h): the check takes time in proportion to the output and
// the source.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"

namespace velmora::test {

struct PathCheckOptions {
    long double Passes = 1.0L;          // the run's passes, as its RunSettings hold them
    long double Threshold = 0.0L;       // the run's warp threshold
    long double SkewSine = 0.0L;        // the run's skew sine; 0 when the skew is off
    long double XYAccuracy = 0.0L;      // the run's step length; 0 leaves the sweep check out
    long double Tolerance = 2e-4L;      // in program units, for X, Y and Z alike
    long double ArcEndSlack = 2e-3L;    // the most X and Y tolerance grows by for arcs' ends
    std::size_t FailuresDescribed = 5;  // of the output points, and again of the source moves
};

struct PathCheckReport {
    std::size_t Moves = 0;                   // output lines read as moves; verbatim machine moves excepted
    std::size_t Checked = 0;                 // moves whose end point was checked
    std::vector<std::size_t> FailedLines;    // indices in the output lines, in order
    std::vector<std::size_t> DroppedLines;   // those of FailedLines on the path but too deep
    std::vector<std::int32_t> UnsweptLines;  // source lines whose arc the output does not pass
    std::vector<std::string> Failures;       // the first few described: line, point, element

    bool Passed() const { return FailedLines.empty() && UnsweptLines.empty(); }
    // "<failed> of <checked> checked points are off the source path", how many of them are drops,
    // how many source moves are not swept, then one failure a line.
    std::string Summary() const;
};

// source and segments as given to the run; ticks[k]: the tick of segment k + 1 (missing entries
// count as not ticked); output: the warped program's lines; model: the registry the run used,
// still prepared.
PathCheckReport CheckOutputFollowsSource(const std::vector<std::string>& source, const SegmentTable& segments,
                                         const std::vector<bool>& ticks,
                                         const std::vector<std::string>& output, const ModelRegistry& model,
                                         const PathCheckOptions& options);

}  // namespace velmora::test
