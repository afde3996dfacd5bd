// SceneBuffers: a scene's vertex buffer, the compact copies of its simplified lists, and their
// strips.

#include "ui/preview/SceneBuffers.h"

#include <algorithm>
#include <cstddef>

using velmora::SceneDetail;
using velmora::SceneVertex;

// Puts a toolpath scene into one vertex buffer for each level of detail and draws from these
// without sending vertices again. Upload releases the old buffers, stores the scene and fills each
// level's strip lists, which Draw hands to OpenGL in one call. The simplified levels hold
// compacted copies, so Origin and OriginBefore translate a drawn index back to a scene vertex.
// DrawRange works on the full level, whose indices are the scene's own.
int SceneBuffers::UploadCount_ = 0;

// Creates one level's vertex array and buffer and describes the layout of SceneVertex to OpenGL:
// attribute 0 is three floats from X, 1 is DeltaZ and 2 is LineAndKind. Shaders must use the same
// locations.
void SceneBuffers::UploadLevel(QOpenGLFunctions_3_3_Core& gl, Level& level, const SceneVertex* vertices,
                               std::size_t count) {
    level.Drawn = count;
    gl.glGenVertexArrays(1, &level.Vao);
    gl.glBindVertexArray(level.Vao);
    gl.glGenBuffers(1, &level.Buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, level.Buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SceneVertex)), vertices,
                    GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(SceneVertex));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(SceneVertex, X)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(SceneVertex, DeltaZ)));
    gl.glEnableVertexAttribArray(2);
    // The integer form keeps LineAndKind bit for bit. The float form would convert it, and a float
    // cannot hold every 32-bit value.
    gl.glVertexAttribIPointer(2, 1, GL_UNSIGNED_INT, stride,
                              reinterpret_cast<const void*>(offsetof(SceneVertex, LineAndKind)));
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneBuffers::Upload(QOpenGLFunctions_3_3_Core& gl,
                          std::shared_ptr<const velmora::ToolpathScene> scene) {
    // Release also resets Scene_, so it has to run before the new scene is stored. The parameter
    // keeps the scene alive meanwhile, even when it is the one already shown.
    Release(gl);
    Scene_ = std::move(scene);
    if (Empty()) {
        return;
    }
    ++UploadCount_;
    const std::vector<SceneVertex>& vertices = Scene_->Vertices();
    Level& full = Levels_[LevelIndex(SceneDetail::Full)];
    UploadLevel(gl, full, vertices.data(), vertices.size());
    const std::vector<std::uint32_t>& starts = Scene_->PolylineStarts();
    full.StripFirsts.reserve(starts.size());
    full.StripCounts.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uint32_t end =
            i + 1 < starts.size() ? starts[i + 1] : static_cast<std::uint32_t>(vertices.size());
        // A strip needs two vertices. With starts 0, 4, 5 and nine vertices, the strips are 0 to 3
        // and 5 to 8, and the lone vertex 4 gets none.
        if (end > starts[i] + 1) {
            full.StripFirsts.push_back(static_cast<int>(starts[i]));
            full.StripCounts.push_back(static_cast<int>(end - starts[i]));
        }
    }

    for (const SceneDetail detail : {SceneDetail::Still, SceneDetail::Moving}) {
        Level& level = Levels_[LevelIndex(detail)];
        const std::vector<std::uint32_t>& indices = Scene_->Indices(detail);
        std::vector<SceneVertex> kept;
        kept.reserve(indices.size());
        level.Origins.reserve(indices.size());
        int stripFirst = 0;
        // Closes the run of vertices gathered since stripFirst. For indices 7, 9, restart, 12,
        // restart, 15, 20 the strips are (first 0, count 2) and (first 3, count 2); vertex 12
        // stays in the buffer at place 2 without a strip.
        const auto endStrip = [&] {
            const int count = static_cast<int>(kept.size()) - stripFirst;
            if (count > 1) {
                // Strips are added in ascending order of their first vertex, which the binary
                // search in OriginBefore relies on.
                level.StripFirsts.push_back(stripFirst);
                level.StripCounts.push_back(count);
            }
            stripFirst = static_cast<int>(kept.size());
        };
        for (const std::uint32_t index : indices) {
            if (index == velmora::kSceneRestart) {
                endStrip();
            } else if (index < vertices.size()) {
                kept.push_back(vertices[index]);
                level.Origins.push_back(index);
            }
        }
        // The last run may have no restart after it. If it has one, the count here is zero and
        // nothing is added.
        endStrip();
        UploadLevel(gl, level, kept.data(), kept.size());
    }
}

void SceneBuffers::Release(QOpenGLFunctions_3_3_Core& gl) {
    for (Level& level : Levels_) {
        if (level.Buffer != 0) {
            gl.glDeleteBuffers(1, &level.Buffer);
        }
        if (level.Vao != 0) {
            gl.glDeleteVertexArrays(1, &level.Vao);
        }
        // Zeroed names make a second Release harmless, and the emptied lists matter because Upload
        // appends to them.
        level = Level();
    }
    Scene_.reset();
}

std::size_t SceneBuffers::DrawnVertices(SceneDetail detail) const {
    return Empty() ? 0 : Levels_[LevelIndex(detail)].Drawn;
}

void SceneBuffers::Draw(QOpenGLFunctions_3_3_Core& gl, SceneDetail detail) const {
    const Level& level = Levels_[LevelIndex(detail)];
    if (Empty() || level.StripFirsts.empty()) {
        return;
    }
    gl.glBindVertexArray(level.Vao);
    gl.glMultiDrawArrays(GL_LINE_STRIP, level.StripFirsts.data(), level.StripCounts.data(),
                         static_cast<GLsizei>(level.StripFirsts.size()));
    gl.glBindVertexArray(0);
}

std::optional<std::uint32_t> SceneBuffers::Origin(SceneDetail detail, std::uint32_t drawn) const {
    const Level& level = Levels_[LevelIndex(detail)];
    if (Empty() || drawn >= level.Drawn) {
        return std::nullopt;
    }
    return level.Origins.empty() ? drawn : level.Origins[drawn];
}

std::optional<std::uint32_t> SceneBuffers::OriginBefore(SceneDetail detail, std::uint32_t drawn) const {
    const Level& level = Levels_[LevelIndex(detail)];
    if (Empty() || drawn == 0 || drawn >= level.Drawn) {
        return std::nullopt;
    }
    // A strip's first vertex has none before it.
    if (std::binary_search(level.StripFirsts.begin(), level.StripFirsts.end(), static_cast<int>(drawn))) {
        return std::nullopt;
    }
    return Origin(detail, drawn - 1);
}

void SceneBuffers::DrawRange(QOpenGLFunctions_3_3_Core& gl, std::uint32_t first, std::uint32_t last) const {
    if (Empty() || first >= last) {
        return;
    }
    const std::vector<SceneVertex>& vertices = Scene_->Vertices();
    last = std::min<std::uint32_t>(last, static_cast<std::uint32_t>(vertices.size()));
    gl.glBindVertexArray(Levels_[LevelIndex(SceneDetail::Full)].Vao);
    gl.glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
    // Each polyline the range touches is one strip, starting from the vertex the first move leaves.
    const std::vector<std::uint32_t>& starts = Scene_->PolylineStarts();
    std::uint32_t from = first;
    while (from < last) {
        // The first start beyond from is where its polyline ends. With starts 0 and 10 and the
        // range 8 to 13, the first pass draws vertices 7 to 9 and the second 10 to 12, so no line
        // joins 9 to 10.
        auto next = std::upper_bound(starts.begin(), starts.end(), from);
        const std::uint32_t polylineEnd = next == starts.end() ? last : std::min(*next, last);
        const bool startsPolyline = (vertices[from].LineAndKind & velmora::kScenePolylineStartBit) != 0;
        const std::uint32_t stripFirst = (from > 0 && !startsPolyline) ? from - 1 : from;
        // With one vertex there is no line to draw, but the points above already show it.
        if (polylineEnd > stripFirst + 1) {
            gl.glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(stripFirst),
                            static_cast<GLsizei>(polylineEnd - stripFirst));
        }
        from = polylineEnd;
    }
    gl.glBindVertexArray(0);
}
