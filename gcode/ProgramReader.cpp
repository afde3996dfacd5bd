#include "gcode/ProgramReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "gcode/LineCodec.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

// How far an arc's radius may be off, as a machine allows it: 0.00005 in, or 0.00127 mm (the same
// length). Where the program does not set its units the smaller number is taken, so that nothing
// a machine in either unit would refuse is accepted.
constexpr long double kRadiusToleranceInch = 0.00005L;
constexpr long double kRadiusToleranceMm = 0.00127L;
// How far the end of an I/J/K arc may lie off the start's circle, as a machine allows it: 0.002 in
// or 0.02 mm, and beyond that up to a thousandth of the radius; a hundred times that tolerance
// is refused whatever the radius. CAM systems that write three decimals round the centre this
// far.
constexpr long double kEndRadiusToleranceInch = 0.002L;
constexpr long double kEndRadiusToleranceMm = 0.02L;
constexpr long double kRadiusRelativeTolerance = 0.001L;
// An arc whose end lies this close to its start, in each axis of its plane, ends where it starts:
// it is a whole circle. Far below the four decimals a CAM system writes, and above the error of
// holding a start as 64-bit and a target as extended precision.
constexpr long double kSamePointTolerance = 1e-7L;

long double RadiusTolerance(LengthUnits units) {
    return units == LengthUnits::Millimetres ? kRadiusToleranceMm : kRadiusToleranceInch;
}

long double EndRadiusTolerance(LengthUnits units) {
    return units == LengthUnits::Millimetres ? kEndRadiusToleranceMm : kEndRadiusToleranceInch;
}

bool IsComment(char c) {
    return c == '(' || c == ';';
}


// The G or M number of a word in tenths (G38.2 is 382), when the word holds a number with at most
// one decimal.
std::optional<int> CodeInTenths(std::string_view text) {
    text = TrimmedWordText(text);
    // Most words are a few plain digits (G1, G01, M3): read those straight away.
    if (!text.empty() && text.size() <= 4) {
        int whole = 0;
        std::size_t k = 0;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            whole = whole * 10 + (text[k++] - '0');
        }
        if (k == text.size()) {
            return whole * 10;
        }
    }
    long double value = 0.0L;
    if (!ReadWordDecimal(text, value) || !(std::fabs(value) < 100000.0L)) {
        return std::nullopt;
    }
    const long double tenths = std::nearbyint(value * 10.0L);
    if (std::fabs(value * 10.0L - tenths) > 1e-6L) {
        return std::nullopt;
    }
    return static_cast<int>(tenths);
}

std::string CodeText(char letter, int tenths) {
    std::string text(1, letter);
    AppendInt(text, tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        AppendInt(text, tenths % 10);
    }
    return text;
}

bool IsMotionCode(int code) {
    return code == 0 || code == 10 || code == 20 || code == 30 || code == 800 || code == 730 ||
           (code >= 810 && code <= 890 && code % 10 == 0) || (code >= 382 && code <= 385) || code == 50 ||
           code == 51 || code == 52 || code == 53 || code == 330 || code == 331 || code == 760;
}

// The words of one line that the reader looks at, read once.
struct LineWords {
    std::array<std::optional<long double>, 3> Axis;    // X, Y, Z
    std::array<std::optional<long double>, 3> Offset;  // I, J, K
    std::optional<long double> R;
    std::vector<std::pair<int, std::size_t>>& GCodes;  // code in tenths, word index (the reader's)
    bool OtherAxes = false;
    bool WordsNotRepeated = false;
    bool ToolChange = false;      // M6: another tool, whose length the program has not said yet
    bool OtherAxisWord = false;   // A, B, C, U, V or W: an axis Velmora does not follow
};

class LineRefused {
  public:
    explicit LineRefused(std::string why) : Why(std::move(why)) {}
    std::string Why;
};

// decoded: the codec's value of the letter's first word, when it has one (X, Y, Z, I, J).
std::optional<long double> ReadValueWord(const ParsedLine& line, char letter, bool axis,
                                         const long double* decoded = nullptr, bool decodedInUse = false) {
    std::optional<long double> value;
    for (std::size_t k = 0; k < line.Letters.size(); ++k) {
        if (line.Letters[k] != letter) {
            continue;
        }
        if (value) {
            throw LineRefused(std::string("the word ") + letter +
                              " stands twice in the line; a machine would refuse it");
        }
        long double number = 0.0L;
        const bool read = decoded ? decodedInUse : ReadWordDecimal(line.WordText[k], number);
        if (decoded) {
            number = *decoded;
        }
        if (!read) {
            throw LineRefused(std::string("the word ") + letter + " has no number Velmora can read");
        }
        if (axis && !(std::fabs(number) <= static_cast<long double>(DBL_MAX))) {
            throw LineRefused(std::string("the number of ") + letter + " is beyond any machine's reach");
        }
        value = number;
    }
    return value;
}

// gCodes is the reader's own list, kept from line to line so that its storage is reused.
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

LineWords ReadWords(const ParsedLine& line, std::vector<std::pair<int, std::size_t>>& gCodes) {
    gCodes.clear();
    LineWords words{{}, {}, {}, gCodes};
    const bool programNumber = line.Letters.find('O') != std::string::npos && IsProgramNumberLine(line);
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
        bool interpreterText = c == '#' || c == '[' || c == ']';
        for (const char t : text) {
            interpreterText = interpreterText || t == '#' || t == '[' || t == ']';
        }
        if (interpreterText) {
            throw LineRefused(
                "parameters and expressions (# and [ ]) need a G-code interpreter; expand the program "
                "with one first");
        }
        if (c == '@' || c == '^' || text.find_first_of("@^") != std::string::npos) {
            throw LineRefused("polar coordinates (@ and ^) are not ones Velmora can follow");
        }
        if (c == 'O' && !programNumber) {
            throw LineRefused(
                "O-word subroutines and loops need a G-code interpreter; expand the program with one "
                "first");
        }
        switch (c) {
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
    words.Axis[kAxisX] = ReadValueWord(line, 'X', true, &line.X, line.XInUse);
    words.Axis[kAxisY] = ReadValueWord(line, 'Y', true, &line.Y, line.YInUse);
    words.Axis[kAxisZ] = ReadValueWord(line, 'Z', true, &line.Z, line.ZInUse);
    words.Offset[kAxisX] = ReadValueWord(line, 'I', true, &line.I, line.IInUse);
    words.Offset[kAxisY] = ReadValueWord(line, 'J', true, &line.J, line.JInUse);
    words.Offset[kAxisZ] = ReadValueWord(line, 'K', true);
    words.R = ReadValueWord(line, 'R', true);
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

void Note(LineReading& reading, Construct construct) {
    reading.Constructs.set(static_cast<std::size_t>(construct));
}

}  // namespace

ProgramReader::ProgramReader(const std::array<bool, 3>& axesSet) : AxesSet_(axesSet) {
    for (int a = 0; a < 3; ++a) {
        State_.Position.Known[a] = !axesSet[a];
    }
}

void ProgramReader::ResumeWithModes(const ModalState& modes) {
    const AxisPosition position = State_.Position;
    const LengthUnits units = State_.Units;  // set once for the whole program
    State_ = modes;
    State_.Position = position;
    State_.Units = units;
}

LineReading ProgramReader::Read(const ParsedLine& line) {
    LineReading reading;
    reading.Start = State_.Position;
    reading.Motion = State_.Motion;
    try {
        const LineWords words = ReadWords(line, GCodes_);
        AxisPosition& position = State_.Position;
        bool anyAxis = false;
        for (int a = 0; a < 3; ++a) {
            reading.Named[a] = words.Axis[a].has_value();
            anyAxis = anyAxis || reading.Named[a];
        }

        // 1. The modal words, in the order a machine applies them: plane, units, compensation,
        //    tool length, coordinate system, distance modes, retract mode. All come before the
        //    line's own motion.
        int motionCode = -1;
        std::size_t motionIndex = 0;
        bool machineMove = false;  // the line moves the machine outside the work coordinates
        std::array<bool, 3> madeUnknown{};
        bool toolLength = false;
        bool happensOnce = words.WordsNotRepeated;
        for (const auto& [code, index] : words.GCodes) {
            if (IsMotionCode(code)) {
                // G80 beside another motion word ends the cycle, and the other word sets the
                // motion (the safety line "G0 G17 G40 G49 G80 G90"); two real motions are refused.
                if (motionCode >= 0 && code != 800 && motionCode != 800) {
                    throw LineRefused("two motion words in one line; a machine would refuse it");
                }
                if (motionCode < 0 || motionCode == 800) {
                    motionCode = code;
                    motionIndex = index;
                }
                continue;
            }
            switch (code) {
                case 170:
                    State_.Plane = ArcPlane::XY;
                    break;
                case 180:
                    State_.Plane = ArcPlane::ZX;
                    break;
                case 190:
                    State_.Plane = ArcPlane::YZ;
                    break;
                case 200:
                case 210: {
                    const LengthUnits units = code == 200 ? LengthUnits::Inches : LengthUnits::Millimetres;
                    if (MoveSeen_ && State_.Units != units) {
                        throw LineRefused(
                            "the units change after the first move; warp the inch and millimetre "
                            "parts as programs of their own");
                    }
                    State_.Units = units;
                    break;
                }
                case 900:
                    State_.Incremental = false;
                    break;
                case 910:
                    State_.Incremental = true;
                    break;
                case 901:
                    State_.AbsoluteArcCentre = true;
                    break;
                case 911:
                    State_.AbsoluteArcCentre = false;
                    break;
                case 980:
                    State_.RetractToR = false;
                    break;
                case 990:
                    State_.RetractToR = true;
                    break;
                case 930:
                    throw LineRefused(
                        "inverse-time feed (G93) needs a feed on every step; Velmora cannot cut such "
                        "moves into steps");
                case 940:
                case 950:
                case 400:
                case 610:
                case 611:
                case 640:
                case 150:
                case 690:
                case 500:
                case 970:
                case 960:
                case 90:    // exact stop, this line only
                case 281:   // store the position: nothing moves
                case 301:
                case 80:    // G08: look-ahead
                case 1030:  // G103: block look-ahead limit
                case 1870:  // G187: smoothing
                    break;
                case 410:
                case 411:
                case 420:
                case 421:
                    Note(reading, Construct::CutterCompensation);
                    happensOnce = true;  // compensation is turned on once, not on every step
                    break;
                case 40:
                    happensOnce = true;  // a dwell
                    break;
                case 430:
                case 431:
                case 432:
                case 490:
                    toolLength = true;
                    Note(reading, Construct::ToolLengthOffset);
                    break;
                case 540:
                case 550:
                case 560:
                case 570:
                case 580:
                case 590:
                case 591:
                case 592:
                case 593:
                    // Another work coordinate system: the same place has other coordinates now.
                    // Naming the system already in use changes nothing.
                    if (code != State_.CoordinateSystem) {
                        madeUnknown = {true, true, true};
                        reading.ChangesOrigin = true;
                    }
                    State_.CoordinateSystem = code;
                    Note(reading, Construct::WorkCoordinateSystem);
                    break;
                case 541:     // G54.1 P1 to P300
                case 1540: {  // G154 P1 to P99
                    // The extended work coordinate systems, numbered by their P word.
                    const std::optional<long double> number = FirstValue(line, 'P');
                    if (!number || *number < 1.0L || *number > 300.0L || *number != std::trunc(*number)) {
                        throw LineRefused(CodeText('G', code) + " needs the number of its work coordinate system (P)");
                    }
                    const int system = code * 1000 + static_cast<int>(*number);
                    if (system != State_.CoordinateSystem) {
                        madeUnknown = {true, true, true};
                        reading.ChangesOrigin = true;
                    }
                    State_.CoordinateSystem = system;
                    Note(reading, Construct::WorkCoordinateSystem);
                    break;
                }
                case 100:
                case 920:
                case 520:
                    reading.SetsPosition = code != 100;
                    reading.ChangesOrigin = true;
                    machineMove = true;
                    Note(reading, Construct::OffsetSetting);
                    for (int a = 0; a < 3; ++a) {
                        madeUnknown[a] = madeUnknown[a] || reading.Named[a];
                    }
                    break;
                case 921:
                case 922:
                case 923:
                    reading.ChangesOrigin = true;
                    machineMove = true;
                    Note(reading, Construct::OffsetSetting);
                    madeUnknown = {true, true, true};
                    break;
                case 280:
                case 300:
                    machineMove = true;
                    Note(reading, Construct::Homing);
                    madeUnknown = {true, true, true};
                    break;
                case 530:
                    machineMove = true;
                    Note(reading, Construct::MachineCoordinates);
                    for (int a = 0; a < 3; ++a) {
                        madeUnknown[a] = madeUnknown[a] || reading.Named[a];
                    }
                    break;
                default:
                    throw LineRefused(CodeText('G', code) +
                                      " changes how the machine reads coordinates or moves in a way "
                                      "Velmora cannot follow");
            }
        }
        if (words.ToolChange) {
            // The new tool's length is not known until the program says it (G43): Z is unknown.
            madeUnknown[kAxisZ] = true;
            reading.ChangesOrigin = true;
        }
        if (toolLength) {
            madeUnknown[kAxisZ] = true;  // the controlled point moves along the tool
            reading.ChangesOrigin = true;
            if (anyAxis) {
                machineMove = true;
                for (int a = 0; a < 3; ++a) {
                    madeUnknown[a] = madeUnknown[a] || reading.Named[a];
                }
            }
        }

        // 2. The line's own motion word sets the motion mode.
        if (motionCode >= 0) {
            reading.MotionWord = static_cast<int>(motionIndex);
            const MotionMode before = State_.Motion;
            switch (motionCode) {
                case 0:
                    State_.Motion = MotionMode::Rapid;
                    break;
                case 10:
                    State_.Motion = MotionMode::Linear;
                    break;
                case 20:
                    State_.Motion = MotionMode::Clockwise;
                    break;
                case 30:
                    State_.Motion = MotionMode::CounterClockwise;
                    break;
                case 800:
                    State_.Motion = MotionMode::None;
                    break;
                case 382:
                case 383:
                case 384:
                case 385:
                    State_.Motion = MotionMode::Probe;
                    Note(reading, Construct::Probing);
                    break;
                case 730:
                case 810:
                case 820:
                case 830:
                case 840:
                case 850:
                case 860:
                case 870:
                case 880:
                case 890:
                    State_.Motion = MotionMode::Cycle;
                    State_.CycleCode = motionCode / 10;
                    if (before != MotionMode::Cycle) {
                        State_.CycleStartZ = position.Value[kAxisZ];
                        State_.CycleStartZKnown = position.Known[kAxisZ];
                    }
                    break;
                default:
                    throw LineRefused(CodeText('G', motionCode) +
                                      " is a motion Velmora cannot follow (splines, threading or "
                                      "synchronised moves)");
            }
        }
        reading.Motion = State_.Motion;

        // 3. Lines that move the machine in their own way pass through; the axes they move are
        //    unknown afterwards.
        if (machineMove || (anyAxis && State_.Motion == MotionMode::Probe)) {
            reading.Kind = LineKind::MachineMove;
            for (int a = 0; a < 3; ++a) {
                if ((madeUnknown[a] || (State_.Motion == MotionMode::Probe && reading.Named[a])) &&
                    AxesSet_[a]) {
                    position.Known[a] = false;
                }
            }
            reading.TargetKnown = position.Known;
            for (int a = 0; a < 3; ++a) {
                reading.Target[a] = position.Value[a];
            }
            return reading;
        }
        for (int a = 0; a < 3; ++a) {
            if (madeUnknown[a] && AxesSet_[a]) {
                position.Known[a] = false;
            }
        }
        reading.Start = position;

        // An arc that names only its centre is a whole circle back to where it starts.
        const bool arcMode =
            State_.Motion == MotionMode::Clockwise || State_.Motion == MotionMode::CounterClockwise;
        const bool wholeCircle =
            !anyAxis && arcMode && (words.Offset[0] || words.Offset[1] || words.Offset[2] || words.R);
        if (!anyAxis && !wholeCircle) {
            if (words.OtherAxisWord) {
                Note(reading, Construct::OtherAxes);  // a lone rotary or other axis moves, unwarped
            }
            reading.Kind = LineKind::NoMotion;
            reading.Target = {position.Value[0], position.Value[1], position.Value[2]};
            reading.TargetKnown = position.Known;
            return reading;
        }

        // 4. The target: absolute words as they stand, increments added to a known start.
        if (State_.Incremental) {
            Note(reading, Construct::Incremental);
        }
        for (int a = 0; a < 3; ++a) {
            const long double start = position.Value[a];
            if (!words.Axis[a]) {
                reading.Target[a] = start;
                reading.TargetKnown[a] = position.Known[a];
            } else if (State_.Incremental) {
                reading.Target[a] = start + *words.Axis[a];
                reading.TargetKnown[a] = position.Known[a];
            } else {
                reading.Target[a] = *words.Axis[a];
                reading.TargetKnown[a] = true;
            }
        }

        // Increments can add up past what a 64-bit coordinate holds: such a target is nowhere.
        for (int a = 0; a < 3; ++a) {
            if (reading.TargetKnown[a] && !std::isfinite(static_cast<double>(reading.Target[a]))) {
                throw LineRefused("the move ends beyond any machine's reach");
            }
        }

        // 5. The kind of move.
        switch (State_.Motion) {
            case MotionMode::Clockwise:
            case MotionMode::CounterClockwise: {
                reading.Kind = LineKind::Arc;
                reading.Clockwise = State_.Motion == MotionMode::Clockwise;
                reading.Plane = State_.Plane;
                if (motionCode < 0) {
                    Note(reading, Construct::ModalMotion);
                }
                const PlaneAxes axes = AxesOf(State_.Plane);
                if (State_.Plane != ArcPlane::XY) {
                    Note(reading, Construct::ArcOtherPlane);
                }
                const bool hasOffset = words.Offset[axes.U] || words.Offset[axes.V];
                if (FirstValue(line, 'P') && *FirstValue(line, 'P') != 1.0L) {
                    throw LineRefused("an arc of several turns (P) is not one Velmora can follow");
                }
                if (hasOffset && words.R) {
                    throw LineRefused("an arc with both a radius (R) and a centre (I, J, K)");
                }
                if (!hasOffset && !words.R) {
                    throw LineRefused("an arc without a centre (I, J, K) or a radius (R)");
                }
                const bool startKnown = position.Known[axes.U] && position.Known[axes.V];
                const bool endKnown = reading.TargetKnown[axes.U] && reading.TargetKnown[axes.V];
                const long double su = position.Value[axes.U];
                const long double sv = position.Value[axes.V];
                // Whether the arc ends where it starts is decided on the end point as written,
                // never on angles computed from it: a whole circle is a whole turn every time.
                reading.WholeCircle = startKnown && endKnown &&
                                      std::fabs(reading.Target[axes.U] - su) <= kSamePointTolerance &&
                                      std::fabs(reading.Target[axes.V] - sv) <= kSamePointTolerance;
                const long double tolerance = RadiusTolerance(State_.Units);
                if (hasOffset) {
                    if (State_.AbsoluteArcCentre) {
                        Note(reading, Construct::ArcAbsoluteCentre);
                        if (!words.Offset[axes.U] || !words.Offset[axes.V]) {
                            throw LineRefused(
                                "an arc with an absolute centre (G90.1) needs both of its "
                                "centre words");
                        }
                        reading.Centre[axes.U] = *words.Offset[axes.U] - su;
                        reading.Centre[axes.V] = *words.Offset[axes.V] - sv;
                    } else {
                        Note(reading, Construct::ArcIJ);
                        reading.Centre[axes.U] = words.Offset[axes.U].value_or(0.0L);
                        reading.Centre[axes.V] = words.Offset[axes.V].value_or(0.0L);
                    }
                    if (startKnown && endKnown) {
                        // The end must lie on the start's circle as closely as a machine demands.
                        const long double cu = reading.Centre[axes.U];
                        const long double cv = reading.Centre[axes.V];
                        const long double startRadius = std::sqrt(cu * cu + cv * cv);
                        const long double eu = reading.Target[axes.U] - (su + cu);
                        const long double ev = reading.Target[axes.V] - (sv + cv);
                        const long double endRadius = std::sqrt(eu * eu + ev * ev);
                        const long double difference = std::fabs(endRadius - startRadius);
                        const long double larger = std::max(startRadius, endRadius);
                        const long double endTolerance = EndRadiusTolerance(State_.Units);
                        // Exactly at the tolerance is accepted.
                        const long double beyond = difference - 1e-12L;
                        if (beyond > 100.0L * endTolerance ||
                            (beyond > endTolerance && beyond > kRadiusRelativeTolerance * larger)) {
                            throw LineRefused(
                                "the arc's end is not on its circle: its distance from the centre "
                                "differs from the start's by " +
                                FormatFixed(difference, 4) + "; a machine would refuse it");
                        }
                    }
                } else {
                    Note(reading, Construct::ArcR);
                    if (startKnown && endKnown) {
                        const long double du = reading.Target[axes.U] - su;
                        const long double dv = reading.Target[axes.V] - sv;
                        const long double chord = std::sqrt(du * du + dv * dv);
                        const long double radius = std::fabs(*words.R);
                        if (!(chord > 1e-9L)) {
                            throw LineRefused("an arc given by its radius (R) that ends where it starts");
                        }
                        const long double half = chord / 2.0L;
                        // Exactly at the tolerance is accepted, as machines do.
                        if (half - radius > tolerance + 1e-12L) {
                            throw LineRefused("the radius R is too small for the arc's chord");
                        }
                        const long double h = radius > half ? std::sqrt(radius * radius - half * half) : 0.0L;
                        // The centre lies left of the chord for a short counter-clockwise arc and a
                        // long clockwise one, right of it otherwise.
                        const bool left = reading.Clockwise == (*words.R < 0.0L);
                        const long double side = left ? 1.0L : -1.0L;
                        const long double midU = su + du / 2.0L;
                        const long double midV = sv + dv / 2.0L;
                        reading.Centre[axes.U] = midU + side * h * (-dv / chord) - su;
                        reading.Centre[axes.V] = midV + side * h * (du / chord) - sv;
                    }
                }
                break;
            }
            case MotionMode::Cycle: {
                Note(reading, Construct::CannedCycle);
                if (State_.Incremental) {
                    throw LineRefused("an incremental canned cycle (G91) is not one Velmora can warp");
                }
                if (State_.Plane != ArcPlane::XY) {
                    throw LineRefused("a canned cycle outside the X-Y plane is not one Velmora can warp");
                }
                if (words.R) {
                    State_.CycleR = *words.R;
                    State_.CycleRKnown = true;
                }
                if (words.Axis[kAxisZ]) {
                    State_.CycleZ = *words.Axis[kAxisZ];
                    State_.CycleZKnown = true;
                }
                if (!State_.CycleRKnown || !State_.CycleZKnown) {
                    throw LineRefused("a canned cycle without its Z or R");
                }
                reading.Kind = LineKind::CycleHole;
                reading.HoleZ = State_.CycleZ;
                reading.HoleR = State_.CycleR;
                // After the hole the tool waits at R (G99) or back at the level where the cycles
                // began, when that is higher (G98).
                reading.Target[kAxisZ] = State_.CycleR;
                reading.TargetKnown[kAxisZ] = true;
                if (!State_.RetractToR) {
                    if (!State_.CycleStartZKnown) {
                        reading.TargetKnown[kAxisZ] = false;
                    } else if (State_.CycleStartZ > State_.CycleR) {
                        reading.Target[kAxisZ] = State_.CycleStartZ;
                    }
                }
                break;
            }
            case MotionMode::None:
            case MotionMode::Rapid:
            case MotionMode::Linear:
            case MotionMode::Probe:
            default:
                reading.Kind = LineKind::Straight;
                Note(reading, Construct::StraightMove);
                break;
        }
        if ((reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc) &&
            (words.OtherAxes || happensOnce)) {
            Note(reading, words.OtherAxes ? Construct::OtherAxes : Construct::WordsNotRepeated);
            reading.Kind = LineKind::KeptMove;
        }
        if (!reading.StartsKnown()) {
            Note(reading, Construct::UnknownPosition);
        }
        if (State_.Units == LengthUnits::Inches) {
            Note(reading, Construct::InchUnits);
        }
        MoveSeen_ = true;
        for (int a = 0; a < 3; ++a) {
            position.Known[a] = reading.TargetKnown[a];
            if (reading.TargetKnown[a]) {
                position.Value[a] = static_cast<double>(reading.Target[a]);
            }
        }
    } catch (const LineRefused& refused) {
        reading.Kind = LineKind::Refused;
        reading.Problem = refused.Why;
    }
    return reading;
}

std::array<bool, 3> AxesSetByProgram(const std::vector<std::string_view>& lines,
                                     const std::function<bool()>& stopRequested) {
    constexpr std::size_t kLinesBetweenStopRequests = 4096;
    std::array<bool, 3> set{};
    ProgramReader reader({false, false, false});
    ParsedLine line;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (stopRequested && k % kLinesBetweenStopRequests == 0 && stopRequested()) {
            break;
        }
        ParseGCodeLine(lines[k], line);
        const LineReading reading = reader.Read(line);
        const bool moves = reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc ||
                           reading.Kind == LineKind::CycleHole || reading.Kind == LineKind::KeptMove;
        // A line refused here may be refused only for the start this pass assumes (an R arc
        // from a position the real reading does not know): the axes it names count as set.
        const bool refused = reading.Kind == LineKind::Refused;
        if (moves || reading.SetsPosition || refused) {
            for (int a = 0; a < 3; ++a) {
                set[a] = set[a] || reading.Named[a];
            }
        }
    }
    return set;
}

}  // namespace velmora
