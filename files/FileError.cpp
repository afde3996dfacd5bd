/*
 * Turns an errno value into a thrown FileError.
 */
#include "files/FileError.h"

#include <cstring>

namespace velmora {

void ThrowFileError(const std::string& what, const std::string& fileName, int error) {
    // error is a copy, so building the text cannot change it.
    throw FileError("Cannot " + what + " \"" + fileName + "\": " + std::strerror(error) + ".");
}

}  // namespace velmora
