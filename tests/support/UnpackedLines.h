#pragma once
// The lines of a packed text, one string each, for comparing with what was written.

#include <string>
#include <vector>

#include "files/PackedLines.h"

namespace velmora::test {

inline std::vector<std::string> Unpacked(const PackedLines& packed) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        lines.emplace_back(packed[i]);
    }
    return lines;
}

}  // namespace velmora::test
