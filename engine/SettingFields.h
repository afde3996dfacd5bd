#pragma once
// The numeric fields a warp is set up from: their decimals, their range and the value they start
// with. The window builds its fields from these and the command line holds its numbers by the
// same rules, so both warp with the very same 32-bit values.

#include "util/FloatField.h"

namespace velmora {

struct SettingField {
    FloatFieldRules Rules;
    float InitialValue;
};

inline constexpr SettingField kAccuracyField{{3, 0.001f, 1.0f}, 0.01f};
inline constexpr SettingField kThresholdField{{3, -100.0f, 100.0f}, 0.0f};
inline constexpr SettingField kPassesField{{1, 1.0f, 100.0f}, 1.0f};
inline constexpr SettingField kSkewField{{3, -45.0f, 45.0f}, 0.0f};

// A model parameter: three decimals and no range; a model clamps only its own working copy.
inline constexpr FloatFieldRules kParameterField{3, 0.0f, 0.0f};

}  // namespace velmora
