/*
 * Passes text from the calling thread to a writing thread through one queue under Mutex_. Add
 * copies a piece into the queue; Work takes it out, then writes and packs it with the lock
 * released, so the caller can queue more meanwhile. Stop joins Work, which first drains the queue
 * unless the destructor has set Abandoned_ or a piece has failed.
 */
#include "ui/RunOutputWriter.h"

#include <utility>

namespace {

// Enough to keep the writing thread busy while the run makes the next piece; each is about a
// megabyte (engine/OutputProgram.h).
constexpr std::size_t kMostWaiting = 4;

}  // namespace

RunOutputWriter::RunOutputWriter(const std::string& fileName)
    : File_(fileName, velmora::CommitDurability::Scratch), Thread_([this] { Work(); }) {}

RunOutputWriter::~RunOutputWriter() {
    {
        const std::lock_guard<std::mutex> lock(Mutex_);
        // Set before Stop wakes the thread, so that Work leaves the waiting pieces unwritten.
        Abandoned_ = true;
    }
    Stop();
}

void RunOutputWriter::Stop() {
    {
        const std::lock_guard<std::mutex> lock(Mutex_);
        Ending_ = true;
    }
    Wake_.notify_one();
    // The destructor comes here again after Finish, when the thread is already joined.
    if (Thread_.joinable()) {
        Thread_.join();
    }
}

void RunOutputWriter::Add(std::string_view piece) {
    std::unique_lock<std::mutex> lock(Mutex_);
    Room_.wait(lock, [this] { return Waiting_.size() < kMostWaiting || Failure_; });
    if (Failure_) {
        std::rethrow_exception(Failure_);
    }
    std::string copy;
    if (!Spare_.empty()) {
        copy = std::move(Spare_.back());
        Spare_.pop_back();
    }
    // The copy is made unlocked so as not to hold up Work. With one thread calling Add the queue
    // can only shrink meanwhile, so the room found above still holds.
    lock.unlock();
    copy.assign(piece);
    lock.lock();
    Waiting_.push_back(std::move(copy));
    lock.unlock();
    Wake_.notify_one();
}

std::shared_ptr<velmora::PackedLines> RunOutputWriter::Finish() {
    Stop();
    // Work has been joined by now, so Failure_ is read without the lock.
    if (Failure_) {
        std::rethrow_exception(Failure_);
    }
    File_.Commit();
    return Lines_;
}

void RunOutputWriter::Work() {
    std::unique_lock<std::mutex> lock(Mutex_);
    for (;;) {
        Wake_.wait(lock, [this] { return !Waiting_.empty() || Ending_; });
        if (Waiting_.empty() || Abandoned_ || Failure_) {
            if (Ending_) {
                return;
            }
            Waiting_.clear();  // after a failure nothing more is written
            continue;
        }
        std::string piece = std::move(Waiting_.front());
        Waiting_.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            File_.Write(piece);
            Lines_->AppendText(piece);
        } catch (...) {
            failure = std::current_exception();
        }
        piece.clear();
        lock.lock();
        if (failure) {
            Failure_ = failure;
        }
        Spare_.push_back(std::move(piece));
        Room_.notify_one();
    }
}
