#pragma once
// The warp's change in Z on a warped output's scene: at each output vertex, the output's Z less
// the source's Z at the same point of the path.
//
// In: the output's scene (built from the output's lines without a table), the scene of the source
// it was warped from (built with the run's segment table and ticks), the run's table, settings and
// model. The output's moves follow the source's in order: each valid segment once per pass, each
// move cut into steps along the source's path, X sheared by the skew. The walk goes along both
// together: each output vertex, its skew undone, is matched to the first point of the source path
// at or after the last match, within a small X-Y tolerance (0.005 mm, 0.0002 in), and takes the
// difference from the source's Z there (interpolated along the move) and the source vertex's tick.
// A point is matched only to a move of its own kind (an arc may have been cut into straight
// steps), and a vertical run of the source (a plunge, a hole) vertex by vertex. A segment none of
// whose vertices lies at or below the threshold is taken once, as the run gives it no further
// passes. Where no point matches (a move the source could not draw, such as the first of a later
// pass whose start the source did not know), DeltaZ stays NaN and the vertex unticked: the walk
// never guesses, and takes up the source again at the next vertex that matches within a few moves.
//
// Out: the output scene's DeltaZ, ticks, DeltaZ range and header line count (the comment lines
// that open every output and record the model and the settings).

#include <cstdint>

#include "engine/RunSettings.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"
#include "scene/ToolpathScene.h"

namespace velmora {

class SceneDeltaZ {
  public:
    static void Attach(ToolpathScene& output, const ToolpathScene& source, const SegmentTable& segments,
                       const RunSettings& settings, const ModelRegistry& model);
};

// The number of header lines a run with this model and these settings opens its output with.
std::uint32_t RunHeaderLineCount(const ModelRegistry& model, const RunSettings& settings);

}  // namespace velmora
