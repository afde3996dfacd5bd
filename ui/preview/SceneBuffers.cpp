// SceneBuffers: a scene's vertex buffer, its two simplified index lists and the strips of full
// detail.

#include "ui/preview/SceneBuffers.h"

#include <algorithm>
#include <cstddef>

using velmora::SceneDetail;
using velmora::SceneVertex;

int SceneBuffers::UploadCount_ = 0;

namespace {

void UploadIndices(QOpenGLFunctions_3_3_Core& gl, unsigned buffer,
                   const std::vector<std::uint32_t>& indices) {
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                    indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
}

}  // namespace

void SceneBuffers::Upload(QOpenGLFunctions_3_3_Core& gl,
                          std::shared_ptr<const velmora::ToolpathScene> scene) {
    Release(gl);
    Scene_ = std::move(scene);
    if (Empty()) {
        return;
    }
    ++UploadCount_;
    const std::vector<SceneVertex>& vertices = Scene_->Vertices();
    gl.glGenVertexArrays(1, &Vao_);
    gl.glBindVertexArray(Vao_);
    gl.glGenBuffers(1, &Vertices_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, Vertices_);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SceneVertex)),
                    vertices.data(), GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(SceneVertex));
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(SceneVertex, X)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(offsetof(SceneVertex, DeltaZ)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribIPointer(2, 1, GL_UNSIGNED_INT, stride,
                              reinterpret_cast<const void*>(offsetof(SceneVertex, LineAndKind)));
    // The element buffer bound last stays bound to the vertex array; the draws bind the one they use.
    gl.glGenBuffers(1, &StillIndices_);
    UploadIndices(gl, StillIndices_, Scene_->Indices(SceneDetail::Still));
    gl.glGenBuffers(1, &MovingIndices_);
    UploadIndices(gl, MovingIndices_, Scene_->Indices(SceneDetail::Moving));
    gl.glBindVertexArray(0);

    const std::vector<std::uint32_t>& starts = Scene_->PolylineStarts();
    StripFirsts_.clear();
    StripCounts_.clear();
    StripFirsts_.reserve(starts.size());
    StripCounts_.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::uint32_t end =
            i + 1 < starts.size() ? starts[i + 1] : static_cast<std::uint32_t>(vertices.size());
        if (end > starts[i] + 1) {
            StripFirsts_.push_back(static_cast<int>(starts[i]));
            StripCounts_.push_back(static_cast<int>(end - starts[i]));
        }
    }
}

void SceneBuffers::Release(QOpenGLFunctions_3_3_Core& gl) {
    for (unsigned* buffer : {&Vertices_, &StillIndices_, &MovingIndices_}) {
        if (*buffer != 0) {
            gl.glDeleteBuffers(1, buffer);
            *buffer = 0;
        }
    }
    if (Vao_ != 0) {
        gl.glDeleteVertexArrays(1, &Vao_);
        Vao_ = 0;
    }
    Scene_.reset();
    StripFirsts_.clear();
    StripCounts_.clear();
}

std::size_t SceneBuffers::DrawnVertices(SceneDetail detail) const {
    if (Empty()) {
        return 0;
    }
    return detail == SceneDetail::Full ? Scene_->Vertices().size() : Scene_->Indices(detail).size();
}

void SceneBuffers::Draw(QOpenGLFunctions_3_3_Core& gl, SceneDetail detail) const {
    if (Empty()) {
        return;
    }
    gl.glBindVertexArray(Vao_);
    if (detail == SceneDetail::Full) {
        if (!StripFirsts_.empty()) {
            gl.glMultiDrawArrays(GL_LINE_STRIP, StripFirsts_.data(), StripCounts_.data(),
                                 static_cast<GLsizei>(StripFirsts_.size()));
        }
    } else {
        const std::vector<std::uint32_t>& indices = Scene_->Indices(detail);
        if (!indices.empty()) {
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                            detail == SceneDetail::Still ? StillIndices_ : MovingIndices_);
            gl.glEnable(GL_PRIMITIVE_RESTART);
            gl.glPrimitiveRestartIndex(velmora::kSceneRestart);
            gl.glDrawElements(GL_LINE_STRIP, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
            gl.glDisable(GL_PRIMITIVE_RESTART);
        }
    }
    gl.glBindVertexArray(0);
}

void SceneBuffers::DrawRange(QOpenGLFunctions_3_3_Core& gl, std::uint32_t first, std::uint32_t last) const {
    if (Empty() || first >= last) {
        return;
    }
    const std::vector<SceneVertex>& vertices = Scene_->Vertices();
    last = std::min<std::uint32_t>(last, static_cast<std::uint32_t>(vertices.size()));
    gl.glBindVertexArray(Vao_);
    gl.glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
    // Each polyline the range touches is one strip, starting from the vertex the first move leaves.
    const std::vector<std::uint32_t>& starts = Scene_->PolylineStarts();
    std::uint32_t from = first;
    while (from < last) {
        auto next = std::upper_bound(starts.begin(), starts.end(), from);
        const std::uint32_t polylineEnd = next == starts.end() ? last : std::min(*next, last);
        const bool startsPolyline = (vertices[from].LineAndKind & velmora::kScenePolylineStartBit) != 0;
        const std::uint32_t stripFirst = (from > 0 && !startsPolyline) ? from - 1 : from;
        if (polylineEnd > stripFirst + 1) {
            gl.glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(stripFirst),
                            static_cast<GLsizei>(polylineEnd - stripFirst));
        }
        from = polylineEnd;
    }
    gl.glBindVertexArray(0);
}
