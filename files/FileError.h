#pragma once
// The one error that reading or writing a file throws: one sentence that names the file as the
// user gave it and the reason, "Cannot write "out.ngc": Permission denied."

#include <stdexcept>
#include <string>

namespace velmora {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws "Cannot <what> "<fileName>": <the system's message for error>."
[[noreturn]] void ThrowFileError(const std::string& what, const std::string& fileName, int error);

}  // namespace velmora
