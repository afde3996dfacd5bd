#include "gcode/ProgramReader.h"

#include <bit>
#include <cmath>
#include <optional>

#include "gcode/GCodeTable.h"
#include "gcode/LineCodec.h"
#include "gcode/LineRefused.h"
#include "gcode/LineWords.h"
#include "util/ByteScan.h"

namespace velmora {
namespace {

void MarkNamed(std::array<bool, 3>& axes, const LineReading& reading) {
    for (int a = 0; a < 3; ++a) {
        axes[a] = axes[a] || reading.Named[a];
    }
}

}  // namespace

struct ProgramReader::LineEffects {
    const GCodeRow* MotionRow = nullptr;  // the line's own motion word
    std::size_t MotionIndex = 0;          // its index in the line's words
    bool MachineMove = false;             // the line moves the machine outside the work coordinates
    std::array<bool, 3> MadeUnknown{};    // axes whose position the line makes unknown
    bool ToolLength = false;              // G43 or G49
    bool HappensOnce = false;             // the line holds words that must not be repeated on every step
};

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
    // 1. The words, read once: a line a machine would refuse as written goes no further.
    ReadWordsAhead(line, Words_);
    return Read(line, Words_);
}

LineReading ProgramReader::Read(const ParsedLine& line, const WordsReadAhead& words) {
    LineReading reading;
    reading.Start = State_.Position;
    reading.Motion = State_.Motion;
    if (words.Refused) {
        reading.Kind = LineKind::Refused;
        reading.Problem = words.Problem;
        return reading;
    }
    try {
        ReadWithWords(line, words.Words, reading);
    } catch (const LineRefused& refused) {
        reading.Kind = LineKind::Refused;
        reading.Problem = refused.Why;
    }
    return reading;
}

// Steps 2 to 7, once the line's words have passed their checks.
void ProgramReader::ReadWithWords(const ParsedLine& line, const LineWords& words, LineReading& reading) {
    reading.Named = {words.Axis[kAxisX].has_value(), words.Axis[kAxisY].has_value(),
                     words.Axis[kAxisZ].has_value()};
    LineEffects effects;
    effects.HappensOnce = words.WordsNotRepeated;
    ApplyModalWords(line, words, effects, reading);  // 2.
    ApplyMotionWord(effects, reading);               // 3.
    if (PassesAsMachineMove(effects, reading)) {     // 4.
        return;
    }
    if (!FindTarget(words, reading)) {  // 5.
        return;
    }
    ClassifyMove(line, words, effects.HappensOnce, reading);  // 6.
    MoveToTarget(reading);                                    // 7.
}

// 2. The modal words, in the order they stand in the line, all before the line's own motion, so
//    that a line's settings hold for its move; a tool change and a tool length come last.
void ProgramReader::ApplyModalWords(const ParsedLine& line, const LineWords& words, LineEffects& effects,
                                    LineReading& reading) {
    for (const auto& [code, index] : words.GCodes) {
        const GCodeRow* row = FindGCode(code);
        if (row == nullptr) {
            throw LineRefused(UnknownGCodeRefusal(code));
        }
        if (row->Group != ModalGroup::Motion) {
            ApplyModalWord(*row, line, effects, reading);
            continue;
        }
        // G80 beside another motion word ends the cycle, and the other word sets the motion (the
        // safety line "G0 G17 G40 G49 G80 G90"); two real motions are refused.
        const bool cancel = row->Action == GCodeAction::CancelCycle;
        const bool cancelSeen =
            effects.MotionRow != nullptr && effects.MotionRow->Action == GCodeAction::CancelCycle;
        if (effects.MotionRow != nullptr && !cancel && !cancelSeen) {
            throw LineRefused("two motion words in one line; a machine would refuse it");
        }
        if (effects.MotionRow == nullptr || cancelSeen) {
            effects.MotionRow = row;
            effects.MotionIndex = index;
        }
    }
    if (words.ToolChange) {
        // The new tool's length is not known until the program says it (G43): Z is unknown.
        effects.MadeUnknown[kAxisZ] = true;
        reading.ChangesOrigin = true;
    }
    if (effects.ToolLength) {
        effects.MadeUnknown[kAxisZ] = true;  // the controlled point moves along the tool
        reading.ChangesOrigin = true;
        if (words.AnyAxis()) {
            effects.MachineMove = true;
            MarkNamed(effects.MadeUnknown, reading);
        }
    }
}

// One modal word, as its row says; then the construct the row notes, once nothing refused it.
void ProgramReader::ApplyModalWord(const GCodeRow& row, const ParsedLine& line, LineEffects& effects,
                                   LineReading& reading) {
    switch (row.Action) {
        case GCodeAction::SetPlane:
            State_.Plane = row.Plane;
            break;
        case GCodeAction::SetUnits:
            if (MoveSeen_ && State_.Units != row.Units) {
                throw LineRefused(
                    "the units change after the first move; warp the inch and millimetre parts as "
                    "programs of their own");
            }
            State_.Units = row.Units;
            break;
        case GCodeAction::SetDistance:
            State_.Incremental = row.On;
            break;
        case GCodeAction::SetArcCentreMode:
            State_.AbsoluteArcCentre = row.On;
            break;
        case GCodeAction::SetRetract:
            State_.RetractToR = row.On;
            break;
        case GCodeAction::Setting:
            break;
        case GCodeAction::CutterCompensation:  // turned on once, not on every step
        case GCodeAction::Dwell:
            effects.HappensOnce = true;
            break;
        case GCodeAction::ToolLength:
            effects.ToolLength = true;
            break;
        case GCodeAction::WorkCoordinates:
        case GCodeAction::ExtendedWorkCoordinates: {
            int system = row.Code;
            if (row.Action == GCodeAction::ExtendedWorkCoordinates) {
                // Numbered by the P word: G54.1 P1 to P300, G154 P1 to P99.
                const std::optional<long double> number = FirstValue(line, 'P');
                if (!number || *number < 1.0L || *number > 300.0L || *number != std::trunc(*number)) {
                    throw LineRefused(CodeText('G', row.Code) +
                                      " needs the number of its work coordinate system (P)");
                }
                system = row.Code * 1000 + static_cast<int>(*number);
            }
            // Another work coordinate system: the same place has other coordinates now. Naming
            // the system already in use changes nothing.
            if (system != State_.CoordinateSystem) {
                effects.MadeUnknown = {true, true, true};
                reading.ChangesOrigin = true;
            }
            State_.CoordinateSystem = system;
            break;
        }
        case GCodeAction::OffsetSetting:
            reading.SetsPosition = row.On;
            reading.ChangesOrigin = true;
            effects.MachineMove = true;
            MarkNamed(effects.MadeUnknown, reading);
            break;
        case GCodeAction::OffsetReset:
            reading.ChangesOrigin = true;
            effects.MachineMove = true;
            effects.MadeUnknown = {true, true, true};
            break;
        case GCodeAction::Homing:
            effects.MachineMove = true;
            effects.MadeUnknown = {true, true, true};
            break;
        case GCodeAction::MachineCoordinates:
            effects.MachineMove = true;
            MarkNamed(effects.MadeUnknown, reading);
            break;
        case GCodeAction::Refused:
        default:
            throw LineRefused(RefusalOf(row));
    }
    if (row.Notes) {
        reading.Note(*row.Notes);
    }
}

// 3. The line's own motion word sets the motion mode.
void ProgramReader::ApplyMotionWord(const LineEffects& effects, LineReading& reading) {
    if (const GCodeRow* row = effects.MotionRow) {
        reading.MotionWord = static_cast<int>(effects.MotionIndex);
        switch (row->Action) {
            case GCodeAction::CannedCycle:
                if (State_.Motion != MotionMode::Cycle) {
                    // The first hole of a run: G98 returns to the level the run began at.
                    State_.CycleStartZ = State_.Position.Value[kAxisZ];
                    State_.CycleStartZKnown = State_.Position.Known[kAxisZ];
                }
                State_.CycleCode = row->Code / 10;
                [[fallthrough]];
            case GCodeAction::Motion:
            case GCodeAction::CancelCycle:
                State_.Motion = row->Motion;
                break;
            case GCodeAction::RefusedMotion:
            default:
                throw LineRefused(RefusalOf(*row));
        }
        if (row->Notes) {
            reading.Note(*row->Notes);
        }
    }
    reading.Motion = State_.Motion;
}

// 4. Lines that move the machine in their own way pass through; the axes they move are unknown
//    afterwards. True when the line is one of them: its reading is complete.
bool ProgramReader::PassesAsMachineMove(const LineEffects& effects, LineReading& reading) {
    AxisPosition& position = State_.Position;
    const bool probe = State_.Motion == MotionMode::Probe;
    const bool anyAxis = reading.Named[0] || reading.Named[1] || reading.Named[2];
    if (effects.MachineMove || (anyAxis && probe)) {
        reading.Kind = LineKind::MachineMove;
        for (int a = 0; a < 3; ++a) {
            if ((effects.MadeUnknown[a] || (probe && reading.Named[a])) && AxesSet_[a]) {
                position.Known[a] = false;
            }
        }
        reading.TargetKnown = position.Known;
        for (int a = 0; a < 3; ++a) {
            reading.Target[a] = position.Value[a];
        }
        return true;
    }
    for (int a = 0; a < 3; ++a) {
        if (effects.MadeUnknown[a] && AxesSet_[a]) {
            position.Known[a] = false;
        }
    }
    reading.Start = position;
    return false;
}

// 5. The target: absolute words as they stand, increments added to a known start. False when the
//    line goes nowhere: its reading is complete.
bool ProgramReader::FindTarget(const LineWords& words, LineReading& reading) const {
    const AxisPosition& position = State_.Position;
    // An arc that names only its centre is a whole circle back to where it starts.
    const bool anyAxis = words.AnyAxis();
    const bool arcMode =
        State_.Motion == MotionMode::Clockwise || State_.Motion == MotionMode::CounterClockwise;
    const bool wholeCircle =
        !anyAxis && arcMode && (words.Offset[0] || words.Offset[1] || words.Offset[2] || words.R);
    if (!anyAxis && !wholeCircle) {
        if (words.OtherAxisWord) {
            reading.Note(Construct::OtherAxes);  // a lone rotary or other axis moves, unwarped
        }
        reading.Kind = LineKind::NoMotion;
        reading.Target = {position.Value[0], position.Value[1], position.Value[2]};
        reading.TargetKnown = position.Known;
        return false;
    }

    if (State_.Incremental) {
        reading.Note(Construct::Incremental);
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
    return true;
}

// 7. The machine stands at the target.
void ProgramReader::MoveToTarget(const LineReading& reading) {
    MoveSeen_ = true;
    AxisPosition& position = State_.Position;
    for (int a = 0; a < 3; ++a) {
        position.Known[a] = reading.TargetKnown[a];
        if (reading.TargetKnown[a]) {
            position.Value[a] = static_cast<double>(reading.Target[a]);
        }
    }
}

namespace {

// forEach(visit) hands visit each line in order until visit answers false.
template <typename ForEachLine>
std::array<bool, 3> AxesSetOf(const ForEachLine& forEach, const std::function<bool()>& stopRequested) {
    constexpr std::size_t kLinesBetweenStopRequests = 4096;
    std::array<bool, 3> set{};
    // An axis whose letter stands nowhere in the text can never be set: once every other axis
    // is, the answer is complete. A look at the bytes costs far less than reading each line.
    // A program without one of the letters is looked at whole; each line is looked at only for
    // the letters not yet seen, which in most programs soon leaves one letter or none.
    unsigned letters = 0;
    forEach([&letters](std::string_view text) {
        for (unsigned missing = ~letters & 7U; missing != 0; missing &= missing - 1) {
            const auto a = static_cast<unsigned>(std::countr_zero(missing));
            if (HoldsLetterAnyCase(text, static_cast<char>('x' + a))) {
                letters |= 1U << a;
            }
        }
        return letters != 7;
    });
    const std::array<bool, 3> lettered = {(letters & 1) != 0, (letters & 2) != 0, (letters & 4) != 0};
    const auto complete = [&set, &lettered] {
        return (set[0] || !lettered[0]) && (set[1] || !lettered[1]) && (set[2] || !lettered[2]);
    };
    ProgramReader reader({false, false, false});
    ParsedLine line;
    std::size_t k = 0;
    forEach([&](std::string_view text) {
        if (stopRequested && k % kLinesBetweenStopRequests == 0 && stopRequested()) {
            return false;
        }
        ++k;
        ParseGCodeLine(text, line);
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
        // Nothing later can change a complete answer: most programs stop within a few lines.
        return !complete();
    });
    return set;
}

}  // namespace

std::array<bool, 3> AxesSetByProgram(const std::vector<std::string_view>& lines,
                                     const std::function<bool()>& stopRequested) {
    return AxesSetOf(
        [&lines](const auto& visit) {
            for (const std::string_view text : lines) {
                if (!visit(text)) {
                    return;
                }
            }
        },
        stopRequested);
}

std::array<bool, 3> AxesSetByProgram(ProgramLines lines, const SegmentTable& segments,
                                     const std::function<bool()>& stopRequested) {
    return AxesSetOf(
        [&lines, &segments](const auto& visit) {
            for (const CodeSegment& segment : segments) {
                if (!segment.Valid) {
                    continue;
                }
                for (std::int32_t c = segment.FirstLine; c <= segment.LastLine; ++c) {
                    const bool inText = c >= 0 && static_cast<std::size_t>(c) < lines.size();
                    if (!visit(inText ? lines[static_cast<std::size_t>(c)] : std::string_view())) {
                        return;
                    }
                }
            }
        },
        stopRequested);
}

}  // namespace velmora
