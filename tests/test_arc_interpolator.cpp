// Cutting arcs into steps along the circle: step counts, sweep directions, whole circles,
// helices through the threshold.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ArcInterpolator.h"
#include "support/ModelFixture.h"
#include "util/MathConstants.h"

namespace velmora {
namespace {

enum class Direction { CCW, CW };

class ArcTest : public ::testing::Test {
  protected:
    void SetUp() override { test::PrepareNamedModel(Registry, "Scale & Shift", {{"Z Scale factor", 2.0L}}); }

    // An arc from (x0, y0, z0) to (x1, y1, z1) around the centre at offset (i, j).
    int Arc(Direction direction, long double x0, long double y0, long double z0, long double x1,
            long double y1, long double z1, long double i, long double j, bool selected = true) {
        const InterpolationContext context{Accuracy, Threshold, Registry};
        ArcMove arc;  // in the X-Y plane
        arc.Clockwise = direction == Direction::CW;
        arc.Start = {x0, y0, z0};
        arc.Target = {x1, y1, z1};
        arc.CentreOffset = {i, j, 0.0L};
        return WarpArcMove(Steps, context, selected, arc, 1.0L);
    }
    // The angle of step s seen from the centre (cx, cy).
    long double AngleOf(int s, long double cx, long double cy) const {
        return VectorAngle(Steps.StepX[s] - cx, Steps.StepY[s] - cy);
    }

    ModelRegistry Registry;
    StepBuffers Steps;
    long double Accuracy = 0.01L;
    long double Threshold = 0.0L;
};

TEST_F(ArcTest, StepCountIsTheTruncatedArcLengthOverTheAccuracy) {
    struct Case {
        const char* what;
        Direction direction;
        long double x1, y1, i, j, accuracy;
        int steps;
    };
    // Unit circles around the origin, starting at angle 0 (the point (1, 0)).
    const Case cases[] = {
        {"quarter circle CCW", Direction::CCW, 0.0L, 1.0L, -1.0L, 0.0L, 0.01L, 157},
        {"three quarters CW", Direction::CW, 0.0L, 1.0L, -1.0L, 0.0L, 0.01L, 471},
        {"whole circle CCW", Direction::CCW, 1.0L, 0.0L, -1.0L, 0.0L, 0.01L, 628},
        {"whole circle CW", Direction::CW, 1.0L, 0.0L, -1.0L, 0.0L, 0.01L, 628},
        {"shorter than the accuracy", Direction::CCW, std::cos(0.005L), std::sin(0.005L), -1.0L, 0.0L, 0.01L,
         1},
        {"1.9 times the accuracy", Direction::CCW, std::cos(0.019L), std::sin(0.019L), -1.0L, 0.0L, 0.01L, 1},
        {"length 30 at radius 5", Direction::CCW, 5.0L * std::cos(6.0L), 5.0L * std::sin(6.0L), -5.0L, 0.0L,
         0.01L, 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Accuracy = c.accuracy;
        const long double radius = std::hypot(c.i, c.j);
        const int steps = Arc(c.direction, radius, 0.0L, 1.0L, c.x1, c.y1, 1.0L, c.i, c.j);
        EXPECT_EQ(steps, c.steps);
        // Every step lies on the circle, and the last one at the target's angle.
        for (int s = 1; s <= steps; ++s) {
            EXPECT_NEAR(static_cast<double>(std::hypot(Steps.StepX[s], Steps.StepY[s])),
                        static_cast<double>(radius), 1e-15);
        }
        EXPECT_NEAR(static_cast<double>(Steps.StepX[steps]), static_cast<double>(c.x1), 1e-15);
        EXPECT_NEAR(static_cast<double>(Steps.StepY[steps]), static_cast<double>(c.y1), 1e-15);
    }
}

TEST_F(ArcTest, DirectionDecidesWhichWayRoundTheSweepGoes) {
    // From angle 0 to angle pi/2: counter-clockwise through pi/4, clockwise through 3pi/2 and pi.
    Accuracy = 0.1L;
    const int ccw = Arc(Direction::CCW, 1.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, -1.0L, 0.0L);
    for (int s = 1; s <= ccw; ++s) {
        EXPECT_LE(AngleOf(s, 0.0L, 0.0L), kPi / 2 + 1e-15L);
        if (s > 1) {
            EXPECT_GT(AngleOf(s, 0.0L, 0.0L), AngleOf(s - 1, 0.0L, 0.0L));
        }
    }
    const int cw = Arc(Direction::CW, 1.0L, 0.0L, 1.0L, 0.0L, 1.0L, 1.0L, -1.0L, 0.0L);
    EXPECT_EQ(cw, 47);  // 3 pi/2 / 0.1 = 47.1
    bool passedThreeHalvesPi = false;
    bool passedPi = false;
    for (int s = 1; s < cw; ++s) {
        const long double a = AngleOf(s, 0.0L, 0.0L);
        passedThreeHalvesPi |= std::fabs(a - 3 * kPi / 2) < 0.1L;
        passedPi |= std::fabs(a - kPi) < 0.1L;
        EXPECT_GT(a, kPi / 2);
    }
    EXPECT_TRUE(passedThreeHalvesPi);
    EXPECT_TRUE(passedPi);
}

TEST_F(ArcTest, EndAngleAHairFromTheStart) {
    const long double hair = 1e-9L;
    struct Case {
        const char* what;
        Direction direction;
        long double endAngle;
        int steps;
    };
    const Case cases[] = {
        {"hair above, CCW: tiny", Direction::CCW, hair, 1},
        {"hair above, CW: nearly whole", Direction::CW, hair, 628},
        {"hair below, CCW: nearly whole", Direction::CCW, kTwoPi - hair, 628},
        {"hair below, CW: tiny", Direction::CW, kTwoPi - hair, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            Arc(c.direction, 1.0L, 0.0L, 1.0L, std::cos(c.endAngle), std::sin(c.endAngle), 1.0L, -1.0L, 0.0L),
            c.steps);
    }
}

TEST_F(ArcTest, WholeCircleClockwiseGoesRoundOnce) {
    const int steps = Arc(Direction::CW, 3.0L, 2.0L, 0.5L, 3.0L, 2.0L, 0.5L, -1.0L, 0.0L);
    ASSERT_EQ(steps, 628);
    // First step just clockwise of the start, seen from the centre (2, 2).
    EXPECT_LT(Steps.StepY[1], 2.0L);
    EXPECT_NEAR(static_cast<double>(Steps.StepX[steps]), 3.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Steps.StepY[steps]), 2.0, 1e-15);
}

TEST_F(ArcTest, ZeroRadiusIsOneStepAtTheCentre) {
    for (const Direction direction : {Direction::CCW, Direction::CW}) {
        ASSERT_EQ(Arc(direction, 4.0L, -3.0L, 0.0L, 5.0L, 5.0L, -0.5L, 0.0L, 0.0L), 1);
        EXPECT_EQ(Steps.StepX[1], 4.0L);
        EXPECT_EQ(Steps.StepY[1], -3.0L);
        EXPECT_EQ(Steps.StepZ[1], -1.0L);  // the target depth, warped by the factor 2
        ASSERT_EQ(Arc(direction, 4.0L, -3.0L, 0.0L, 5.0L, 5.0L, -0.5L, 0.0L, 0.0L, false), 1);
        EXPECT_EQ(Steps.StepZ[1], -0.5L);
    }
}

TEST_F(ArcTest, HelixIsWarpedOnlyWhereItsOwnDepthReachesTheThreshold) {
    Threshold = -0.5L;
    const int steps = Arc(Direction::CCW, 1.0L, 0.0L, 0.0L, -1.0L, 0.0L, -1.0L, -1.0L, 0.0L);
    ASSERT_EQ(steps, 314);
    int warped = 0;
    for (int s = 1; s <= steps; ++s) {
        const long double helical = 0.0L + s * (-1.0L / steps);
        if (helical <= Threshold) {
            EXPECT_EQ(Steps.StepZ[s], 2.0L * helical);
            ++warped;
        } else {
            EXPECT_EQ(Steps.StepZ[s], helical);
        }
    }
    EXPECT_EQ(warped, 157);
    // In a segment that is not ticked, every step keeps its helical depth.
    Arc(Direction::CCW, 1.0L, 0.0L, 0.0L, -1.0L, 0.0L, -1.0L, -1.0L, 0.0L, false);
    EXPECT_NEAR(static_cast<double>(Steps.StepZ[steps]), -1.0, 1e-15);
    EXPECT_EQ(Steps.StepZ[200], 0.0L + 200 * (-1.0L / steps));
}

TEST_F(ArcTest, TargetOffTheCircleEndsAtItsAngleOnTheCircle) {
    // The radius comes from the start; a target at twice the radius only gives the end angle.
    const int steps = Arc(Direction::CCW, 1.0L, 0.0L, 0.0L, 0.0L, 2.0L, 0.0L, -1.0L, 0.0L);
    EXPECT_NEAR(static_cast<double>(Steps.StepX[steps]), 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Steps.StepY[steps]), 1.0, 1e-15);
}

TEST(VectorAngleTest, RunsFromZeroToTwoPi) {
    struct Case {
        long double x, y, angle;
    };
    for (const Case c : {Case{1, 0, 0}, Case{0, 1, kPi / 2}, Case{-1, 0, kPi}, Case{0, -1, 3 * kPi / 2},
                         Case{1, -1e-30L, kTwoPi}}) {
        EXPECT_NEAR(static_cast<double>(VectorAngle(c.x, c.y)), static_cast<double>(c.angle), 1e-15);
        EXPECT_GE(VectorAngle(c.x, c.y), 0.0L);
    }
}

}  // namespace
}  // namespace velmora
