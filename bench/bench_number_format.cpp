// The number writer and readers: every output line goes through AppendFixed several times.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "util/NumberFormat.h"

namespace {

std::vector<long double> Coordinates() {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> spread(-500.0, 500.0);
    std::vector<long double> values(4096);
    for (long double& value : values) {
        value = static_cast<long double>(spread(random)) / 3.0L;
    }
    return values;
}

void BM_AppendFixedFourDecimals(benchmark::State& state) {
    const std::vector<long double> values = Coordinates();
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        velmora::AppendFixed(out, values[i++ & 4095], 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_AppendFixedFourDecimals);

// Values that stand on a decimal half go the exact way; they are rare in real output.
void BM_AppendFixedDecimalTies(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        out.clear();
        velmora::AppendFixed(out, 0.12345L, 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AppendFixedDecimalTies);

void BM_ReadGCodeDecimal(benchmark::State& state) {
    const std::vector<std::string> texts = {"4.5743", "-0.2937", "125", "0.0001", "-1234.56789"};
    std::size_t i = 0;
    long double value = 0;
    for (auto _ : state) {
        velmora::ReadGCodeDecimal(texts[i++ % texts.size()], value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadGCodeDecimal);

}  // namespace
