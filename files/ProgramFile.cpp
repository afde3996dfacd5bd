#include "files/ProgramFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "files/AtomicFileWriter.h"
#include "files/FileNames.h"
#include "gcode/LineCodec.h"
#include "util/ByteScan.h"
#include "util/LargeBuffer.h"

namespace velmora {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

namespace {

// At least the number of lines in text, counted so that a long program's list is made once
// rather than moved as it grows.
std::size_t LinesAtMost(std::string_view text) {
    return 1 + CountEitherByte(text, '\n', '\r');
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    lines.reserve(LinesAtMost(text));
    ForEachLine(text, [&](std::size_t start, std::size_t length) {
        lines.emplace_back(text.data() + start, length);
    });
    return lines;
}

void AppendLineViews(std::string_view text, std::vector<std::string_view>& lines) {
    lines.reserve(lines.size() + LinesAtMost(text));
    AdviseLargeBuffer(lines.data() + lines.size(),
                      (lines.capacity() - lines.size()) * sizeof(std::string_view));
    // ForEachLine's places are inside text: substr would only check them again.
    ForEachLine(text, [&](std::size_t start, std::size_t length) {
        lines.emplace_back(text.data() + start, length);
    });
}

std::string ReadFileBytes(const std::string& fileName) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
        ThrowFileError("read", fileName, errno);
    }
    std::string bytes;
    // A regular file's size is known: its bytes are read straight into place. Anything else, and
    // whatever a growing file holds beyond that size, is read as it comes.
    struct stat status {};
    if (::fstat(::fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status.st_size));
        AdviseLargeBuffer(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<std::size_t>(status.st_size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
        if (std::ferror(file.get())) {
            ThrowFileError("read", fileName, errno != 0 ? errno : EIO);
        }
    }
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, got);
        if (got < sizeof buffer) {
            if (std::ferror(file.get())) {
                ThrowFileError("read", fileName, errno != 0 ? errno : EIO);
            }
            break;
        }
    }
    return bytes;
}

std::vector<std::string> ReadProgramFile(const std::string& fileName) {
    return SplitLines(ReadFileBytes(fileName));
}

void WriteFileAtomically(const std::string& fileName, std::string_view bytes) {
    AtomicFileWriter writer(fileName);
    writer.Write(bytes);
    writer.Commit();
}

void WriteProgramFile(const std::string& fileName, const std::vector<std::string>& lines) {
    WriteProgramLines(fileName, lines.size(), [&lines](std::size_t i) { return std::string_view(lines[i]); });
}

void WriteProgramLines(const std::string& fileName, std::size_t count,
                       const std::function<std::string_view(std::size_t)>& line,
                       const std::function<void(double)>& progress) {
    constexpr std::size_t kLinesBetweenReports = 1 << 16;
    AtomicFileWriter writer(fileName);
    for (std::size_t i = 0; i < count; ++i) {
        if (progress && i % kLinesBetweenReports == 0) {
            progress(static_cast<double>(i) / static_cast<double>(count));
        }
        writer.Write(line(i));
        writer.Write("\r\n");
    }
    writer.Commit();
}

std::string LoadCommentLine(const std::string& fileName) {
    // The name must not be able to leave the comment: a parenthesis would end it early and a line
    // break would start a line of G-code.
    return "( G-code loaded from : " + CommentSafeText(fileName) + " )";
}

std::string AutosavePathFor(const std::string& fileName) {
    return FolderOf(fileName) + "Warped " + NameOf(fileName);
}

}  // namespace velmora
