#pragma once
// Spreads the steps of one interpolated move over several threads.
//
// A step's position and its warped depth depend only on the move and the step's index, so the
// steps of a long move can be computed on several cores at once and land in the same buffers with
// the same bits as on one. The caller's thread takes part; threads - 1 workers wait between moves.
// Steps are handed out in small chunks from a shared counter, so that a thread that finds cheap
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

    // threads: 1 or more (less counts as 1); the caller's thread is one of them.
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
    void TakeChunks();
    void WorkerLoop(std::uint32_t seen);

    // The job of the current move: set before Generation_ moves on, read by the workers after.
    ChunkFunction Chunk_ = nullptr;
    void* Step_ = nullptr;
    int Last_ = 0;
    std::atomic<int> Next_{0};
    // Moves on once per job, and once more to stop the workers.
    std::atomic<std::uint32_t> Generation_{0};
    std::atomic<int> Busy_{0};  // workers still on the current job
    bool Stopping_ = false;
    std::vector<std::jthread> Workers_;
};

}  // namespace velmora
