#include "cli/WarpCommand.h"

#include <cstdio>

#include "cli/CliError.h"
#include "cli/ModelChoice.h"
#include "cli/NumberOption.h"
#include "cli/ProgramInput.h"
#include "cli/SegmentChoice.h"
#include "engine/SettingFields.h"
#include "engine/WarpEngine.h"
#include "gcode/AtomicFileWriter.h"
#include "gcode/ProgramCheck.h"
#include "gcode/ProgramFile.h"
#include "util/NumberFormat.h"

namespace velmora::cli {
namespace {

void WriteStandardOutput(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        throw CliError("Cannot write the warped program to standard output.");
    }
}

}  // namespace

int RunWarp(const WarpOptions& options) {
    if (options.OutputGiven && options.Output.empty()) {
        throw CliError("--output: the file name is empty.");
    }
    const float accuracy = FieldNumberOption("--accuracy", options.Accuracy, kAccuracyField.Rules);
    const float threshold = FieldNumberOption("--threshold", options.Threshold, kThresholdField.Rules);
    const float passes = FieldNumberOption("--passes", options.Passes, kPassesField.Rules);
    const float skew = FieldNumberOption("--skew", options.Skew, kSkewField.Rules);
    const SegmentChoice segmentChoice(options.Segments);
    ModelRegistry registry;
    PrepareChosenModel(registry, options.Model, options.Params, ParamPrecision::AsField);
    // Compared as files, not names: a link, "./" or a hard link would otherwise let the output
    // replace the program it is made from.
    if (!options.Output.empty() && SameFile(options.Input, options.Output)) {
        throw CliError("Cannot warp \"" + options.Input + "\" into \"" + options.Output +
                       "\": input and output are the same file.");
    }

    const ProgramInput program = LoadProgramInput(options.Input);

    WarpEngine engine;
    engine.Settings = RunSettings::FromFields(accuracy, threshold, passes, skew, options.Verbose);
    const WarpResult result =
        engine.Run(program.Lines, program.Segments, segmentChoice.Ticks(program.Segments.size()), registry);
    if (result.Check.Refusal) {
        std::fprintf(stderr, "velmora-cli: %s\n",
                     RefusalMessage(options.Input, result.Check.Refusal->Message()).c_str());
        return kExitRefused;
    }
    // What the warp keeps or passes through as written is said, so that nothing happens unseen.
    for (const ConstructUse& use : result.Check.Constructs) {
        if (!IsWarped(use.Kind)) {
            std::fprintf(stderr, "velmora-cli: warning: %s\n", DescribeConstructUse(use).c_str());
        }
    }

    if (options.Output.empty()) {
        WriteStandardOutput(result.Output.Text);
    } else {
        try {
            WriteFileAtomically(options.Output, result.Output.Text);
        } catch (const FileError& error) {
            throw CliError(error.what());
        }
    }
    std::string report;
    AppendInt(report, static_cast<std::int64_t>(result.Output.LineCount));
    report += " lines created\nWarped paths have a minimum Z of : ";
    AppendFixed(report, result.MinWarpedZ, 3);
    report += '\n';
    std::fputs(report.c_str(), stderr);
    return 0;
}

}  // namespace velmora::cli
