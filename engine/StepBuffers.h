#pragma once
// The points of one interpolated move: index 0 is the move's start, 1 to N its steps.
//
// Fixed arrays in extended precision, filled afresh by every interpolation and read before the
// next one; no memory is taken per move or per step. Entries above N keep older values.

#include <array>

namespace velmora {

inline constexpr int kStepCapacity = 2001;  // indices 0 to 2000
inline constexpr int kMaxLinearSteps = 1995;
inline constexpr int kMaxArcSteps = 1999;

struct StepBuffers {
    std::array<long double, kStepCapacity> StepX{};
    std::array<long double, kStepCapacity> StepY{};
    std::array<long double, kStepCapacity> StepZ{};     // as written: warped and scaled, or kept
    std::array<long double, kStepCapacity> StepDist{};  // X-Y distance from the start, linear moves only
    std::array<bool, kStepCapacity> StepWarped{};       // the step took the surface's Z (1 to N)
};

}  // namespace velmora
