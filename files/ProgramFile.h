#pragma once
// Reading and writing G-code program files.
//
// Program files are 8-bit text, kept byte for byte. On reading, CR LF, a lone LF and a lone CR
// all end a line, and a line break at the very end does not start another line. On writing,
// every line, the last one included, ends with CR LF. Writes go through AtomicFileWriter, so a
// failed write never leaves a truncated or half-written file behind. Failures throw FileError
// with one sentence that names the file and the reason.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileError.h"

namespace velmora {

// The index of the first CR or LF in text at or after from, or text.size() when there is none.
// Eight bytes are looked at a time: program lines are a few dozen bytes long.
inline std::size_t FindLineBreak(std::string_view text, std::size_t from) {
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
        for (; from + 8 <= size; from += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + from, 8);
            const std::uint64_t lf = word ^ (kOnes * '\n');
            const std::uint64_t cr = word ^ (kOnes * '\r');
            // A byte's high bit is set where it is zero, and perhaps above a zero byte (a borrow),
            // never below the first: the lowest bit set marks the first break.
            const std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighBits;
            if (found != 0) {
                return from + static_cast<std::size_t>(std::countr_zero(found) / 8);
            }
        }
    }
    while (from < size && bytes[from] != '\n' && bytes[from] != '\r') {
        ++from;
    }
    return from;
}

// Calls onLine(start, length) for each line of text, in order: CR LF, a lone LF and a lone CR all
// end a line, and a break at the very end starts no line.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
    std::size_t start = 0;
    for (std::size_t i = FindLineBreak(text, 0); i < text.size(); i = FindLineBreak(text, start)) {
        onLine(start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        onLine(start, text.size() - start);
    }
}

std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into text, added after those lines already holds: text must outlive them.
void AppendLineViews(std::string_view text, std::vector<std::string_view>& lines);

// The whole content of a file.
std::string ReadFileBytes(const std::string& fileName);
std::vector<std::string> ReadProgramFile(const std::string& fileName);

// Writes bytes as the file's whole new content, atomically (see files/AtomicFileWriter.h).
void WriteFileAtomically(const std::string& fileName, std::string_view bytes);
// Writes each line followed by CR LF, atomically.
void WriteProgramFile(const std::string& fileName, const std::vector<std::string>& lines);
// Writes count lines, line(i) each followed by CR LF, atomically. progress, when set, is told the
// fraction written now and then.
void WriteProgramLines(const std::string& fileName, std::size_t count,
                       const std::function<std::string_view(std::size_t)>& line,
                       const std::function<void(double)>& progress = {});

// The comment line put in front of a loaded program: "( G-code loaded from : <name> )", with the
// name's parentheses shown as [ ] and its control characters as ?, so it cannot end the comment.
std::string LoadCommentLine(const std::string& fileName);

// Where a warped program is saved by default: beside the source, under its name with "Warped "
// in front ("/cnc/part.ngc" gives "/cnc/Warped part.ngc").
std::string AutosavePathFor(const std::string& fileName);

}  // namespace velmora
