#pragma once
// SceneBuffers: one toolpath scene on the GPU. The vertices go up once, when the scene is set,
// with the two simplified index lists; drawing any level of detail, a highlight or the pick ids
// afterwards uploads nothing.
//
// Full detail draws each polyline as one line strip (glMultiDrawArrays over the polyline starts);
// the simplified lists are line strips split by the restart index. A highlight draws the vertex
// range of some lines again as strips, never across a polyline's start. Every call needs the
// view's context current; Release() before the context goes.

#include <QOpenGLFunctions_3_3_Core>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/ToolpathScene.h"

class SceneBuffers {
  public:
    // Uploads the scene (null: frees the buffers). Counts one upload.
    void Upload(QOpenGLFunctions_3_3_Core& gl, std::shared_ptr<const velmora::ToolpathScene> scene);
    void Release(QOpenGLFunctions_3_3_Core& gl);

    bool Empty() const { return Scene_ == nullptr || Scene_->Vertices().empty(); }
    const velmora::ToolpathScene* Scene() const { return Scene_.get(); }
    // How many vertices a drawing at this level takes.
    std::size_t DrawnVertices(velmora::SceneDetail detail) const;

    void Draw(QOpenGLFunctions_3_3_Core& gl, velmora::SceneDetail detail) const;
    // Draws the moves that arrive at vertices [first, last) as strips, from the vertex before
    // each (unless that vertex starts a polyline), and their vertices as points.
    void DrawRange(QOpenGLFunctions_3_3_Core& gl, std::uint32_t first, std::uint32_t last) const;

    // Buffer uploads since the view started, over every SceneBuffers (the tests count them).
    static int UploadCount() { return UploadCount_; }

  private:
    std::shared_ptr<const velmora::ToolpathScene> Scene_;
    unsigned Vao_ = 0;
    unsigned Vertices_ = 0;
    unsigned StillIndices_ = 0;
    unsigned MovingIndices_ = 0;
    std::vector<int> StripFirsts_;
    std::vector<int> StripCounts_;
    static int UploadCount_;
};
