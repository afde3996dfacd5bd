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
    const std::optional<float> held = HoldAsField(text, rules);
    if (!held) {
        NotANumber(option, text);
    }
    return *held;
}

}  // namespace velmora::cli
