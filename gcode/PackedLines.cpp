/*
 * Keeps a program's lines in one string, breaks included, beside an index of where each line
 * starts. The index ends with one extra entry, the end of the bytes, so line i lies between
 * entries i and i + 1. Loading keeps the breaks found; appending and writing to a file use CR LF.
 */
#include "gcode/PackedLines.h"

#include <algorithm>

#include "gcode/AtomicFileWriter.h"

namespace velmora {

PackedLines PackedLines::FromText(std::string text) {
    PackedLines packed;
    packed.Bytes_ = std::move(text);
    const std::string& bytes = packed.Bytes_;
    if (bytes.empty()) {
        return packed;
    }
    // Room for an unended last line and the closing entry; lone CR breaks are not counted, so such
    // text makes the index grow.
    packed.Starts_.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 2);
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        packed.Starts_.push_back(start);
        packed.NoteLength(i - start);
        // CR LF is one break, or it would add an empty line.
        i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < bytes.size()) {
        // The last line has no break: it gets one, so that every line ends the same way.
        packed.Starts_.push_back(start);
        packed.NoteLength(bytes.size() - start);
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
    // Testing end > start first keeps a bare LF at byte 0 from reading before the string.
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
    constexpr std::size_t kLinesBetweenReports = 1 << 16;
    AtomicFileWriter writer(fileName);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (progress && i % kLinesBetweenReports == 0) {
            progress(static_cast<double>(i) / static_cast<double>(lines.size()));
        }
        writer.Write(lines[i]);
        writer.Write("\r\n");
    }
    writer.Commit();
}

}  // namespace velmora
