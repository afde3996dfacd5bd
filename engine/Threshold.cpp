#include "engine/Threshold.h"

#include <cmath>

namespace velmora {

bool WrittenAsOneLine(const LineReading& reading) {
    return !reading.StartsKnown() || reading.Kind == LineKind::KeptMove ||
           (reading.Kind == LineKind::CycleHole &&
            !(reading.TargetKnown[kAxisX] && reading.TargetKnown[kAxisY]));
}

bool MoveReachesThreshold(const LineReading& reading, const long double& threshold, bool incremental) {
    switch (reading.Kind) {
        case LineKind::Straight:
        case LineKind::Arc:
        case LineKind::CycleHole:
        case LineKind::KeptMove:
            break;
        default:
            return false;
    }
    if (WrittenAsOneLine(reading)) {
        // Only the end point of such a line is warped, and only where it is known.
        const bool straight = reading.Kind == LineKind::Straight || reading.Kind == LineKind::CycleHole;
        return !incremental && straight && reading.EndsKnown() &&
               AtOrBelowThreshold(reading.Target[kAxisZ], threshold);
    }
    if (reading.Kind == LineKind::CycleHole) {
        return AtOrBelowThreshold(reading.HoleZ, threshold);
    }
    const long double startZ = reading.Start.Value[kAxisZ];
    if (AtOrBelowThreshold(reading.Target[kAxisZ], threshold) || AtOrBelowThreshold(startZ, threshold)) {
        return true;
    }
    if (reading.Kind == LineKind::Arc && reading.Plane != ArcPlane::XY) {
        // Across a Z-X or Y-Z arc Z is no straight line between its ends: the circle may dip to
        // the threshold between them.
        const long double i = reading.Centre[kAxisX];
        const long double j = reading.Centre[kAxisY];
        const long double k = reading.Centre[kAxisZ];
        const long double radius = std::sqrt(reading.Plane == ArcPlane::ZX ? i * i + k * k : j * j + k * k);
        return AtOrBelowThreshold(startZ + k - radius, threshold);
    }
    return false;
}

}  // namespace velmora
