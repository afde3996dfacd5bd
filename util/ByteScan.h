#pragma once
// Looking for a few byte values in texts, sixteen bytes at a time.
//
// Program lines are a few dozen bytes long: too short for memchr's setup to pay, long enough that
// a byte at a time costs several instructions a byte. These read a text as blocks of sixteen
// bytes (a short or ragged end as a block that repeats some of the text's bytes, never one
// outside it) and answer exactly as a look at each byte would. Any text is taken, empty or not,
// with any byte values.
//
// A block is a vector of sixteen bytes as GCC and Clang provide it: one vector register where the
// machine has them (SSE2 on x86-64, NEON on ARM), plain bytes where it has not.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmora {

namespace byte_scan {

using Block = unsigned char __attribute__((vector_size(16)));

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

inline Block LoadBlock(const char* bytes) {
    Block block;
    std::memcpy(&block, bytes, sizeof block);
    return block;
}

// The block whose first eight bytes are low's and last eight high's, in memory order.
inline Block BlockOf(std::uint64_t low, std::uint64_t high) {
    const std::uint64_t words[2] = {low, high};
    Block block;
    std::memcpy(&block, words, sizeof block);
    return block;
}

// The block's two halves as words, the first eight bytes in the first word.
struct BlockWords {
    std::uint64_t Low;
    std::uint64_t High;
};
inline BlockWords WordsOf(Block block) {
    // As a vector of two words the halves stay in registers; a copy to a struct goes through memory.
    using TwoWords = std::uint64_t __attribute__((vector_size(16)));
    const TwoWords words = std::bit_cast<TwoWords>(block);
    return {words[0], words[1]};
}

inline Block Splat(char byte) {
    return Block{} + static_cast<unsigned char>(byte);
}

// 0xFF in each byte of block equal to byte, 0 in the others.
inline Block Equal(Block block, Block byte) {
    return std::bit_cast<Block>(block == byte);
}

inline bool AnyMarked(Block marks) {
    const BlockWords words = WordsOf(marks);
    return (words.Low | words.High) != 0;
}

inline std::uint64_t Load8(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return word;
}

inline std::uint64_t Load4(const char* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

inline std::uint64_t Load2(const char* bytes) {
    std::uint16_t word = 0;
    std::memcpy(&word, bytes, 2);
    return word;
}

// The or of marks(block) over blocks that between them hold every byte of text and no other:
// whole blocks from the start, then one ending at the last byte (overlapping the one before), and
// a text under sixteen bytes as its bytes, some repeated. marks must mark byte by byte, so that a
// repeated byte changes nothing.
template <typename Marks>
Block MarksOver(std::string_view text, Marks&& marks) {
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    if (size >= 16) {
        Block found{};
        for (std::size_t at = 0; at + 16 < size; at += 16) {
            found |= marks(LoadBlock(bytes + at));
        }
        return found | marks(LoadBlock(bytes + size - 16));
    }
    if (size >= 8) {
        return marks(BlockOf(Load8(bytes), Load8(bytes + size - 8)));
    }
    std::uint64_t word = 0;
    if (size >= 4) {
        word = Load4(bytes) | Load4(bytes + size - 4) << 32U;
    } else if (size >= 2) {
        const std::uint64_t half = Load2(bytes) | Load2(bytes + size - 2) << 16U;
        word = half | half << 32U;
    } else if (size == 1) {
        word = kOnes * static_cast<unsigned char>(bytes[0]);
    } else {
        return Block{};
    }
    return marks(BlockOf(word, word));
}

// The sum of the block's sixteen bytes.
inline std::size_t SumOfBytes(Block block) {
    // Pairs of bytes into 16-bit sums, then a word's four sums into its top 16 bits.
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
    const auto sum = [](std::uint64_t word) {
        const std::uint64_t pairs = (word & kEvenBytes) + (word >> 8U & kEvenBytes);
        return static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48U);
    };
    const BlockWords words = WordsOf(block);
    return sum(words.Low) + sum(words.High);
}

}  // namespace byte_scan

// Whether text holds the byte a or the byte b anywhere.
inline bool HoldsEitherByte(std::string_view text, char a, char b) {
    using namespace byte_scan;
    const Block wantA = Splat(a);
    const Block wantB = Splat(b);
    return AnyMarked(
        MarksOver(text, [wantA, wantB](Block block) { return Equal(block, wantA) | Equal(block, wantB); }));
}

// Whether text holds the ASCII letter lowerLetter ('a' to 'z'), in upper or lower case, anywhere.
// Bytes of 0x80 and above never match, whatever their low seven bits.
inline bool HoldsLetterAnyCase(std::string_view text, char lowerLetter) {
    using namespace byte_scan;
    // Or-ing 0x20 takes a letter's two cases, and no other byte, to the lower one.
    const Block want = Splat(lowerLetter);
    return AnyMarked(MarksOver(text, [want](Block block) { return Equal(block | 0x20, want); }));
}

// The number of bytes of text that are a or b.
inline std::size_t CountEitherByte(std::string_view text, char a, char b) {
    using namespace byte_scan;
    const Block wantA = Splat(a);
    const Block wantB = Splat(b);
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t count = 0;
    std::size_t at = 0;
    // Each byte of counts gains one at most a block, so a batch of 255 blocks cannot carry over.
    constexpr std::size_t kBlocksPerBatch = 255;
    while (size - at >= 16) {
        const std::size_t end = at + 16 * std::min((size - at) / 16, kBlocksPerBatch);
        Block counts{};
        for (; at < end; at += 16) {
            const Block block = LoadBlock(bytes + at);
            counts -= Equal(block, wantA) | Equal(block, wantB);  // 0xFF is minus one
        }
        count += SumOfBytes(counts);
    }
    for (; at < size; ++at) {
        count += (bytes[at] == a || bytes[at] == b) ? 1 : 0;
    }
    return count;
}

}  // namespace velmora
