#pragma once
// Parses a program's lines ahead of their reading, on two worker threads, and hands them out in
// the program's order, a batch at a time.
//
// Parsing a line (gcode/LineCodec.h) and reading its words (gcode/LineWords.h) need nothing of the
// lines before it; only the program reader does. So while the reader reads one batch, the workers
// parse the next ones. Batches are small and their records are reused, so that a line is still in
// the processor's cache when it is read.
//
// In: spans of line indices, read in the order given, each with its tick; and the text of a line
// by its index, called from both workers at once (it must only read, and the lines must not change
// while the parse runs). Out: Next() gives the next batch, each line parsed and its words read or
// refused, in order, and null once every line has been given; a batch stays valid until the next
// call. The workers stop and are joined when the object goes, wherever the reading ended.
// An exception inside a worker (memory running out) is thrown again by Next().

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "gcode/LineWords.h"
#include "gcode/ParsedLine.h"

namespace velmora {

inline constexpr std::size_t kParseAheadBatchLines = 4096;

struct LineSpan {
    std::int32_t First = 0;
    std::int32_t Last = -1;  // inclusive; Last < First is an empty span
    bool Ticked = false;
};

class ParseAhead {
  public:
    struct Batch {
        std::vector<ParsedLine> Lines = std::vector<ParsedLine>(kParseAheadBatchLines);
        std::vector<WordsReadAhead> Words = std::vector<WordsReadAhead>(kParseAheadBatchLines);
        std::vector<std::int32_t> Indices = std::vector<std::int32_t>(kParseAheadBatchLines);
        std::vector<bool> Ticked = std::vector<bool>(kParseAheadBatchLines);
        std::size_t Count = 0;
    };

    ParseAhead(std::vector<LineSpan> spans, std::function<std::string_view(std::int32_t)> lineText);
    ~ParseAhead();
    ParseAhead(const ParseAhead&) = delete;
    ParseAhead& operator=(const ParseAhead&) = delete;

    // The next batch, or null once every line has been handed out.
    const Batch* Next();
    std::size_t LineCount() const { return Starts_.back(); }

  private:
    static constexpr std::size_t kSlots = 4;

    struct Slot {
        Batch Lines;
        std::atomic<std::size_t> Ready{0};  // the number of the batch it holds, plus one
        std::exception_ptr Error;
    };

    void Work();
    void StopWorkers();
    void Fill(std::size_t batch, Batch& out) const;

    std::vector<LineSpan> Spans_;
    std::vector<std::size_t> Starts_;  // where each span starts among the lines handed out; then the count
    std::function<std::string_view(std::int32_t)> LineText_;
    std::size_t BatchCount_ = 0;
    std::unique_ptr<Slot[]> Slots_;
    std::size_t Handed_ = 0;                // batches handed out so far
    std::atomic<std::size_t> Claimed_{0};   // batches taken by the workers
    std::atomic<std::size_t> Released_{0};  // batches the reader is done with
    std::atomic<bool> Stop_{false};
    std::vector<std::jthread> Workers_;
};

}  // namespace velmora
