#pragma once
// The warped program as it is collected: one buffer of text in which every line ends with CR LF.
// Collecting into one buffer keeps a run from taking memory per output line. With a sink, the
// buffer is handed to it whenever it has grown past a chunk, and once more at the end (Finish),
// so that memory stays flat however long the output grows; Text then holds only what has not
// been handed over yet.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

using OutputSink = std::function<void(std::string_view)>;

struct OutputProgram {
    static constexpr std::size_t kChunk = 1 << 20;  // bytes handed to a sink at a time, about

    std::string Text;           // every line followed by "\r\n"
    std::size_t LineCount = 0;  // every line written, handed over or not
    OutputSink Sink;            // empty: everything stays in Text

    void AddLine(std::string_view line) {
        Text.append(line);
        EndLine();
    }

    // Ends the line that a writer appended to Text itself.
    void EndLine() {
        Text += "\r\n";
        ++LineCount;
        if (Sink && Text.size() >= kChunk) {
            Finish();
        }
    }

    // Hands what is collected to the sink, if there is one.
    // The text is cleared even when the sink throws, so that nothing is ever handed over twice.
    void Finish() {
        if (Sink && !Text.empty()) {
            std::string piece;
            piece.swap(Text);
            Sink(piece);
            // The emptied buffer is kept for the next piece, so that its memory is reused.
            piece.clear();
            Text.swap(piece);
        }
    }
};

}  // namespace velmora
