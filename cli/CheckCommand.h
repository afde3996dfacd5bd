#pragma once
// `velmora-cli check`: reads a program as `warp` does and prints what it holds and what the warp
// does with each construct (warped, kept or passed through, refused), with the first lines of
// each. With a model (--model, with --param and the run settings as `warp` takes them), it also
// warps the program in memory, every segment ticked, and reports the clearance of the moves left
// at their own depth over the surface (engine/ClearanceCheck.h) and the lowest cut; the warped
// program itself is not kept. Exit 0 when the program can be warped, 3 when it is refused.

#include <string>
#include <vector>

#include "cli/RunOptions.h"

namespace velmora::cli {

struct CheckOptions {
    std::string Input;
    bool ModelGiven = false;  // false: only the program is read
    std::string Model;
    std::vector<std::string> Params;
    RunOptions Run;
    // The warp's options given without --model, by name: refused, since nothing would use them.
    std::vector<std::string> WarpOptionsGiven;
};

// Gives the exit status; throws CliError for mistakes in the options or an unreadable input.
int RunCheck(const CheckOptions& options);

}  // namespace velmora::cli
