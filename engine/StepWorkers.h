#pragma once
// Spreads the steps of one interpolated move over several threads.
//
// A step's position and its warped depth depend only on the move and the step's index, so the
// steps of a long move can be computed on several cores at once and land in the same buffers with
// the same bits as on one. The caller's thread takes part; threads - 1 workers wait between moves.
// Steps are handed out in small chunks, claimed one at a time, so that a thread that finds cheap
// steps (points outside a dome) takes more of them.
//
// In: ForEach(first, last, step) calls step(j) exactly once for every j from first to last and
// returns when all calls have returned. step must not throw, and must write nothing that another
// index writes or reads. Ranges shorter than kMinParallelSteps, and every range with one thread,
// run on the caller's thread alone, in order. One caller at a time. The workers are joined when
// the object goes.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace velmora {

class StepWorkers {
  public:
    // Fewer steps than this are not worth waking a worker for.
    static constexpr int kMinParallelSteps = 64;
    static constexpr int kChunkSteps = 32;

    // threads: 1 or more (less counts as 1); the caller's thread is one of them. Where the system
    // gives no more threads, the object works with those it got.
    explicit StepWorkers(int threads);
    ~StepWorkers();
    StepWorkers(const StepWorkers&) = delete;
    StepWorkers& operator=(const StepWorkers&) = delete;

    int Threads() const { return static_cast<int>(Workers_.size()) + 1; }

    template <class Step>
    void ForEach(int first, int last, Step& step) {
        if (Workers_.empty() || last - first + 1 < kMinParallelSteps) {
            for (int j = first; j <= last; ++j) {
                step(j);
            }
            return;
        }
        Run(first, last, &CallChunk<Step>, &step);
    }

  private:
    using ChunkFunction = void (*)(void* step, int first, int last);

    template <class Step>
    static void CallChunk(void* step, int first, int last) {
        Step& call = *static_cast<Step*>(step);
        for (int j = first; j <= last; ++j) {
            call(j);
        }
    }

    void Run(int first, int last, ChunkFunction chunk, void* step);
    // Takes chunks of the job numbered job while it lasts; the job's fields must have been read as
    // that job's.
    void TakeChunks(std::uint32_t job, ChunkFunction chunk, void* step, int last);
    void WorkerLoop(std::uint32_t seen);

    // The current job's fields: written while the state is closed, before the job's number is
    // published in State_ and Jobs_; a worker reads them after it has seen that number, and they
    // are that job's whenever it then claims a chunk of it.
    std::atomic<ChunkFunction> Chunk_{nullptr};
    std::atomic<void*> Step_{nullptr};
    std::atomic<int> Last_{0};
    // The job's number (high 32 bits) and its next step to hand out (low 32 bits): a chunk is
    // claimed by moving the step on for the same number, so a worker that comes late to a job
    // that is over, or replaced by the next, claims nothing.
    std::atomic<std::uint64_t> State_{0};
    std::atomic<int> Done_{0};  // steps of the current job computed so far
    // Moves on once per job, and once more to stop the workers; workers sleep on it.
    std::atomic<std::uint32_t> Jobs_{0};
    std::atomic<bool> Stopping_{false};
    std::vector<std::jthread> Workers_;
};

}  // namespace velmora
