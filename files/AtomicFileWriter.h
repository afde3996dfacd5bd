#pragma once
// Writing a file's whole new content so that a failure never leaves a truncated or half-written
// file.
//
// What the name leads to decides how it is written:
// - nothing, or a regular file: the content goes to a fresh temporary file (created exclusively,
//   with an unpredictable name, under the process's umask) in the target's folder, is flushed to
//   the disk and renamed over the target on Commit. A replaced file keeps its permissions. A
//   regular file the process may not write is refused before anything is created, as any write
//   to it would be, even though the folder would allow the rename.
// - a symbolic link: the file at the end of its chain is written as above, in that file's
//   folder, and the link stays. A dangling link makes the file it points to.
// - a folder: refused.
// - anything else (a FIFO, a terminal, /dev/null, a device): written in place, as it comes, and
//   never renamed over; what was written before a failure or an uncommitted end stays written.
// Until Commit the old file is untouched; a failure, or an end without Commit, removes the
// temporary file. SIGINT, SIGTERM and SIGHUP that end the process remove it too (see
// files/SignalCleanup.h): one writer per process at a time has that protection, a second one
// alive at once only the ordinary removal.
// A scratch file (CommitDurability::Scratch) skips the flush to the disk before the rename.
// Write keeps up to 64 KiB before passing it on, so many small writes cost few system calls.
// Failures throw FileError with one sentence that names the file as given and the reason; after
// one, the writer refuses further use.

#include <string>
#include <string_view>

#include "files/FileError.h"
#include "files/SignalCleanup.h"

namespace velmora {

// How far Commit makes sure of the content before it takes the name. ToDisk: it is on the disk,
// so that a crash after the rename never leaves an empty file under the name. Scratch: for a file
// that only this process reads and that a crash leaves worthless anyway (the window's run output,
// removed when the window goes): the rename follows the last write at once, and a large output
// does not hold its run's end, or an Abort, for as long as the disk takes to store it.
enum class CommitDurability { ToDisk, Scratch };

class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const std::string& fileName,
                              CommitDurability durability = CommitDurability::ToDisk);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();  // not committed: the temporary file is removed

    void Write(std::string_view bytes);  // may be called many times (streaming)
    void Commit();                       // the new content takes the name
    // A FIFO, terminal or device: what is written is there at once and stays without Commit.
    bool WritesInPlace() const { return TargetName_.empty(); }

  private:
    void Flush();
    void Abandon();
    [[noreturn]] void FailAndAbandon(int error);

    std::string FileName_;  // as given, for messages
    CommitDurability Durability_;
    std::string TargetName_;  // the name renamed over, within FolderFd_; empty when in place
    std::string TemporaryName_;
    int FolderFd_ = -1;
    int Fd_ = -1;  // the temporary file, or the target itself when written in place
    std::string Buffer_;
    SignalCleanup Cleanup_;
};

// True when both names lead to the same existing file (same device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace velmora
