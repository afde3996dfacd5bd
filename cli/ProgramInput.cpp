/*
 * Reads the whole file into a heap-held Text, puts the load comment in front as the first line,
 * cuts the bytes into line views and scans the segments over those lines. Both strings of Text
 * must have their final content before a view is taken, since changing them later could leave the
 * views dangling.
 */
#include "cli/ProgramInput.h"

#include <filesystem>

#include "cli/CliError.h"
#include "files/ProgramFile.h"

namespace velmora::cli {
namespace {

// The name the load comment shows: the input made absolute by putting the current folder in
// front of a relative name, and nothing else changed.
std::string LoadedFileName(const std::string& input) {
    if (!input.empty() && input.front() == '/') {
        return input;
    }
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (error) {
        throw CliError(input + ": cannot name the file in full, since the current folder cannot be found (" +
                       error.message() + "); give its name from the root.");
    }
    // The root folder already ends in a slash and gets no second one; "/work" and "a.nc" give
    // "/work/a.nc".
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder + input;
}

}  // namespace

ProgramInput LoadProgramInput(const std::string& input) {
    auto text = std::make_unique<ProgramInput::Text>();
    try {
        text->Bytes = ReadFileBytes(input);
    } catch (const FileError& error) {
        throw CliError(error.what());
    }
    text->LoadComment = LoadCommentLine(LoadedFileName(input));
    ProgramInput program;
    program.Lines.push_back(text->LoadComment);
    AppendLineViews(text->Bytes, program.Lines);
    // Only the pointer moves; Text keeps its address, so the views already in Lines stay valid.
    program.Held = std::move(text);
    program.Segments = ScanSegments(program.Lines);
    return program;
}

std::string RefusalMessage(const std::string& input, const std::string& refusal) {
    return input + ": Velmora cannot warp this program: " + refusal;
}

}  // namespace velmora::cli
