#pragma once
// The two parts of a file name as written: the folder, up to and including the last '/', and the
// name behind it. Nothing is looked up on the disk: "a/b/" has the folder "a/b/" and no name.

#include <string>

namespace velmora {

inline std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

inline std::string NameOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace velmora
