#pragma once
// A program's toolpath as drawable polylines, shared by the window's toolpath view, the picture
// command and the tests.
//
// Built from the program reader (gcode/ProgramReader.h), so it shows exactly the moves a warp run
// reads: straight moves as one segment, arcs sampled along their true curve in every plane, canned
// cycle holes as their traverse, plunge and retract, moves kept as written marked as kept. A line
// whose start is unknown starts a new polyline: nothing is drawn from where the tool might have
// been. Vertices are kept in the order of their lines, so a line's vertices are found by a binary
// search (O(log n)) and a vertex's line is held in the vertex itself.
//
// Memory: 20 bytes a vertex, plus the simplified index lists (a small fraction of the vertices).
// Coordinates are floats in program units (the view needs no more than a micrometre).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gcode/ModalState.h"

namespace velmora {

enum class SceneMoveKind : std::uint8_t {
    Rapid = 0,    // G0: the move arriving at the vertex
    Cut = 1,      // G1, or a canned cycle's feed
    ArcStep = 2,  // a sample along G2/G3
    Kept = 3,     // kept or passed through as written (unknown start, G53/G28..., other axes)
};

struct SceneVertex {
    float X = 0.0F;
    float Y = 0.0F;
    float Z = 0.0F;
    // Output Z less the source's Z at this point (outputs only); NaN where it is not known.
    float DeltaZ = std::numeric_limits<float>::quiet_NaN();
    // Bits 0-27: the index of the source line (0-based) that arrives at this vertex. Bits 28-29:
    // its SceneMoveKind. Bit 30: the line's segment is ticked. Bit 31: the first vertex of a
    // polyline (nothing is drawn to it).
    std::uint32_t LineAndKind = 0;
};
static_assert(sizeof(SceneVertex) == 20);

inline constexpr std::uint32_t kSceneLineMask = (1U << 28) - 1;
inline constexpr std::uint32_t kSceneTickedBit = 1U << 30;
inline constexpr std::uint32_t kScenePolylineStartBit = 1U << 31;
// The index that ends one line strip and starts the next in the simplified lists (primitive restart).
inline constexpr std::uint32_t kSceneRestart = 0xFFFFFFFFU;

struct SceneBounds {
    float MinX = 0.0F, MinY = 0.0F, MinZ = 0.0F;
    float MaxX = 0.0F, MaxY = 0.0F, MaxZ = 0.0F;
    bool Empty = true;
};

// The line where the reading stopped because the program cannot be followed past it: the scene
// holds the moves before it, and nothing after.
struct SceneRefusal {
    std::uint32_t Line = 0;
    std::string Message;  // "line <n> (<text>): <reason>."
};

// How much of the path a drawing takes: every vertex, or the chord-simplified lists for the still
// view (2 micrometres) and for the view while it moves (50 micrometres).
enum class SceneDetail { Full, Still, Moving };

class ToolpathScene {
  public:
    const std::vector<SceneVertex>& Vertices() const { return Vertices_; }
    // Where each polyline starts in Vertices (full detail draws each as one line strip).
    const std::vector<std::uint32_t>& PolylineStarts() const { return PolylineStarts_; }
    // The simplified line strips: indices into Vertices, kSceneRestart between strips. Full detail
    // has no list.
    const std::vector<std::uint32_t>& Indices(SceneDetail detail) const;

    // The vertices [first, last) that the line arrives at, with the start of a polyline the line
    // opens; first == last when it moves nothing. Unless `first` starts a polyline, the line's
    // first move comes from vertex first - 1.
    std::pair<std::uint32_t, std::uint32_t> VerticesOfLine(std::uint32_t line) const;
    std::uint32_t LineOfVertex(std::uint32_t vertex) const {
        return Vertices_[vertex].LineAndKind & kSceneLineMask;
    }
    SceneMoveKind KindOfVertex(std::uint32_t vertex) const {
        return static_cast<SceneMoveKind>((Vertices_[vertex].LineAndKind >> 28) & 3U);
    }

    const SceneBounds& Bounds() const { return Bounds_; }
    // The range of DeltaZ over the vertices where it is known; both 0 when it is nowhere known.
    float MinDeltaZ() const { return MinDeltaZ_; }
    float MaxDeltaZ() const { return MaxDeltaZ_; }
    std::size_t MemoryBytes() const;

    // The units the program runs in, as its reader last knew them (NotSet: the program never says).
    LengthUnits Units() const { return Units_; }
    // Set when the program is refused at a line: the scene ends before it, and is not the whole
    // program.
    const std::optional<SceneRefusal>& Refusal() const { return Refusal_; }
    // The build was stopped before the end of the program: the scene is partial.
    bool Stopped() const { return Stopped_; }
    // Whether the scene shows every move of the program.
    bool Whole() const { return !Stopped_ && !Refusal_; }
    // A warped output opens with this many header lines (comments that record the model and the
    // settings); 0 for a source program.
    std::uint32_t HeaderLines() const { return HeaderLines_; }

  private:
    friend class ToolpathSceneBuilder;
    friend class SceneDeltaZ;
    std::vector<SceneVertex> Vertices_;
    std::vector<std::uint32_t> PolylineStarts_;
    std::vector<std::uint32_t> StillIndices_;
    std::vector<std::uint32_t> MovingIndices_;
    SceneBounds Bounds_;
    float MinDeltaZ_ = 0.0F;
    float MaxDeltaZ_ = 0.0F;
    LengthUnits Units_ = LengthUnits::NotSet;
    std::optional<SceneRefusal> Refusal_;
    bool Stopped_ = false;
    std::uint32_t HeaderLines_ = 0;
};

}  // namespace velmora
