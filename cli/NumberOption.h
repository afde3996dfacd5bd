#pragma once
// Numbers given on the command line, read with the same grammar as the window's numeric fields
// (a point as decimal separator, an optional exponent), whatever the locale. Text that is not a
// number throws CliError naming the option.

#include <string>

#include "util/FloatField.h"

namespace velmora::cli {

// The number as given, in extended precision.
long double NumberOption(const std::string& option, const std::string& text);

// What a field with these rules holds after the user typed text and left it. A number outside the
// field's range throws CliError naming the option and the range.
float FieldNumberOption(const std::string& option, const std::string& text, const FloatFieldRules& rules);

}  // namespace velmora::cli
