/*
 * Samples the model's warped height over the scene's extent, row by row, and records the range of
 * the finite results. The extent is first widened where it is flat, then the point counts are
 * shared out by its proportions. Corners and counts go into the mesh before the sampling loop,
 * because XAt and YAt work out each position from them.
 */
#include "scene/SurfaceMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

SurfaceMesh BuildSurfaceMesh(const ModelRegistry& model, const SceneBounds& extent, long double threshold,
                             int maxPoints) {
    SurfaceMesh mesh;
    float minX = extent.Empty ? 0.0F : extent.MinX;
    float minY = extent.Empty ? 0.0F : extent.MinY;
    float maxX = extent.Empty ? 1.0F : extent.MaxX;
    float maxY = extent.Empty ? 1.0F : extent.MaxY;
    // A line or a point of a program still gets a square of surface around it.
    const float size = std::max({maxX - minX, maxY - minY, 1e-3F});
    // A side under a thousandth of the longer one is widened about its place: X from 3 to 3 with Y
    // 10 long becomes -2 to 8.
    if (maxX - minX < size * 1e-3F) {
        minX -= size / 2.0F;
        maxX += size / 2.0F;
    }
    if (maxY - minY < size * 1e-3F) {
        minY -= size / 2.0F;
        maxY += size / 2.0F;
    }
    const int most = std::max(2, maxPoints);
    const float width = maxX - minX;
    const float depth = maxY - minY;
    const float longer = std::max(width, depth);
    // The longer side gets all the points: 100 by 50 with 128 points gives 128 columns and
    // lround(63.5) + 1 = 65 rows. The lower clamp of 2 keeps XAt and YAt from dividing by zero.
    mesh.Columns =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(most - 1) * width / longer)) + 1, 2, most);
    mesh.Rows =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(most - 1) * depth / longer)) + 1, 2, most);
    mesh.MinX = minX;
    mesh.MinY = minY;
    mesh.MaxX = maxX;
    mesh.MaxY = maxY;
    mesh.Z.resize(static_cast<std::size_t>(mesh.Columns) * static_cast<std::size_t>(mesh.Rows));
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    for (int row = 0; row < mesh.Rows; ++row) {
        for (int column = 0; column < mesh.Columns; ++column) {
            const long double z = model.EvaluateModel(mesh.XAt(column), mesh.YAt(row), threshold);
            float height = static_cast<float>(z);
            if (!std::isfinite(height)) {
                height = std::numeric_limits<float>::quiet_NaN();
            } else {
                low = std::min(low, height);
                high = std::max(high, height);
            }
            mesh.Z[static_cast<std::size_t>(row) * static_cast<std::size_t>(mesh.Columns) +
                   static_cast<std::size_t>(column)] = height;
        }
    }
    // With no finite height, low is still above high.
    mesh.MinZ = low <= high ? low : 0.0F;
    mesh.MaxZ = low <= high ? high : 0.0F;
    return mesh;
}

}  // namespace velmora
