#pragma once
// The warp run: a source program in, the warped program out.
//
// The engine owns what lasts from one run to the next: the run settings, the modal position
// (LastX, LastY, LastZ, never reset between runs: a run starts where the previous one ended) and
// the step buffers. Run writes the header comment lines that record the model and the settings,
// then warps every segment of the table, in order, over its roughing passes and its finishing
// pass; a segment's tick decides whether its moves are warped or only cut into steps. The model
// must be prepared before the run. Every 999 source lines the progress callback is called; when
// it answers true the run stops there and returns what it has collected. Nothing is refused: a
// line the engine does not understand is passed along as text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OutputProgram.h"
#include "engine/RunSettings.h"
#include "engine/StepBuffers.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"

namespace velmora {

struct RunProgress {
    int PassIndex = 0;               // roughing pass number, one more during the finishing pass
    std::int32_t LineIndex = 0;      // index of the source line just read
    std::string_view MoveComment;    // the latest move comment of this pass, or empty
    double Fraction = 0.0;           // how far the run is, 0 to 1 (an estimate)
};

// Answers true to abort the run.
using ProgressCallback = std::function<bool(const RunProgress&)>;

// The status text of a progress report: "Pass : <pass> Processing Source Line : <index> : <comment>".
std::string ProgressStatusText(const RunProgress& progress);

struct WarpResult {
    OutputProgram Output;
    long double MinWarpedZ = 1000.0L;  // lowest Z of all step lines, 1000 when none was written
    bool Aborted = false;
};

class WarpEngine {
public:
    RunSettings Settings;

    // Modal position: the programmed end of the latest move, in 64-bit floats.
    double LastX = 0.0;
    double LastY = 0.0;
    double LastZ = 0.0;

    // sourceLines: the program, line by line. segments: the table as last scanned (its line
    // indices may point past the end of an edited text: such lines read as empty). selected[k]:
    // the tick of segment k + 1 (missing entries count as not ticked).
    WarpResult Run(const std::vector<std::string>& sourceLines, const SegmentTable& segments,
                   const std::vector<bool>& selected, const ModelRegistry& model,
                   const ProgressCallback& progress = {});

private:
    StepBuffers Steps_;
};

}  // namespace velmora
