#include "engine/StepWorkers.h"

#include <chrono>
#include <system_error>

namespace velmora {

namespace {

// A worker watches for the next move this long before it sleeps: the long moves of a warp follow
// each other within a few hundred microseconds, and on a virtual machine waking a sleeping thread
// may take longer than a whole move. After the first part of that time it yields its core at every
// look, so that other threads of the program (one writing the output) are not kept waiting.
constexpr std::chrono::microseconds kSpinBeforeSleep{1000};
constexpr std::chrono::microseconds kSpinBeforeYield{50};
// The caller waits for a chunk in progress this many looks before it yields its core at each.
constexpr int kPausesBeforeYield = 4096;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A next step beyond any move's last: the job hands out nothing.
constexpr int kClosed = 0x7FFFFFFF;

constexpr std::uint64_t StateOf(std::uint32_t job, int next) {
    return (static_cast<std::uint64_t>(job) << 32) | static_cast<std::uint32_t>(next);
}

}  // namespace

StepWorkers::StepWorkers(int threads) {
    for (int k = 1; k < threads; ++k) {
        // Each worker starts from the number before any job, even if it runs only after the first
        // job has been posted.
        try {
            Workers_.emplace_back([this] { WorkerLoop(0); });
        } catch (const std::system_error&) {
            break;  // no thread to be had: the steps are computed on the threads there are
        }
    }
}

StepWorkers::~StepWorkers() {
    Stopping_.store(true, std::memory_order_relaxed);
    Jobs_.fetch_add(1, std::memory_order_release);
    Jobs_.notify_all();
    Workers_.clear();  // joins
}

std::uint32_t StepWorkers::Post(int first, int last, ChunkFunction chunk, void* step) {
    const std::uint32_t job = Jobs_.load(std::memory_order_relaxed) + 1;
    // The job is closed before its fields change: a worker that reads any new field (acquire) sees
    // the closed state too, and claims nothing with fields of two jobs.
    State_.store(StateOf(job, kClosed), std::memory_order_relaxed);
    const int chunks = (last - first) / kChunkSteps + 1;
    if (chunks > ChunkDoneSize_) {
        // No worker computes a chunk between jobs, so the flags may be replaced.
        ChunkDone_ = std::make_unique<ChunkFlag[]>(static_cast<std::size_t>(chunks));
        ChunkDoneSize_ = chunks;
    }
    for (int c = 0; c < chunks; ++c) {
        ChunkDone_[static_cast<std::size_t>(c)].Done.store(false, std::memory_order_relaxed);
    }
    Chunk_.store(chunk, std::memory_order_release);
    Step_.store(step, std::memory_order_release);
    First_.store(first, std::memory_order_release);
    Last_.store(last, std::memory_order_release);
    Done_.store(0, std::memory_order_relaxed);
    State_.store(StateOf(job, first), std::memory_order_release);
    Jobs_.store(job, std::memory_order_release);
    Jobs_.notify_all();
    return job;
}

void StepWorkers::WaitForDone(int done) {
    for (int now = Done_.load(std::memory_order_acquire); now < done;
         now = Done_.load(std::memory_order_acquire)) {
        Done_.wait(now, std::memory_order_acquire);
    }
}

void StepWorkers::Run(int first, int last, ChunkFunction chunk, void* step) {
    const std::uint32_t job = Post(first, last, chunk, step);
    TakeChunks(job, chunk, step, first, last);
    // Every step has been claimed; wait only for chunks a worker is still computing. A worker that
    // has not woken yet claims nothing and is not waited for.
    WaitForDone(last - first + 1);
}

void StepWorkers::RunInOrder(int first, int last, ChunkFunction chunk, void* step, StepsFunction stepsCall,
                             void* steps) {
    const std::uint32_t job = Post(first, last, chunk, step);
    const int chunks = (last - first) / kChunkSteps + 1;
    try {
        for (int c = 0; c < chunks;) {
            if (ChunkDone_[static_cast<std::size_t>(c)].Done.load(std::memory_order_acquire)) {
                const int from = first + c * kChunkSteps;
                stepsCall(steps, from, from + (kChunkSteps - 1) < last ? from + (kChunkSteps - 1) : last);
                ++c;
            } else if (!TakeChunk(job, chunk, step, first, last)) {
                // Every chunk is taken and the next to hand on is still being computed: a chunk
                // takes microseconds, less than waking from a sleep, so the caller looks again,
                // yielding its core only once the wait grows long (its worker may have been
                // preempted).
                WaitForChunk(c);
            }
        }
    } catch (...) {
        // Nothing more is handed out; the chunks already taken read the caller's step, so they
        // must be over before the exception leaves its frame.
        const std::uint64_t state = State_.exchange(StateOf(job, kClosed), std::memory_order_acq_rel);
        const int next = static_cast<int>(state & 0xFFFFFFFFu);
        WaitForDone((next > last ? last + 1 : next) - first);
        throw;
    }
    // Every chunk was handed on; the last ones' counts may still be on their way.
    WaitForDone(last - first + 1);
}

void StepWorkers::WaitForChunk(int c) {
    const std::atomic<bool>& done = ChunkDone_[static_cast<std::size_t>(c)].Done;
    for (int spin = 1; !done.load(std::memory_order_acquire); ++spin) {
        if (spin < kPausesBeforeYield) {
            Pause();
        } else {
            std::this_thread::yield();
        }
    }
}

bool StepWorkers::TakeChunk(std::uint32_t job, ChunkFunction chunk, void* step, int first, int last) {
    std::uint64_t state = State_.load(std::memory_order_acquire);
    for (;;) {
        const int from = static_cast<int>(state & 0xFFFFFFFFu);
        if ((state >> 32) != job || from > last) {
            return false;
        }
        const int to = from + (kChunkSteps - 1) < last ? from + (kChunkSteps - 1) : last;
        if (!State_.compare_exchange_weak(state, StateOf(job, to + 1), std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            continue;  // state now holds what another thread left
        }
        chunk(step, from, to);
        // The flag before the count: a caller that has seen the whole count has seen every flag,
        // and no flag of this job can land after the next job has cleared them.
        ChunkDone_[static_cast<std::size_t>((from - first) / kChunkSteps)].Done.store(
            true, std::memory_order_release);
        Done_.fetch_add(to - from + 1, std::memory_order_release);
        Done_.notify_one();
        return true;
    }
}

void StepWorkers::TakeChunks(std::uint32_t job, ChunkFunction chunk, void* step, int first, int last) {
    while (TakeChunk(job, chunk, step, first, last)) {
    }
}

void StepWorkers::WorkerLoop(std::uint32_t seen) {
    for (;;) {
        std::uint32_t now = Jobs_.load(std::memory_order_acquire);
        if (now == seen) {
            const auto start = std::chrono::steady_clock::now();
            bool yielding = false;
            for (int spin = 1; now == seen; ++spin) {
                if (yielding) {
                    std::this_thread::yield();
                } else {
                    Pause();
                }
                now = Jobs_.load(std::memory_order_acquire);
                if (yielding || spin % 64 == 0) {
                    const auto waited = std::chrono::steady_clock::now() - start;
                    if (waited >= kSpinBeforeSleep) {
                        break;
                    }
                    yielding = waited >= kSpinBeforeYield;
                }
            }
        }
        while (now == seen) {
            Jobs_.wait(seen, std::memory_order_acquire);
            now = Jobs_.load(std::memory_order_acquire);
        }
        seen = now;
        if (Stopping_.load(std::memory_order_relaxed)) {
            return;
        }
        // The fields may already belong to a later job; TakeChunks then claims nothing.
        const ChunkFunction chunk = Chunk_.load(std::memory_order_acquire);
        void* const step = Step_.load(std::memory_order_acquire);
        const int first = First_.load(std::memory_order_acquire);
        const int last = Last_.load(std::memory_order_acquire);
        TakeChunks(now, chunk, step, first, last);
    }
}

}  // namespace velmora
