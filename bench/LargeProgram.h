#pragma once
// The biggest real program of the repository (la_peinture.gc, 180,585 lines) as the window loads
// it, with its load comment first: read once, then shared by every benchmark of the run.

#include <string>
#include <vector>

#include "files/ProgramFile.h"

namespace velmora::bench {

inline const std::vector<std::string>& LargeProgram() {
    static const std::vector<std::string> lines = [] {
        const std::string fileName = std::string(VELMORA_PROGRAMS_DIR) + "/la_peinture.gc";
        std::vector<std::string> source = ReadProgramFile(fileName);
        source.insert(source.begin(), LoadCommentLine(fileName));
        return source;
    }();
    return lines;
}

}  // namespace velmora::bench
