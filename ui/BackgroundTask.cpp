/*
 * Runs one work on its own thread and brings its reports and its end back to this object's thread.
 * The worker leaves reports in a mutex-guarded TaskProgress, which the timer polls through
 * ForwardReport. The end goes through Finish, reached from the finished signal or from Wait, and
 * Thread_ is non-null from Start until then.
 */
#include "ui/BackgroundTask.h"

#include <QThread>
#include <QTimer>
#include <exception>
#include <new>
#include <utility>

namespace {

// Often enough for a progress bar and a status line to look alive, rarely enough to cost nothing.
constexpr int kReportIntervalMs = 40;

}  // namespace

void TaskProgress::Report(double fraction, std::string status) {
    const std::lock_guard<std::mutex> lock(Mutex_);
    // An untaken report is overwritten: after 0.1 and 0.2 between two polls, only 0.2 is shown.
    Fraction_ = fraction;
    Status_ = std::move(status);
    Fresh_ = true;
}

bool TaskProgress::TakeReport(double& fraction, std::string& status) {
    const std::lock_guard<std::mutex> lock(Mutex_);
    if (!Fresh_) {
        return false;
    }
    fraction = Fraction_;
    status = Status_;
    Fresh_ = false;
    return true;
}

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent), ReportTimer_(new QTimer(this)) {
    ReportTimer_->setInterval(kReportIntervalMs);
    connect(ReportTimer_, &QTimer::timeout, this, &BackgroundTask::ForwardReport);
}

BackgroundTask::~BackgroundTask() {
    if (Thread_ != nullptr) {
        Progress_->RequestStop();
        // Destroying a QThread that still runs aborts the program, so this blocks until the work
        // returns.
        Thread_->wait();
        delete Thread_;
    }
}

bool BackgroundTask::Start(Work work, Done done) {
    if (Busy()) {
        return false;
    }
    // Fresh objects for each work keep an earlier stop request or failure from reaching this one.
    Progress_ = std::make_shared<TaskProgress>();
    Failure_ = std::make_shared<std::optional<std::string>>();
    Done_ = std::move(done);
    Thread_ = QThread::create([work = std::move(work), progress = Progress_, failure = Failure_] {
        try {
            work(*progress);
        } catch (const std::bad_alloc&) {
            *failure = "There is not enough memory for this program.";
        } catch (const std::exception& error) {
            *failure = error.what();
        } catch (...) {
            *failure = "The work failed for an unknown reason.";
        }
    });
    // If Wait finishes work 1 and its done function starts work 2, a late signal from work 1
    // carries 1 against 2 and is ignored.
    const std::uint64_t started = ++Generation_;
    // Queued to this object's thread: the done function runs where the window lives. A work
    // already finished by Wait is not finished twice.
    connect(Thread_, &QThread::finished, this, [this, started] {
        if (Thread_ != nullptr && Generation_ == started) {
            Finish();
        }
    });
    ReportTimer_->start();
    Thread_->start();
    return true;
}

void BackgroundTask::RequestStop() {
    if (Progress_) {
        Progress_->RequestStop();
    }
}

void BackgroundTask::Wait() {
    if (Thread_ != nullptr) {
        Thread_->wait();
        Finish();
    }
}

void BackgroundTask::Finish() {
    Thread_->wait();
    delete Thread_;
    Thread_ = nullptr;
    ReportTimer_->stop();
    // The last report may have come after the final timer tick; it is sent before the done
    // function runs.
    ForwardReport();
    // Moved out first: the done function may start the next work.
    Done done = std::move(Done_);
    Done_ = nullptr;
    // Copied because the done function may call Start, which replaces Failure_.
    const std::optional<std::string> failure = *Failure_;
    if (done) {
        done(failure);
    }
}

void BackgroundTask::ForwardReport() {
    double fraction = 0.0;
    std::string status;
    if (Progress_ && Progress_->TakeReport(fraction, status)) {
        emit Progressed(fraction, QString::fromLatin1(status.data(), static_cast<qsizetype>(status.size())));
    }
}
