/*
 * Lays a project's values over warp options already filled from the command line, leaving alone
 * what the given names claim. Numbers and segments go back in as option text, the form a typed
 * option has. An optional value the project lacks leaves the warp's own in place.
 */
#include "cli/ProjectOptions.h"

#include <algorithm>

#include "cli/CliError.h"
#include "files/ProjectFile.h"
#include "util/NumberFormat.h"

namespace velmora::cli {
namespace {

// Enough digits that the field reads the very value the window's field would hold.
std::string NumberText(double value) {
    return FormatFixed(value, 9);
}

}  // namespace

void ApplyProject(const std::string& projectFile, const std::vector<std::string>& given, WarpOptions& warp) {
    ProjectSettings project;
    try {
        project = ReadProjectFile(projectFile);
    } catch (const ProjectError& error) {
        throw CliError(error.what());
    }
    const auto onCommandLine = [&given](const char* name) {
        return std::find(given.begin(), given.end(), name) != given.end();
    };
    if (!onCommandLine("INPUT")) {
        warp.Input = project.Source;
    }
    if (!onCommandLine("--model")) {
        if (project.Model) {
            warp.Model = *project.Model;
        }
        // The project's parameters first: one given on the command line is set after them.
        std::vector<std::string> params;
        for (const auto& [label, value] : project.Parameters) {
            params.push_back(label + "=" + NumberText(value));
        }
        // With X=2 in the project and --param X=3, the list is "X=2.000000000", "X=3";
        // PrepareChosenModel sets them in order, so 3 stays.
        params.insert(params.end(), warp.Params.begin(), warp.Params.end());
        warp.Params = std::move(params);
    }
    // The members are references into project and warp, so assigning Text in the loop changes
    // warp.Run itself, even though the array is const.
    const struct {
        const char* Option;
        const std::optional<double>& Value;
        std::string& Text;
    } numbers[] = {{"--accuracy", project.Accuracy, warp.Run.Accuracy},
                   {"--threshold", project.Threshold, warp.Run.Threshold},
                   {"--passes", project.Passes, warp.Run.Passes},
                   {"--skew", project.Skew, warp.Run.Skew}};
    for (const auto& number : numbers) {
        if (number.Value && !onCommandLine(number.Option)) {
            number.Text = NumberText(*number.Value);
        }
    }
    if (project.Verbose && !onCommandLine("--no-verbose")) {
        warp.Verbose = *project.Verbose;
    }
    if (project.Segments && !onCommandLine("--segments")) {
        std::string list;
        for (const int segment : *project.Segments) {
            if (!list.empty()) {
                list += ',';
            }
            AppendInt(list, segment);
        }
        // An empty list in the project means no segment is ticked. It has to be spelled "none",
        // because SegmentChoice refuses an empty text; segments 1, 3 and 4 become "1,3,4".
        warp.Segments = list.empty() ? "none" : list;
    }
}

}  // namespace velmora::cli
