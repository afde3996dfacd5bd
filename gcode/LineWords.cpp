#include "gcode/LineWords.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <string>

#include "gcode/GCodeTable.h"
#include "gcode/LineCodec.h"
#include "gcode/LineRefused.h"
#include "gcode/ModalState.h"

namespace velmora {
namespace {

// What a character may show in a word: parameters and expressions, or polar coordinates. Looked
// up a character at a time, without a branch.
constexpr unsigned char kParameterMark = 1;
constexpr unsigned char kPolarMark = 2;
constexpr std::array<unsigned char, 256> kInterpreterMark = [] {
    std::array<unsigned char, 256> marks{};
    marks['#'] = marks['['] = marks[']'] = kParameterMark;
    marks['@'] = marks['^'] = kPolarMark;
    return marks;
}();

bool IsComment(char c) {
    return c == '(' || c == ';';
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

// decoded: the codec's value of the letter's first word, when it has one (X, Y, Z, I, J).
std::optional<long double> ReadValueWord(const ParsedLine& line, char letter, const LetterWords& at,
                                         const long double* decoded = nullptr, bool decodedInUse = false) {
    if (!at.Found) {
        return std::nullopt;
    }
    long double number = 0.0L;
    const bool read = decoded ? decodedInUse : ReadWordDecimal(line.WordText[at.First], number);
    if (decoded) {
        number = *decoded;
    }
    if (!read) {
        throw LineRefused(std::string("the word ") + letter + " has no number Velmora can read");
    }
    if (!(std::fabs(number) <= static_cast<long double>(DBL_MAX))) {
        throw LineRefused(std::string("the number of ") + letter + " is beyond any machine's reach");
    }
    if (at.Twice) {
        throw LineRefused(std::string("the word ") + letter +
                          " stands twice in the line; a machine would refuse it");
    }
    return number;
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

LineWords ReadLineWords(const ParsedLine& line, std::vector<std::pair<int, std::size_t>>& gCodes) {
    gCodes.clear();
    LineWords words{{}, {}, {}, gCodes};
    const bool programNumber = line.Letters.find('O') != std::string::npos && IsProgramNumberLine(line);
    LetterWords values[7];  // X, Y, Z, I, J, K, R: read once all words have passed their checks
    for (std::size_t k = 0; k < line.Letters.size(); ++k) {
        const char c = line.Letters[k];
        if (c == '(') {
            // A comment ends at the first closing parenthesis: one opened inside it is refused by
            // machines, and its words would be read differently by different ones.
            const std::string& text = line.WordText[k];
            const std::size_t close = text.find(')');
            if (text.find('(') < close) {
                throw LineRefused("a comment inside a comment; a machine would refuse the line");
            }
        }
        if (IsComment(c)) {
            continue;
        }
        const std::string& text = line.WordText[k];
        unsigned marks = kInterpreterMark[static_cast<unsigned char>(c)];
        for (const char t : text) {
            marks |= kInterpreterMark[static_cast<unsigned char>(t)];
        }
        const bool interpreterText = (marks & kParameterMark) != 0;
        const bool polar = (marks & kPolarMark) != 0;
        if (interpreterText) {
            throw LineRefused(
                "parameters and expressions (# and [ ]) need a G-code interpreter; expand the program "
                "with one first");
        }
        if (polar) {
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
    // Most lines have few of these letters: the others stay without a value, with no call.
    if (values[0].Found) {
        words.Axis[kAxisX] = ReadValueWord(line, 'X', values[0], &line.X, line.XInUse);
    }
    if (values[1].Found) {
        words.Axis[kAxisY] = ReadValueWord(line, 'Y', values[1], &line.Y, line.YInUse);
    }
    if (values[2].Found) {
        words.Axis[kAxisZ] = ReadValueWord(line, 'Z', values[2], &line.Z, line.ZInUse);
    }
    if (values[3].Found) {
        words.Offset[kAxisX] = ReadValueWord(line, 'I', values[3], &line.I, line.IInUse);
    }
    if (values[4].Found) {
        words.Offset[kAxisY] = ReadValueWord(line, 'J', values[4], &line.J, line.JInUse);
    }
    if (values[5].Found) {
        words.Offset[kAxisZ] = ReadValueWord(line, 'K', values[5]);
    }
    if (values[6].Found) {
        words.R = ReadValueWord(line, 'R', values[6]);
    }
    return words;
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
