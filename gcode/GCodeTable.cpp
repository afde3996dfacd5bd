/*
 * Answers what a G code does from a table of rows, and turns word texts into codes and refused
 * codes into messages. A code travels as an integer in tenths: CodeInTenths makes it from a word's
 * text, FindGCode turns it into a row or null, and the message then comes from RefusalOf for a
 * refusing row or from UnknownGCodeRefusal where there was none. The rows, the index into them and
 * the check of their consistency are all worked out at compile time, so a badly formed table stops
 * the build, and the lookups share only constant data.
 */
#include "gcode/GCodeTable.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gcode/LineCodec.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

using Group = ModalGroup;
using Action = GCodeAction;

// A code in tenths as the table writes it: G(38, 2) is G38.2.
constexpr int G(int number, int decimal = 0) {
    // The decimal has to be a single digit: G(59, 3) gives 593, while a decimal of 10 would carry
    // into the next whole number, G(59, 10) being 600, the same as G(60).
    return number * 10 + decimal;
}

// One row as the table writes it: the code, its group and action, then what the action needs.
class Row {
  public:
    // Whatever a row does not name keeps the defaults of GCodeRow: no motion mode, On false,
    // nothing noted and an empty reason. TableIsSound relies on these defaults to tell a forgotten
    // setting from a given one.
    constexpr Row(int code, ModalGroup group, GCodeAction action) {
        Row_.Code = code;
        Row_.Group = group;
        Row_.Action = action;
    }
    // Like the other setters, this changes a copy and returns it, so calls chain on a temporary
    // within a constant expression and their order does not matter. The argument's enum type picks
    // the overload, hence the field that is filled.
    constexpr Row Sets(ArcPlane plane) const {
        Row row = *this;
        row.Row_.Plane = plane;
        return row;
    }
    constexpr Row Sets(LengthUnits units) const {
        Row row = *this;
        row.Row_.Units = units;
        return row;
    }
    constexpr Row Sets(MotionMode motion) const {
        Row row = *this;
        row.Row_.Motion = motion;
        return row;
    }
    // What the flag means depends on the row's action: G91 carries it for increments and G90 goes
    // without, though both are SetDistance.
    constexpr Row On() const {
        Row row = *this;
        row.Row_.On = true;
        return row;
    }
    // The field is optional, so a row that notes nothing stays distinct from one noting
    // StraightMove, whose value is zero.
    constexpr Row Notes(Construct construct) const {
        Row row = *this;
        row.Row_.Notes = construct;
        return row;
    }
    // Only a view is stored, so the reason must be text that lives as long as the table, such as
    // the constants below.
    constexpr Row Because(std::string_view reason) const {
        Row row = *this;
        row.Row_.Reason = reason;
        return row;
    }
    // Must stay implicit: the list given to std::to_array<GCodeRow> holds Row objects, and each
    // becomes a table entry through this conversion.
    constexpr operator GCodeRow() const { return Row_; }

  private:
    GCodeRow Row_;
};

// A whole message that names its own code, because RefusalOf puts nothing in front of the reason
// of a Refused row.
constexpr std::string_view kInverseTime =
    "inverse-time feed (G93) needs a feed on every step; Velmora cannot cut such moves into steps";
// Starts with a blank because RefusalOf joins it straight onto the code, as in "G5.1 is a
// motion...".
constexpr std::string_view kMotionNotFollowed =
    " is a motion Velmora cannot follow (splines, threading or synchronised moves)";
// Also a sentence's tail with a leading blank; UnknownGCodeRefusal supplies the code before it.
constexpr std::string_view kUnknownCode =
    " changes how the machine reads coordinates or moves in a way Velmora cannot follow";

// A new row goes where its value in tenths falls, so G5.3 (53) stands before G8 (80). The last row
// also sets the size of the index below.
constexpr auto kRows = std::to_array<GCodeRow>({
    Row(G(0), Group::Motion, Action::Motion).Sets(MotionMode::Rapid),
    Row(G(1), Group::Motion, Action::Motion).Sets(MotionMode::Linear),
    Row(G(2), Group::Motion, Action::Motion).Sets(MotionMode::Clockwise),
    Row(G(3), Group::Motion, Action::Motion).Sets(MotionMode::CounterClockwise),
    Row(G(4), Group::NonModal, Action::Dwell),
    Row(G(5), Group::Motion, Action::RefusedMotion).Because(kMotionNotFollowed),     // cubic spline
    Row(G(5, 1), Group::Motion, Action::RefusedMotion).Because(kMotionNotFollowed),  // quadratic spline
    Row(G(5, 2), Group::Motion, Action::RefusedMotion).Because(kMotionNotFollowed),  // NURBS
    Row(G(5, 3), Group::Motion, Action::RefusedMotion).Because(kMotionNotFollowed),
    Row(G(8), Group::PathControl, Action::Setting),  // look-ahead
    Row(G(9), Group::NonModal, Action::Setting),     // exact stop, this line
    Row(G(10), Group::NonModal, Action::OffsetSetting).Notes(Construct::OffsetSetting),
    Row(G(15), Group::Polar, Action::Setting),  // polar coordinates off
    Row(G(17), Group::Plane, Action::SetPlane).Sets(ArcPlane::XY),
    Row(G(18), Group::Plane, Action::SetPlane).Sets(ArcPlane::ZX),
    Row(G(19), Group::Plane, Action::SetPlane).Sets(ArcPlane::YZ),
    Row(G(20), Group::Units, Action::SetUnits).Sets(LengthUnits::Inches),
    Row(G(21), Group::Units, Action::SetUnits).Sets(LengthUnits::Millimetres),
    Row(G(28), Group::NonModal, Action::Homing).Notes(Construct::Homing),
    Row(G(28, 1), Group::NonModal, Action::Setting),  // stores the position, nothing moves
    Row(G(30), Group::NonModal, Action::Homing).Notes(Construct::Homing),
    Row(G(30, 1), Group::NonModal, Action::Setting),
    Row(G(33), Group::Motion, Action::RefusedMotion).Because(kMotionNotFollowed),     // threading
    Row(G(33, 1), Group::Motion, Action::RefusedMotion).Because(kMotionNotFollowed),  // tapping
    Row(G(38, 2), Group::Motion, Action::Motion).Sets(MotionMode::Probe).Notes(Construct::Probing),
    Row(G(38, 3), Group::Motion, Action::Motion).Sets(MotionMode::Probe).Notes(Construct::Probing),
    Row(G(38, 4), Group::Motion, Action::Motion).Sets(MotionMode::Probe).Notes(Construct::Probing),
    Row(G(38, 5), Group::Motion, Action::Motion).Sets(MotionMode::Probe).Notes(Construct::Probing),
    Row(G(40), Group::CutterRadius, Action::Setting),
    Row(G(41), Group::CutterRadius, Action::CutterCompensation).Notes(Construct::CutterCompensation),
    Row(G(41, 1), Group::CutterRadius, Action::CutterCompensation).Notes(Construct::CutterCompensation),
    Row(G(42), Group::CutterRadius, Action::CutterCompensation).Notes(Construct::CutterCompensation),
    Row(G(42, 1), Group::CutterRadius, Action::CutterCompensation).Notes(Construct::CutterCompensation),
    Row(G(43), Group::ToolLength, Action::ToolLength).Notes(Construct::ToolLengthOffset),
    Row(G(43, 1), Group::ToolLength, Action::ToolLength).Notes(Construct::ToolLengthOffset),
    Row(G(43, 2), Group::ToolLength, Action::ToolLength).Notes(Construct::ToolLengthOffset),
    Row(G(49), Group::ToolLength, Action::ToolLength).Notes(Construct::ToolLengthOffset),
    Row(G(50), Group::Scaling, Action::Setting),  // scaling off
    Row(G(52), Group::NonModal, Action::OffsetSetting).On().Notes(Construct::OffsetSetting),
    Row(G(53), Group::NonModal, Action::MachineCoordinates).Notes(Construct::MachineCoordinates),
    Row(G(54), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(54, 1), Group::CoordinateSystem, Action::ExtendedWorkCoordinates)
        .Notes(Construct::WorkCoordinateSystem),  // P1 to P300
    Row(G(55), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(56), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(57), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(58), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(59), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(59, 1), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(59, 2), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(59, 3), Group::CoordinateSystem, Action::WorkCoordinates).Notes(Construct::WorkCoordinateSystem),
    Row(G(61), Group::PathControl, Action::Setting),
    Row(G(61, 1), Group::PathControl, Action::Setting),
    Row(G(64), Group::PathControl, Action::Setting),
    Row(G(69), Group::Rotation, Action::Setting),  // rotation off
    Row(G(73), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(76), Group::Motion, Action::RefusedMotion).Because(kMotionNotFollowed),  // threading cycle
    Row(G(80), Group::Motion, Action::CancelCycle).Sets(MotionMode::None),
    Row(G(81), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(82), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(83), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(84), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(85), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(86), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(87), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(88), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(89), Group::Motion, Action::CannedCycle).Sets(MotionMode::Cycle),
    Row(G(90), Group::Distance, Action::SetDistance),
    Row(G(90, 1), Group::ArcDistance, Action::SetArcCentreMode).On(),
    Row(G(91), Group::Distance, Action::SetDistance).On(),
    Row(G(91, 1), Group::ArcDistance, Action::SetArcCentreMode),
    Row(G(92), Group::NonModal, Action::OffsetSetting).On().Notes(Construct::OffsetSetting),
    Row(G(92, 1), Group::NonModal, Action::OffsetReset).Notes(Construct::OffsetSetting),
    Row(G(92, 2), Group::NonModal, Action::OffsetReset).Notes(Construct::OffsetSetting),
    Row(G(92, 3), Group::NonModal, Action::OffsetReset).Notes(Construct::OffsetSetting),
    Row(G(93), Group::FeedRateMode, Action::Refused).Because(kInverseTime),
    Row(G(94), Group::FeedRateMode, Action::Setting),
    Row(G(95), Group::FeedRateMode, Action::Setting),
    Row(G(96), Group::SpindleSpeedMode, Action::Setting),
    Row(G(97), Group::SpindleSpeedMode, Action::Setting),
    Row(G(98), Group::CycleReturn, Action::SetRetract),
    Row(G(99), Group::CycleReturn, Action::SetRetract).On(),
    Row(G(103), Group::PathControl, Action::Setting),  // look-ahead limit
    Row(G(154), Group::CoordinateSystem, Action::ExtendedWorkCoordinates)
        .Notes(Construct::WorkCoordinateSystem),       // P1 to P99
    Row(G(187), Group::PathControl, Action::Setting),  // smoothing
});

// A new action for motion codes has to be added here as well, or the check below rejects its rows
// for standing in the motion group.
constexpr bool IsMotionAction(GCodeAction action) {
    return action == Action::Motion || action == Action::CancelCycle || action == Action::CannedCycle ||
           action == Action::RefusedMotion;
}

constexpr bool TableIsSound() {
    for (std::size_t k = 0; k < kRows.size(); ++k) {
        const GCodeRow& row = kRows[k];
        // Comparing neighbours is enough: if each code is greater than the one before it, the
        // whole table is sorted and free of duplicates.
        if (k > 0 && kRows[k - 1].Code >= row.Code) {
            return false;  // out of order, or a code twice
        }
        // The comparison works both ways: a motion action outside the motion group fails, and so
        // does a setting placed inside it.
        if ((row.Group == Group::Motion) != IsMotionAction(row.Action)) {
            return false;  // the reader applies motion codes after the others, by their group
        }
        // A cycle row that forgets its Cycle mode fails here, as does another action that sets
        // that mode.
        if ((row.Action == Action::CannedCycle) != (row.Motion == MotionMode::Cycle)) {
            return false;
        }
        const bool refused = row.Action == Action::Refused || row.Action == Action::RefusedMotion;
        // The two are equal in both bad cases: a refusal without a reason, and a reason on a row
        // that refuses nothing, where it would go unused.
        if (refused == row.Reason.empty()) {
            return false;
        }
    }
    return true;
}
static_assert(TableIsSound(),
              "G-code rows must be sorted by code, motions in the motion group, cycles in the cycle mode, "
              "refusals with a reason");

// Every line looks up its G words, so a row is found in one step through an index by code (under
// two kilobytes, as the codes end at G187): a binary search over the rows cost the reader some 5%
// more instructions than the switch on codes it replaced, the index under 2%.
constexpr int kLargestCode = kRows.back().Code;
// Marks a code without a row. Row numbers end at one less than the row count, so the assertion
// below keeps them clear of this value and within a byte.
constexpr std::uint8_t kNoRow = 0xFF;
static_assert(kRows.size() < kNoRow);
// Filled with the marker first because a zero entry would mean row 0, which is G0. G1, for
// example, has code 10 and is the second row, so entry 10 holds 1.
constexpr auto kRowOfCode = [] {
    std::array<std::uint8_t, kLargestCode + 1> index{};
    index.fill(kNoRow);
    for (std::size_t k = 0; k < kRows.size(); ++k) {
        index[static_cast<std::size_t>(kRows[k].Code)] = static_cast<std::uint8_t>(k);
    }
    return index;
}();

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// frees nothing.
const GCodeRow* FindGCode(int code) {
    // Must come before the index is read, which has no entries outside this range: G200 is 2000,
    // beyond the last code, 1870.
    if (code < 0 || code > kLargestCode) {
        return nullptr;
    }
    // A code within the range may still lack a row: G7 is 70, whose entry holds the marker, so the
    // result is null.
    const std::uint8_t row = kRowOfCode[static_cast<std::size_t>(code)];
    return row == kNoRow ? nullptr : &kRows[row];
}

// A view of the table itself, without a copy.
std::span<const GCodeRow> GCodeRows() {
    return kRows;
}

// Meant for refusing rows. In a table that passed the check, any other row has an empty reason and
// would give an empty message.
std::string RefusalOf(const GCodeRow& row) {
    if (row.Action == Action::RefusedMotion) {
        return CodeText('G', row.Code) + std::string(row.Reason);
    }
    return std::string(row.Reason);
}

// Does not look the code up; the caller has already had null from FindGCode.
std::string UnknownGCodeRefusal(int code) {
    return CodeText('G', code) + std::string(kUnknownCode);
}

std::optional<int> CodeInTenths(std::string_view wordText) {
    const std::string_view text = TrimmedWordText(wordText);
    // Most words are a few plain digits (G1, G01, M3): read those straight away.
    if (!text.empty() && text.size() <= 4) {
        // Four digits at most keep the result at 99990 or below, so nothing can overflow. Leading
        // zeros vanish: "01" gives 10, the same as "1".
        int whole = 0;
        std::size_t k = 0;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            whole = whole * 10 + (text[k++] - '0');
        }
        // One character that is not a digit sends the text on to the decimal reader: "38.2" stops
        // at its point, and the 38 read so far is dropped.
        if (k == text.size()) {
            return whole * 10;
        }
    }
    long double value = 0.0L;
    // The bound keeps the tenths within a million, so the cast to int below is defined. Written as
    // a negated "less than", it turns away a NaN too.
    if (!ReadWordDecimal(text, value) || !(std::fabs(value) < 100000.0L)) {
        return std::nullopt;
    }
    // A decimal such as 38.2 has no exact binary form, so its tenths may miss 382 by a hair. The
    // nearest whole number is taken, and the small tolerance then separates rounding error from a
    // real second decimal: 43.15 gives 431.5, half a tenth-step off, and yields no code.
    const long double tenths = std::nearbyint(value * 10.0L);
    if (std::fabs(value * 10.0L - tenths) > 1e-6L) {
        return std::nullopt;
    }
    return static_cast<int>(tenths);
}

// Writes the code in its shortest form rather than as the program spelled it: a word G01 is 10 in
// tenths and comes back as "G1".
std::string CodeText(char letter, int tenths) {
    std::string text(1, letter);
    AppendInt(text, tenths / 10);
    // A whole code gets no point, so 540 is "G54" and 541 is "G54.1".
    if (tenths % 10 != 0) {
        text += '.';
        AppendInt(text, tenths % 10);
    }
    return text;
}

}  // namespace velmora
