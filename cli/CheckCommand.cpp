#include "cli/CheckCommand.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/CliError.h"
#include "cli/ModelChoice.h"
#include "cli/ProgramInput.h"
#include "engine/WarpEngine.h"
#include "gcode/ProgramCheck.h"

namespace velmora::cli {

int RunCheck(const CheckOptions& options) {
    if (!options.ModelGiven && !options.WarpOptionsGiven.empty()) {
        throw CliError(options.WarpOptionsGiven.front() +
                       ": give --model too; without a model, check only reads the program.");
    }
    // Every option is read before the program, as warp reads them.
    std::optional<WarpEngine> engine;
    ModelRegistry registry;
    if (options.ModelGiven) {
        engine.emplace();
        engine->Settings = ReadRunSettings(options.Run, false);
        PrepareChosenModel(registry, options.Model, options.Params, ParamPrecision::AsField);
    }

    const ProgramInput program = LoadProgramInput(options.Input);
    std::string text = "Program: " + options.Input + "\n";
    bool canWarp = false;
    if (engine) {
        // The run checks the program first; its output is let go as it comes, so that memory stays
        // flat whatever the output's size.
        engine->Sink = [](std::string_view) {};
        const WarpResult result = engine->Run(program.Lines, program.Segments,
                                              std::vector<bool>(program.Segments.size(), true), registry);
        text += FormatCheckReport(result.Check);
        if (result.Check.CanWarp()) {
            text += FormatClearanceReport(result.Clearance);
        }
        canWarp = result.Check.CanWarp();
    } else {
        const ProgramCheckReport report = CheckProgram(program.Lines, program.Segments);
        text += FormatCheckReport(report);
        canWarp = report.CanWarp();
    }
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        throw CliError("Cannot write the report to standard output.");
    }
    return canWarp ? 0 : kExitRefused;
}

}  // namespace velmora::cli
