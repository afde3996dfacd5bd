#pragma once
// The run settings of a warp as the command line gives them: the window's four numeric fields,
// each held as the field holds it. A number that is not one, or lies outside its field's range,
// throws CliError naming the option.

#include <string>

#include "engine/RunSettings.h"

namespace velmora::cli {

struct RunOptions {
    std::string Accuracy = "0.01";
    std::string Threshold = "0";
    std::string Passes = "1";
    std::string Skew = "0";
};

RunSettings ReadRunSettings(const RunOptions& options, bool verbose);

}  // namespace velmora::cli
