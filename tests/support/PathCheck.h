#pragma once
// Checks that a warped program follows its source: every point an output move ends at lies on the
// source's toolpath, with Z either kept or put on the surface.
//
// The source is read as a run reads it: the lines of the valid segments in table order, each
// segment once per pass (the roughing passes, and a finishing pass for a fraction), with one
// machine state throughout. Each move from a known start to a known end is a path element: a
// straight piece, or an arc in its plane whose radius is the start's distance from the centre,
// swept from the start's angle to the target's, with the axis across the plane moving evenly (a
// helix). A move from an unknown start gives only its end point; a canned-cycle hole gives its
// point with its Z and R.
//
// The output is read with a reader of its own. The end of every output move whose X, Y and Z are
// all known is taken back through the skew (X + Y * skewSine) and must lie, in X and Y, within the
// tolerance of an element; at the element's positions that close to the point, its depth z must
// give the output's Z either as kept (z) or as put on the surface (EvaluateModel(x, y, z) * scale,
// for the scale of each roughing pass and of the finishing pass), within the tolerance. A hole
// matches a hole only, by its Z and its R. Lines the output passes through verbatim are not
// checked; an output line its reader refuses fails.
//
// An arc ends on its start's circle, at the target's angle: when a program's arcs end off their
// circles (CAM systems round the centre), the X-Y tolerance grows by the largest such gap, up to
// a slack, since the tool stays that far off on the moves after such an arc.
//
// Every position an element takes within the tolerance of the point is tried, so a step of a short
// steep piece is not failed for the four decimals it was written with. Elements are looked up in
// a uniform X-Y grid: the check takes time in proportion to the output and the source. A segment
// the run leaves after fewer passes (nothing of it reaches the surface) only gives the check
// elements that no output point uses.

#include <cstddef>
#include <string>
#include <vector>

#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"

namespace velmora::test {

struct PathCheckOptions {
    long double Passes = 1.0L;        // the run's passes, as its RunSettings hold them
    long double SkewSine = 0.0L;      // the run's skew sine; 0 when the skew is off
    long double Tolerance = 2e-4L;    // in program units, for X, Y and Z alike
    long double ArcEndSlack = 2e-3L;  // the most X and Y tolerance grows by for arcs' ends
    std::size_t FailuresDescribed = 5;
};

struct PathCheckReport {
    std::size_t Moves = 0;                 // output lines read as moves; verbatim machine moves excepted
    std::size_t Checked = 0;               // moves whose end point was checked
    std::vector<std::size_t> FailedLines;  // indices in the output lines, in order
    std::vector<std::string> Failures;     // the first few described: line, point, nearest element

    // "<failed> of <checked> checked points are off the source path", then one failure a line.
    std::string Summary() const;
};

// source and segments as given to the run; output: the warped program's lines; model: the
// registry the run used, still prepared.
PathCheckReport CheckOutputFollowsSource(const std::vector<std::string>& source, const SegmentTable& segments,
                                         const std::vector<std::string>& output, const ModelRegistry& model,
                                         const PathCheckOptions& options);

}  // namespace velmora::test
