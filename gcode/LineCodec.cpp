#include "gcode/LineCodec.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "util/NumberFormat.h"
#include "util/ShortFixed.h"

namespace velmora {
namespace {

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// The letters whose first word is decoded, in the order of the slots below: N, G, X, Y, Z, F, I, J.
constexpr std::size_t kDecodedLetters = 8;
constexpr std::array<signed char, 256> kDecodedSlots = [] {
    std::array<signed char, 256> slots{};
    slots.fill(-1);
    const char letters[kDecodedLetters + 1] = "NGXYZFIJ";
    for (std::size_t k = 0; k < kDecodedLetters; ++k) {
        slots[static_cast<unsigned char>(letters[k])] = static_cast<signed char>(k);
    }
    return slots;
}();

int DecodedSlot(char c) {
    return kDecodedSlots[static_cast<unsigned char>(c)];
}

// What a byte is to the parse: letters of either case, ';' and '(' end a word's text; # [ ] @ ^
// are marks that only an interpreter or polar coordinates give a meaning to.
constexpr unsigned char kEndsWordText = 1;
constexpr unsigned char kMark = 2;
constexpr std::array<unsigned char, 256> kByteClass = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        classes[static_cast<std::size_t>(c)] = kEndsWordText;
        classes[static_cast<std::size_t>(c - 'A' + 'a')] = kEndsWordText;
    }
    classes[';'] = kEndsWordText;
    classes['('] = kEndsWordText;
    for (const char mark : {'#', '[', ']', '@', '^'}) {
        classes[static_cast<unsigned char>(mark)] = kMark;
    }
    return classes;
}();

unsigned ByteClass(char c) {
    return kByteClass[static_cast<unsigned char>(c)];
}

// The word's text without any blank or tab, for numbers written with blanks inside.
std::string WithoutBlanks(std::string_view text) {
    std::string packed;
    for (const char c : text) {
        if (c != ' ' && c != '\t') {
            packed += c;
        }
    }
    return packed;
}

}  // namespace

std::string CommentSafeText(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        if (c == '(') {
            c = '[';
        } else if (c == ')') {
            c = ']';
        } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
            c = '?';
        }
    }
    return safe;
}

std::string_view TrimmedWordText(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) {
        text.remove_suffix(1);
    }
    return text;
}

namespace {

// A number written with blanks inside it, read without them. Apart from the common path, which
// then saves no registers for it.
template <typename Number>
[[gnu::noinline]] bool ReadWithoutBlanks(std::string_view text, Number& value,
                                         bool (*read)(std::string_view, Number&)) {
    return text.find_first_of(" \t") != std::string_view::npos && read(WithoutBlanks(text), value);
}

}  // namespace

bool ReadWordDecimal(std::string_view wordText, long double& value) {
    const std::string_view text = TrimmedWordText(wordText);
    // Almost every word reads at once, with no copy.
    return ReadGCodeDecimal(text, value) || ReadWithoutBlanks(text, value, &ReadGCodeDecimal);
}

bool ReadWordInteger(std::string_view wordText, std::int32_t& value) {
    const std::string_view text = TrimmedWordText(wordText);
    return ReadGCodeInteger(text, value) || ReadWithoutBlanks(text, value, &ReadGCodeInteger);
}

void ParseGCodeLine(std::string_view text, ParsedLine& line) {
    // The first word of each decoded letter, noted as the words are found.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t first[kDecodedLetters] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    // The line is copied once into the record's word texts, and each word is a stretch of that
    // copy: reading a line makes no string per word. The record's storage is reused line after line.
    std::size_t words = 0;
    line.WordText.Clear();
    line.WordText.TakeLine(text);
    // Inlined at its callers: a call costs as much as the work for a short word.
    auto noteWord = [&line, &words, &first ](char c) __attribute__((always_inline)) {
        const int slot = DecodedSlot(c);
        if (slot >= 0 && first[slot] == kNone) {
            first[slot] = words;
        }
        line.Letters += c;
        ++words;
    };
    // A word's text runs up to the next letter or comment, so it holds no letter to upper-case.
    // The marks of every byte taken are gathered on the way.
    unsigned marks = 0;
    auto endOfText = [&text, &marks](std::size_t from) {
        std::size_t to = from;
        for (unsigned byteClass = 0;
             to < text.size() && ((byteClass = ByteClass(text[to])) & kEndsWordText) == 0; ++to) {
            marks |= byteClass;
        }
        return to;
    };
    line.Letters.clear();
    line.N = 0;
    line.G = 1;
    // Zero bytes are 0.0L: the six values stand side by side and are cleared as bytes in one go,
    // which costs a fraction of six extended-precision stores.
    static_assert(offsetof(ParsedLine, J) - offsetof(ParsedLine, X) == 5 * sizeof(long double),
                  "X, Y, Z, F, I and J stand side by side");
    std::memset(&line.X, 0, 6 * sizeof(long double));
    line.NInUse = line.GInUse = line.XInUse = line.YInUse = false;
    line.ZInUse = line.IInUse = line.JInUse = line.FInUse = false;

    bool letterSeen = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = AsciiUpper(text[i]);
        if (c == ';') {
            // A semicolon comment runs to the end of the line, kept in its own case.
            noteWord(';');
            line.WordText.AddStretch(i + 1, std::min(text.size() - i - 1, kMaxCommentLength));
            break;
        }
        if (c == '(') {
            // A parenthesis comment runs to its closing parenthesis (or the end of the line), in
            // its own case; the machine reads the words after it, and so does the parse.
            const std::size_t close = text.find(')', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
            const std::size_t to = endOfText(end);
            noteWord('(');
            if (end - i - 1 <= kMaxCommentLength) {
                line.WordText.AddStretch(i + 1, to - i - 1);
            } else if (close == std::string_view::npos) {
                line.WordText.AddStretch(i + 1, kMaxCommentLength);  // nothing follows it
            } else {
                // Cut for length, the comment still closes: without its parenthesis the rebuilt
                // line would turn the words after it into comment text.
                line.WordText.AddStretch(i + 1, kMaxCommentLength - 1);
                line.WordText.AppendToLast(")");
                line.WordText.AppendToLast(text.substr(end, to - end));
            }
            letterSeen = true;  // what follows the comment belongs to it until the next letter
            i = to;
            continue;
        }
        if (IsLetter(c)) {
            letterSeen = true;
            const std::size_t to = endOfText(i + 1);
            noteWord(c);
            line.WordText.AddStretch(i + 1, to - i - 1);
            i = to;
        } else if (letterSeen) {
            // Not reached: a word takes all up to here.
            const std::size_t to = endOfText(i);
            line.WordText.AppendToLast(text.substr(i, to - i));
            i = to;
        } else {
            marks |= ByteClass(c);
            noteWord(c);
            line.WordText.AddStretch(i, 0);  // a lead character is a word of its own, with no text
            ++i;
        }
    }
    // Only the text a parenthesis comment runs on with, after its closing one, is gathered beyond
    // the words the reader checks: a mark there makes the reader look, which is always safe.
    line.WithoutMarks = (marks & kMark) == 0;

    if (first[0] != kNone) {
        std::int32_t number = 0;
        line.NInUse = ReadWordInteger(line.WordText[first[0]], number);
        line.N = number;
    }
    if (first[1] != kNone) {
        line.GInUse = ReadWordInteger(line.WordText[first[1]], line.G);
    }
    long double* const decimals[6] = {&line.X, &line.Y, &line.Z, &line.F, &line.I, &line.J};
    bool* const inUse[6] = {&line.XInUse, &line.YInUse, &line.ZInUse,
                            &line.FInUse, &line.IInUse, &line.JInUse};
    for (int d = 0; d < 6; ++d) {
        if (first[d + 2] != kNone) {
            *inUse[d] = ReadWordDecimal(line.WordText[first[d + 2]], *decimals[d]);
        }
    }
}

namespace {

// Gathers a rebuilt line in a buffer on the stack and appends it to the output in a few pieces
// rather than one append a word: the warp rebuilds every step it writes. Numbers go in through
// the same writers as AppendFixed and AppendInt, so the bytes are theirs.
class LineGatherer {
  public:
    explicit LineGatherer(std::string& out) : Out_(out), LineStart_(out.size()) {}
    LineGatherer(const LineGatherer&) = delete;
    LineGatherer& operator=(const LineGatherer&) = delete;
    ~LineGatherer() { Flush(); }

    void Put(char c) {
        MakeRoom(1);
        Buffer_[Used_++] = c;
    }

    void Put(std::string_view text) {
        if (text.size() > kSmallText) {
            Flush();
            Out_.append(text);
            return;
        }
        MakeRoom(text.size());
        std::memcpy(Buffer_ + Used_, text.data(), text.size());
        Used_ += text.size();
    }

    void PutFixed(const long double& value, int decimals) {
        // The writer fills the room before `end`; the whole room is copied, so that the copy has
        // a fixed size, and only the text's length counts as used.
        char number[2 * kShortFixedRoom];
        char* const end = number + kShortFixedRoom;
        const char* const text = ShortFixedText(end, value, decimals);
        if (text == nullptr) {
            Flush();
            AppendFixed(Out_, value, decimals);
            return;
        }
        MakeRoom(kShortFixedRoom);
        std::memcpy(Buffer_ + Used_, text, kShortFixedRoom);
        Used_ += static_cast<std::size_t>(end - text);
    }

    void PutInt(std::int64_t value) {
        char number[2 * kShortFixedRoom];
        char* const end = number + kShortFixedRoom;
        char* p = end;
        std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) {
            *--p = '-';
        }
        MakeRoom(kShortFixedRoom);
        std::memcpy(Buffer_ + Used_, p, kShortFixedRoom);
        Used_ += static_cast<std::size_t>(end - p);
    }

    // The line's last character so far, or 0 at its start.
    char Last() const {
        if (Used_ > 0) {
            return Buffer_[Used_ - 1];
        }
        return Out_.size() > LineStart_ ? Out_.back() : '\0';
    }

  private:
    static constexpr std::size_t kCapacity = 256;
    static constexpr std::size_t kSmallText = 64;

    void MakeRoom(std::size_t bytes) {
        if (Used_ + bytes > kCapacity) {
            Flush();
        }
    }

    void Flush() {
        Out_.append(Buffer_, Used_);
        Used_ = 0;
    }

    std::string& Out_;
    const std::size_t LineStart_;  // out may already hold earlier lines
    std::size_t Used_ = 0;
    char Buffer_[kCapacity];
};

}  // namespace

void AppendRebuiltLine(const ParsedLine& line, std::string& out) {
    LineGatherer text(out);
    bool gWritten = false;
    bool coordinatesWritten = false;
    for (std::size_t k = 0; k < line.Letters.size(); ++k) {
        const char c = line.Letters[k];
        switch (c) {
            case '(':
                text.Put(" (");
                text.Put(line.WordText[k]);
                break;
            case ';': {
                // One blank between the words and the comment, none added where one stands.
                const char last = text.Last();
                if (last != '\0' && last != ' ' && last != '\t') {
                    text.Put(' ');
                }
                text.Put(';');
                text.Put(line.WordText[k]);
                break;
            }
            case 'N':
                if (line.NInUse) {
                    text.Put('N');
                    text.PutInt(line.N);
                }
                break;
            case 'G':
                // The first G word is written from its decoded number; every other G word, and a
                // first one that is not a whole number (G38.2, G64.1...), verbatim.
                text.Put('G');
                if (line.GInUse && !gWritten) {
                    text.PutInt(line.G);
                } else {
                    text.Put(line.WordText[k]);
                }
                gWritten = true;
                break;
            case 'X':
            case 'Y':
            case 'Z':
                // All coordinates go together at the place of the first coordinate word.
                if (!coordinatesWritten) {
                    coordinatesWritten = true;
                    if (line.XInUse) {
                        text.Put('X');
                        text.PutFixed(line.X, 4);
                    }
                    if (line.YInUse) {
                        text.Put('Y');
                        text.PutFixed(line.Y, 4);
                    }
                    if (line.ZInUse) {
                        text.Put('Z');
                        text.PutFixed(line.Z, 4);
                    }
                }
                break;
            case 'F':
                if (line.FInUse) {
                    text.Put('F');
                    text.PutFixed(line.F, 0);
                }
                break;
            case 'I':
                if (line.IInUse) {
                    text.Put('I');
                    text.PutFixed(line.I, 4);
                }
                break;
            case 'J':
                if (line.JInUse) {
                    text.Put('J');
                    text.PutFixed(line.J, 4);
                }
                break;
            default:
                text.Put(c);
                text.Put(line.WordText[k]);
                break;
        }
    }
}

std::string RebuildGCodeLine(const ParsedLine& line) {
    std::string text;
    AppendRebuiltLine(line, text);
    return text;
}

}  // namespace velmora
