#include "gcode/ProgramFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velmora {
namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string& what, const std::string& fileName, int error) {
    throw FileError("Cannot " + what + " \"" + fileName + "\": " + Reason(error) + ".");
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes all of bytes to fd, retrying short writes.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::string ReadFileBytes(const std::string& fileName) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
        Fail("read", fileName, errno);
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, got);
        if (got < sizeof buffer) {
            if (std::ferror(file.get())) {
                Fail("read", fileName, errno != 0 ? errno : EIO);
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
    const std::size_t slash = fileName.find_last_of('/');
    const std::string baseName = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (baseName.empty()) {
        Fail("write", fileName, EISDIR);
    }
    // The temporary name carries at most the start of the file's name, so that it stays a valid
    // name even when the file's own name is as long as the file system allows.
    constexpr std::size_t kTemporaryNameStart = 64;
    std::string temporary =
        FolderOf(fileName) + "." + baseName.substr(0, kTemporaryNameStart) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Fail("write", fileName, errno);
    }
    // The new file takes the permissions of the file it replaces, or the usual ones for a new file.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(fileName.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int error = 0;
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail("write", fileName, error);
    }
}

void WriteProgramFile(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string bytes;
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    WriteFileAtomically(fileName, bytes);
}

std::string LoadCommentLine(const std::string& fileName) {
    return "( G-code loaded from : " + fileName + " )";
}

std::string AutosavePathFor(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    if (slash == std::string::npos) {
        return "Warped " + fileName;
    }
    return fileName.substr(0, slash + 1) + "Warped " + fileName.substr(slash + 1);
}

}  // namespace velmora
