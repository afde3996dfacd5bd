#pragma once
// The program a command works on: the input file read as the window loads it (the load comment
// in front, so that line numbers are the file's own) and its segments scanned.

#include <string>
#include <vector>

#include "gcode/SegmentScan.h"

namespace velmora::cli {

struct ProgramInput {
    std::vector<std::string> Lines;
    SegmentTable Segments;
};

// Throws CliError naming the file when it cannot be read.
ProgramInput LoadProgramInput(const std::string& input);

// The check's refusal as the tool prints it: "<input>: line <n> (<text>): <reason>."
std::string RefusalMessage(const std::string& input, const std::string& refusal);

}  // namespace velmora::cli
