#include "files/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <vector>

#include "files/FileNames.h"

namespace velmora {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;
// As many links as the kernel follows in one name before it gives up with ELOOP.
constexpr int kMostLinks = 40;
// The temporary file's name carries at most this much of the target's name, so that it stays
// valid even when that name is as long as the file system allows.
constexpr std::size_t kTemporaryNameStart = 64;

// The folder is only a place to create, rename and remove in: O_PATH needs no read right on it.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

[[noreturn]] void FailWrite(const std::string& fileName, int error) {
    ThrowFileError("write", fileName, error);
}

// Writes all of bytes to fd, retrying short and interrupted writes.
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

// The text of a symbolic link; false with errno set when it cannot be read.
bool ReadLink(const std::string& link, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The name at the end of fileName's chain of symbolic links; it need not exist (a dangling
// link leads to the name it points to). Links inside the folder part are left to the kernel.
std::string FollowLinks(const std::string& fileName) {
    std::string name = fileName;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat status {};
        if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return name;
        }
        std::string text;
        if (!ReadLink(name, text)) {
            FailWrite(fileName, errno);
        }
        name = !text.empty() && text.front() == '/' ? text : FolderOf(name) + text;
    }
    FailWrite(fileName, ELOOP);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& fileName, CommitDurability durability)
    : FileName_(fileName), Durability_(durability) {
    if (NameOf(fileName).empty()) {
        FailWrite(fileName, EISDIR);
    }
    struct stat existing {};
    std::string target;
    bool replacing = false;
    if (::stat(fileName.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            FailWrite(fileName, EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            // A FIFO or a device is not a content that a rename could replace: renaming over
            // /dev/null would put a regular file in its place.
            do {
                Fd_ = ::open(fileName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            } while (Fd_ < 0 && errno == EINTR);
            if (Fd_ < 0) {
                FailWrite(fileName, errno);
            }
            return;
        }
        target = FollowLinks(fileName);
        // Only a name can be renamed over. /proc's links to open files lead to no such name.
        struct stat followed {};
        if (::stat(target.c_str(), &followed) != 0 || followed.st_dev != existing.st_dev ||
            followed.st_ino != existing.st_ino) {
            throw FileError("Cannot write \"" + fileName +
                            "\": its links lead to a file that has no name of its own to replace.");
        }
        // The rename needs only the folder's write right; a file the process may not write is
        // refused as any write to it would be, before anything is created.
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0) {
            FailWrite(fileName, errno);
        }
        ::close(probe);
        replacing = true;
    } else if (errno == ENOENT) {
        target = FollowLinks(fileName);
    } else {
        FailWrite(fileName, errno);
    }
    TargetName_ = NameOf(target);
    if (TargetName_.empty()) {
        FailWrite(fileName, EISDIR);  // a link whose text ends in '/'
    }

    // The temporary file goes into the target's folder, so that the rename stays within one
    // file system; its folder is held open so that the rename and the removal find it wherever
    // the current folder is.
    const std::string folder = FolderOf(target);
    FolderFd_ = ::open(folder.empty() ? "." : folder.c_str(), kFolderFlags);
    if (FolderFd_ < 0) {
        FailWrite(fileName, errno);
    }
    constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Appended, not `"." + temporary`: GCC 12 at -O3 takes that for an overlapping copy.
    const std::string stem = std::string(".").append(TargetName_, 0, kTemporaryNameStart).append(".");
    std::random_device entropy;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && Fd_ < 0 && error == EEXIST; ++attempt) {
        std::string name = stem;
        for (int i = 0; i < 8; ++i) {
            name += kAlphabet[entropy() % (sizeof kAlphabet - 1)];
        }
        // Created and recorded for the signal handlers with the signals held back, so that no
        // signal finds the file created but not yet recorded.
        const SignalBlock block;
        Fd_ = ::openat(FolderFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd_ >= 0) {
            TemporaryName_ = name;
            Cleanup_.Arm(FolderFd_, name.c_str());
        } else {
            error = errno;
        }
    }
    if (Fd_ < 0) {
        FailAndAbandon(error);
    }
    // A replaced file keeps its permissions; a new one has the usual ones, which the creation
    // with 0666 under the process's umask already gave it.
    if (replacing && ::fchmod(Fd_, existing.st_mode & 07777) != 0) {
        FailAndAbandon(errno);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (Fd_ < 0) {
        throw FileError("Cannot write \"" + FileName_ + "\": its writing has already ended.");
    }
    if (Buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            if (!WriteAll(Fd_, bytes)) {
                FailAndAbandon(errno);
            }
            return;
        }
    }
    Buffer_.append(bytes);
}

void AtomicFileWriter::Commit() {
    if (Fd_ < 0) {
        throw FileError("Cannot write \"" + FileName_ + "\": its writing has already ended.");
    }
    Flush();
    if (TemporaryName_.empty()) {
        const int fd = Fd_;
        Fd_ = -1;
        if (::close(fd) != 0) {
            FailWrite(FileName_, errno);
        }
        return;
    }
    // On the disk before it takes the name: a crash after the rename must not leave an empty file.
    if (Durability_ == CommitDurability::ToDisk && ::fsync(Fd_) != 0) {
        FailAndAbandon(errno);
    }
    const int fd = Fd_;
    Fd_ = -1;
    if (::close(fd) != 0) {
        FailAndAbandon(errno);
    }
    int error = 0;
    {
        const SignalBlock block;
        if (::renameat(FolderFd_, TemporaryName_.c_str(), FolderFd_, TargetName_.c_str()) == 0) {
            Cleanup_.Disarm();
            TemporaryName_.clear();
        } else {
            error = errno;
        }
    }
    if (error != 0) {
        FailAndAbandon(error);
    }
    Abandon();  // only the folder is left to close
}

void AtomicFileWriter::Flush() {
    if (!WriteAll(Fd_, Buffer_)) {
        FailAndAbandon(errno);
    }
    Buffer_.clear();
}

void AtomicFileWriter::Abandon() {
    if (Fd_ >= 0) {
        ::close(Fd_);
        Fd_ = -1;
    }
    if (!TemporaryName_.empty()) {
        const SignalBlock block;
        ::unlinkat(FolderFd_, TemporaryName_.c_str(), 0);
        Cleanup_.Disarm();
        TemporaryName_.clear();
    }
    if (FolderFd_ >= 0) {
        ::close(FolderFd_);
        FolderFd_ = -1;
    }
    Buffer_.clear();
}

void AtomicFileWriter::FailAndAbandon(int error) {
    Abandon();
    FailWrite(FileName_, error);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace velmora
