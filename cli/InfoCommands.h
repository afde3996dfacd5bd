#pragma once
// The small commands of velmora-cli that only print: parse, eval and models.

#include <string>
#include <vector>

namespace velmora::cli {

// The Testing page's report of how line parses and rebuilds, one report line per output line.
int RunParse(const std::string& line);

// The warped Z of the chosen model at x, y, z, written "%.6f"; parameters used as given.
int RunEval(const std::string& model, const std::vector<std::string>& params,
            const std::vector<std::string>& point);

// The nine models with their slots, parameter labels and defaults.
int RunModels();

}  // namespace velmora::cli
