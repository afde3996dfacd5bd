#include "files/SignalCleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace velmora {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What the handler reads. It may run on any thread, so the flags are lock-free atomics, which
// are safe to read in a signal handler; the folder and name are written before Armed is set.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> gSlotTaken{false};
std::atomic<bool> gArmed{false};
int gFolderFd = -1;
char gName[NAME_MAX + 1];
struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount];

// Only async-signal-safe calls: the recorded file is removed, and the signal, whose action
// SA_RESETHAND has already put back to the default, is raised again to end the process.
extern "C" void RemoveTemporaryThenEnd(int signal) {
    if (gArmed.load()) {
        ::unlinkat(gFolderFd, gName, 0);
    }
    ::raise(signal);
}

sigset_t OurSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

void SignalCleanup::Arm(int folderFd, const char* name) {
    if (Armed_ || std::strlen(name) > NAME_MAX || gSlotTaken.exchange(true)) {
        return;
    }
    Armed_ = true;
    gFolderFd = folderFd;
    std::strcpy(gName, name);
    gArmed.store(true);

    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveTemporaryThenEnd;
    cleanup.sa_mask = OurSignals();  // a second signal waits until the first has ended the process
    cleanup.sa_flags = SA_RESETHAND;
    for (int i = 0; i < kSignalCount; ++i) {
        gInstalled[i] = false;
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0) {
            gPrevious[i] = current;
            gInstalled[i] = ::sigaction(kSignals[i], &cleanup, nullptr) == 0;
        }
    }
}

void SignalCleanup::Disarm() {
    if (!Armed_) {
        return;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i]) {
            ::sigaction(kSignals[i], &gPrevious[i], nullptr);
            gInstalled[i] = false;
        }
    }
    gArmed.store(false);
    gFolderFd = -1;
    Armed_ = false;
    gSlotTaken.store(false);
}

SignalBlock::SignalBlock() {
    const sigset_t ours = OurSignals();
    ::pthread_sigmask(SIG_BLOCK, &ours, &Previous_);
}

SignalBlock::~SignalBlock() {
    ::pthread_sigmask(SIG_SETMASK, &Previous_, nullptr);
}

}  // namespace velmora
