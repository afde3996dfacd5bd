// Cost of one EvaluateModel per model, over a grid that crosses every region of the default shapes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "models/ModelRegistry.h"

namespace {

void BM_EvaluateModel(benchmark::State& state) {
    velmora::ModelRegistry registry;
    registry.SelectModel(static_cast<std::uint8_t>(state.range(0)));
    // The selected model is prepared with its own unchanged parameters before the loop, so only
    // evaluation is timed.
    registry.PrepareModel(registry.GetModelInfo());
    state.SetLabel(registry.GetModelInfo().Name);

    constexpr int kSide = 101;
    std::vector<long double> coordinates;
    for (int i = 0; i < kSide; ++i) {
        // 101 values from -6 to 6 in steps of 0.12, both ends included: i = 50 gives 0 and i = 100
        // gives 6.
        coordinates.push_back(-6.0L + 12.0L * i / (kSide - 1));
    }
    for (auto _ : state) {
        for (const long double x : coordinates) {
            for (const long double y : coordinates) {
                benchmark::DoNotOptimize(registry.EvaluateModel(x, y, -0.5L));
            }
        }
    }
    // One iteration makes 101 x 101 = 10,201 evaluations, so the item rate counts single
    // evaluations.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK(BM_EvaluateModel)->DenseRange(0, 8);

}  // namespace
