#include "engine/StepWorkers.h"

#include <chrono>

namespace velmora {

namespace {

// A worker watches for the next move this long before it sleeps: the moves of a warp follow each
// other within a few hundred microseconds, and waking a sleeping thread costs tens of them.
constexpr std::chrono::microseconds kSpinBeforeSleep{200};

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

StepWorkers::StepWorkers(int threads) {
    // Each worker starts from the generation before any job, even if it starts running only after
    // the first job has been posted.
    const std::uint32_t start = Generation_.load(std::memory_order_relaxed);
    for (int k = 1; k < threads; ++k) {
        Workers_.emplace_back([this, start] { WorkerLoop(start); });
    }
}

StepWorkers::~StepWorkers() {
    Stopping_ = true;
    Generation_.fetch_add(1, std::memory_order_release);
    Generation_.notify_all();
    Workers_.clear();  // joins
}

void StepWorkers::Run(int first, int last, ChunkFunction chunk, void* step) {
    Chunk_ = chunk;
    Step_ = step;
    Last_ = last;
    Next_.store(first, std::memory_order_relaxed);
    Busy_.store(static_cast<int>(Workers_.size()), std::memory_order_relaxed);
    Generation_.fetch_add(1, std::memory_order_release);
    Generation_.notify_all();
    TakeChunks();
    // The job's fields stay as they are until every worker has left it.
    for (int busy = Busy_.load(std::memory_order_acquire); busy != 0;
         busy = Busy_.load(std::memory_order_acquire)) {
        Busy_.wait(busy, std::memory_order_acquire);
    }
}

void StepWorkers::TakeChunks() {
    for (;;) {
        const int first = Next_.fetch_add(kChunkSteps, std::memory_order_relaxed);
        if (first > Last_) {
            return;
        }
        const int last = first + (kChunkSteps - 1) < Last_ ? first + (kChunkSteps - 1) : Last_;
        Chunk_(Step_, first, last);
    }
}

void StepWorkers::WorkerLoop(std::uint32_t seen) {
    for (;;) {
        std::uint32_t now = Generation_.load(std::memory_order_acquire);
        if (now == seen) {
            const auto sleepAt = std::chrono::steady_clock::now() + kSpinBeforeSleep;
            for (int spin = 1; now == seen; ++spin) {
                Pause();
                now = Generation_.load(std::memory_order_acquire);
                if (spin % 64 == 0 && std::chrono::steady_clock::now() >= sleepAt) {
                    break;
                }
            }
        }
        while (now == seen) {
            Generation_.wait(seen, std::memory_order_acquire);
            now = Generation_.load(std::memory_order_acquire);
        }
        seen = now;
        if (Stopping_) {
            return;
        }
        TakeChunks();
        if (Busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Busy_.notify_one();
        }
    }
}

}  // namespace velmora
