#pragma once
// Every G code the program reader knows, one row a code: the code in tenths (G38.2 is 382), its
// modal group, what it does to the machine's state, and the construct of the check report it
// notes. A code without a row is refused (UnknownGCodeRefusal). Supporting a new code is one row
// in gcode/GCodeTable.cpp; the rows are sorted by code, which the compiler checks, and found
// through an index by code in one step, since the reader looks up every G word of every line.
//
// Motion codes (group Motion) are applied after every other word of the line, so that the
// settings of a line hold for its own move; all other codes in the order they stand.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gcode/Construct.h"
#include "gcode/ModalState.h"

namespace velmora {

enum class ModalGroup : std::uint8_t {
    NonModal,          // this line only: G4, G9, G10, G28, G30, G52, G53, G92...
    Motion,            // G0 to G3, G5.x, G33, G38.x, G73, G76, G80 to G89
    Plane,             // G17 to G19
    Distance,          // G90, G91
    ArcDistance,       // G90.1, G91.1
    FeedRateMode,      // G93 to G95
    Units,             // G20, G21
    CutterRadius,      // G40 to G42
    ToolLength,        // G43, G49
    CycleReturn,       // G98, G99
    CoordinateSystem,  // G54 to G59.3, G54.1, G154
    PathControl,       // G61, G64, and look-ahead and smoothing (G8, G103, G187)
    SpindleSpeedMode,  // G96, G97
    Polar,             // G15
    Scaling,           // G50
    Rotation,          // G69
};

enum class GCodeAction : std::uint8_t {
    SetPlane,                 // the arc plane becomes Plane
    SetUnits,                 // the units become Units; refused when they change after the first move
    SetDistance,              // On: axis words are increments
    SetArcCentreMode,         // On: I, J and K name the centre itself
    SetRetract,               // On: canned cycles retract to R
    Setting,                  // moves nothing and changes nothing the warp follows
    CutterCompensation,       // turned on once, not on every step: the move stays one line
    Dwell,                    // happens once: the move stays one line
    ToolLength,               // the controlled point moves along the tool: Z is unknown
    WorkCoordinates,          // another work coordinate system: every axis is unknown
    ExtendedWorkCoordinates,  // the same, numbered by the line's P word
    OffsetSetting,            // the named axes are unknown; On: they are given new coordinates
    OffsetReset,              // offsets reset or restored: every axis is unknown
    Homing,                   // every axis is unknown
    MachineCoordinates,       // the named axes are unknown
    Refused,                  // the line is refused: Reason
    // Motion codes only.
    Motion,         // the motion mode becomes Motion
    CancelCycle,    // no motion; beside another motion word, that word sets the motion
    CannedCycle,    // one hole a line
    RefusedMotion,  // the line is refused: the code, then Reason
};

struct GCodeRow {
    int Code = 0;  // in tenths
    ModalGroup Group = ModalGroup::NonModal;
    GCodeAction Action = GCodeAction::Setting;
    ArcPlane Plane = ArcPlane::XY;            // SetPlane
    LengthUnits Units = LengthUnits::NotSet;  // SetUnits
    MotionMode Motion = MotionMode::None;     // Motion, CancelCycle, CannedCycle: the mode set
    bool On = false;                          // SetDistance, SetArcCentreMode, SetRetract, OffsetSetting
    std::optional<Construct> Notes;           // noted once the code is applied
    std::string_view Reason;                  // Refused, RefusedMotion
};

// The row of a code in tenths; null when the reader does not know the code.
const GCodeRow* FindGCode(int code);

// Every row, sorted by code.
std::span<const GCodeRow> GCodeRows();

// Why a line with a Refused or RefusedMotion row is refused.
std::string RefusalOf(const GCodeRow& row);
// Why a line with a G code that has no row is refused.
std::string UnknownGCodeRefusal(int code);

// The G or M number of a word's text in tenths (G38.2 is 382), when it holds a number with at most
// one decimal.
std::optional<int> CodeInTenths(std::string_view wordText);

// A code in tenths as a program writes it: CodeText('G', 382) is "G38.2".
std::string CodeText(char letter, int tenths);

}  // namespace velmora
