#pragma once
// The value rules of a numeric field: what a field holds after the user typed a text and left it.
//
// A field holds a 32-bit float. Reading its text: the whole text must be a number (see
// ReadFieldNumber); a number is clamped into the range and remembered as the last good value
// (unclamped); text that is not a number gives the last good value; a number too large for a
// float gives the lower bound. Writing a value shows it through the field's format "%.Nf" after
// clamping. A range whose bounds are equal means no range.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct FloatFieldRules {
    int Decimals = 3;       // the field's format is "%.<Decimals>f"
    float MinValue = 0.0f;  // MinValue == MaxValue: no range
    float MaxValue = 0.0f;
};

// The number of decimals of a format such as "%.3f" or "%1.1f"; nullopt for any other format.
std::optional<int> DecimalsOfFormat(std::string_view format);

float ClampToRange(float value, const FloatFieldRules& rules);

// The value a field with these rules reads from text; lastGoodValue is updated as the field does.
float ReadFieldValue(std::string_view text, const FloatFieldRules& rules, float& lastGoodValue);

// The text a field with these rules shows for value.
std::string FormatFieldValue(float value, const FloatFieldRules& rules);

// What a field holds after the program set it to value: the value as a float, shown, read back.
float HoldValueAsField(long double value, const FloatFieldRules& rules);

// What a field holds after the user typed text and left it: read, shown, read back. Gives nullopt
// when the text is not a number, which a command line refuses rather than keeping a last value.
std::optional<float> HoldAsField(std::string_view text, const FloatFieldRules& rules);

}  // namespace velmora
