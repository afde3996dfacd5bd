#pragma once
// The model's surface as a grid of heights over an X-Y extent, for the view's translucent mesh.
//
// In: a prepared model (models/ModelRegistry.h), the extent in program units, the warp threshold
// and the most points a side. Out: Columns x Rows heights, row by row from (MinX, MinY), spaced
// evenly so that the cells are as near square as the count allows (at least 2 points a side);
// each height is the model's warped Z of the threshold at that point, EvaluateModel(x, y,
// threshold), which is where the surface lies for the moves at the threshold. A height that is
// not finite is NaN, and the view leaves out the cells around it. Never refused: an empty extent
// gives a unit square at the origin, a flat one a square around it.

#include <cstddef>
#include <vector>

#include "models/ModelRegistry.h"
#include "scene/ToolpathScene.h"

namespace velmora {

inline constexpr int kSurfaceMeshPoints = 128;

struct SurfaceMesh {
    int Columns = 0;
    int Rows = 0;
    float MinX = 0.0F, MinY = 0.0F, MaxX = 0.0F, MaxY = 0.0F;
    float MinZ = 0.0F, MaxZ = 0.0F;  // over the finite heights; both 0 when there is none
    std::vector<float> Z;            // Z[row * Columns + column]

    float XAt(int column) const {
        return MinX + (MaxX - MinX) * static_cast<float>(column) / static_cast<float>(Columns - 1);
    }
    float YAt(int row) const {
        return MinY + (MaxY - MinY) * static_cast<float>(row) / static_cast<float>(Rows - 1);
    }
    float ZAt(int column, int row) const {
        return Z[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                 static_cast<std::size_t>(column)];
    }
};

SurfaceMesh BuildSurfaceMesh(const ModelRegistry& model, const SceneBounds& extent, long double threshold,
                             int maxPoints = kSurfaceMeshPoints);

}  // namespace velmora
