// Arcs that turn through the angles of an earlier arc take its cosines and sines: the tables kept,
// the keys that tell them apart, and arcs cut with the tables giving the very steps cut without.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ArcInterpolator.h"
#include "engine/ArcTurnCache.h"
#include "support/ModelFixture.h"

namespace velmora {
namespace {

const ArcTurnKey kQuarter{0.5L, 0.001L, false, 1570};

// An arc whose angles are new is only noted; the next with them fills a table, found once kept.
TEST(ArcTurnCache, ATableIsFilledTheSecondTimeAndFoundOnceKept) {
    ArcTurnCache cache;
    EXPECT_EQ(cache.Find(kQuarter), nullptr);
    EXPECT_EQ(cache.Claim(kQuarter), nullptr) << "the first time: noted only";
    EXPECT_EQ(cache.Find(kQuarter), nullptr);
    ArcTurn* turn = cache.Claim(kQuarter);
    ASSERT_NE(turn, nullptr);
    ASSERT_EQ(turn->Cos.size(), 1571u);
    ASSERT_EQ(turn->Sin.size(), 1571u);
    turn->Cos[1570] = 0.25L;
    EXPECT_EQ(cache.Find(kQuarter), nullptr) << "a table still being filled";
    cache.Keep(*turn);
    const ArcTurn* found = cache.Find(kQuarter);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Cos[1570], 0.25L);
    // Claimed again, say for an arc that is then stopped part-way: no longer found.
    ASSERT_NE(cache.Claim(kQuarter), nullptr);
    EXPECT_EQ(cache.Find(kQuarter), nullptr);
}

// A kept table, found after its key has been met twice.
ArcTurnCache KeepingOnly(const ArcTurnKey& key) {
    ArcTurnCache cache;
    cache.Claim(key);
    if (ArcTurn* turn = cache.Claim(key)) {
        cache.Keep(*turn);
    }
    return cache;
}

TEST(ArcTurnCache, EveryPartOfTheKeyTellsTablesApart) {
    struct Case {
        const char* what;
        ArcTurnKey key;
    };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const Case others[] = {
        {"start angle a bit on", {std::nextafter(0.5L, 1.0L), 0.001L, false, 1570}},
        {"step angle a bit on", {0.5L, std::nextafter(0.001L, 1.0L), false, 1570}},
        {"clockwise", {0.5L, 0.001L, true, 1570}},
        {"one step fewer", {0.5L, 0.001L, false, 1569}},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(KeepingOnly(kQuarter).Find(kQuarter), nullptr);
        EXPECT_EQ(KeepingOnly(kQuarter).Find(c.key), nullptr);
        EXPECT_NE(KeepingOnly(c.key).Find(c.key), nullptr);
    }
    // -0 and +0 give sines of opposite sign; NaN angles are computed every time.
    const ArcTurnKey plusZero{0.0L, 0.0L, true, 1};
    const ArcTurnKey minusZero{-0.0L, -0.0L, true, 1};
    EXPECT_EQ(KeepingOnly(plusZero).Find(minusZero), nullptr);
    const long double infinity = std::numeric_limits<long double>::infinity();
    for (const ArcTurnKey& never : {ArcTurnKey{nan, 0.001L, false, 5}, ArcTurnKey{0.5L, nan, true, 5},
                                    ArcTurnKey{infinity, nan, false, 1}}) {
        EXPECT_EQ(KeepingOnly(never).Find(never), nullptr);
    }
}

enum class Threads { One, Three };

// Arcs cut with and without the tables, on one thread and on three.
class ArcTurnsTest : public ::testing::TestWithParam<Threads> {
  protected:
    void SetUp() override {
        test::PrepareNamedModel(Registry, "Elliptical Dome", {{"X Radius", 20.0L}, {"Y Radius", 15.0L}});
    }

    StepWorkers* Workers() { return GetParam() == Threads::Three ? &ThreeThreads : nullptr; }

    // An arc in the X-Y plane from start to target around the centre at the offset (i, j).
    static ArcMove Arc(bool clockwise, std::array<long double, 3> start, std::array<long double, 3> target,
                       long double i, long double j) {
        ArcMove arc;
        arc.Clockwise = clockwise;
        arc.Start = start;
        arc.Target = target;
        arc.CentreOffset = {i, j, 0.0L};
        return arc;
    }

    // The arc's steps as written, cut with the run's tables or, with turns null, without any.
    int Cut(const ArcMove& arc, ArcTurnCache* turns, StepBuffers& steps) {
        const InterpolationContext context{0.01L, 0.0L, Registry, Workers(), turns};
        return WarpArcMove(steps, context, true, arc, 1.0L);
    }

    static void ExpectSameSteps(const StepBuffers& a, const StepBuffers& b, int count) {
        for (int s = 1; s <= count; ++s) {
            ASSERT_EQ(a.StepX[s], b.StepX[s]) << "step " << s;
            ASSERT_EQ(a.StepY[s], b.StepY[s]) << "step " << s;
            ASSERT_EQ(a.StepZ[s], b.StepZ[s]) << "step " << s;
            ASSERT_EQ(a.StepWarped[s], b.StepWarped[s]) << "step " << s;
        }
    }

    ModelRegistry Registry;
    StepWorkers ThreeThreads{3};
};

TEST_P(ArcTurnsTest, ArcsThroughTheSameAnglesTakeTheTableAndGiveTheSameSteps) {
    struct Case {
        const char* what;
        ArcMove first;
        ArcMove again;  // the same angles: found in the table
    };
    const Case cases[] = {
        {"a hole, then the same hole elsewhere, deeper", Arc(true, {0, 0, -1}, {0, 0, -1.5L}, 3, 0),
         Arc(true, {17.5L, -4.25L, -2.5L}, {17.5L, -4.25L, -3}, 3, 0)},
        {"a quarter at radius 100, then at 200: both at the most steps an arc takes",
         Arc(false, {0, 0, 0}, {-100, 100, 0}, -100, 0), Arc(false, {0, 0, 0}, {-200, 200, 0}, -200, 0)},
        {"the next turn of a helix", Arc(false, {5, 5, 0}, {5, 5, -0.5L}, 0, 10),
         Arc(false, {5, 5, -0.5L}, {5, 5, -1}, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArcTurnCache turns;
        StepBuffers cached;
        StepBuffers plain;
        const int first = Cut(c.first, nullptr, plain);
        const int again = Cut(c.again, nullptr, cached);
        const ArcPath path = ArcPathOf(c.again);
        const ArcTurnKey key{path.StartAngle, path.Sweep / again, path.Clockwise, again};
        // Noted, then filled, then found.
        for (const char* time : {"noted", "filled"}) {
            SCOPED_TRACE(time);
            EXPECT_EQ(turns.Find(key), nullptr);
            ASSERT_EQ(Cut(c.first, &turns, cached), first);
            ExpectSameSteps(cached, plain, first);
        }
        EXPECT_NE(turns.Find(key), nullptr);
        Cut(c.again, nullptr, plain);
        ASSERT_EQ(Cut(c.again, &turns, cached), again);
        ExpectSameSteps(cached, plain, again);
    }
}

TEST_P(ArcTurnsTest, AnArcThroughOtherAnglesIsComputedAfresh) {
    ArcTurnCache turns;
    StepBuffers cached;
    StepBuffers plain;
    const ArcMove hole = Arc(true, {0, 0, -1}, {0, 0, -1.5L}, 3, 0);
    Cut(hole, &turns, cached);
    Cut(hole, &turns, cached);
    // The other way round, a centre a hair off, a smaller circle.
    for (const ArcMove& other :
         {Arc(false, {0, 0, -1}, {0, 0, -1.5L}, 3, 0), Arc(true, {0, 0, -1}, {0, 0, -1.5L}, 3, 0.001L),
          Arc(true, {0, 0, -1}, {0, 0, -1.5L}, 2, 0)}) {
        const int count = Cut(other, nullptr, plain);
        ASSERT_EQ(Cut(other, &turns, cached), count);
        ExpectSameSteps(cached, plain, count);
    }
}

// The first steps handed on fail to be written, as a full disk would.
TEST_P(ArcTurnsTest, AnArcStoppedPartWayLeavesNoTable) {
    struct WriteFailed {};
    struct Failing final : ArcStepReceiver {
        void Begin(int) override {}
        void Steps(int, int) override { throw WriteFailed{}; }
    } failing;
    const ArcMove hole = Arc(true, {0, 0, -1}, {0, 0, -1.5L}, 3, 0);
    ArcTurnCache turns;
    StepBuffers cached;
    const InterpolationContext context{0.01L, 0.0L, Registry, Workers(), &turns};
    Cut(hole, &turns, cached);  // noted: the next is the one to fill the table
    EXPECT_THROW(WarpArcMove(cached, context, true, hole, 1.0L, failing), WriteFailed);
    StepBuffers plain;
    const int count = Cut(hole, nullptr, plain);
    const ArcPath path = ArcPathOf(hole);
    EXPECT_EQ(turns.Find({path.StartAngle, path.Sweep / count, true, count}), nullptr);
    // The next hole fills the table afresh, and the one after takes it.
    for (const char* time : {"filled", "found"}) {
        SCOPED_TRACE(time);
        ASSERT_EQ(Cut(hole, &turns, cached), count);
        ExpectSameSteps(cached, plain, count);
    }
    EXPECT_NE(turns.Find({path.StartAngle, path.Sweep / count, true, count}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(OneAndThreeThreads, ArcTurnsTest, ::testing::Values(Threads::One, Threads::Three));

}  // namespace
}  // namespace velmora
