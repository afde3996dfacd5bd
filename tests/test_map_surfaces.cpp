// The surfaces a height map makes of its points: a grid (bilinear, bicubic) and a triangulation,
// held to a tilted plane, which each must reproduce, and the statistics of the points.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "heightmap/GridSurface.h"
#include "heightmap/MapStatistics.h"
#include "heightmap/TriangulatedSurface.h"

namespace velmora {
namespace {

double Plane(double x, double y) {
    return 0.3 + 0.02 * x - 0.05 * y;
}

// Columns 0 to 40 by 8 with the last one closer (as UGS writes them), rows 0 to 20 by 5.
GridNodes PlaneNodes(double (*height)(double, double)) {
    GridNodes nodes;
    nodes.Xs = {0.0, 8.0, 16.0, 24.0, 32.0, 37.0};
    nodes.Ys = {-10.0, -5.0, 0.0, 5.0, 10.0};
    for (const double y : nodes.Ys) {
        for (const double x : nodes.Xs) {
            nodes.Z.push_back(height(x, y));
        }
    }
    return nodes;
}

std::vector<ProbePoint> PointsOf(const GridNodes& nodes) {
    std::vector<ProbePoint> points;
    std::int32_t line = 1;
    for (std::size_t j = 0; j < nodes.Ys.size(); ++j) {
        for (std::size_t i = 0; i < nodes.Xs.size(); ++i) {
            points.push_back({nodes.Xs[i], nodes.Ys[j], nodes.Z[j * nodes.Xs.size() + i], line++});
        }
    }
    return points;
}

// Query points over the whole grid, its border cells and its edges included.
std::vector<std::pair<double, double>> QueryPoints() {
    std::vector<std::pair<double, double>> points = {{0.0, -10.0}, {37.0, 10.0}, {36.9, -9.9}, {0.05, 9.97}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0.0, 37.0);
    std::uniform_real_distribution<double> y(-10.0, 10.0);
    for (int k = 0; k < 400; ++k) {
        points.emplace_back(x(random), y(random));
    }
    return points;
}

TEST(MapSurfaces, EverySurfaceReproducesATiltedPlane) {
    const GridSurface bilinear(PlaneNodes(Plane), GridInterpolation::Bilinear);
    const GridSurface bicubic(PlaneNodes(Plane), GridInterpolation::Bicubic);
    std::vector<ProbePoint> scattered;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> spread(-20.0, 20.0);
    for (std::int32_t k = 0; k < 200; ++k) {
        const double x = spread(random) + 17.0;
        const double y = spread(random) / 2.0;
        scattered.push_back({x, y, Plane(x, y), k + 1});
    }
    const TriangulatedSurface triangulated(scattered);
    for (const auto& [x, y] : QueryPoints()) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_NEAR(bilinear.Height(x, y), Plane(x, y), 1e-12);
        EXPECT_NEAR(bicubic.Height(x, y), Plane(x, y), 1e-9);
        if (triangulated.OutsideDistance(x, y) == 0.0) {
            EXPECT_NEAR(triangulated.Height(x, y), Plane(x, y), 1e-12);
        }
    }
}

TEST(MapSurfaces, BicubicBorderCellsFollowACurveBetterThanBilinear) {
    // Ghost nodes that continue the edge in a straight line keep the border cells cubic; copies of
    // the edge nodes would flatten them below what bilinear gives.
    const auto bowl = [](double x, double /*y*/) { return x * x / 100.0; };
    const GridSurface bilinear(PlaneNodes(bowl), GridInterpolation::Bilinear);
    const GridSurface bicubic(PlaneNodes(bowl), GridInterpolation::Bicubic);
    for (const double x : {0.5, 2.0, 4.0, 6.0, 7.5, 33.0, 35.0, 36.5}) {
        SCOPED_TRACE(x);
        const double exact = bowl(x, 0.0);
        EXPECT_LT(std::fabs(bicubic.Height(x, 2.5) - exact), std::fabs(bilinear.Height(x, 2.5) - exact));
    }
    // Inside, nodes are met exactly.
    EXPECT_NEAR(bicubic.Height(16.0, 0.0), bowl(16.0, 0.0), 1e-12);
}

TEST(MapSurfaces, TheTriangulationCoversItsHullAndNothingElse) {
    const std::vector<ProbePoint> square = {{0.0, 0.0, 0.0, 1},
                                            {10.0, 0.0, 1.0, 2},
                                            {10.0, 10.0, 2.0, 3},
                                            {0.0, 10.0, 1.0, 4},
                                            {5.0, 5.0, 1.0, 5}};
    const TriangulatedSurface surface(square);
    EXPECT_EQ(surface.TriangleCount(), 4u);
    EXPECT_DOUBLE_EQ(surface.HullArea(), 100.0);
    EXPECT_EQ(surface.OutsideDistance(9.99, 0.01), 0.0);
    EXPECT_NEAR(surface.OutsideDistance(13.0, 14.0), 5.0, 1e-12);
    EXPECT_NEAR(surface.ClampedHeight(12.0, 5.0), 1.5, 1e-12);
    EXPECT_THROW(TriangulatedSurface({{0.0, 0.0, 0.0, 1}, {1.0, 1.0, 0.0, 2}, {2.0, 2.0, 0.0, 3}}),
                 std::invalid_argument);
}

TEST(MapSurfaces, ASliverTriangleRunsStraightThroughItsThreePoints) {
    // (1, 0.2) lies a rounding off the line from (0, 0) to (10, 2): the exact predicates make a
    // triangle of the three whose area rounds to zero.
    const TriangulatedSurface surface(
        {{0.0, 5.0, 200.0, 1}, {0.0, 0.0, 10.3, 2}, {10.0, 2.0, 0.4, 3}, {1.0, 0.2, 45.0, 4}});
    EXPECT_EQ(surface.TriangleCount(), 3u);
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{10.0, 2.0}, {1.0, 0.2}, {5.0, 1.0}, {0.37, -0.21}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_TRUE(std::isfinite(surface.Height(x, y)));
        EXPECT_TRUE(std::isfinite(surface.ClampedHeight(x, y)));
        EXPECT_TRUE(std::isfinite(surface.ExtrapolatedHeight(x, y)));
    }
    EXPECT_NEAR(surface.Height(10.0, 2.0), 0.4, 1e-9);
    EXPECT_NEAR(surface.Height(1.0, 0.2), 45.0, 1e-9);
    EXPECT_NEAR(surface.Height(0.5, 0.1), (10.3 + 45.0) / 2.0, 1e-9);
}

TEST(MapStatistics, RecoverAPlanesTiltWithNoResidual) {
    const GridNodes nodes = PlaneNodes(Plane);
    const GridSurface surface(nodes, GridInterpolation::Bilinear);
    const MapStatistics stats = ComputeMapStatistics(PointsOf(nodes), surface);
    EXPECT_EQ(stats.Points, 30u);
    EXPECT_NEAR(stats.PlaneSlopeX, 0.02, 1e-9);
    EXPECT_NEAR(stats.PlaneSlopeY, -0.05, 1e-9);
    EXPECT_NEAR(stats.TiltDegrees, std::atan(std::hypot(0.02, 0.05)) * 180.0 / M_PI, 1e-9);
    EXPECT_LT(stats.ResidualRms, 1e-12);
    EXPECT_LT(stats.ResidualMax, 1e-12);
    EXPECT_TRUE(stats.GlitchLines.empty());
    EXPECT_DOUBLE_EQ(stats.ZMin, Plane(0.0, 10.0));
    EXPECT_DOUBLE_EQ(stats.ZMax, Plane(37.0, -10.0));
}

TEST(MapStatistics, FlagOneFailedProbeByItsLine) {
    GridNodes nodes = PlaneNodes(Plane);
    std::vector<ProbePoint> points = PointsOf(nodes);
    points[14].Z += 0.8;  // a probe that touched a chip
    const GridSurface surface(nodes, GridInterpolation::Bilinear);
    const MapStatistics stats = ComputeMapStatistics(points, surface);
    EXPECT_EQ(stats.GlitchLines, std::vector<std::int32_t>{points[14].Line});
    EXPECT_GT(stats.ResidualMax, 0.7);
}

}  // namespace
}  // namespace velmora
