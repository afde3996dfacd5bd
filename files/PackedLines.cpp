#include "files/PackedLines.h"

#include <algorithm>
#include <cstdint>

#include "files/ProgramFile.h"
#include "util/LargeBuffer.h"

namespace velmora {

namespace {

// Blocks start small, so that a few lines cost little, and double up to this size, so that an
// output of any length takes few of them.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t{16} << 20;

}  // namespace

PackedLines PackedLines::FromText(std::string text) {
    PackedLines packed;
    if (text.empty()) {
        return packed;
    }
    packed.Blocks_.push_back(std::move(text));
    std::string& bytes = packed.Blocks_.back();
    ForEachLine(bytes, [&packed](std::size_t start, std::size_t length) {
        packed.AddStart(start);
        packed.NoteLength(length);
    });
    if (bytes.back() != '\r' && bytes.back() != '\n') {
        // The last line has no break: it gets one, so that every line ends the same way.
        bytes += "\r\n";
    }
    packed.AddStart(bytes.size());
    return packed;
}

std::string& PackedLines::BlockWithRoom(std::size_t bytes) {
    if (!Blocks_.empty() && Blocks_.back().capacity() - Blocks_.back().size() >= bytes) {
        return Blocks_.back();
    }
    const std::size_t grown =
        Blocks_.empty() ? kFirstBlockBytes : std::min(2 * Blocks_.back().capacity(), kLargestBlockBytes);
    std::string block;
    block.reserve(std::max(grown, bytes));
    BackLargeBufferNow(block.data(), block.capacity());
    Blocks_.push_back(std::move(block));
    // The last line now ends where its block does; the next starts the new block.
    if (StartCount_ == 0) {
        AddStart(Spot(Blocks_.size() - 1, 0));
    } else {
        SetLastStart(Spot(Blocks_.size() - 1, 0));
    }
    return Blocks_.back();
}

void PackedLines::AddStart(std::uint64_t spot) {
    if (Starts_.empty() || Starts_.back().size() == kChunkStarts) {
        std::vector<std::uint64_t> chunk;
        // The first chunk grows as lines come, so that a short program takes little; the later
        // ones are whole at once.
        if (!Starts_.empty()) {
            chunk.reserve(kChunkStarts);
            BackLargeBufferNow(chunk.data(), chunk.capacity() * sizeof(std::uint64_t));
        }
        Starts_.push_back(std::move(chunk));
    }
    Starts_.back().push_back(spot);
    ++StartCount_;
}

void PackedLines::Append(std::string_view line) {
    std::string& block = BlockWithRoom(line.size() + 2);
    block.append(line);
    block += "\r\n";
    AddStart(Spot(Blocks_.size() - 1, block.size()));
    NoteLength(line.size());
}

void PackedLines::AppendText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    std::string& block = BlockWithRoom(text.size() + 2);
    const std::size_t blockIndex = Blocks_.size() - 1;
    const std::size_t base = block.size();
    block.append(text);
    // The last start recorded is where this text begins: it is its first line's start already.
    ForEachLine(text, [this, blockIndex, base](std::size_t start, std::size_t length) {
        if (start > 0) {
            AddStart(Spot(blockIndex, base + start));
        }
        NoteLength(length);
    });
    if (text.back() != '\r' && text.back() != '\n') {
        block += "\r\n";
    }
    AddStart(Spot(blockIndex, block.size()));
}

std::string_view PackedLines::operator[](std::size_t index) const {
    constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
    const std::uint64_t spot = Start(index);
    const std::size_t block = spot >> kOffsetBits;
    const std::size_t start = spot & kOffsetMask;
    const std::string& bytes = Blocks_[block];
    const std::uint64_t next = Start(index + 1);
    std::size_t end =
        ((next >> kOffsetBits) == block ? (next & kOffsetMask) : bytes.size()) - 1;  // the break's last byte
    if (bytes[end] == '\n' && end > start && bytes[end - 1] == '\r') {
        --end;
    }
    return std::string_view(bytes).substr(start, end - start);
}

std::size_t PackedLines::ByteSize() const {
    std::size_t bytes = 0;
    for (const std::string& block : Blocks_) {
        bytes += block.size();
    }
    return bytes;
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
