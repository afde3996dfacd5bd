#pragma once
// The things a program may hold that the check reports, each with its name in the report, what the
// warp does with it, and whether that follows it with the surface. One row a construct: a new one
// is an enum value and its row in gcode/Construct.cpp, in the same order.

#include <cstddef>
#include <string_view>

namespace velmora {

enum class Construct {
    StraightMove,
    ArcIJ,
    ArcR,
    ArcOtherPlane,
    ArcAbsoluteCentre,
    ModalMotion,
    Incremental,
    CannedCycle,
    InchUnits,
    MachineCoordinates,    // G53
    Homing,                // G28, G30
    Probing,               // G38.x
    OffsetSetting,         // G10, G92, G92.x, G52
    ToolLengthOffset,      // G43, G43.x, G49
    WorkCoordinateSystem,  // G54 to G59.3, G54.1 P, G154 P
    UnknownPosition,       // a move that starts where the program has not said
    OtherAxes,             // A, B, C, U, V, W or E on a move, or A to W on a line of their own
    WordsNotRepeated,      // M words, G4, G41/G42 on a move
    CutterCompensation,    // G41, G42
    Count_
};

inline constexpr std::size_t kConstructCount = static_cast<std::size_t>(Construct::Count_);

struct ConstructInfo {
    Construct Kind;
    std::string_view Name;       // as the check report lists it
    std::string_view Treatment;  // what the warp does with it
    bool Warped;                 // the warp follows it with the surface (rather than keeping it)
};

const ConstructInfo& DescribeConstruct(Construct construct);

inline std::string_view ConstructName(Construct construct) {
    return DescribeConstruct(construct).Name;
}
inline std::string_view ConstructTreatment(Construct construct) {
    return DescribeConstruct(construct).Treatment;
}
inline bool IsWarped(Construct construct) {
    return DescribeConstruct(construct).Warped;
}

}  // namespace velmora
