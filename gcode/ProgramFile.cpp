#include "gcode/ProgramFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace velmora {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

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

// The folder part of a file name, up to and including its last '/', and the name behind it.
std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string NameOf(const std::string& fileName) {
    return fileName.substr(FolderOf(fileName).size());
}

// Creates a new file with an unpredictable name in the target's folder, so that the rename over
// the target stays within one file system. The name carries at most the start of the target's
// name, so that it stays valid even when that name is as long as the file system allows.
int CreateTemporaryBeside(const std::string& fileName, std::string& temporary) {
    constexpr std::size_t kTemporaryNameStart = 64;
    constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string stem = FolderOf(fileName) + "." + NameOf(fileName).substr(0, kTemporaryNameStart) + ".";
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem;
        for (int i = 0; i < 8; ++i) {
            temporary += kAlphabet[entropy() % (sizeof kAlphabet - 1)];
        }
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            Fail("write", fileName, errno);
        }
    }
    Fail("write", fileName, EEXIST);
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
    if (NameOf(fileName).empty()) {
        Fail("write", fileName, EISDIR);
    }
    std::string temporary;
    const int fd = CreateTemporaryBeside(fileName, temporary);
    // A replaced file keeps its permissions; a new one has the usual ones, which the creation
    // with 0666 under the process's umask already gave it.
    struct stat existing {};
    int error = 0;
    if (::stat(fileName.c_str(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        error = errno;
    }
    if (error == 0 && (!WriteAll(fd, bytes) || ::fsync(fd) != 0)) {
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
    // The name must not be able to leave the comment: a parenthesis would end it early and a line
    // break would start a line of G-code, so they are replaced.
    std::string shown = fileName;
    for (char& c : shown) {
        if (c == '(') {
            c = '[';
        } else if (c == ')') {
            c = ']';
        } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
            c = '?';
        }
    }
    return "( G-code loaded from : " + shown + " )";
}

std::string AutosavePathFor(const std::string& fileName) {
    return FolderOf(fileName) + "Warped " + NameOf(fileName);
}

}  // namespace velmora
