#include "cli/WarpCommand.h"

#include <cstdio>
#include <filesystem>

#include "cli/CliError.h"
#include "cli/ModelChoice.h"
#include "cli/NumberOption.h"
#include "cli/SegmentChoice.h"
#include "engine/SettingFields.h"
#include "engine/WarpEngine.h"
#include "gcode/ProgramFile.h"
#include "gcode/SegmentScan.h"
#include "util/NumberFormat.h"

namespace velmora::cli {
namespace {

// The name the load comment shows: the input made absolute by putting the current folder in
// front of a relative name, and nothing else changed.
std::string LoadedFileName(const std::string& input) {
    if (!input.empty() && input.front() == '/') {
        return input;
    }
    std::string folder = std::filesystem::current_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder + input;
}

void WriteStandardOutput(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        throw CliError("Cannot write the warped program to standard output.");
    }
}

}  // namespace

int RunWarp(const WarpOptions& options) {
    const float accuracy = FieldNumberOption("--accuracy", options.Accuracy, kAccuracyField.Rules);
    const float threshold = FieldNumberOption("--threshold", options.Threshold, kThresholdField.Rules);
    const float passes = FieldNumberOption("--passes", options.Passes, kPassesField.Rules);
    const float skew = FieldNumberOption("--skew", options.Skew, kSkewField.Rules);
    const SegmentChoice segmentChoice(options.Segments);
    ModelRegistry registry;
    PrepareChosenModel(registry, options.Model, options.Params, ParamPrecision::AsField);

    std::vector<std::string> lines;
    try {
        lines = ReadProgramFile(options.Input);
    } catch (const FileError& error) {
        throw CliError(error.what());
    }
    lines.insert(lines.begin(), LoadCommentLine(LoadedFileName(options.Input)));
    const SegmentTable segments = ScanSegments(lines);

    WarpEngine engine;
    engine.Settings = RunSettings::FromFields(accuracy, threshold, passes, skew, options.Verbose);
    const WarpResult result = engine.Run(lines, segments, segmentChoice.Ticks(segments.size()), registry);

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
