#include "scene/SceneSimplify.h"

#include <algorithm>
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

// Whether the chord from a to e keeps every vertex between them within the tolerance.
bool ChordHolds(const std::vector<SceneVertex>& vertices, std::uint32_t a, std::uint32_t e, double limit) {
    for (std::uint32_t k = a + 1; k < e; ++k) {
        if (SquaredDistanceToChord(vertices[a], vertices[e], vertices[k]) > limit) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::uint32_t> SimplifiedStrips(const std::vector<SceneVertex>& vertices,
                                            const std::vector<std::uint32_t>& polylineStarts,
                                            float tolerance) {
    std::vector<std::uint32_t> indices;
    indices.reserve(vertices.size() / 8 + 2 * polylineStarts.size() + 16);
    const double limit = double{tolerance} * double{tolerance};
    for (std::size_t p = 0; p < polylineStarts.size(); ++p) {
        const std::uint32_t first = polylineStarts[p];
        const std::uint32_t last =
            (p + 1 < polylineStarts.size() ? polylineStarts[p + 1]
                                           : static_cast<std::uint32_t>(vertices.size())) -
            1;
        if (!indices.empty()) {
            indices.push_back(kSceneRestart);
        }
        indices.push_back(first);
        std::uint32_t anchor = first;
        while (anchor < last) {
            // The moves a chord stands for share their kind and tick.
            const std::uint32_t group = vertices[anchor + 1].LineAndKind & kGroupBits;
            std::uint32_t reach = anchor + 1;
            const std::uint32_t most = std::min(last, anchor + static_cast<std::uint32_t>(kMaxSimplifyRun));
            while (reach < most && (vertices[reach + 1].LineAndKind & kGroupBits) == group) {
                ++reach;
            }
            // The longest chord that holds, found by doubling and then halving its length, so
            // that a long run of vertices costs a few checks each rather than one per pair.
            std::uint32_t holds = anchor + 1;
            std::uint32_t fails = reach + 1;
            for (std::uint32_t length = 2; anchor + length <= reach; length *= 2) {
                if (!ChordHolds(vertices, anchor, anchor + length, limit)) {
                    fails = anchor + length;
                    break;
                }
                holds = anchor + length;
            }
            if (fails == reach + 1 && holds < reach && ChordHolds(vertices, anchor, reach, limit)) {
                holds = reach;
            }
            while (fails - holds > 1) {
                const std::uint32_t middle = holds + (fails - holds) / 2;
                if (ChordHolds(vertices, anchor, middle, limit)) {
                    holds = middle;
                } else {
                    fails = middle;
                }
            }
            anchor = holds;
            indices.push_back(anchor);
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
