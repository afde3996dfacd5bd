#pragma once
// Choosing a model and its parameters from the command line.
//
// --model takes a model's exact name or its slot 0 to 9; --param takes "LABEL=VALUE" with one of
// the model's exact parameter labels. For a warp, every parameter is held as the window's field
// holds it (a 32-bit float shown "%.3f" and read back), so both give the same bytes; for eval,
// values are used as given, in extended precision. Mistakes throw CliError.

#include <string>
#include <vector>

#include "models/ModelRegistry.h"

namespace velmora::cli {

enum class ParamPrecision { AsField, AsGiven };

// Makes the chosen model current in registry, puts the parameters into it and prepares it.
void PrepareChosenModel(ModelRegistry& registry, const std::string& model,
                        const std::vector<std::string>& params, ParamPrecision precision);

}  // namespace velmora::cli
