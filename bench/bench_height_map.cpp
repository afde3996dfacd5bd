// Height maps: triangulating scattered probe points, queries along a toolpath over a grid and over
// a triangulation, and a whole warp over a 100 x 100 map beside the same warp over the Plane model.
//
// Goals on a 2-core machine, Release build: 10,000 points triangulated in under 50 ms; at least
// 5 million queries a second on either surface; the warp over the map no slower than 1.3 times
// the warp over the plane (compare BM_WarpLargeProgramOver/map with BM_WarpLargeProgramOver/plane).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/LargeProgram.h"
#include "engine/WarpEngine.h"
#include "heightmap/GridSurface.h"
#include "heightmap/HeightMap.h"
#include "heightmap/TriangulatedSurface.h"
#include "models/ModelCatalogue.h"
#include "util/NumberFormat.h"

namespace {

double Board(double x, double y) {
    return 0.2 * std::sin(x / 37.0) * std::cos(y / 53.0) + 0.001 * x;
}

std::vector<velmora::ProbePoint> ScatteredPoints(std::size_t count, double size) {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> spread(0.0, size);
    std::vector<velmora::ProbePoint> points;
    for (std::size_t k = 0; k < count; ++k) {
        const double x = spread(random);
        const double y = spread(random);
        points.push_back({x, y, Board(x, y), static_cast<std::int32_t>(k + 1)});
    }
    return points;
}

// A zigzag toolpath over the area in steps of 0.05, as the interpolators would query it.
std::vector<std::pair<double, double>> ToolpathPoints(double size) {
    std::vector<std::pair<double, double>> points;
    for (double y = 1.0; y < size - 1.0; y += size / 20.0) {
        for (double x = 1.0; x < size - 1.0; x += 0.05) {
            points.emplace_back(x, y + 0.3 * std::sin(x));
        }
    }
    return points;
}

void BM_TriangulateScatteredPoints(benchmark::State& state) {
    const std::vector<velmora::ProbePoint> points =
        ScatteredPoints(static_cast<std::size_t>(state.range(0)), 300.0);
    for (auto _ : state) {
        const velmora::TriangulatedSurface surface(points);
        benchmark::DoNotOptimize(surface.TriangleCount());
    }
}
BENCHMARK(BM_TriangulateScatteredPoints)->Arg(10000)->Unit(benchmark::kMillisecond);

template <typename Surface>
void RunQueries(benchmark::State& state, const Surface& surface,
                const std::vector<std::pair<double, double>>& path) {
    double sum = 0.0;
    for (auto _ : state) {
        for (const auto& [x, y] : path) {
            sum += surface.Height(x, y);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["queries_per_s"] =
        benchmark::Counter(static_cast<double>(path.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_GridQueries(benchmark::State& state) {
    velmora::GridNodes nodes;
    for (int k = 0; k < 100; ++k) {
        nodes.Xs.push_back(k * 300.0 / 99.0);
        nodes.Ys.push_back(k * 300.0 / 99.0);
    }
    for (const double y : nodes.Ys) {
        for (const double x : nodes.Xs) {
            nodes.Z.push_back(Board(x, y));
        }
    }
    const auto interpolation =
        state.range(0) == 0 ? velmora::GridInterpolation::Bilinear : velmora::GridInterpolation::Bicubic;
    const velmora::GridSurface surface(nodes, interpolation);
    RunQueries(state, surface, ToolpathPoints(300.0));
}
BENCHMARK(BM_GridQueries)->Arg(0)->Arg(1);

void BM_TriangulationQueries(benchmark::State& state) {
    const velmora::TriangulatedSurface surface(ScatteredPoints(10000, 300.0));
    RunQueries(state, surface, ToolpathPoints(300.0));
}
BENCHMARK(BM_TriangulationQueries);

// A bCNC file of a 100 x 100 grid over the program's area.
std::string HundredByHundredMap() {
    std::string text = "-10 310 100\n-10 310 100\n-1 1 100\n";
    for (int j = 0; j < 100; ++j) {
        for (int i = 0; i < 100; ++i) {
            const double x = -10.0 + i * 320.0 / 99.0;
            const double y = -10.0 + j * 320.0 / 99.0;
            velmora::AppendFixed(text, x, 5);
            text += ' ';
            velmora::AppendFixed(text, y, 5);
            text += ' ';
            velmora::AppendFixed(text, Board(x, y), 5);
            text += '\n';
        }
        text += '\n';
    }
    return text;
}

// Arg 0: the Plane model; arg 1: the Height Map model with the 100 x 100 map (clamped outside).
void BM_WarpLargeProgramOver(benchmark::State& state) {
    const std::vector<std::string>& source = velmora::bench::LargeProgram();
    const velmora::SegmentTable segments = velmora::ScanSegments(source);
    velmora::ModelRegistry registry;
    if (state.range(0) == 0) {
        state.SetLabel("plane");
        registry.SelectModel(static_cast<std::uint8_t>(velmora::kPlaneSlot));
    } else {
        state.SetLabel("map");
        registry.SelectModel(static_cast<std::uint8_t>(velmora::kHeightMapSlot));
        velmora::HeightMapSettings settings;
        settings.Outside = velmora::OutsidePolicy::Clamp;
        registry.AttachHeightMap(velmora::HeightMap::Load(HundredByHundredMap(), "board.probe", settings));
    }
    registry.PrepareModel(registry.GetModelInfo());
    std::size_t lines = 0;
    std::size_t mapped = 0;
    for (auto _ : state) {
        velmora::WarpEngine engine;
        engine.Settings = velmora::RunSettings::FromFields(0.1f, 0.0f, 1.0f, 0.0f, true);
        const velmora::WarpResult result =
            engine.Run(source, segments, std::vector<bool>(segments.size(), true), registry);
        lines = result.Output.LineCount;
        mapped = result.Map.Points;
        benchmark::DoNotOptimize(result.Output.Text.data());
    }
    // The same work either way: as many lines, and (over the map) every warped point on it.
    state.counters["output_lines"] = static_cast<double>(lines);
    state.counters["points_on_map"] = static_cast<double>(mapped);
}
BENCHMARK(BM_WarpLargeProgramOver)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
