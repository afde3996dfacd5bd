#pragma once
// Builds a program's toolpath scene (scene/ToolpathScene.h) from its lines.
//
// In: the program's lines through an accessor (SceneProgramOf takes a vector of strings or packed
// lines), and, for a source program, its segment table and ticks as a warp run takes them: then
// only the lines of the valid segments are read, in order, each once, as the run reads them; lines
// outside every segment move nothing in the scene. Without a table (a warped output) every line is
// read and nothing is ticked. Lines are read with the program reader (gcode/ProgramReader.h),
// starting with the axes the program sets, as the warp run does.
//
// Out, in program units: straight moves as one vertex at their end (G0 a rapid, anything else a
// cut); arcs in every plane, whole circles included, sampled along their true curve with a chord
// error of at most 2 micrometres (0.0001 in when the program's units are inches or not set), at
// most kMaxArcSamples a move; a canned-cycle hole as its rise to the retract level, traverse, down
// to R, the feed to the hole's bottom and the retract, as the reader gives them (G98 or G99); moves
// kept as written as kept. A move from a start the program has not said opens a new polyline at
// its end, marked kept; so does a move after G92, G52, a new work offset or a tool change, which
// give the same coordinates another meaning. Lines that move the machine its own way (G53,
// G28...) leave no vertex: where the tool goes next is unknown. A refused line ends the scene
// there and says so. The simplified lists are built at the end (scene/SceneSimplify.h).
//
// Nothing is refused for its size but a program of more than 2^28 lines, which ends where the
// line index runs out, as a refusal. progress, when set, is asked every few thousand lines with
// the fraction read; true stops the build, and the scene says it is partial. Lines are parsed on
// other threads while the last ones are read: the line accessor is called from two threads at
// once, so it must only read, and the lines must not change while the build runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/ParseAhead.h"
#include "gcode/ParsedLine.h"
#include "gcode/ProgramReader.h"
#include "gcode/SegmentScan.h"
#include "scene/ToolpathScene.h"

namespace velmora {

inline constexpr int kMaxArcSamples = 1000;
// progress is asked after about this many lines.
inline constexpr std::size_t kSceneProgressLines = 4096;

struct SceneProgram {
    std::size_t LineCount = 0;
    std::function<std::string_view(std::size_t)> Line;  // 0 <= index < LineCount
    const SegmentTable* Segments = nullptr;             // null: every line, none ticked
    const std::vector<bool>* Selected = nullptr;        // the tick of segment k + 1; missing: not ticked
};

// A program's lines for the builder; the lines must outlive the SceneProgram.
template <class Lines>
SceneProgram SceneProgramOf(const Lines& lines, const SegmentTable* segments = nullptr,
                            const std::vector<bool>* selected = nullptr) {
    return {lines.size(), [&lines](std::size_t index) { return std::string_view(lines[index]); }, segments,
            selected};
}

// Answers true to stop; fraction is 0 to 1.
using SceneBuildProgress = std::function<bool(double fraction)>;

class ToolpathSceneBuilder {
  public:
    static ToolpathScene Build(const SceneProgram& program, const SceneBuildProgress& progress = {});

  private:
    explicit ToolpathSceneBuilder(const SceneProgram& program);
    // Reads a batch of parsed lines; false when the scene ends in it.
    bool ReadBatch(const ParseAhead::Batch& batch, ProgramReader& reader);
    std::vector<LineSpan> LinesToRead() const;
    std::array<bool, 3> AxesSet(const std::vector<LineSpan>& ranges,
                                const SceneBuildProgress& progress) const;
    std::string_view LineText(std::int32_t index) const;
    // Reads one line; false when the scene ends at it.
    bool ReadLine(std::uint32_t index, std::string_view text, bool ticked);
    void AddPath(const LineReading& reading, std::uint32_t index, bool ticked);
    void AddArc(const LineReading& reading, std::uint32_t bits);
    void AddHole(const LineReading& reading, std::uint32_t bits);
    // Continues the polyline from `start`, or opens a new one there when the pen is up.
    void MoveFrom(const std::array<double, 3>& start, std::uint32_t bits);
    void AddVertex(double x, double y, double z, std::uint32_t bits);
    void Finish();

    const SceneProgram& Program_;
    ToolpathScene Scene_;
    bool PenDown_ = false;  // the last vertex is where the tool stands, in the current coordinates
};

}  // namespace velmora
