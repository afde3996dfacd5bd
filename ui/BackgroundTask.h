#pragma once
// BackgroundTask: one piece of the window's work (reading a program, scanning it, a warp run,
// saving) on a thread of its own, so that the window keeps painting and answering meanwhile.
//
// The work reports how far it is (0 to 1) and a status text through its TaskProgress, and asks
// it whether a stop was requested. The window sees only the latest report, through Progressed,
// at most every 40 ms, never one signal per line. When the work ends (done, stopped, or by an
// exception) the done function runs on the window's thread, with the exception's message when
// there was one. One work at a time: Start refuses while one runs. Whatever the work reads of
// the window's state must stay unchanged until it ends: the window disables its commands
// meanwhile.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QThread;
class QTimer;

class TaskProgress {
  public:
    // Status bytes are 8-bit text, shown as Latin-1.
    void Report(double fraction, std::string status);
    void RequestStop() { Stop_.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return Stop_.load(std::memory_order_relaxed); }
    // The latest report, when there is one not taken yet.
    bool TakeReport(double& fraction, std::string& status);

  private:
    std::atomic<bool> Stop_{false};
    std::mutex Mutex_;
    double Fraction_ = 0.0;
    std::string Status_;
    bool Fresh_ = false;
};

class BackgroundTask : public QObject {
    Q_OBJECT

  public:
    using Work = std::function<void(TaskProgress&)>;
    using Done = std::function<void(const std::optional<std::string>& failure)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;  // a running work is asked to stop and waited for; done does not run

    bool Start(Work work, Done done);
    bool Busy() const { return Thread_ != nullptr; }
    void RequestStop();
    // Waits for the running work to end, then runs its done function at once.
    void Wait();

  signals:
    void Progressed(double fraction, const QString& status);

  private:
    void Finish();
    void ForwardReport();

    QThread* Thread_ = nullptr;
    std::uint64_t Generation_ = 0;  // counts the works started
    std::shared_ptr<TaskProgress> Progress_;
    std::shared_ptr<std::optional<std::string>> Failure_;
    Done Done_;
    QTimer* ReportTimer_ = nullptr;
};
