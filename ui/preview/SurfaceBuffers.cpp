// SurfaceBuffers: the surface mesh as triangles and grid lines.

#include "ui/preview/SurfaceBuffers.h"

void SurfaceBuffers::Upload(QOpenGLFunctions_3_3_Core& gl, const velmora::SurfaceMesh* mesh) {
    Release(gl);
    (void)mesh;
}

void SurfaceBuffers::Release(QOpenGLFunctions_3_3_Core& gl) {
    if (Buffer_ != 0) {
        gl.glDeleteBuffers(1, &Buffer_);
        Buffer_ = 0;
    }
    if (Vao_ != 0) {
        gl.glDeleteVertexArrays(1, &Vao_);
        Vao_ = 0;
    }
    TriangleVertices_ = 0;
    LineVertices_ = 0;
}

void SurfaceBuffers::Draw(QOpenGLFunctions_3_3_Core& gl) const {
    if (Vao_ == 0) {
        return;
    }
    gl.glBindVertexArray(Vao_);
    gl.glDrawArrays(GL_TRIANGLES, 0, TriangleVertices_);
    gl.glDrawArrays(GL_LINES, TriangleVertices_, LineVertices_);
    gl.glBindVertexArray(0);
}
