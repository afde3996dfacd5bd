#pragma once
// A program's lines packed in one buffer, for programs of tens of millions of lines.
//
// The bytes are kept as read and every line's start is recorded, so memory is the text plus
// 8 bytes a line, where a vector of strings would cost a string and an allocation a line. Lines
// are split as program files are read (files/ProgramFile.h): CR LF, a lone LF and a lone CR all
// end a line, and a break at the very end starts no line. A line never holds CR or LF.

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

    std::size_t size() const { return Starts_.empty() ? 0 : Starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const;
    // The length of the longest line, in bytes.
    std::size_t MaxLineLength() const { return MaxLineLength_; }
    // The bytes held: every line with its line break.
    std::size_t ByteSize() const { return Bytes_.size(); }

  private:
    void NoteLength(std::size_t length);

    std::string Bytes_;                  // every line followed by its break; an unended last line gets CR LF
    std::vector<std::uint64_t> Starts_;  // where each line starts, then where the bytes end
    std::size_t MaxLineLength_ = 0;
};

// Writes each line followed by CR LF, atomically, as WriteProgramFile does. progress, when set,
// is told the fraction written now and then.
void WritePackedProgramFile(const std::string& fileName, const PackedLines& lines,
                            const std::function<void(double)>& progress = {});

}  // namespace velmora
