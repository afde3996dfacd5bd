#include "cli/CheckCommand.h"

#include <cstdio>

#include "cli/CliError.h"
#include "cli/ProgramInput.h"
#include "gcode/ProgramCheck.h"

namespace velmora::cli {

int RunCheck(const std::string& input) {
    const ProgramInput program = LoadProgramInput(input);
    const ProgramCheckReport report = CheckProgram(program.Lines, program.Segments);
    const std::string text = "Program: " + input + "\n" + FormatCheckReport(report);
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        throw CliError("Cannot write the report to standard output.");
    }
    return report.CanWarp() ? 0 : kExitRefused;
}

}  // namespace velmora::cli
