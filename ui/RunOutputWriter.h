#pragma once
// RunOutputWriter: a run's output, taken piece by piece on the run's thread, written to the run's
// file and packed for the output view on a thread of its own, so that the run goes on making the
// next piece meanwhile.
//
// Pieces are written and packed in the order given, byte for byte; each should end with a whole
// line (files/PackedLines.h, AppendText). A few pieces at most wait at any time: Add waits for room,
// so memory stays flat however fast the run goes. Finish waits for every piece given, commits the
// file (files/AtomicFileWriter.h) and hands back the packed lines. The file is committed as a
// scratch file, without a flush to the disk: only the window reads it, and removes it when it
// goes. A writer ended without Finish leaves the file as it was. A failure of the writing thread
// (FileError, no memory) comes back from the next Add or from Finish, as it was thrown; nothing is
// written after it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/AtomicFileWriter.h"
#include "files/PackedLines.h"

class RunOutputWriter {
  public:
    // Throws FileError as AtomicFileWriter does when the file cannot be written.
    explicit RunOutputWriter(const std::string& fileName);
    RunOutputWriter(const RunOutputWriter&) = delete;
    RunOutputWriter& operator=(const RunOutputWriter&) = delete;
    ~RunOutputWriter();

    void Add(std::string_view piece);
    std::shared_ptr<velmora::PackedLines> Finish();

  private:
    void Work();
    void Stop();

    velmora::AtomicFileWriter File_;
    std::shared_ptr<velmora::PackedLines> Lines_ = std::make_shared<velmora::PackedLines>();
    std::mutex Mutex_;
    std::condition_variable Wake_;  // a piece waits, or the end came
    std::condition_variable Room_;  // a piece was taken, or the work failed
    std::deque<std::string> Waiting_;
    std::vector<std::string> Spare_;  // emptied pieces, whose memory is used again
    bool Ending_ = false;
    bool Abandoned_ = false;
    std::exception_ptr Failure_;
    std::thread Thread_;  // last: it starts once everything it uses is made
};
