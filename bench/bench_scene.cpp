// The toolpath scene of a 10,000,000-line warped output, generated in memory: the time to build it
// (reading every line with the program reader, the simplified lists included) and the memory it
// takes a segment. The output is shaped as a run writes one: its header comments, then raster
// passes over a dome, one G1 step a line, 0.01 mm apart, with a rapid retract between passes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "files/PackedLines.h"
#include "scene/ToolpathSceneBuilder.h"
#include "util/NumberFormat.h"

namespace {

constexpr std::size_t kOutputLines = 10'000'000;
constexpr int kStepsAPass = 10'000;  // 100 mm at 0.01 mm

const velmora::PackedLines& WarpedOutput() {
    static const velmora::PackedLines lines = [] {
        velmora::PackedLines packed;
        packed.Append("( Warped Toolpath Output )");
        packed.Append("( X-Y Accuracy = 0.010 )");
        packed.Append("G21 G90 G17");
        packed.Append("G0 X0.0000 Y0.0000 Z5.0000");
        std::string line;
        int pass = 0;
        while (packed.size() < kOutputLines) {
            const double y = 0.1 * pass;
            const bool forward = pass % 2 == 0;
            for (int s = 0; s <= kStepsAPass && packed.size() < kOutputLines; ++s) {
                const double x = 0.01 * (forward ? s : kStepsAPass - s);
                const double r2 = (x - 50.0) * (x - 50.0) + (y - 50.0) * (y - 50.0);
                const double z = -1.0 - 4.0 * std::exp(-r2 / 800.0);
                line = "G1X";
                velmora::AppendFixed(line, x, 4);
                line += 'Y';
                velmora::AppendFixed(line, y, 4);
                line += 'Z';
                velmora::AppendFixed(line, z, 4);
                packed.Append(line);
            }
            packed.Append("G0Z5.0000");
            ++pass;
        }
        return packed;
    }();
    return lines;
}

void BM_SceneOfTenMillionLineOutput(benchmark::State& state) {
    const velmora::PackedLines& output = WarpedOutput();
    std::size_t vertices = 0;
    std::size_t bytes = 0;
    std::size_t still = 0;
    std::size_t moving = 0;
    for (auto _ : state) {
        const velmora::ToolpathScene scene =
            velmora::ToolpathSceneBuilder::Build(velmora::SceneProgramOf(output));
        vertices = scene.Vertices().size();
        bytes = scene.MemoryBytes();
        still = scene.Indices(velmora::SceneDetail::Still).size();
        moving = scene.Indices(velmora::SceneDetail::Moving).size();
        benchmark::DoNotOptimize(scene.Vertices().data());
    }
    state.counters["lines"] = static_cast<double>(output.size());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["bytes_per_segment"] = static_cast<double>(bytes) / static_cast<double>(vertices);
    state.counters["still_fraction"] = static_cast<double>(still) / static_cast<double>(vertices);
    state.counters["moving_fraction"] = static_cast<double>(moving) / static_cast<double>(vertices);
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(output.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
// Wall time: lines are parsed on other threads. A shared machine's speed varies from run to run,
// so the best of five builds is reported beside their mean and median.
BENCHMARK(BM_SceneOfTenMillionLineOutput)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("best",
                        [](const std::vector<double>& times) {
                            return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
                        })
    ->UseRealTime();

}  // namespace
