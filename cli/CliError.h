#pragma once
// A mistake in what the command line asked for, or a file it names that cannot be used. The
// message is one sentence naming the option or file and the reason; the tool prints it on
// standard error and exits with status 2.

#include <stdexcept>

namespace velmora::cli {

class CliError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kExitUsage = 2;
// The program holds a line Velmora cannot follow; nothing was written.
inline constexpr int kExitRefused = 3;

}  // namespace velmora::cli
