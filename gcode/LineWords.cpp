#include "gcode/LineWords.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>

#include "gcode/GCodeTable.h"
#include "gcode/LineCodec.h"
#include "gcode/LineRefused.h"
#include "gcode/ModalState.h"

namespace velmora {
namespace {

bool IsComment(char c) {
    return c == '(' || c == ';';
}

// Characters that only an interpreter (# [ ]) or polar coordinates (@ ^) give a meaning to.
constexpr unsigned kInterpreterMark = 1;
constexpr unsigned kPolarMark = 2;
constexpr std::array<unsigned char, 256> kMarks = [] {
    std::array<unsigned char, 256> marks{};
    marks['#'] = marks['['] = marks[']'] = kInterpreterMark;
    marks['@'] = marks['^'] = kPolarMark;
    return marks;
}();

unsigned MarksOf(char c) {
    return kMarks[static_cast<unsigned char>(c)];
}

// Where the line's words of one letter stand: the first one, and whether there is another.
struct LetterWords {
    std::size_t First = 0;
    bool Found = false;
    bool Twice = false;

    void Add(std::size_t k) {
        Twice = Twice || Found;
        if (!Found) {
            First = k;
            Found = true;
        }
    }
};

// Why a value word is refused; the messages are built only then, out of the way of every line
// that passes.
enum class ValueFault { NoNumber, BeyondReach, Twice };

[[noreturn]] [[gnu::cold]] void RefuseValueWord(char letter, ValueFault fault) {
    switch (fault) {
        case ValueFault::NoNumber:
            throw LineRefused(std::string("the word ") + letter + " has no number Velmora can read");
        case ValueFault::BeyondReach:
            throw LineRefused(std::string("the number of ") + letter + " is beyond any machine's reach");
        case ValueFault::Twice:
            break;
    }
    throw LineRefused(std::string("the word ") + letter +
                      " stands twice in the line; a machine would refuse it");
}

// Sets out to the letter's value, or empties it. decoded: the codec's value of the letter's first
// word, when it has one (X, Y, Z, I, J). The value goes straight into out: a long double copied
// through a temporary is read back wider than it was written, which stalls the processor.
inline void ReadValueWord(const ParsedLine& line, char letter, const LetterWords& at,
                          std::optional<long double>& out, const long double* decoded = nullptr,
                          bool decodedInUse = false) {
    if (!at.Found) {
        out.reset();
        return;
    }
    long double number = 0.0L;
    const bool read = decoded ? decodedInUse : ReadWordDecimal(line.WordText[at.First], number);
    if (decoded) {
        number = *decoded;
    }
    if (!read) {
        RefuseValueWord(letter, ValueFault::NoNumber);
    }
    if (!(std::fabs(number) <= static_cast<long double>(DBL_MAX))) {
        RefuseValueWord(letter, ValueFault::BeyondReach);
    }
    if (at.Twice) {
        RefuseValueWord(letter, ValueFault::Twice);
    }
    out = number;
}

// A program-number line ("O1000", ":O1001", "O0000 (PART)"): the O word with digits only, after
// nothing but a colon, with nothing after it but comments. Machines that number their programs
// so take it as a name, not as a jump.
bool IsProgramNumberLine(const ParsedLine& line) {
    bool numberSeen = false;
    for (std::size_t k = 0; k < line.Letters.size(); ++k) {
        const char c = line.Letters[k];
        if ((c == ':' || c == ' ' || c == '\t') && !numberSeen) {
            continue;  // a colon or blanks before the number
        }
        if (c == 'O' && !numberSeen) {
            const std::string_view digits = TrimmedWordText(line.WordText[k]);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
                return false;
            }
            numberSeen = true;
            continue;
        }
        if (!(numberSeen && IsComment(c))) {
            return false;
        }
    }
    return numberSeen;
}

}  // namespace

void ReadLineWords(const ParsedLine& line, LineWords& words) {
    words.GCodes.clear();
    words.OtherAxes = false;
    words.WordsNotRepeated = false;
    words.ToolChange = false;
    words.OtherAxisWord = false;
    const bool programNumber = line.Letters.find('O') != std::string::npos && IsProgramNumberLine(line);
    LetterWords values[7];  // X, Y, Z, I, J, K, R: read once all words have passed their checks
    for (std::size_t k = 0; k < line.Letters.size(); ++k) {
        const char c = line.Letters[k];
        if (c == '(') {
            // A comment ends at the first closing parenthesis: one opened inside it is refused by
            // machines, and its words would be read differently by different ones.
            const std::string_view text = line.WordText[k];
            const std::size_t close = text.find(')');
            if (text.find('(') < close) {
                throw LineRefused("a comment inside a comment; a machine would refuse the line");
            }
        }
        if (IsComment(c)) {
            continue;
        }
        const std::string_view text = line.WordText[k];
        unsigned marks = 0;
        if (!line.WithoutMarks) {  // a parsed line says so when none of its words holds one
            marks = MarksOf(c);
            for (const char t : text) {
                marks |= MarksOf(t);
            }
        }
        if (marks & kInterpreterMark) {
            throw LineRefused(
                "parameters and expressions (# and [ ]) need a G-code interpreter; expand the program "
                "with one first");
        }
        if (marks & kPolarMark) {
            throw LineRefused("polar coordinates (@ and ^) are not ones Velmora can follow");
        }
        if (c == 'O' && !programNumber) {
            throw LineRefused(
                "O-word subroutines and loops need a G-code interpreter; expand the program with one "
                "first");
        }
        switch (c) {
            case 'X':
                values[0].Add(k);
                break;
            case 'Y':
                values[1].Add(k);
                break;
            case 'Z':
                values[2].Add(k);
                break;
            case 'I':
                values[3].Add(k);
                break;
            case 'J':
                values[4].Add(k);
                break;
            case 'K':
                values[5].Add(k);
                break;
            case 'R':
                values[6].Add(k);
                break;
            case 'G': {
                const std::optional<int> code = CodeInTenths(text);
                if (!code) {
                    throw LineRefused("a G word without a number Velmora can read");
                }
                words.GCodes.emplace_back(*code, k);
                break;
            }
            case 'M': {
                const std::optional<int> code = CodeInTenths(text);
                if (code && (*code == 980 || *code == 990)) {
                    throw LineRefused(
                        "subprogram calls and returns (M98, M99) need a G-code interpreter; expand the "
                        "program with one first");
                }
                words.ToolChange = words.ToolChange || (code && *code == 60);
                // Spindle and coolant words may stand on every step; any other M word (a stop, a
                // tool change, the program's end...) must happen once.
                if (!code || !(*code == 30 || *code == 40 || *code == 50 || *code == 70 || *code == 80 ||
                               *code == 90)) {
                    words.WordsNotRepeated = true;
                }
                break;
            }
            case 'A':
            case 'B':
            case 'C':
            case 'U':
            case 'V':
            case 'W':
                words.OtherAxes = true;
                words.OtherAxisWord = true;
                break;
            case 'E':
                words.OtherAxes = true;  // an extruder on a move; elsewhere a setting's value (G187 E)
                break;
            default:
                break;
        }
    }
    ReadValueWord(line, 'X', values[0], words.Axis[kAxisX], &line.X, line.XInUse);
    ReadValueWord(line, 'Y', values[1], words.Axis[kAxisY], &line.Y, line.YInUse);
    ReadValueWord(line, 'Z', values[2], words.Axis[kAxisZ], &line.Z, line.ZInUse);
    ReadValueWord(line, 'I', values[3], words.Offset[kAxisX], &line.I, line.IInUse);
    ReadValueWord(line, 'J', values[4], words.Offset[kAxisY], &line.J, line.JInUse);
    ReadValueWord(line, 'K', values[5], words.Offset[kAxisZ]);
    ReadValueWord(line, 'R', values[6], words.R);
}

void ReadWordsAhead(const ParsedLine& line, WordsReadAhead& ahead) {
    try {
        ReadLineWords(line, ahead.Words);
        ahead.Refused = false;
        ahead.Problem.clear();
    } catch (const LineRefused& refused) {
        ahead.Refused = true;
        ahead.Problem = refused.Why;
    }
}

std::optional<long double> FirstValue(const ParsedLine& line, char letter) {
    const std::size_t at = line.Letters.find(letter);
    long double value = 0.0L;
    if (at == std::string::npos || !ReadWordDecimal(line.WordText[at], value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace velmora
