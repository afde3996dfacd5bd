// Looking for a few byte values in short texts many bytes at a time, against a look at each byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "util/ByteScan.h"

namespace velmora {
namespace {

std::size_t CountOneByteAtATime(std::string_view text, char a, char b) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (c == a || c == b) ? 1 : 0;
    }
    return count;
}

bool LetterOneByteAtATime(std::string_view text, char lowerLetter) {
    for (const char c : text) {
        if (c == lowerLetter || c == lowerLetter - ('a' - 'A')) {
            return true;
        }
    }
    return false;
}

// Every answer of the scanner against the byte-at-a-time one, on one text.
void ExpectSameAnswers(std::string_view text) {
    SCOPED_TRACE(::testing::Message()
                 << "text of " << text.size() << " bytes: " << ::testing::PrintToString(std::string(text)));
    EXPECT_EQ(HoldsEitherByte(text, '(', '%'), CountOneByteAtATime(text, '(', '%') != 0);
    EXPECT_EQ(HoldsEitherByte(text, '\n', '\r'), CountOneByteAtATime(text, '\n', '\r') != 0);
    EXPECT_EQ(HoldsEitherByte(text, '\xD8', '\xFA'), CountOneByteAtATime(text, '\xD8', '\xFA') != 0);
    for (const char letter : {'x', 'y', 'z'}) {
        EXPECT_EQ(HoldsLetterAnyCase(text, letter), LetterOneByteAtATime(text, letter)) << letter;
    }
    EXPECT_EQ(CountEitherByte(text, '\n', '\r'), CountOneByteAtATime(text, '\n', '\r'));
    EXPECT_EQ(CountEitherByte(text, '(', '%'), CountOneByteAtATime(text, '(', '%'));
}

// Bytes a test of many bytes at once could take for a sought one: one bit away from it (the case bit among
// them), the same low seven bits above 0x80, and zero bytes, whose borrows run into the next.
constexpr char kNearMisses[] = {'a',    ' ',    '\0',   '\x80', '\xFF', '\xD8', '\xFA', '\xDA',
                                '\xF8', '\xF9', '\xA8', '\xA5', '\x8A', '\x8D', ')',    '$',
                                '\'',   '\x0B', '\x0C', '\x0E', '[',    '{',    'P',    'p'};
constexpr char kSought[] = {'(', '%', '\n', '\r', 'x', 'X', 'y', 'Y', 'z', 'Z', '\xD8', '\xFA'};

// One sought byte at each place of every text up to 24 bytes long, among each kind of near miss.
TEST(ByteScan, FindsASoughtByteAtEveryPlaceAmongNearMisses) {
    for (std::size_t length = 0; length <= 24; ++length) {
        for (const char filler : kNearMisses) {
            std::string text(length, filler);
            ExpectSameAnswers(text);
            for (std::size_t at = 0; at < length; ++at) {
                for (const char sought : kSought) {
                    text[at] = sought;
                    ExpectSameAnswers(text);
                    text[at] = filler;
                }
            }
        }
    }
}

// The text is a view inside a longer buffer whose bytes just outside it are the sought ones: a
// word that reached past either end would find them.
TEST(ByteScan, NeverLooksOutsideTheText) {
    for (std::size_t length = 0; length <= 24; ++length) {
        for (const char* border : {"(%\n\rzZ", "xXyY%("}) {
            const std::string outside(border);
            const std::string buffer = outside + std::string(length, '\xDA') + outside;
            const std::string_view text = std::string_view(buffer).substr(outside.size(), length);
            SCOPED_TRACE(::testing::Message() << "length " << length << " inside " << outside);
            EXPECT_FALSE(HoldsEitherByte(text, '(', '%'));
            EXPECT_FALSE(HoldsEitherByte(text, '\n', '\r'));
            for (const char letter : {'x', 'y', 'z'}) {
                EXPECT_FALSE(HoldsLetterAnyCase(text, letter)) << letter;
            }
            EXPECT_EQ(CountEitherByte(text, '\n', '\r'), 0u);
            EXPECT_EQ(CountEitherByte(text, '(', '%'), 0u);
        }
    }
}

// Counts are summed in batches of words: texts made wholly or partly of sought bytes, across
// the length of a batch, must still count every byte.
TEST(ByteScan, CountsEverySoughtByteOfLongTexts) {
    struct Case {
        const char* note;
        std::string pattern;  // repeated to the length
    };
    const Case cases[] = {
        {"every byte a line feed", "\n"},
        {"every byte a carriage return or a line feed", "\r\n"},
        {"every byte sought, both kinds", "\n\r\r"},
        {"one sought byte in seven", "G1 X1\r\n"},
        {"no sought byte, only near misses", "\x8A\x8D\x0B\x0C\x00"},
    };
    for (const Case& c : cases) {
        for (const std::size_t length : {2039u, 2040u, 2041u, 2047u, 2048u, 4080u, 4081u, 10007u}) {
            SCOPED_TRACE(::testing::Message() << c.note << ", " << length << " bytes");
            std::string text;
            while (text.size() < length) {
                text += c.pattern;
            }
            text.resize(length);
            EXPECT_EQ(CountEitherByte(text, '\n', '\r'), CountOneByteAtATime(text, '\n', '\r'));
            EXPECT_EQ(HoldsEitherByte(text, '\n', '\r'), CountOneByteAtATime(text, '\n', '\r') != 0);
        }
    }
}

// Texts of random bytes, with the sought ones and their near misses common.
TEST(ByteScan, AnswersAsAByteAtATimeOnRandomTexts) {
    std::string alphabet(std::begin(kNearMisses), std::end(kNearMisses));
    alphabet.append(std::begin(kSought), std::end(kSought));
    std::mt19937 random(4177);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> lengthOf(0, 80);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string text(lengthOf(random), ' ');
        for (char& c : text) {
            c = round % 4 == 0 ? static_cast<char>(anyByte(random)) : alphabet[pick(random)];
        }
        ExpectSameAnswers(text);
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace velmora
