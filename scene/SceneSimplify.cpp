#include "scene/SceneSimplify.h"

#include <cstddef>

namespace velmora {
namespace {

constexpr std::uint32_t kGroupBits = 0x70000000U;  // kind and tick: a chord never spans a change

// Squared distance of p from the segment a-b, in double precision.
double SquaredDistanceToChord(const SceneVertex& a, const SceneVertex& b, const SceneVertex& p) {
    const double dx = double{b.X} - a.X;
    const double dy = double{b.Y} - a.Y;
    const double dz = double{b.Z} - a.Z;
    const double px = double{p.X} - a.X;
    const double py = double{p.Y} - a.Y;
    const double pz = double{p.Z} - a.Z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    double t = length2 > 0.0 ? (px * dx + py * dy + pz * dz) / length2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double ex = px - t * dx;
    const double ey = py - t * dy;
    const double ez = pz - t * dz;
    return ex * ex + ey * ey + ez * ez;
}

}  // namespace

std::vector<std::uint32_t> SimplifiedStrips(const std::vector<SceneVertex>& vertices,
                                            const std::vector<std::uint32_t>& polylineStarts,
                                            float tolerance) {
    std::vector<std::uint32_t> indices;
    indices.reserve(vertices.size() / 4 + 2 * polylineStarts.size() + 16);
    const double limit = double{tolerance} * double{tolerance};
    for (std::size_t p = 0; p < polylineStarts.size(); ++p) {
        const std::uint32_t first = polylineStarts[p];
        const std::uint32_t end = p + 1 < polylineStarts.size() ? polylineStarts[p + 1]
                                                                : static_cast<std::uint32_t>(vertices.size());
        if (!indices.empty()) {
            indices.push_back(kSceneRestart);
        }
        indices.push_back(first);
        std::uint32_t anchor = first;
        for (std::uint32_t j = first + 1; j < end; ++j) {
            // Can the chord from the anchor reach j? The moves it stands for must share their kind
            // and tick, and every vertex it passes over must lie within the tolerance.
            bool reaches =
                j - anchor <= static_cast<std::uint32_t>(kMaxSimplifyRun) &&
                (vertices[j].LineAndKind & kGroupBits) == (vertices[anchor + 1].LineAndKind & kGroupBits);
            for (std::uint32_t k = anchor + 1; reaches && k < j; ++k) {
                reaches = SquaredDistanceToChord(vertices[anchor], vertices[j], vertices[k]) <= limit;
            }
            if (!reaches) {
                anchor = j - 1;
                indices.push_back(anchor);
            }
        }
        if (end - 1 != anchor) {
            indices.push_back(end - 1);
        }
    }
    return indices;
}

float SimplifyTolerance(SceneDetail detail, LengthUnits units) {
    const float millimetres = detail == SceneDetail::Still    ? 0.002F
                              : detail == SceneDetail::Moving ? 0.05F
                                                              : 0.0F;
    return units == LengthUnits::Millimetres ? millimetres : millimetres / 25.4F;
}

}  // namespace velmora
