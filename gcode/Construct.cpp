/*
 * Holds a fixed table that gives, for each kind of program construct, its name, a sentence on what
 * becomes of it and a flag. The lookup uses the enum value directly as the row index, so the
 * table's order must match the enum's. A compile-time check enforces that order, and nothing is
 * searched or built at run time.
 */
#include "gcode/Construct.h"

#include <array>

namespace velmora {
namespace {

constexpr std::string_view kWarped = "warped";
// Shared by the machine-coordinate, homing, probing and offset-setting rows, so a change of
// wording here shows in all four.
constexpr std::string_view kPassedThrough =
    "passed through unchanged; the axes they move are unknown afterwards";
constexpr std::string_view kShifting =
    "kept; the axes they shift are unknown until the program sets them again";
constexpr std::string_view kOneLine = "written as one line to its end point, not warped";

// The closing flag is true only in rows whose text says the construct is warped without
// conditions; moves from an unknown position are warped only sometimes and carry false.
constexpr std::array<ConstructInfo, kConstructCount> kConstructs{{
    {Construct::StraightMove, "straight moves (G0, G1)", kWarped, true},
    {Construct::ArcIJ, "arcs with a centre (I, J, K)", kWarped, true},
    {Construct::ArcR, "arcs with a radius (R)", kWarped, true},
    {Construct::ArcOtherPlane, "arcs in the Z-X or Y-Z plane (G18, G19)", kWarped, true},
    {Construct::ArcAbsoluteCentre, "arcs with absolute centres (G90.1)", kWarped, true},
    {Construct::ModalMotion, "arcs continued without a motion word", kWarped, true},
    {Construct::Incremental, "incremental moves (G91)", kWarped, true},
    {Construct::CannedCycle, "canned cycle holes (G73, G81 to G89)",
     "warped hole by hole (Z and R at the hole)", true},
    {Construct::InchUnits, "moves in inches (G20)", kWarped, true},
    {Construct::MachineCoordinates, "machine-coordinate moves (G53)", kPassedThrough, false},
    {Construct::Homing, "homing moves (G28, G30)", kPassedThrough, false},
    {Construct::Probing, "probing moves (G38.x)", kPassedThrough, false},
    {Construct::OffsetSetting, "offset settings (G10, G92, G52)", kPassedThrough, false},
    {Construct::ToolLengthOffset, "tool length offsets (G43, G49)", kShifting, false},
    {Construct::WorkCoordinateSystem, "work coordinate systems (G54 to G59.3, G54.1, G154)", kShifting,
     false},
    {Construct::UnknownPosition, "moves from a position the program has not set",
     "written as one line to its end point; the end point is warped only where X, Y and Z are all known "
     "there",
     false},
    {Construct::OtherAxes, "moves with other axes (A, B, C, U, V, W, E)", kOneLine, false},
    {Construct::WordsNotRepeated, "moves with words that must happen once (M, G4, G41, G42)", kOneLine,
     false},
    {Construct::CutterCompensation, "cutter radius compensation (G41, G42)",
     "kept; Z is warped along the programmed path, which lies up to a tool radius from where the tool cuts",
     false},
}};

constexpr bool RowsInEnumOrder() {
    for (std::size_t k = 0; k < kConstructs.size(); ++k) {
        // With the first two rows swapped, row 0 would hold ArcIJ, whose value is 1, and the build
        // would stop.
        if (static_cast<std::size_t>(kConstructs[k].Kind) != k) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInEnumOrder(), "one row a construct, in the order of the enum");

}  // namespace

// The value must be one of the table's kinds, as the index is not range-checked. The reference
// points into static storage and stays valid for the whole run.
const ConstructInfo& DescribeConstruct(Construct construct) {
    return kConstructs[static_cast<std::size_t>(construct)];
}

}  // namespace velmora
