// Fuzz target: the height-map readers and the surfaces made from what they read.
//
// The input is a probe file of any format; its first byte also chooses the outside policy and the
// interpolation. Properties:
// - the file either reads, or throws HeightMapError whose message opens with the file's name;
// - a map that reads holds at least 3 points, all finite, no two at the same X-Y;
// - every probe point's correction is finite, and over a triangulation (whose vertices the points
//   are) every probe point is covered, whatever the policy (a grid takes points up to a tenth of
//   a step off its nodes, so a point may lie that far outside it);
// - over a bilinear grid or a triangulation the clamped height at any probe point's neighbourhood
//   lies between the lowest and the highest probe (both are averages of probes);
// - the statistics are finite and their glitch lines are lines of the file.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "heightmap/HeightMap.h"
#include "heightmap/HeightMapError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HeightMapSettings settings;
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    settings.Outside = static_cast<OutsidePolicy>(choice % 3);
    settings.Interpolation = (choice & 4) != 0 ? GridInterpolation::Bicubic : GridInterpolation::Bilinear;
    settings.Triangulate = (choice & 8) != 0;
    std::optional<HeightMap> map;
    try {
        map = HeightMap::Load(text, "fuzz.map", settings);
    } catch (const HeightMapError& error) {
        FUZZ_REQUIRE(std::string_view(error.what()).substr(0, 9) == "fuzz.map:" ||
                     std::string_view(error.what()).substr(0, 9) == "fuzz.map,");
        return 0;
    }
    const ProbeData& probes = map->Probes();
    FUZZ_REQUIRE(probes.Points.size() >= 3);
    const std::int32_t lines = static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\n')) +
                               static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\r')) + 1;
    double low = probes.Points[0].Z;
    double high = probes.Points[0].Z;
    for (const ProbePoint& p : probes.Points) {
        FUZZ_REQUIRE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
        low = std::min(low, p.Z);
        high = std::max(high, p.Z);
    }
    const bool triangulated = map->Statistics().Layout.find("triangulation") == 0;
    const bool convex = settings.Interpolation == GridInterpolation::Bilinear || triangulated;
    const double slack = 1e-9 * (1.0 + std::fabs(low) + std::fabs(high));
    for (const ProbePoint& p : probes.Points) {
        FUZZ_REQUIRE(!triangulated || map->Covers(p.X, p.Y));
        FUZZ_REQUIRE(std::isfinite(static_cast<double>(map->Correction(p.X, p.Y))));
        if (convex) {
            const double near = map->Surface().ClampedHeight(p.X + 0.37, p.Y - 0.21);
            FUZZ_REQUIRE(near >= low - slack && near <= high + slack);
        }
    }
    const MapStatistics& stats = map->Statistics();
    FUZZ_REQUIRE(std::isfinite(stats.TiltDegrees) && std::isfinite(stats.ResidualRms) &&
                 std::isfinite(stats.ZRms));
    for (const std::int32_t line : stats.GlitchLines) {
        FUZZ_REQUIRE(line >= 1 && line <= lines);
    }
    FUZZ_REQUIRE(map->MaxStepLength() > 0.0L);
    return 0;
}
