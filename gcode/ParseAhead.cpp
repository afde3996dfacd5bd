#include "gcode/ParseAhead.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "gcode/LineCodec.h"

namespace velmora {

namespace {

constexpr std::size_t kWorkers = 2;

}  // namespace

ParseAhead::ParseAhead(std::vector<LineSpan> spans, std::function<std::string_view(std::int32_t)> lineText)
    : Spans_(std::move(spans)), LineText_(std::move(lineText)), Slots_(std::make_unique<Slot[]>(kSlots)) {
    Starts_.reserve(Spans_.size() + 1);
    std::size_t count = 0;
    for (const LineSpan& span : Spans_) {
        Starts_.push_back(count);
        if (span.Last >= span.First) {
            count += static_cast<std::size_t>(span.Last - span.First) + 1;
        }
    }
    Starts_.push_back(count);
    BatchCount_ = (count + kParseAheadBatchLines - 1) / kParseAheadBatchLines;
    Workers_.reserve(kWorkers);
    try {
        for (std::size_t w = 0; w < kWorkers; ++w) {
            Workers_.emplace_back([this] { Work(); });
        }
    } catch (...) {
        StopWorkers();  // a worker that did start must not wait for a reader that never comes
        throw;
    }
}

ParseAhead::~ParseAhead() {
    StopWorkers();
}

void ParseAhead::StopWorkers() {
    Stop_.store(true);
    // Workers waiting for a free slot wake up, see the stop and leave; the jthreads join them.
    Released_.store(std::numeric_limits<std::size_t>::max());
    Released_.notify_all();
    Workers_.clear();
}

const ParseAhead::Batch* ParseAhead::Next() {
    if (Handed_ > 0) {
        Released_.store(Handed_);  // the batch handed out last is done with
        Released_.notify_all();
    }
    if (Handed_ == BatchCount_) {
        return nullptr;
    }
    const std::size_t batch = Handed_++;
    Slot& slot = Slots_[batch % kSlots];
    for (std::size_t ready = slot.Ready.load(); ready != batch + 1; ready = slot.Ready.load()) {
        slot.Ready.wait(ready);
    }
    if (slot.Error) {
        std::rethrow_exception(slot.Error);
    }
    return &slot.Lines;
}

void ParseAhead::Work() {
    for (;;) {
        const std::size_t batch = Claimed_.fetch_add(1);
        if (batch >= BatchCount_) {
            return;
        }
        // The slot is free once the reader is done with the batch it held before.
        for (std::size_t released = Released_.load(); batch >= kSlots && released <= batch - kSlots;
             released = Released_.load()) {
            Released_.wait(released);
        }
        if (Stop_.load()) {
            return;
        }
        Slot& slot = Slots_[batch % kSlots];
        try {
            Fill(batch, slot.Lines);
        } catch (...) {
            slot.Error = std::current_exception();
        }
        slot.Ready.store(batch + 1);
        slot.Ready.notify_all();
    }
}

void ParseAhead::Fill(std::size_t batch, Batch& out) const {
    const std::size_t first = batch * kParseAheadBatchLines;
    const std::size_t end = std::min(first + kParseAheadBatchLines, Starts_.back());
    // The span that holds the batch's first line: the last one starting at or before it.
    std::size_t span = static_cast<std::size_t>(std::upper_bound(Starts_.begin(), Starts_.end() - 1, first) -
                                                Starts_.begin()) -
                       1;
    out.Count = 0;
    for (std::size_t position = first; position < end; ++position) {
        while (position >= Starts_[span + 1]) {
            ++span;  // past the end of this span, or an empty one
        }
        const LineSpan& lines = Spans_[span];
        const auto index =
            static_cast<std::int32_t>(lines.First + static_cast<std::int32_t>(position - Starts_[span]));
        const std::size_t k = out.Count++;
        out.Indices[k] = index;
        out.Ticked[k] = lines.Ticked;
        ParseGCodeLine(LineText_(index), out.Lines[k]);
        ReadWordsAhead(out.Lines[k], out.Words[k]);
    }
}

}  // namespace velmora
