/*
 * Read-side lookups on a finished scene: the index list for a level of detail, the vertices of a
 * source line, and the memory held.
 */
#include "scene/ToolpathScene.h"

#include <algorithm>

namespace velmora {

const std::vector<std::uint32_t>& ToolpathScene::Indices(SceneDetail detail) const {
    // The result is a reference, so the empty list for full detail must outlive the call.
    static const std::vector<std::uint32_t> kNone;
    switch (detail) {
        case SceneDetail::Still:
            return StillIndices_;
        case SceneDetail::Moving:
            return MovingIndices_;
        case SceneDetail::Full:
            break;
    }
    return kNone;
}

std::pair<std::uint32_t, std::uint32_t> ToolpathScene::VerticesOfLine(std::uint32_t line) const {
    // Vertices are in the order of their lines, so the line's vertices are one run found by two
    // binary searches.
    const auto lineOf = [](const SceneVertex& vertex) { return vertex.LineAndKind & kSceneLineMask; };
    const auto first = std::partition_point(Vertices_.begin(), Vertices_.end(),
                                            [&](const SceneVertex& vertex) { return lineOf(vertex) < line; });
    const auto last = std::partition_point(first, Vertices_.end(),
                                           [&](const SceneVertex& vertex) { return lineOf(vertex) <= line; });
    return {static_cast<std::uint32_t>(first - Vertices_.begin()),
            static_cast<std::uint32_t>(last - Vertices_.begin())};
}

// Counts capacity, not size, so reserved but unused room is included.
std::size_t ToolpathScene::MemoryBytes() const {
    return sizeof(*this) + Vertices_.capacity() * sizeof(SceneVertex) +
           (PolylineStarts_.capacity() + StillIndices_.capacity() + MovingIndices_.capacity()) *
               sizeof(std::uint32_t) +
           (Refusal_ ? Refusal_->Message.capacity() : 0);
}

}  // namespace velmora
