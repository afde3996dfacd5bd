/*
 * Turns typed text into a field's float and back: ReadFieldValue parses, narrows and clamps,
 * FormatFieldValue clamps and prints. The two Hold functions chain them, so their result carries
 * the rounding of the shown text. Nothing is kept here between calls; the last good value lives
 * with the caller.
 */
#include "util/FloatField.h"

#include <cmath>

#include "util/NumberFormat.h"

namespace velmora {

std::optional<int> DecimalsOfFormat(std::string_view format) {
    // "%" [width] "." precision "f"
    if (format.size() < 4 || format.front() != '%' || format.back() != 'f') {
        return std::nullopt;
    }
    std::string_view body = format.substr(1, format.size() - 2);
    const std::size_t point = body.find('.');
    if (point == std::string_view::npos || point + 1 >= body.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (i != point && (body[i] < '0' || body[i] > '9')) {
            return std::nullopt;
        }
    }
    int decimals = 0;
    for (char c : body.substr(point + 1)) {
        decimals = decimals * 10 + (c - '0');
        // Checked after each digit, so a long precision such as "%.99999999999f" stops at 99 and
        // cannot overflow the int.
        if (decimals > 18) {
            return std::nullopt;
        }
    }
    return decimals;
}

float ClampToRange(float value, const FloatFieldRules& rules) {
    if (rules.MaxValue == rules.MinValue) {
        return value;
    }
    if (value < rules.MinValue) {
        return rules.MinValue;
    }
    if (value > rules.MaxValue) {
        return rules.MaxValue;
    }
    return value;
}

float ReadFieldValue(std::string_view text, const FloatFieldRules& rules, float& lastGoodValue) {
    long double number = 0.0L;
    if (!ReadFieldNumber(text, number)) {
        return lastGoodValue;
    }
    // Half a unit above the largest float rounds to infinity: too large for the field, the
    // conversion fails.
    if (std::fabs(number) >= 0x1.ffffffp+127L) {
        // Returns before lastGoodValue is set, so the earlier good value survives; a huge negative
        // number lands here too.
        return rules.MinValue;
    }
    const auto single = static_cast<float>(number);
    lastGoodValue = single;
    return ClampToRange(single, rules);
}

std::string FormatFieldValue(float value, const FloatFieldRules& rules) {
    return FormatFixed(static_cast<long double>(ClampToRange(value, rules)), rules.Decimals);
}

float HoldValueAsField(long double value, const FloatFieldRules& rules) {
    // A NaN is shown as "NAN", which does not read as a number, so the result is then this 0.
    float lastGood = 0.0f;
    return ReadFieldValue(FormatFieldValue(static_cast<float>(value), rules), rules, lastGood);
}

std::optional<float> HoldAsField(std::string_view text, const FloatFieldRules& rules) {
    long double number = 0.0L;
    if (!ReadFieldNumber(text, number)) {
        return std::nullopt;
    }
    float lastGood = 0.0f;
    const float typed = ReadFieldValue(text, rules, lastGood);
    const std::string shown = FormatFieldValue(typed, rules);
    // With two decimals and no range, "1.239" is shown as "1.24" and reads back as 1.24.
    return ReadFieldValue(shown, rules, lastGood);
}

}  // namespace velmora
