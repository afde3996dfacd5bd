#pragma once
// The program a command works on: the input file read as the window loads it (the load comment
// in front, so that line numbers are the file's own) and its segments scanned. The file is read
// in one buffer and its lines are views into it: no line is copied.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/SegmentScan.h"

namespace velmora::cli {

struct ProgramInput {
    // What Lines point into: held apart, so that moving the input leaves the views in place.
    struct Text {
        std::string LoadComment;
        std::string Bytes;  // the file's
    };
    std::unique_ptr<const Text> Held;
    std::vector<std::string_view> Lines;
    SegmentTable Segments;
};

// Throws CliError naming the file when it cannot be read.
ProgramInput LoadProgramInput(const std::string& input);

// The check's refusal as the tool prints it: "<input>: line <n> (<text>): <reason>."
std::string RefusalMessage(const std::string& input, const std::string& refusal);

}  // namespace velmora::cli
