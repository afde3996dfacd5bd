// A whole warp of the largest real program, the check that comes before it, and the line codec
// on its lines.

#include <benchmark/benchmark.h>

#include "bench/LargeProgram.h"
#include "engine/WarpEngine.h"
#include "gcode/LineCodec.h"
#include "gcode/ProgramCheck.h"

namespace {

// Models by slot, sized to the program's 300 x 300 area.
void BM_WarpLargeProgram(benchmark::State& state) {
    const std::vector<std::string>& source = velmora::bench::LargeProgram();
    // Loading and scanning stay ahead of the loop, so neither counts towards the warp's time.
    const velmora::SegmentTable segments = velmora::ScanSegments(source);
    velmora::ModelRegistry registry;
    registry.SelectModel(static_cast<std::uint8_t>(state.range(0)));
    velmora::TModelInfo info = registry.GetModelInfo();
    // Of the slots registered below, 0 keeps its own parameters, while 3 and 4 get 150, half the
    // side of the area, and 120.
    if (state.range(0) != 0 && state.range(0) != 5) {
        info.Params[0] = info.Params[1] = 150.0L;
        info.Params[2] = info.Params[3] = 120.0L;
    }
    // info is a copy, so the new values reach the registry only through this call, which must come
    // after the edits and before the first run.
    registry.PrepareModel(info);
    std::size_t lines = 0;
    for (auto _ : state) {
        // A new engine each time, so none of its members carry over between iterations; setting it
        // up is part of the measured time.
        velmora::WarpEngine engine;
        engine.Settings = velmora::RunSettings::FromFields(0.1f, 0.0f, 1.0f, 2.0f, true);
        const velmora::WarpResult result =
            engine.Run(source, segments, std::vector<bool>(segments.size(), true), registry);
        // result is destroyed at the end of the iteration, so the count is kept outside for the
        // counter below.
        lines = result.Output.LineCount;
        benchmark::DoNotOptimize(result.Output.Text.data());
    }
    state.counters["output_lines"] = static_cast<double>(lines);
    // kIsRate divides the total by the elapsed time: ten iterations over 180,586 lines would count
    // as 1,805,860 lines.
    state.counters["source_lines_per_s"] =
        benchmark::Counter(static_cast<double>(source.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WarpLargeProgram)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// The check every run makes before it writes anything: the whole program read once.
void BM_CheckLargeProgram(benchmark::State& state) {
    const std::vector<std::string>& source = velmora::bench::LargeProgram();
    const velmora::SegmentTable segments = velmora::ScanSegments(source);
    for (auto _ : state) {
        const velmora::ProgramCheckReport report = velmora::CheckProgram(source, segments);
        benchmark::DoNotOptimize(report.Moves);
    }
    state.counters["source_lines_per_s"] =
        benchmark::Counter(static_cast<double>(source.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckLargeProgram)->Unit(benchmark::kMillisecond);

void BM_ParseAndRebuildLines(benchmark::State& state) {
    const std::vector<std::string>& source = velmora::bench::LargeProgram();
    velmora::ParsedLine line;
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        // One iteration handles one line, and the remainder brings the index back to 0 after the
        // last line.
        velmora::ParseGCodeLine(source[i++ % source.size()], line);
        // The previous line's text is dropped, but the string normally keeps its capacity, so
        // later lines seldom allocate.
        out.clear();
        velmora::AppendRebuiltLine(line, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseAndRebuildLines);

}  // namespace
