#include "cli/NumberOption.h"

#include "cli/CliError.h"
#include "util/NumberFormat.h"

namespace velmora::cli {
namespace {

[[noreturn]] void NotANumber(const std::string& option, const std::string& text) {
    throw CliError(option + ": \"" + text + "\" is not a number.");
}

}  // namespace

long double NumberOption(const std::string& option, const std::string& text) {
    long double value = 0.0L;
    if (!ReadFieldNumber(text, value)) {
        NotANumber(option, text);
    }
    return value;
}

float FieldNumberOption(const std::string& option, const std::string& text, const FloatFieldRules& rules) {
    // The window's field would clamp a number outside its range; a script gets told instead, so
    // that a typo such as 1e39 for 1e-3 never runs as the nearest end of the range.
    // Compared as the field holds it, a 32-bit float: 1e-3 is the field's 0.001.
    const float number = static_cast<float>(NumberOption(option, text));
    if (rules.MinValue != rules.MaxValue && !(number >= rules.MinValue && number <= rules.MaxValue)) {
        throw CliError(option + ": " + text + " is outside " + FormatFieldValue(rules.MinValue, rules) +
                       " to " + FormatFieldValue(rules.MaxValue, rules) + ".");
    }
    const std::optional<float> held = HoldAsField(text, rules);
    if (!held) {
        NotANumber(option, text);
    }
    return *held;
}

}  // namespace velmora::cli
