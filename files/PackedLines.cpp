#include "files/PackedLines.h"

#include <algorithm>

#include "files/ProgramFile.h"
#include "util/LargeBuffer.h"

namespace velmora {

PackedLines PackedLines::FromText(std::string text) {
    PackedLines packed;
    packed.Bytes_ = std::move(text);
    const std::string& bytes = packed.Bytes_;
    if (bytes.empty()) {
        return packed;
    }
    packed.Starts_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 2);
    AdviseLargeBuffer(packed.Starts_.data(), packed.Starts_.capacity() * sizeof(std::uint64_t));
    ForEachLine(bytes, [&packed](std::size_t start, std::size_t length) {
        packed.Starts_.push_back(start);
        packed.NoteLength(length);
    });
    if (bytes.back() != '\r' && bytes.back() != '\n') {
        // The last line has no break: it gets one, so that every line ends the same way.
        packed.Bytes_ += "\r\n";
    }
    packed.Starts_.push_back(packed.Bytes_.size());
    return packed;
}

void PackedLines::Append(std::string_view line) {
    if (Starts_.empty()) {
        Starts_.push_back(0);
    }
    Bytes_.append(line);
    Bytes_ += "\r\n";
    Starts_.push_back(Bytes_.size());
    NoteLength(line.size());
}

std::string_view PackedLines::operator[](std::size_t index) const {
    const std::size_t start = Starts_[index];
    std::size_t end = Starts_[index + 1] - 1;  // the break's last byte
    if (Bytes_[end] == '\n' && end > start && Bytes_[end - 1] == '\r') {
        --end;
    }
    return std::string_view(Bytes_).substr(start, end - start);
}

void PackedLines::NoteLength(std::size_t length) {
    MaxLineLength_ = std::max(MaxLineLength_, length);
}

void WritePackedProgramFile(const std::string& fileName, const PackedLines& lines,
                            const std::function<void(double)>& progress) {
    WriteProgramLines(
        fileName, lines.size(), [&lines](std::size_t i) { return lines[i]; }, progress);
}

}  // namespace velmora
