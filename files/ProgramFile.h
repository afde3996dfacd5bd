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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileError.h"
#include "util/ByteScan.h"

namespace velmora {

// Calls onLine(start, length) for each line of text, in order: CR LF, a lone LF and a lone CR all
// end a line, and a break at the very end starts no line.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    // Every CR ends a line; a LF does unless a CR stands just before it, whose line it ends too.
    const auto breakAt = [&](std::size_t i) {
        if (bytes[i] == '\r' || i == 0 || bytes[i - 1] != '\r') {
            onLine(start, i - start);
        }
        start = i + 1;
    };
    std::size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Sixteen bytes at a time, then each CR or LF among them: a break costs the same wherever
        // it stands, and each byte is looked at once whatever the lines' lengths.
        using namespace byte_scan;
        const Block lf = Splat('\n');
        const Block cr = Splat('\r');
        for (; at + 16 <= size; at += 16) {
            const Block block = LoadBlock(bytes + at);
            const BlockWords marks = WordsOf(Equal(block, lf) | Equal(block, cr));
            for (std::uint64_t bits = marks.Low & kHighBits; bits != 0; bits &= bits - 1) {
                breakAt(at + static_cast<std::size_t>(std::countr_zero(bits) / 8));
            }
            for (std::uint64_t bits = marks.High & kHighBits; bits != 0; bits &= bits - 1) {
                breakAt(at + 8 + static_cast<std::size_t>(std::countr_zero(bits) / 8));
            }
        }
    }
    for (; at < size; ++at) {
        if (bytes[at] == '\n' || bytes[at] == '\r') {
            breakAt(at);
        }
    }
    if (start < size) {
        onLine(start, size - start);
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
