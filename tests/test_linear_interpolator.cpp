// Cutting straight moves into warped steps: step counts, short moves, merging and the threshold.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/LinearInterpolator.h"
#include "engine/Skew.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

class LinearMoveTest : public ::testing::Test {
  protected:
    void UseModel(const std::string& name,
                  std::initializer_list<std::pair<std::string, long double>> changes = {}) {
        test::PrepareNamedModel(Registry, name, changes);
    }
    int Move(bool selected, long double x0, long double y0, long double z0, long double x1, long double y1,
             long double z1, long double passScale = 1.0L) {
        const InterpolationContext context{Accuracy, Threshold, Registry};
        return WarpLinearMove(Steps, context, selected, x0, y0, z0, x1, y1, z1, passScale);
    }

    ModelRegistry Registry;
    StepBuffers Steps;
    long double Accuracy = 0.01L;
    long double Threshold = 0.0L;
};

TEST_F(LinearMoveTest, ShortMovesAreOneStepAtTheTarget) {
    UseModel("Elliptical Dome");
    struct Case {
        const char* what;
        bool selected;
        long double x1, y1, z1;
        long double expectedZ;
    };
    // Dome of radius 5 and depth 1 around the origin; the start is (1, 1, -0.5).
    const long double domeAtStart = Registry.EvaluateModel(1.0L, 1.0L, -1.0L);
    const Case cases[] = {
        {"zero length, warped", true, 1.0L, 1.0L, -0.5L, Registry.EvaluateModel(1.0L, 1.0L, -0.5L)},
        {"pure Z move, warped", true, 1.0L, 1.0L, -1.0L, domeAtStart},
        {"pure Z move, segment not ticked", false, 1.0L, 1.0L, -1.0L, -1.0L},
        {"pure Z move above the threshold", true, 1.0L, 1.0L, 2.0L, 2.0L},
        {"both axes exactly one accuracy", true, 1.01L, 1.01L, -0.5L,
         Registry.EvaluateModel(1.01L, 1.01L, -0.5L)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Accuracy = 0.01L;
        ASSERT_EQ(Move(c.selected, 1.0L, 1.0L, -0.5L, c.x1, c.y1, c.z1), 1);
        EXPECT_EQ(Steps.StepX[1], c.x1);
        EXPECT_EQ(Steps.StepY[1], c.y1);
        EXPECT_EQ(Steps.StepZ[1], c.expectedZ);
    }
}

TEST_F(LinearMoveTest, StepCountRoundsHalvesToEven) {
    // A dome's curve keeps every step apart, so the count before merging shows.
    UseModel("Elliptical Dome");
    Accuracy = 1.0L;
    struct Case {
        long double length;
        int steps;
    };
    for (const Case c : {Case{2.5L, 2}, Case{3.5L, 4}, Case{1.5L, 2}, Case{2.4L, 2}}) {
        SCOPED_TRACE(static_cast<double>(c.length));
        ASSERT_EQ(Move(true, 0.0L, 0.0L, 0.0L, c.length, 0.0L, 0.0L), c.steps);
        for (int j = 1; j <= c.steps; ++j) {
            EXPECT_NEAR(static_cast<double>(Steps.StepX[j]), static_cast<double>(c.length * j / c.steps),
                        1e-15);
            EXPECT_EQ(Steps.StepZ[j], Registry.EvaluateModel(Steps.StepX[j], 0.0L, 0.0L));
        }
    }
}

TEST_F(LinearMoveTest, LongMovesAreCutIntoAtMost1995Steps) {
    // A level move that is not warped keeps its first step (where its depth leaves the model's
    // value at the start) and merges all later ones, so the first step shows the step length.
    UseModel("Elliptical Dome");
    Accuracy = 0.01L;
    ASSERT_EQ(Move(false, 3.0L, 0.0L, -1.0L, 33.0L, 0.0L, -1.0L), 2);
    EXPECT_NEAR(static_cast<double>(Steps.StepX[1]), 3.0 + 30.0 / 1995.0, 1e-15);
    EXPECT_EQ(Steps.StepZ[1], -1.0L);
    EXPECT_EQ(Steps.StepX[2], 33.0L);
    EXPECT_EQ(Steps.StepZ[2], -1.0L);
}

TEST_F(LinearMoveTest, MoveThatIsNotWarpedStaysOnItsStraightLine) {
    UseModel("Elliptical Dome");
    Accuracy = 0.1L;
    // The start carries the model's value (0 at the dome's top); a level move at that depth
    // leaves nothing to keep but the end.
    EXPECT_EQ(Move(false, 0.0L, 0.0L, 0.0L, 1.0L, 0.0L, 0.0L), 1);
    EXPECT_EQ(Steps.StepX[1], 1.0L);
    // Off the top, the first step holds the depth where it leaves the model's value.
    EXPECT_EQ(Move(false, 3.0L, 0.0L, -0.5L, 4.0L, 0.0L, -0.5L), 2);
    EXPECT_NEAR(static_cast<double>(Steps.StepX[1]), 3.1, 1e-15);
    EXPECT_EQ(Steps.StepZ[1], -0.5L);
    // A ramp keeps ramping: every kept step lies on the programmed line, never at the target's
    // depth before its time.
    struct Ramp {
        long double fromZ, toZ;
    };
    for (const Ramp& ramp : {Ramp{0.0L, -0.5L}, Ramp{-1.0L, 2.0L}, Ramp{3.0L, 1.0L}}) {
        SCOPED_TRACE(static_cast<double>(ramp.toZ));
        const int count = Move(false, 0.0L, 0.0L, ramp.fromZ, 1.0L, 0.0L, ramp.toZ);
        for (int k = 1; k <= count; ++k) {
            const long double onLine = ramp.fromZ + Steps.StepX[k] * (ramp.toZ - ramp.fromZ);
            EXPECT_NEAR(static_cast<double>(Steps.StepZ[k]), static_cast<double>(onLine), 1e-15);
        }
        EXPECT_EQ(Steps.StepX[count], 1.0L);
        EXPECT_EQ(Steps.StepZ[count], ramp.toZ);
    }
}

TEST_F(LinearMoveTest, LinearDepthsMergeIntoTheEndPoint) {
    UseModel("Scale & Shift", {{"Z Scale factor", 2.0L}, {"Z Shift", -0.25L}});
    ASSERT_EQ(Move(true, 0.0L, 0.0L, 0.0L, 10.0L, 3.0L, -1.0L), 1);
    EXPECT_NEAR(static_cast<double>(Steps.StepX[1]), 10.0, 1e-14);
    EXPECT_NEAR(static_cast<double>(Steps.StepY[1]), 3.0, 1e-14);
    EXPECT_NEAR(static_cast<double>(Steps.StepZ[1]), -2.25, 1e-14);
}

TEST_F(LinearMoveTest, MergedStepsStillFollowTheSurface) {
    // Every kept step lies on the surface, the last is the target, and between two kept steps the
    // surface stays within the merge tolerance of the straight line joining them.
    UseModel("Elliptical Roundover");
    Accuracy = 0.01L;
    const int count = Move(true, -6.0L, 0.5L, -0.2L, 6.0L, 0.5L, -0.2L);
    ASSERT_GT(count, 2);
    ASSERT_LT(count, 1200);
    EXPECT_NEAR(static_cast<double>(Steps.StepX[count]), 6.0, 1e-12);
    for (int k = 1; k <= count; ++k) {
        EXPECT_EQ(Steps.StepZ[k], Registry.EvaluateModel(Steps.StepX[k], Steps.StepY[k], -0.2L));
    }
    for (long double x = -5.99L; x < 6.0L; x += 0.01L) {
        int k = 0;
        while (k < count && Steps.StepX[k + 1] < x) {
            ++k;
        }
        const long double x0 = k == 0 ? -6.0L : Steps.StepX[k];
        const long double z0 = k == 0 ? Registry.EvaluateModel(-6.0L, 0.5L, -0.2L) : Steps.StepZ[k];
        const long double along = (x - x0) / (Steps.StepX[k + 1] - x0);
        const long double chord = z0 + along * (Steps.StepZ[k + 1] - z0);
        EXPECT_NEAR(static_cast<double>(chord), static_cast<double>(Registry.EvaluateModel(x, 0.5L, -0.2L)),
                    0.01);
    }
}

TEST_F(LinearMoveTest, PassScaleMultipliesTheWarpedDepth) {
    UseModel("Scale & Shift", {{"Z Scale factor", 2.0L}});
    ASSERT_EQ(Move(true, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, -1.0L, 0.4L), 1);
    EXPECT_EQ(Steps.StepZ[1], -2.0L * 0.4L);
}

// A ramp through the threshold is warped exactly where its own depth lies at or below it, climbing
// or falling: no step above the threshold is pulled onto the surface, none below is left off it.
TEST_F(LinearMoveTest, EachStepIsTestedOnItsOwnDepth) {
    UseModel("Scale & Shift", {{"Z Scale factor", 2.0L}});
    Accuracy = 0.5L;
    Threshold = 0.0L;
    struct Case {
        const char* what;
        long double startZ, targetZ;
        int steps;  // a ramp through the threshold keeps its kink there
    };
    for (const Case c :
         {Case{"rising through it", -1.0L, 1.0L, 2}, Case{"falling through it", 1.0L, -1.0L, 2},
          Case{"rising from it", 0.0L, 1.0L, 1}, Case{"falling onto it", 1.0L, 0.0L, 1}}) {
        SCOPED_TRACE(c.what);
        const int count = Move(true, 0.0L, 0.0L, c.startZ, 2.0L, 0.0L, c.targetZ);
        ASSERT_EQ(count, c.steps);
        for (int k = 1; k <= count; ++k) {
            const long double lineZ = c.startZ + (c.targetZ - c.startZ) * Steps.StepX[k] / 2.0L;
            const long double expected = lineZ <= 0.0L ? 2.0L * lineZ : lineZ;
            EXPECT_NEAR(static_cast<double>(Steps.StepZ[k]), static_cast<double>(expected), 1e-15)
                << "step " << k;
        }
        EXPECT_EQ(Steps.StepX[count], 2.0L);
    }
    // Unticked, the same ramp stays on its line at every step.
    const int unticked = Move(false, 0.0L, 0.0L, 1.0L, 2.0L, 0.0L, -1.0L);
    for (int k = 1; k <= unticked; ++k) {
        EXPECT_NEAR(static_cast<double>(Steps.StepZ[k]), static_cast<double>(1.0L - Steps.StepX[k]), 1e-15);
    }
    EXPECT_EQ(Steps.StepZ[unticked], -1.0L);
}

TEST(SkewTest, ShearsXByYAndMarksXInUse) {
    struct Case {
        long double x, y, sine, expectedX;
    };
    for (const Case c :
         {Case{10.0L, 4.0L, 0.5L, 8.0L}, Case{3.0L, 0.0L, 0.5L, 3.0L}, Case{1.0L, -2.0L, 0.25L, 1.5L}}) {
        ParsedLine line;
        line.X = c.x;
        line.Y = c.y;
        SkewParsedLine(line, c.sine);
        EXPECT_EQ(line.X, c.expectedX);
        EXPECT_EQ(line.Y, c.y);
        EXPECT_TRUE(line.XInUse);
        EXPECT_FALSE(line.YInUse);
    }
}

}  // namespace
}  // namespace velmora
