#pragma once
// What a machine remembers from line to line while it runs a program, as far as the warp needs
// it: the motion mode, the arc plane, the distance modes, the units, the canned-cycle values, and
// for each of X, Y and Z its position in work coordinates or the fact that it is unknown.
//
// Positions are in the program's units, 64-bit, as the program last set them (never warped).

#include <array>

namespace velmora {

enum class MotionMode {
    None,              // no motion word yet, or cancelled by G80: axis words make a straight move
    Rapid,             // G0
    Linear,            // G1
    Clockwise,         // G2
    CounterClockwise,  // G3
    Cycle,             // G73, G81 to G89
    Probe,             // G38.2 to G38.5
};

enum class ArcPlane { XY, ZX, YZ };  // G17, G18, G19

enum class LengthUnits { NotSet, Millimetres, Inches };  // G21, G20

inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;
inline constexpr int kAxisZ = 2;

// Axis indices of an arc plane: its first and second axis, and the axis across it. Seen from the
// positive end of the axis across, a sweep from the first axis towards the second is
// counter-clockwise (G3).
struct PlaneAxes {
    int U;
    int V;
    int W;
};

constexpr PlaneAxes AxesOf(ArcPlane plane) {
    switch (plane) {
        case ArcPlane::ZX:
            return {kAxisZ, kAxisX, kAxisY};
        case ArcPlane::YZ:
            return {kAxisY, kAxisZ, kAxisX};
        case ArcPlane::XY:
        default:
            return {kAxisX, kAxisY, kAxisZ};
    }
}

struct AxisPosition {
    std::array<double, 3> Value{};
    std::array<bool, 3> Known{};

    bool AllKnown() const { return Known[0] && Known[1] && Known[2]; }
};

struct ModalState {
    MotionMode Motion = MotionMode::None;
    int CycleCode = 0;  // 73 or 81 to 89 while Motion is Cycle
    ArcPlane Plane = ArcPlane::XY;
    bool Incremental = false;        // G91: axis words are increments
    bool AbsoluteArcCentre = false;  // G90.1: I, J and K name the centre itself
    LengthUnits Units = LengthUnits::NotSet;
    int CoordinateSystem = 0;   // G54 to G59.3 in tenths (540...), G54.1 and G154 as the code in
                                // tenths * 1000 + P; 0 until the program names one
    bool RetractToR = false;    // G99; G98 (the default) returns to the cycle's start level
    long double CycleR = 0.0L;  // the canned cycle's R and Z, kept from hole to hole
    long double CycleZ = 0.0L;
    bool CycleRKnown = false;
    bool CycleZKnown = false;
    double CycleStartZ = 0.0;  // Z where the current run of cycle holes began
    bool CycleStartZKnown = false;
    AxisPosition Position;
};

}  // namespace velmora
