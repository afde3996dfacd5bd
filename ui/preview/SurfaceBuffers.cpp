// SurfaceBuffers: the surface mesh as translucent triangles and every few rows and columns as grid
// lines, coloured by height along the view's ramp.

#include "ui/preview/SurfaceBuffers.h"

#include <cmath>
#include <vector>

#include "scene/SurfaceMesh.h"
#include "ui/preview/ToolpathColours.h"

namespace {

// Goes into each vertex's alpha, so the faces let the path show through once the caller turns
// blending on.
constexpr float kFaceAlpha = 0.3F;
constexpr float kLineAlpha = 0.55F;
// About this many grid lines each way, whatever the mesh's size.
constexpr int kGridLines = 16;

// Seven floats, 28 bytes and no padding: the attribute pointers set in Upload rely on this order,
// position first and colour from byte 12.
struct PlainVertex {
    float X, Y, Z, R, G, B, A;
};

// Keeps a reference to the mesh, so it must not outlive it; Upload uses one as a local.
class MeshVertices {
  public:
    explicit MeshVertices(const velmora::SurfaceMesh& mesh) : Mesh_(mesh) {}

    bool Finite(int column, int row) const { return std::isfinite(Mesh_.ZAt(column, row)); }

    void Add(std::vector<PlainVertex>& out, int column, int row, float alpha) const {
        const float z = Mesh_.ZAt(column, row);
        const float span = Mesh_.MaxZ - Mesh_.MinZ;
        // A flat mesh has no span to divide by and takes the middle of the ramp: t = 0.5 gives
        // (0.5, 1, 0.5), a light green.
        const QVector3D colour = toolpathcolours::Ramp(span > 0.0F ? (z - Mesh_.MinZ) / span : 0.5F);
        out.push_back({Mesh_.XAt(column), Mesh_.YAt(row), z, colour.x(), colour.y(), colour.z(), alpha});
    }

  private:
    const velmora::SurfaceMesh& Mesh_;
};

}  // namespace

void SurfaceBuffers::Upload(QOpenGLFunctions_3_3_Core& gl, const velmora::SurfaceMesh* mesh) {
    // Frees the old surface first, so a null or unusable mesh leaves nothing behind for Draw to
    // show.
    Release(gl);
    // A cell needs two columns and two rows, and the heights must fill the grid exactly before
    // they are read by column and row.
    if (mesh == nullptr || mesh->Columns < 2 || mesh->Rows < 2 ||
        mesh->Z.size() != static_cast<std::size_t>(mesh->Columns) * static_cast<std::size_t>(mesh->Rows)) {
        return;
    }
    const MeshVertices heights(*mesh);
    std::vector<PlainVertex> vertices;
    vertices.reserve(static_cast<std::size_t>((mesh->Columns - 1) * (mesh->Rows - 1)) * 6);
    // A cell with a height that is not finite is left out, with the triangles around it.
    for (int row = 0; row + 1 < mesh->Rows; ++row) {
        for (int column = 0; column + 1 < mesh->Columns; ++column) {
            if (!heights.Finite(column, row) || !heights.Finite(column + 1, row) ||
                !heights.Finite(column, row + 1) || !heights.Finite(column + 1, row + 1)) {
                continue;
            }
            // Two triangles share the diagonal from (0, 0) to (1, 1), six vertices a cell without
            // an index buffer: a 3 x 3 mesh has 4 cells and 24 vertices.
            for (const auto& [dc, dr] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 0},
                                         std::pair{1, 1}, std::pair{0, 1}}) {
                heights.Add(vertices, column + dc, row + dr, kFaceAlpha);
            }
        }
    }
    // Taken before the grid lines are added: it is also the index at which they start in the
    // shared buffer.
    TriangleVertices_ = static_cast<int>(vertices.size());
    // 65 columns give 64 / 16 = 4, a line at every fourth column; 10 columns give 0, which the
    // maximum raises to 1 so that the loop advances.
    const int columnStep = std::max(1, (mesh->Columns - 1) / kGridLines);
    const int rowStep = std::max(1, (mesh->Rows - 1) / kGridLines);
    for (int row = 0; row < mesh->Rows; row += rowStep) {
        // A grid line is cut into segments between neighbouring points of the full mesh, so it
        // follows the faces and breaks only where a height is not finite.
        for (int column = 0; column + 1 < mesh->Columns; ++column) {
            if (heights.Finite(column, row) && heights.Finite(column + 1, row)) {
                heights.Add(vertices, column, row, kLineAlpha);
                heights.Add(vertices, column + 1, row, kLineAlpha);
            }
        }
    }
    for (int column = 0; column < mesh->Columns; column += columnStep) {
        for (int row = 0; row + 1 < mesh->Rows; ++row) {
            if (heights.Finite(column, row) && heights.Finite(column, row + 1)) {
                heights.Add(vertices, column, row, kLineAlpha);
                heights.Add(vertices, column, row + 1, kLineAlpha);
            }
        }
    }
    LineVertices_ = static_cast<int>(vertices.size()) - TriangleVertices_;
    // With no finite cell or edge the vertex array stays 0, which Draw takes as nothing to draw.
    if (vertices.empty()) {
        return;
    }
    gl.glGenVertexArrays(1, &Vao_);
    gl.glBindVertexArray(Vao_);
    gl.glGenBuffers(1, &Buffer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, Buffer_);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(PlainVertex)),
                    vertices.data(), GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(PlainVertex));
    gl.glEnableVertexAttribArray(0);
    // The pointer refers to the buffer bound at this moment, so the bind above must come first.
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SurfaceBuffers::Release(QOpenGLFunctions_3_3_Core& gl) {
    // Zero stands for no buffer, so a second Release does nothing.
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
    // Faces before lines: with blending on, the lines are mixed over the faces.
    gl.glDrawArrays(GL_TRIANGLES, 0, TriangleVertices_);
    gl.glDrawArrays(GL_LINES, TriangleVertices_, LineVertices_);
    gl.glBindVertexArray(0);
}
