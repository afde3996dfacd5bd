// The surface mesh: the model's warped Z of the threshold on a grid over the program's extent.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/SurfaceMesh.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

// Builds meshes over different extents and compares them with the model they were sampled from.
// The expected heights come from the same registry, asked at the mesh's own XAt and YAt, so the
// model has to be prepared before the mesh is built. Grid size, edges and the lowest and highest Z
// are checked separately.
TEST(SurfaceMesh, GridOverTheExtentWithTheModelsHeights) {
    struct Case {
        const char* note;
        SceneBounds extent;
        int columns;
        int rows;
    };
    // The longer side gets 128 points and the shorter one a share by its length. For 40 by 20 that
    // is 127 / 2 + 1 = 64.5, expected as 65, and for 5 by 50 it is 127 / 10 + 1 = 13.7, expected
    // as 14.
    const Case cases[] = {
        {"twice as wide as deep", {-10, 0, -1, 30, 20, 5, false}, 128, 65},
        {"deeper than wide", {0, 0, 0, 5, 50, 0, false}, 14, 128},
        {"a line along X gets a square around it", {0, 3, 0, 10, 3, 0, false}, 128, 128},
    };
    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Elliptical Dome");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const SurfaceMesh mesh = BuildSurfaceMesh(registry, c.extent, -0.5L);
        EXPECT_EQ(mesh.Columns, c.columns);
        EXPECT_EQ(mesh.Rows, c.rows);
        ASSERT_EQ(mesh.Z.size(), static_cast<std::size_t>(mesh.Columns * mesh.Rows));
        EXPECT_FLOAT_EQ(mesh.XAt(0), mesh.MinX);
        EXPECT_FLOAT_EQ(mesh.XAt(mesh.Columns - 1), mesh.MaxX);
        EXPECT_FLOAT_EQ(mesh.YAt(mesh.Rows - 1), mesh.MaxY);
        EXPECT_LE(mesh.MinX, c.extent.MinX);
        EXPECT_GE(mesh.MaxY, c.extent.MaxY);
        float low = mesh.Z[0];
        float high = mesh.Z[0];
        for (int row = 0; row < mesh.Rows; row += 7) {
            for (int column = 0; column < mesh.Columns; column += 5) {
                const auto expected =
                    static_cast<float>(registry.EvaluateModel(mesh.XAt(column), mesh.YAt(row), -0.5L));
                EXPECT_FLOAT_EQ(mesh.ZAt(column, row), expected);
            }
        }
        // The range is taken over all heights, not just the sampled ones, because the lowest or
        // highest may lie between the samples.
        for (const float z : mesh.Z) {
            low = std::fmin(low, z);
            high = std::fmax(high, z);
        }
        EXPECT_FLOAT_EQ(mesh.MinZ, low);
        EXPECT_FLOAT_EQ(mesh.MaxZ, high);
    }
}

TEST(SurfaceMesh, ScaleAndShiftIsFlatAndAnEmptyExtentIsAUnitSquare) {
    ModelRegistry registry;
    // With a threshold of 0, a factor of 1 and a shift of -1, each height is 0 * 1 - 1 = -1.
    test::PrepareNamedModel(registry, "Scale & Shift", {{"Z Scale factor", 1.0L}, {"Z Shift", -1.0L}});
    const SurfaceMesh mesh = BuildSurfaceMesh(registry, SceneBounds{}, 0.0L, 16);
    EXPECT_EQ(mesh.Columns, 16);
    EXPECT_EQ(mesh.Rows, 16);
    EXPECT_FLOAT_EQ(mesh.MaxX - mesh.MinX, 1.0F);
    for (const float z : mesh.Z) {
        EXPECT_FLOAT_EQ(z, -1.0F);
    }
}

}  // namespace
}  // namespace velmora
