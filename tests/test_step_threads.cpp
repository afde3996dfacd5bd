// The steps of long moves computed on several threads: every step once, and a warp whose bytes do
// not depend on the number of threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/StepWorkers.h"
#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "heightmap/HeightMap.h"
#include "support/ModelFixture.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

// Drives StepWorkers with steps that count their own calls, then runs whole programs through
// WarpEngine on different numbers of threads and compares the results as text. In the direct tests
// one set of workers serves many moves in a row, so state left over from one move would show in
// the next. In the engine tests the run on one thread is the reference, and a model has to be
// prepared in the fixture's registry before the first run. Both ends of a range are included, and
// a last step below the first means a move without steps.
struct StepRange {
    int threads;
    int first;
    int last;
};

TEST(StepWorkers, EveryStepOnceWhateverTheThreadsAndTheRange) {
    // The ranges include empty moves such as {1, 1, 0}, a single step, one step fewer than
    // kMinParallelSteps, and first steps other than 1, so an offset lost in sharing out the work
    // would show.
    const StepRange ranges[] = {
        {1, 1, 0},    {2, 1, 0},    {2, 1, 1},    {2, 1, StepWorkers::kMinParallelSteps - 1},
        {2, 1, 64},   {2, 1, 65},   {2, 1, 1999}, {3, 5, 1999},
        {4, 1, 2000}, {4, 0, 2000}, {8, 1, 33},   {8, 1, 500},
    };
    for (const StepRange& range : ranges) {
        StepWorkers workers(range.threads);
        EXPECT_EQ(workers.Threads(), range.threads);
        // Several moves in a row through the same workers, as a run makes them.
        for (int move = 0; move < 50; ++move) {
            // The counters are atomic because the step may run on several threads at once. The
            // largest last step is 2000, so 2002 counters leave one spare, and a step run just
            // past the end is counted.
            std::vector<std::atomic<int>> visits(2002);
            auto step = [&visits](int j) { visits[static_cast<std::size_t>(j)].fetch_add(1); };
            workers.ForEach(range.first, range.last, step);
            for (int j = 0; j < 2002; ++j) {
                // A step left out gives 0 and a step run twice gives 2. Steps outside the range
                // must stay at 0.
                const int expected = j >= range.first && j <= range.last ? 1 : 0;
                ASSERT_EQ(visits[static_cast<std::size_t>(j)].load(), expected)
                    << range.threads << " threads, " << range.first << ".." << range.last << ", move " << move
                    << ", step " << j;
            }
        }
    }
}

// The step appends to plain vectors without a lock, which works only because a move this short
// stays on the calling thread.
TEST(StepWorkers, ShortMovesRunOnTheCallersThreadInOrder) {
    StepWorkers workers(2);
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    auto step = [&](int j) {
        order.push_back(j);
        threads.push_back(std::this_thread::get_id());
    };
    // From 3 to kMinParallelSteps + 1 is kMinParallelSteps - 1 steps, one below the number from
    // which a move may be shared.
    workers.ForEach(3, StepWorkers::kMinParallelSteps + 1, step);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(StepWorkers::kMinParallelSteps - 1));
    for (std::size_t k = 0; k < order.size(); ++k) {
        EXPECT_EQ(order[k], static_cast<int>(k) + 3);
        EXPECT_EQ(threads[k], std::this_thread::get_id());
    }
}

// Zero and negative counts are raised to one, so Threads() reports the count in use and not the
// one asked for.
TEST(StepWorkers, LessThanOneThreadIsOne) {
    EXPECT_EQ(StepWorkers(0).Threads(), 1);
    EXPECT_EQ(StepWorkers(-3).Threads(), 1);
}

TEST(StepWorkers, LongMovesAreShared) {
    StepWorkers workers(2);
    // The caller's steps wait until the worker has taken one: a move that one thread runs alone
    // fails after the time limit instead of passing.
    std::atomic<bool> workerTookOne{false};
    // Once set, this lets the caller's remaining steps through at once, so a failing run waits for
    // the time limit once and not again for each step.
    std::atomic<bool> gaveUp{false};
    const std::thread::id caller = std::this_thread::get_id();
    auto step = [&](int) {
        // The worker's steps return straight away. Only the caller's steps wait, which keeps work
        // left over for the worker to take.
        if (std::this_thread::get_id() != caller) {
            workerTookOne = true;
            return;
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!workerTookOne && !gaveUp) {
            if (std::chrono::steady_clock::now() > limit) {
                gaveUp = true;
            }
            std::this_thread::yield();
        }
    };
    workers.ForEach(1, 2000, step);
    EXPECT_TRUE(workerTookOne);
    EXPECT_FALSE(gaveUp);
}

// Steps handed on in order: ranges that join up from first to last, each handed on the caller's
// thread once all its steps are computed.
TEST(StepWorkers, StepsAreHandedOnInOrderOnceComputed) {
    const StepRange ranges[] = {
        {1, 1, 0},    {1, 1, 500}, {2, 1, 1},    {2, 1, StepWorkers::kMinParallelSteps - 1},
        {2, 1, 64},   {2, 1, 65},  {2, 1, 1999}, {3, 5, 1999},
        {4, 0, 2000}, {8, 1, 500},
    };
    const std::thread::id caller = std::this_thread::get_id();
    for (const StepRange& range : ranges) {
        StepWorkers workers(range.threads);
        for (int move = 0; move < 50; ++move) {
            std::vector<std::atomic<int>> visits(2002);
            auto step = [&visits](int j) { visits[static_cast<std::size_t>(j)].fetch_add(1); };
            // The step the next hand-out has to begin with. If a hand-out covers 1 to 64, the
            // following one must start at 65, so gaps, repeats and swapped ranges all clear
            // inOrder.
            int next = range.first;
            bool inOrder = true;
            auto steps = [&](int from, int to) {
                inOrder = inOrder && from == next && to >= from && to <= range.last &&
                          std::this_thread::get_id() == caller;
                for (int j = from; j <= to; ++j) {
                    // A count of 1 at this moment shows that the step was finished before it was
                    // handed on, and not merely by the end of the move.
                    inOrder = inOrder && visits[static_cast<std::size_t>(j)].load() == 1;
                }
                next = to + 1;
            };
            workers.ForEachInOrder(range.first, range.last, step, steps);
            SCOPED_TRACE(::testing::Message() << range.threads << " threads, " << range.first << ".."
                                              << range.last << ", move " << move);
            ASSERT_TRUE(inOrder);
            // For 5 to 1999 this ends at 2000. An empty move must not call the receiver at all, so
            // next is still the first step.
            ASSERT_EQ(next, range.last >= range.first ? range.last + 1 : range.first);
            for (int j = 0; j < 2002; ++j) {
                ASSERT_EQ(visits[static_cast<std::size_t>(j)].load(),
                          j >= range.first && j <= range.last ? 1 : 0)
                    << "step " << j;
            }
        }
    }
}

// A receiver that throws (a write that fails) stops the hand-out: no step is still being computed
// once the exception reaches the caller, whose step may then go, and the workers serve the next move.
TEST(StepWorkers, AReceiverThatThrowsLeavesNoStepRunning) {
    // A type of its own, so that the check below accepts this exception and no other.
    struct WriteFailed {};
    StepWorkers workers(3);
    for (int move = 0; move < 50; ++move) {
        std::atomic<int> running{0};
        std::atomic<int> computed{0};
        auto step = [&](int) {
            running.fetch_add(1);
            // The pause keeps steps in progress for longer, which makes it likely that some are
            // still running when the receiver throws.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            computed.fetch_add(1);
            running.fetch_sub(1);
        };
        int handed = 0;
        auto steps = [&](int, int) {
            // Throwing at the third hand-out and not at the first stops a move that is well under
            // way, with many of its 2000 steps still to come.
            if (++handed == 3) {
                throw WriteFailed{};
            }
        };
        EXPECT_THROW(workers.ForEachInOrder(1, 2000, step, steps), WriteFailed);
        // The step refers to counters that end with this pass of the loop, so a step still running
        // here would write to variables that are gone.
        EXPECT_EQ(running.load(), 0);
        // A step that starts only after the return would escape the check on running. If the count
        // has not moved after a pause, none did.
        const int atReturn = computed.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(computed.load(), atReturn);
    }
    // The same workers, after fifty moves broken off, must still run each step exactly once. Index
    // 0 is unused because the steps count from 1.
    std::vector<std::atomic<int>> visits(2001);
    auto once = [&visits](int j) { visits[static_cast<std::size_t>(j)].fetch_add(1); };
    workers.ForEach(1, 2000, once);
    for (int j = 1; j <= 2000; ++j) {
        ASSERT_EQ(visits[static_cast<std::size_t>(j)].load(), 1) << "step " << j;
    }
}

// Everything a caller sees of a run, as text.
std::string Outcome(const WarpResult& result) {
    // The line count, the refusal and the lowest Z are added to the text, so that one string
    // comparison also catches runs that agree in their output but differ in what they report.
    std::string text = result.Output.Text;
    text += "\n--- lines " + std::to_string(result.Output.LineCount);
    text += result.Check.Refusal ? "\n--- refused " + result.Check.Refusal->Message() : std::string();
    text += "\n--- lowest ";
    AppendFixed(text, result.MinWarpedZ, 19);
    return text;
}

// One model with its parameters and run settings. Each case is run over each of the real programs.
struct ThreadCase {
    const char* note;
    const char* model;
    std::vector<std::pair<std::string, long double>> params;
    RunSettings run;
};

class StepThreadsTest : public ::testing::Test {
  protected:
    // Each call scans the source again and uses a new engine, so two runs share nothing but the
    // registry. A difference between their results then comes from the number of threads.
    std::string RunWith(int threads, const std::vector<std::string>& source, const RunSettings& settings) {
        const SegmentTable segments = ScanSegments(source);
        WarpEngine engine;
        engine.Settings = settings;
        engine.Threads = threads;
        return Outcome(engine.Run(source, segments, Ticks(segments), Registry));
    }

    // Every segment ticked but the second, where there are more than two.
    static std::vector<bool> Ticks(const SegmentTable& segments) {
        // One tick for each segment, in table order. Three segments give true, false, true, so a
        // run passes from ticked to unticked lines and back, while one or two segments all stay
        // ticked.
        std::vector<bool> ticks(segments.size(), true);
        if (ticks.size() > 2) {
            ticks[1] = false;
        }
        return ticks;
    }

    // The test framework makes a new fixture for each test, so a model or height map set here does
    // not carry over into the next one.
    ModelRegistry Registry;
};

TEST_F(StepThreadsTest, RealProgramsGiveTheSameBytesOnOneTwoAndThreeThreads) {
    const std::vector<ThreadCase> cases = {
        {"dome, fine steps",
         "Elliptical Dome",
         {{"X Radius", 40.0L}, {"Y Radius", 30.0L}, {"dZ", 2.0L}},
         RunSettings::FromFields(0.05f, 0.0f, 1.0f, 0.0f, true)},
        {"dome with an exponent, threshold, passes and skew",
         "Elliptical Dome",
         {{"X Radius", 25.0L}, {"Y Radius", 60.0L}, {"dZ", -1.5L}, {"N", 1.7L}},
         RunSettings::FromFields(0.1f, -0.5f, 2.5f, 2.5f, false)},
        {"roundover", "Elliptical Roundover", {}, RunSettings::FromFields(0.08f, 0.0f, 1.0f, 0.0f, true)},
        {"scale and shift", "Scale & Shift", {}, RunSettings::FromFields(0.05f, 0.0f, 1.0f, -3.0f, true)},
    };
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_PROGRAMS_DIR)) {
        if (entry.path().extension() == ".md") {
            continue;
        }
        const std::vector<std::string> source = ReadProgramFile(entry.path().string());
        ++programs;
        for (const ThreadCase& c : cases) {
            test::PrepareNamedModel(Registry, c.model, c.params);
            // The reference is computed again for each program and case, after the model has been
            // prepared, because preparing it changes the registry that all three runs read.
            const std::string one = RunWith(1, source, c.run);
            EXPECT_EQ(RunWith(2, source, c.run), one) << entry.path().filename() << ": " << c.note;
            EXPECT_EQ(RunWith(3, source, c.run), one) << entry.path().filename() << ": " << c.note;
        }
    }
    // With no programs in the directory the comparisons above would pass without having run. The
    // count rules that out.
    EXPECT_GT(programs, 5);
}

// Arcs are written while their later steps are still computed: whole circles, helices, arcs in the
// other two planes and one that climbs through the threshold, with each move's comment, on one,
// two and three threads.
TEST_F(StepThreadsTest, ArcsWrittenAsTheirStepsComeGiveTheSameBytes) {
    // The moves depend on their order, since each arc starts where the one before ended. The first
    // is a whole circle around X10 Y0, the next a half turn to X20 that sinks to Z-2, and the
    // later ones go on from there.
    const std::vector<std::string> source = {
        "(arcs)",
        "G21 G90",
        "G0 X0 Y0 Z1",
        "G1 Z-1 F300",
        "G2 X0 Y0 I10 J0",
        "G3 X20 Y0 I10 J0 Z-2",
        "G18 G2 X30 Z-2 I5 K0",
        "G19 G3 Y10 Z-2 J5 K0",
        "G17 G2 X30 Y0 I0 J-5 Z0.5",
        "G3 X30 Y0 I-15 J0",
    };
    test::PrepareNamedModel(Registry, "Elliptical Dome",
                            {{"X Radius", 20.0L}, {"Y Radius", 15.0L}, {"dZ", 2.0L}});
    for (const float skew : {0.0f, 3.0f}) {
        const RunSettings settings = RunSettings::FromFields(0.01f, 0.0f, 1.0f, skew, true);
        const std::string one = RunWith(1, source, settings);
        // The arcs were cut into steps, most of them long enough to be shared.
        EXPECT_GT(std::count(one.begin(), one.end(), '\n'), 5000) << one.substr(0, 2000);
        EXPECT_EQ(RunWith(2, source, settings), one) << "skew " << skew;
        EXPECT_EQ(RunWith(3, source, settings), one) << "skew " << skew;
    }
}

TEST_F(StepThreadsTest, PiecesHandedToASinkAreWholeLinesAndTheSameOutput) {
    // Three hundred full circles at fine steps: long moves, several pieces of output.
    std::vector<std::string> source = {"(circles)", "G21 G90", "G0 X0 Y0 Z1", "G1 Z-0.5 F200"};
    // Each line is a full turn around X10 Y0 that ends where it began. Even ones sink to Z-1 and
    // odd ones rise to Z-0.5, so Z changes on each circle.
    for (int k = 0; k < 300; ++k) {
        source.push_back(k % 2 == 0 ? "G2 X0 Y0 I10 J0 Z-1" : "G3 X0 Y0 I10 J0 Z-0.5");
    }
    test::PrepareNamedModel(Registry, "Elliptical Dome", {{"X Radius", 40.0L}, {"Y Radius", 30.0L}});
    const RunSettings run = RunSettings::FromFields(0.02f, 0.0f, 1.0f, 2.5f, true);
    const std::string whole = RunWith(1, source, run);
    const SegmentTable segments = ScanSegments(source);
    // The sink is tried on one thread as well, since the splitting into pieces must not depend on
    // the workers.
    for (const int threads : {1, 2}) {
        WarpEngine engine;
        engine.Settings = run;
        engine.Threads = threads;
        std::vector<std::string> pieces;
        // A string_view does not own its bytes, so each piece is copied into a string before the
        // call returns.
        engine.Sink = [&pieces](std::string_view piece) { pieces.emplace_back(piece); };
        WarpResult result = engine.Run(source, segments, Ticks(segments), Registry);
        // With a single piece the joining below would prove nothing about where the output is
        // split.
        ASSERT_GT(pieces.size(), 2U) << threads << " threads";
        std::string handed;
        for (const std::string& piece : pieces) {
            // Checked first because size() - 2 would wrap around for a shorter piece.
            ASSERT_GE(piece.size(), 2U);
            EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n") << threads << " threads";
            handed += piece;
        }
        // The joined pieces take the place of the text, while the line count, refusal and lowest Z
        // stay as the run reported them. All of it must equal the run without a sink.
        result.Output.Text = handed;
        EXPECT_EQ(Outcome(result), whole) << threads << " threads";
    }
}

// Only the choice of the thread count is tested and nothing is run. Four threads are asked for,
// and the answer depends on the height map attached at that moment.
TEST_F(StepThreadsTest, ATriangulatedHeightMapRunsOnOneThread) {
    // Corners of a tilted square and its centre, scattered: a triangulation.
    const char* const points = "0 0 0\n10 0 0.5\n0 10 0.25\n10 10 0.75\n5 5 0.4\n";
    HeightMapSettings settings;
    settings.Zero = MapZero::Absolute;
    Registry.AttachHeightMap(HeightMap::Load(points, "corners.xyz", settings));
    WarpEngine engine;
    engine.Threads = 4;
    EXPECT_EQ(engine.StepThreadsFor(Registry), 1);

    // A grid answers the same from any thread.
    settings.Triangulate = false;
    Registry.AttachHeightMap(
        HeightMap::Load("0 10 3\n0 10 3\n-1 1 100\n0 0 1\n5 0 1.5\n10 0 2\n\n0 5 1.1\n5 5 1.6\n10 5 2.1\n\n"
                        "0 10 1.2\n5 10 1.7\n10 10 2.2\n",
                        "plane.probe", settings));
    EXPECT_EQ(engine.StepThreadsFor(Registry), 4);
    // Taking the height map away leaves the model alone, which does not limit the threads.
    Registry.AttachHeightMap(std::nullopt);
    EXPECT_EQ(engine.StepThreadsFor(Registry), 4);
    // Zero leaves the number to the engine. It can differ between machines, so only its bounds are
    // checked.
    engine.Threads = 0;
    EXPECT_GE(engine.StepThreadsFor(Registry), 1);
    EXPECT_LE(engine.StepThreadsFor(Registry), static_cast<int>(WarpEngine::kMaxDefaultStepThreads));
}

TEST_F(StepThreadsTest, AGridHeightMapGivesTheSameBytesOnTwoThreads) {
    HeightMapSettings settings;
    settings.Zero = MapZero::Absolute;
    settings.Outside = OutsidePolicy::Clamp;
    std::string grid = "0 100 11\n0 100 11\n-1 1 100\n";
    // Eleven rows of eleven points, 10 apart, with X running fastest and a blank line after each
    // row. For i = 1 and j = 2 the line begins with "10 20 ", followed by a height between -0.3
    // and 0.3.
    for (int j = 0; j <= 10; ++j) {
        for (int i = 0; i <= 10; ++i) {
            grid += std::to_string(i * 10) + ' ' + std::to_string(j * 10) + ' ';
            AppendFixed(grid, 0.3 * std::sin(i / 1.7) * std::cos(j / 2.3), 6);
            grid += '\n';
        }
        grid += '\n';
    }
    test::PrepareNamedModel(Registry, "Elliptical Dome", {{"X Radius", 40.0L}, {"Y Radius", 30.0L}});
    Registry.AttachHeightMap(HeightMap::Load(grid, "bumps.probe", settings));
    const std::vector<std::string> source =
        ReadProgramFile(std::string(VELMORA_PROGRAMS_DIR) + "/wave.gcode");
    const RunSettings run = RunSettings::FromFields(0.05f, 0.0f, 1.0f, 0.0f, true);
    const std::string one = RunWith(1, source, run);
    // A refused run could give equal text on both thread counts without having warped the whole
    // program, so a refusal is ruled out before the comparison.
    EXPECT_EQ(one.find("--- refused"), std::string::npos) << one.substr(one.size() - 300);
    EXPECT_EQ(RunWith(2, source, run), one);
}

}  // namespace
}  // namespace velmora
