#pragma once
// `velmora-cli check`: reads a program as `warp` does and prints what it holds and what the warp
// does with each construct (warped, kept or passed through, refused), with the first lines of
// each. Exit 0 when the program can be warped, 3 when it is refused.

#include <string>

namespace velmora::cli {

int RunCheck(const std::string& input);

}  // namespace velmora::cli
