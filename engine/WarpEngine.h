#pragma once
// The warp run: a source program in, the warped program out.
//
// The engine owns the run settings and the step buffers. Run first checks the whole program
// (gcode/ProgramCheck.h): a program it cannot follow is refused, with the line named, and gives
// no output. Otherwise it writes the header comment lines that record the model and the
// settings, then warps every segment of the table, in order, over its roughing passes and its
// finishing pass; a segment's tick decides whether its moves are warped or only cut into steps.
// Lines are read with the machine's modal state (gcode/ProgramReader.h), starting afresh each
// run: every written move takes the tool where its source line does, with only Z changed by the
// surface (and X by the skew); lines that move the machine in other ways pass through verbatim.
// The model must be prepared before the run. Every 999 source lines the progress callback is
// called; when it answers true the run stops there and returns what it has collected.
//
// With a height map attached to the registry the map is converted into the program's units (as
// the check finds them), recorded in the header, and every warped point must lie where the map's
// outside policy allows: the first line with a point beyond it is refused (with a sink, what was
// handed out before stays handed out; the front ends write files atomically). Steps are cut short
// enough that none passes a whole cell of the map. A program whose header records a map already
// is refused unless WarpAgainWithMap is set.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClearanceReport.h"
#include "engine/OutputProgram.h"
#include "engine/RunSettings.h"
#include "engine/StepBuffers.h"
#include "gcode/ProgramCheck.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"

namespace velmora {

struct RunProgress {
    int PassIndex = 0;             // roughing pass number, one more during the finishing pass
    std::int32_t LineIndex = 0;    // index of the source line just read
    std::string_view MoveComment;  // the latest move comment of this pass, or empty
    double Fraction = 0.0;         // how far the run is, 0 to 1 (an estimate)
};

// Answers true to abort the run.
using ProgressCallback = std::function<bool(const RunProgress&)>;

// The status text of a progress report: "Pass : <pass> Processing Source Line : <index> : <comment>".
std::string ProgressStatusText(const RunProgress& progress);

// What a height map did in a run: the range of the corrections it applied and of the warped depths.
struct MapReport {
    bool Applied = false;    // a map was attached and the run was not refused
    std::size_t Points = 0;  // warped points written
    long double LowestCorrection = 0.0L;
    long double HighestCorrection = 0.0L;
    long double LowestWarpedZ = 0.0L;
    long double HighestWarpedZ = 0.0L;
};

// "Height map corrections from <lowest> to <highest>; warped Z from <lowest> to <highest>".
std::string MapReportText(const MapReport& report);

struct WarpResult {
    OutputProgram Output;              // empty when the program was refused
    long double MinWarpedZ = 1000.0L;  // lowest Z of all step lines, 1000 when none was written
    bool Aborted = false;
    ProgramCheckReport Check;  // what the program holds; its Refusal says why nothing ran
    AxisPosition EndPosition;  // the source position after the last line read
    // How the moves left at their own depth clear the surface, and the lowest cut
    // (engine/ClearanceCheck.h); empty when the program was refused.
    ClearanceReport Clearance;
    MapReport Map;  // only with a height map
};

class WarpEngine {
  public:
    RunSettings Settings;
    // When set, the output is handed to it in pieces while the run makes it (nothing of a refused
    // program), and the result's Output.Text ends empty; its LineCount still counts every line.
    // The sink may throw to stop the run; the exception reaches Run's caller.
    OutputSink Sink;
    // When set, asked now and then while the program is checked (true ends the run there as
    // aborted, with no output) and, with a sink, each time a piece of output is handed to it (true
    // ends the run as aborted after that piece, which ends with a whole line).
    CheckStopRequest StopRequested;
    // A program already warped with a height map (its header says so) is warped again with one
    // only when this is set.
    bool WarpAgainWithMap = false;
    // When set, and the run reads each line once (one pass), the check is made from the run's own
    // reading instead of a reading of its own first: the program is read once, not twice. A
    // refused program gets the same report and no Output, but the lines written before its
    // refused line have gone to the sink: set this only where the caller throws those away (a
    // temporary file it does not commit). What a whole run writes is the same either way.
    bool CheckWhileRunning = false;
    // Threads that compute the steps of long moves; the output is the same for any number. 0: one
    // a core, at most kMaxDefaultStepThreads. A height map over a triangulation runs on one.
    int Threads = 0;
    static constexpr unsigned kMaxDefaultStepThreads = 4;

    // sourceLines: the program, line by line. segments: the table as last scanned (its line
    // indices may point past the end of an edited text: such lines read as empty). selected[k]:
    // the tick of segment k + 1 (missing entries count as not ticked).
    WarpResult Run(ProgramLines sourceLines, const SegmentTable& segments, const std::vector<bool>& selected,
                   const ModelRegistry& model, const ProgressCallback& progress = {});

    // The threads a run with this model takes.
    int StepThreadsFor(const ModelRegistry& model) const;

  private:
    StepBuffers Steps_;
};

}  // namespace velmora
