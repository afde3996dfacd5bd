#pragma once
// SceneBuffers: one toolpath scene on the GPU. The vertices go up once, when the scene is set,
// with a compact copy of the vertices each simplified list keeps; drawing any level of detail, a
// highlight or the pick ids afterwards uploads nothing.
//
// Every level is drawn as line strips with glMultiDrawArrays: full detail one strip a polyline of
// the scene's vertices, a simplified list one strip for each run between its restart indices, over
// its own copy of the vertices it keeps (software renderers draw arrays many times faster than
// scattered indices). A drawn index of a level names a scene vertex through Origin(). A highlight
// draws the vertex range of some lines again as strips, never across a polyline's start. Every
// call needs the view's context current; Release() before the context goes.

#include <QOpenGLFunctions_3_3_Core>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

    // The scene vertex that a level's drawn index stands for, and the one drawn before it in the
    // same strip (none at a strip's start). Null where the index is not drawn at that level.
    std::optional<std::uint32_t> Origin(velmora::SceneDetail detail, std::uint32_t drawn) const;
    std::optional<std::uint32_t> OriginBefore(velmora::SceneDetail detail, std::uint32_t drawn) const;

    // Buffer uploads since the view started, over every SceneBuffers (the tests count them).
    static int UploadCount() { return UploadCount_; }

  private:
    struct Level {
        unsigned Vao = 0;
        unsigned Buffer = 0;
        std::vector<int> StripFirsts;
        std::vector<int> StripCounts;
        std::vector<std::uint32_t> Origins;  // the scene vertex of each drawn index; empty: itself
        std::size_t Drawn = 0;
    };
    static std::size_t LevelIndex(velmora::SceneDetail detail) { return static_cast<std::size_t>(detail); }
    void UploadLevel(QOpenGLFunctions_3_3_Core& gl, Level& level, const velmora::SceneVertex* vertices,
                     std::size_t count);

    std::shared_ptr<const velmora::ToolpathScene> Scene_;
    std::array<Level, 3> Levels_;  // Full, Still, Moving
    static int UploadCount_;
};
