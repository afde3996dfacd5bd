#include "cli/WarpCommand.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/CliError.h"
#include "cli/ModelChoice.h"
#include "cli/ProgramInput.h"
#include "cli/SegmentChoice.h"
#include "engine/WarpEngine.h"
#include "files/AtomicFileWriter.h"
#include "files/ProgramFile.h"
#include "gcode/ProgramCheck.h"
#include "util/NumberFormat.h"

namespace velmora::cli {
namespace {

void WriteStandardOutput(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        throw CliError("Cannot write the warped program to standard output.");
    }
}

}  // namespace

int RunWarp(const WarpOptions& options) {
    if (options.OutputGiven && options.Output.empty()) {
        throw CliError("--output: the file name is empty.");
    }
    const RunSettings settings = ReadRunSettings(options.Run, options.Verbose);
    const SegmentChoice segmentChoice(options.Segments);
    ModelRegistry registry;
    PrepareChosenModel(registry, options.Model, options.Params, ParamPrecision::AsField);
    if (options.Again && options.Map.File.empty()) {
        throw CliError("--again: there is no --height-map to apply again.");
    }
    registry.AttachHeightMap(LoadHeightMapOption(options.Map));
    if (registry.CurrentModel() == kHeightMapSlot && registry.AttachedHeightMap() == nullptr) {
        throw CliError("--model \"Height Map\" needs --height-map FILE.");
    }
    // Compared as files, not names: a link, "./" or a hard link would otherwise let the output
    // replace the program it is made from.
    if (!options.Output.empty() && SameFile(options.Input, options.Output)) {
        throw CliError("Cannot warp \"" + options.Input + "\" into \"" + options.Output +
                       "\": input and output are the same file.");
    }

    const ProgramInput program = LoadProgramInput(options.Input);
    const std::vector<bool> ticks = segmentChoice.Ticks(program.Segments.size());

    // The output goes out as the run makes it, so that memory stays flat however long it grows.
    std::optional<AtomicFileWriter> file;
    WarpEngine engine;
    engine.Settings = settings;
    engine.WarpAgainWithMap = options.Again;
    engine.Threads = options.Threads;
    WarpResult result;
    try {
        if (options.Output.empty() && registry.AttachedHeightMap() != nullptr) {
            // A line that leaves the map is found only when the run reaches it: standard output,
            // which cannot be taken back, gets the program only once the run is through.
        } else if (options.Output.empty()) {
            engine.Sink = WriteStandardOutput;
        } else {
            file.emplace(options.Output);
            engine.Sink = [&file](std::string_view piece) { file->Write(piece); };
            // A refused program's first lines would only reach a temporary file that is never
            // committed: the run may check the program as it reads it, reading it once.
            engine.CheckWhileRunning = !file->WritesInPlace();
        }
        result = engine.Run(program.Lines, program.Segments, ticks, registry);
        if (result.Check.Refusal) {
            // Nothing was handed out; an unfinished file is removed as the writer goes.
            std::fprintf(stderr, "velmora-cli: %s\n",
                         RefusalMessage(options.Input, result.Check.Refusal->Message()).c_str());
            return kExitRefused;
        }
        if (file) {
            file->Commit();
        } else if (!engine.Sink) {
            WriteStandardOutput(result.Output.Text);
        }
    } catch (const FileError& error) {
        throw CliError(error.what());
    }
    // What the warp keeps or passes through as written is said, so that nothing happens unseen.
    for (const ConstructUse& use : result.Check.Constructs) {
        if (!IsWarped(use.Kind)) {
            std::fprintf(stderr, "velmora-cli: warning: %s\n", DescribeConstructUse(use).c_str());
        }
    }
    const std::string clearance = ClearanceWarning(result.Clearance);
    if (!clearance.empty()) {
        std::fprintf(stderr, "velmora-cli: warning: %s\n", clearance.c_str());
    }
    std::string report;
    AppendInt(report, static_cast<std::int64_t>(result.Output.LineCount));
    report += " lines created\nWarped paths have a minimum Z of : ";
    AppendFixed(report, result.MinWarpedZ, 3);
    report += '\n';
    report += ClearanceSummary(result.Clearance);
    if (result.Map.Applied) {
        report += MapReportText(result.Map);
        report += '\n';
    }
    std::fputs(report.c_str(), stderr);
    return 0;
}

}  // namespace velmora::cli
