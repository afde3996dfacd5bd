#pragma once
// Removing a temporary file when SIGINT, SIGTERM or SIGHUP ends the process.
//
// While a SignalCleanup is armed, those of the three signals that would end the process (their
// action is the default one) first remove the recorded file, then end the process as the signal
// asks. Signals the process ignores or handles itself are left alone: they do not end it, so the
// file is removed the ordinary way. The handlers are installed only while a file is recorded and
// the previous actions are put back afterwards, so a program with handlers of its own keeps them.
//
// One file per process at a time: a second SignalCleanup armed while another is armed records
// nothing (its file is then removed only the ordinary way). Arm and Disarm are meant to be called
// under a SignalBlock, so that a signal never sees the file created but not yet recorded, or
// recorded after it was renamed or removed.

#include <signal.h>

namespace velmora {

class SignalCleanup {
  public:
    SignalCleanup() = default;
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
    ~SignalCleanup() { Disarm(); }

    // Records the file `name` in the folder open as folderFd. The name is copied; folderFd must
    // stay open until Disarm.
    void Arm(int folderFd, const char* name);
    // Forgets the file and puts back the previous signal actions.
    void Disarm();

  private:
    bool Armed_ = false;
};

// Holds SIGINT, SIGTERM and SIGHUP back from the calling thread while it exists; one that comes
// meanwhile is delivered when it goes.
class SignalBlock {
  public:
    SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
    ~SignalBlock();

  private:
    sigset_t Previous_{};
};

}  // namespace velmora
