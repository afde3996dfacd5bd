#pragma once
// SurfaceBuffers: the model's surface on the GPU, as translucent triangles coloured by height,
// with its grid lines a little stronger. Uploaded when the surface changes; every call needs the
// view's context current.

#include <QOpenGLFunctions_3_3_Core>

namespace velmora {
struct SurfaceMesh;
}

class SurfaceBuffers {
  public:
    // Uploads the mesh (null: frees the buffers).
    void Upload(QOpenGLFunctions_3_3_Core& gl, const velmora::SurfaceMesh* mesh);
    void Release(QOpenGLFunctions_3_3_Core& gl);
    // Draws with the plain program bound (position and colour per vertex).
    void Draw(QOpenGLFunctions_3_3_Core& gl) const;

  private:
    unsigned Vao_ = 0;
    unsigned Buffer_ = 0;
    int TriangleVertices_ = 0;
    int LineVertices_ = 0;
};
