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
//
// ForEachInOrder(first, last, step, steps) does the same and, on the caller's thread, hands
// steps(from, to) every step in order, in ranges that cover first..last once (none for an empty
// range), each as soon as its steps are computed: the caller writes early steps while the workers
// compute later ones. steps may throw; the workers have then finished every step they took before
// the exception goes on.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

    template <class Step, class Steps>
    void ForEachInOrder(int first, int last, Step& step, Steps& steps) {
        if (Workers_.empty() || last - first + 1 < kMinParallelSteps) {
            for (int j = first; j <= last; ++j) {
                step(j);
            }
            if (first <= last) {
                steps(first, last);
            }
            return;
        }
        RunInOrder(first, last, &CallChunk<Step>, &step, &CallSteps<Steps>, &steps);
    }

  private:
    using ChunkFunction = void (*)(void* step, int first, int last);
    using StepsFunction = void (*)(void* steps, int from, int to);

    template <class Steps>
    static void CallSteps(void* steps, int from, int to) {
        (*static_cast<Steps*>(steps))(from, to);
    }

    template <class Step>
    static void CallChunk(void* step, int first, int last) {
        Step& call = *static_cast<Step*>(step);
        for (int j = first; j <= last; ++j) {
            call(j);
        }
    }

    // Posts a job of first..last and gives its number.
    std::uint32_t Post(int first, int last, ChunkFunction chunk, void* step);
    void Run(int first, int last, ChunkFunction chunk, void* step);
    void RunInOrder(int first, int last, ChunkFunction chunk, void* step, StepsFunction stepsCall,
                    void* steps);
    // Takes one chunk of the job numbered job, if one is left, computes it and marks it done; the
    // job's fields must have been read as that job's. False once every chunk has been taken.
    bool TakeChunk(std::uint32_t job, ChunkFunction chunk, void* step, int first, int last);
    void TakeChunks(std::uint32_t job, ChunkFunction chunk, void* step, int first, int last);
    // Waits until done steps of the current job have been computed.
    void WaitForDone(int done);
    // Waits until chunk c of the current job has been computed.
    void WaitForChunk(int c);
    void WorkerLoop(std::uint32_t seen);

    // Memory that one thread writes while another reads or writes the same 64 bytes is passed
    // between their cores at every write. The members that change per chunk therefore have lines
    // of their own, and the object takes whole lines, so that the caller's data beside it (the
    // line it is writing) never shares one with them.
    static constexpr std::size_t kLine = 64;
    struct alignas(kLine) ChunkFlag {
        std::atomic<bool> Done{false};
    };

    // The current job's fields: written while the state is closed, before the job's number is
    // published in State_ and Jobs_; a worker reads them after it has seen that number, and they
    // are that job's whenever it then claims a chunk of it.
    alignas(kLine) std::atomic<ChunkFunction> Chunk_{nullptr};
    std::atomic<void*> Step_{nullptr};
    std::atomic<int> First_{0};
    std::atomic<int> Last_{0};
    // For each chunk of the current job, whether its steps are computed: cleared before the job
    // is posted, set by whoever computed the chunk. Grown only between jobs.
    std::unique_ptr<ChunkFlag[]> ChunkDone_;
    int ChunkDoneSize_ = 0;
    // Moves on once per job, and once more to stop the workers; workers sleep on it.
    std::atomic<std::uint32_t> Jobs_{0};
    std::atomic<bool> Stopping_{false};
    // The job's number (high 32 bits) and its next step to hand out (low 32 bits): a chunk is
    // claimed by moving the step on for the same number, so a worker that comes late to a job
    // that is over, or replaced by the next, claims nothing.
    alignas(kLine) std::atomic<std::uint64_t> State_{0};
    alignas(kLine) std::atomic<int> Done_{0};  // steps of the current job computed so far
    alignas(kLine) std::vector<std::jthread> Workers_;
};

}  // namespace velmora
