#pragma once
// `velmora-cli warp --project FILE`: the warp's input and settings taken from a project file
// (files/ProjectFile.h), the one the window saves. An option also given on the command line wins
// over the project's; with --model on the command line the project's model and parameters are
// left out. The project's Autosave box means nothing here. A bad project throws CliError with the
// reader's sentence, before anything is read or written.

#include <string>
#include <vector>

#include "cli/WarpCommand.h"

namespace velmora::cli {

// The options given on the command line, by name ("INPUT", "--model", "--accuracy" ...).
void ApplyProject(const std::string& projectFile, const std::vector<std::string>& given, WarpOptions& warp);

}  // namespace velmora::cli
