#pragma once
// The warped program as it is collected: one buffer of text in which every line ends with CR LF.
// Collecting into one buffer keeps a run from taking memory per output line.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

struct OutputProgram {
    std::string Text;           // every line followed by "\r\n"
    std::size_t LineCount = 0;

    void AddLine(std::string_view line) {
        Text.append(line);
        EndLine();
    }

    // Ends the line that a writer appended to Text itself.
    void EndLine() {
        Text += "\r\n";
        ++LineCount;
    }
};

}  // namespace velmora
