#pragma once
// A program's lines packed in a few large buffers, for programs of tens of millions of lines.
//
// The bytes are kept as read and every line's start is recorded, so memory is the text plus
// 8 bytes a line, where a vector of strings would cost a string and an allocation a line. Lines
// are split as program files are read (files/ProgramFile.h): CR LF, a lone LF and a lone CR all
// end a line, and a break at the very end starts no line. A line never holds CR or LF.
//
// The bytes sit in blocks of whole lines. A text taken whole is one block, never copied; text
// added piece by piece (a run's output as it is written) fills blocks that grow up to 16 MiB each
// and are never moved, so that collecting hundreds of megabytes copies each byte once. Line
// starts are kept in chunks of a million, never moved either. A large block or chunk is backed by
// memory as soon as it is made, in one request, rather than page by page as it is written: up to
// one block and one chunk more may then be resident than the lines need.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class PackedLines {
  public:
    PackedLines() = default;
    static PackedLines FromText(std::string text);

    // Adds a line at the end; it must hold no CR or LF.
    void Append(std::string_view line);
    // Adds the lines of text at the end, split as FromText splits a text; an unended last line
    // gets CR LF. Each text is split on its own: a CR that ends one and an LF that starts the
    // next are two breaks, so pieces should end with whole lines.
    void AppendText(std::string_view text);

    std::size_t size() const { return StartCount_ == 0 ? 0 : StartCount_ - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const;
    // The length of the longest line, in bytes.
    std::size_t MaxLineLength() const { return MaxLineLength_; }
    // The bytes held: every line with its line break.
    std::size_t ByteSize() const;

  private:
    // Where a line starts: its block in the high bits, its offset in that block in the low ones.
    static constexpr unsigned kOffsetBits = 40;
    static std::uint64_t Spot(std::size_t block, std::size_t offset) {
        return (static_cast<std::uint64_t>(block) << kOffsetBits) | offset;
    }
    static constexpr unsigned kChunkBits = 20;
    static constexpr std::size_t kChunkStarts = std::size_t{1} << kChunkBits;
    // The block that can take bytes more at its end, a new one when the last cannot.
    std::string& BlockWithRoom(std::size_t bytes);
    std::uint64_t Start(std::size_t index) const {
        return Starts_[index >> kChunkBits][index & (kChunkStarts - 1)];
    }
    void AddStart(std::uint64_t spot);
    void SetLastStart(std::uint64_t spot) { Starts_.back().back() = spot; }
    void NoteLength(std::size_t length);

    // Every line followed by its break; an unended last line gets CR LF. A line's bytes run up to
    // the next line's start, or to its block's end when the next line starts another block.
    std::vector<std::string> Blocks_;
    // Where each line starts, then where the bytes end, in chunks of kChunkStarts.
    std::vector<std::vector<std::uint64_t>> Starts_;
    std::size_t StartCount_ = 0;
    std::size_t MaxLineLength_ = 0;
};

// Writes each line followed by CR LF, atomically, as WriteProgramFile does. progress, when set,
// is told the fraction written now and then.
void WritePackedProgramFile(const std::string& fileName, const PackedLines& lines,
                            const std::function<void(double)>& progress = {});

}  // namespace velmora
