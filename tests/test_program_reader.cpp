// The program reader: where each line takes the tool, with the modal state a machine keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/ProgramFile.h"
#include "gcode/LineCodec.h"
#include "gcode/LineWords.h"
#include "gcode/ProgramReader.h"

namespace velmora {
namespace {

// Reads the lines of program (separated by '\n') and gives the reading of each.
std::vector<LineReading> ReadAll(const std::string& program) {
    const std::vector<std::string> lines = SplitLines(program);
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    ProgramReader reader(AxesSetByProgram(views));
    std::vector<LineReading> readings;
    ParsedLine line;
    for (const std::string& text : lines) {
        ParseGCodeLine(text, line);
        readings.push_back(reader.Read(line));
    }
    return readings;
}

// "x,y,z" of the target, "?" for an unknown axis.
std::string TargetText(const LineReading& reading) {
    std::string text;
    for (int a = 0; a < 3; ++a) {
        if (a > 0) {
            text += ',';
        }
        if (!reading.TargetKnown[a]) {
            text += '?';
        } else {
            const long double value = reading.Target[a];
            text += std::to_string(static_cast<double>(value));
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.') {
                text.pop_back();
            }
        }
    }
    return text;
}

struct TargetCase {
    const char* name;
    std::string program;
    LineKind kind;       // of the last line
    std::string target;  // of the last line
};

class ReaderTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ReaderTargetTest, LastLineGoesWhereTheMachineGoes) {
    const TargetCase& c = GetParam();
    const std::vector<LineReading> readings = ReadAll(c.program);
    const LineReading& last = readings.back();
    EXPECT_EQ(last.Kind, c.kind) << last.Problem;
    EXPECT_EQ(TargetText(last), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, ReaderTargetTest,
    ::testing::Values(
        TargetCase{"absolute", "G0 X1 Y2 Z3\nG1 X4", LineKind::Straight, "4,2,3"},
        TargetCase{"incremental adds to a known start", "G0 X1 Y2 Z3\nG91 G1 X4 Z-1", LineKind::Straight,
                   "5,2,2"},
        TargetCase{"incremental from an unknown start stays unknown", "G91 G1 X4\nG90 G0 Y1 Z1",
                   LineKind::Straight, "?,1,1"},
        TargetCase{"an axis never set is 0 and known", "G1 X4 Y5", LineKind::Straight, "4,5,0"},
        TargetCase{"an axis set later is unknown until then", "G1 X4\nG1 Z1", LineKind::Straight, "4,0,1"},
        TargetCase{"modal motion continues an arc", "G0 X0 Y0 Z0\nG2 X10 Y0 I5 J0\nX0 Y0 I-5 J0",
                   LineKind::Arc, "0,0,0"},
        TargetCase{"homing makes every axis unknown", "G0 X1 Y1 Z1\nG28 Z0\nG0 X2", LineKind::Straight,
                   "2,?,?"},
        TargetCase{"G53 passes through and its axis is unknown", "G0 X1 Y1 Z1\nG53 G0 Z0",
                   LineKind::MachineMove, "1,1,?"},
        TargetCase{"G92 names new coordinates: unknown", "G0 X1 Y1 Z1\nG92 X0", LineKind::MachineMove,
                   "?,1,1"},
        TargetCase{"G10 changes an offset: its axes unknown", "G0 X1 Y1 Z1\nG10 L2 P1 Z0",
                   LineKind::MachineMove, "1,1,?"},
        TargetCase{"a probe stays a probe on the next line", "G0 X1 Y1 Z1\nG38.2 Z-5 F10\nZ-6",
                   LineKind::MachineMove, "1,1,?"},
        TargetCase{"a new work coordinate system: all unknown", "G0 X1 Y1 Z1\nG55\nG0 X3", LineKind::Straight,
                   "3,?,?"},
        TargetCase{"the work coordinate system in use named again", "G54\nG0 X1 Y1 Z1\nG54\nG0 X3",
                   LineKind::Straight, "3,1,1"},
        TargetCase{"a tool length offset: Z unknown", "G0 X1 Y1 Z1\nG43 H2\nG0 X3", LineKind::Straight,
                   "3,1,?"},
        TargetCase{"G43 with an axis passes through", "G0 X1 Y1 Z1\nG43 H2 Z5", LineKind::MachineMove,
                   "1,1,?"},
        TargetCase{"a G99 cycle hole ends at R", "G0 X0 Y0 Z5\nG99 G81 X5 Y5 Z-3 R2", LineKind::CycleHole,
                   "5,5,2"},
        TargetCase{"a G98 cycle hole ends at the level it began", "G0 X0 Y0 Z5\nG98 G81 X5 Y5 Z-3 R2\nX6",
                   LineKind::CycleHole, "6,5,5"},
        TargetCase{"after G80 coordinates make a straight move",
                   "G0 X0 Y0 Z5\nG81 X5 Z-3 R2\nG80\nX7",  // G98: back at Z 5
                   LineKind::Straight, "7,0,5"},
        TargetCase{"an M6 on a move keeps it one line; the new tool leaves Z unknown",
                   "G0 X0 Y0 Z5\nG1 X5 M6", LineKind::KeptMove, "5,0,?"},
        TargetCase{"another axis keeps the move one line", "G0 X0 Y0 Z5\nG1 X5 A90", LineKind::KeptMove,
                   "5,0,5"},
        TargetCase{"spindle words may repeat on every step", "G0 X0 Y0 Z5\nG1 X5 M3 S100", LineKind::Straight,
                   "5,0,5"},
        TargetCase{"a comment hides nothing after it", "G0 X0 Y0 Z5\n(move) G1 X5 ; Y9", LineKind::Straight,
                   "5,0,5"},
        TargetCase{"a tool change alone leaves Z unknown", "G0 X1 Y1 Z15\nT2 M6\nG0 X3", LineKind::Straight,
                   "3,1,?"},
        TargetCase{"a program number is a name", "O1000\nG0 X1 Y1 Z1", LineKind::Straight, "1,1,1"},
        TargetCase{"a program number after a colon", "G0 X1 Y1 Z1\n:O1001", LineKind::NoMotion, "1,1,1"},
        TargetCase{"a program number with its title", "G0 X1 Y1 Z1\nO0000(ACRYLIC TOP)", LineKind::NoMotion,
                   "1,1,1"},
        TargetCase{"G80 beside a rapid ends the cycle, the rapid moves",
                   "G0 X0 Y0 Z5\nG81 X5 Z-3 R2\nG0 G17 G40 G49 G80 G90\nX9", LineKind::Straight,
                   "9,0,?"},  // G49: Z unknown
        TargetCase{"a tool length offset with an axis: Z unknown too", "G0 X1 Y1 Z1\nG49 G0 X2",
                   LineKind::MachineMove, "?,1,?"},
        TargetCase{"G80 before the motion word", "G0 X0 Y0 Z5\nG80 G1 X2", LineKind::Straight, "2,0,5"},
        TargetCase{"smoothing and look-ahead settings move nothing",
                   "G0 X1 Y1 Z1\nG187 P1 E0.01\nG103 P1\nG08 P1\nG1 X2", LineKind::Straight, "2,1,1"},
        TargetCase{"an extended work offset G154: all unknown", "G0 X1 Y1 Z1\nG154 P1\nG0 X3",
                   LineKind::Straight, "3,?,?"},
        TargetCase{"an extended work offset G54.1 named again", "G54.1 P2\nG0 X1 Y1 Z1\nG54.1 P2\nG0 X3",
                   LineKind::Straight, "3,1,1"},
        TargetCase{"blanks inside numbers", "G0 X1 Y1 Z1\nG1 X 1 2 Y - 2", LineKind::Straight, "12,-2,1"}),
    [](const auto& testCase) {
        std::string name = testCase.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// R-form arcs: the centre lies on the side that makes the short (R > 0) or long (R < 0) way,
// clockwise or counter-clockwise, from (0, 0) to (10, 0) with |R| 5.00... or 10 when wider.
TEST(ProgramReader, FindsTheCentreOfRadiusArcs) {
    struct Case {
        const char* line;
        long double centreY;  // the centre's X is 5: half way along the chord
    };
    const long double h = std::sqrt(100.0L - 25.0L);
    const Case cases[] = {
        {"G2 X10 Y0 R10", -h},   // clockwise, short way: centre below the chord
        {"G2 X10 Y0 R-10", h},   // clockwise, long way: above
        {"G3 X10 Y0 R10", h},    // counter-clockwise, short way: above
        {"G3 X10 Y0 R-10", -h},  // counter-clockwise, long way: below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LineReading arc = ReadAll(std::string("G0 X0 Y0 Z0\n") + c.line).back();
        ASSERT_EQ(arc.Kind, LineKind::Arc) << arc.Problem;
        EXPECT_NEAR(static_cast<double>(arc.Centre[kAxisX]), 5.0, 1e-12);
        EXPECT_NEAR(static_cast<double>(arc.Centre[kAxisY]), static_cast<double>(c.centreY), 1e-12);
    }
}

TEST(ProgramReader, ArcCentresAreOffsetsFromTheStartInEveryPlaneAndMode) {
    struct Case {
        const char* program;
        ArcPlane plane;
        long double i, j, k;  // the centre as offsets from the start
    };
    const Case cases[] = {
        {"G0 X1 Y2 Z3\nG2 X3 Y2 I1 J0", ArcPlane::XY, 1, 0, 0},
        {"G0 X1 Y2 Z3\nG18 G2 X3 Z3 I1 K0", ArcPlane::ZX, 1, 0, 0},
        {"G0 X1 Y2 Z3\nG19 G3 Y2 Z5 J0 K1", ArcPlane::YZ, 0, 0, 1},
        {"G0 X1 Y2 Z3\nG90.1 G2 X3 Y2 I2 J2", ArcPlane::XY, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const LineReading arc = ReadAll(c.program).back();
        ASSERT_EQ(arc.Kind, LineKind::Arc) << arc.Problem;
        EXPECT_EQ(arc.Plane, c.plane);
        EXPECT_EQ(arc.Centre[kAxisX], c.i);
        EXPECT_EQ(arc.Centre[kAxisY], c.j);
        EXPECT_EQ(arc.Centre[kAxisZ], c.k);
    }
}

// Lines the reader cannot follow are refused with a reason; the reason names what to do where
// there is something to do.
TEST(ProgramReader, RefusesWhatItCannotFollow) {
    struct Case {
        std::string program;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"G0 Z#1", "G-code interpreter"},
        {"#<depth> = 2", "G-code interpreter"},
        {"G0 X[1+1]", "G-code interpreter"},
        {"G0 X1 Y#2", "G-code interpreter"},
        {"G0 X1] Y2", "G-code interpreter"},
        {"g1 x1 y2 z-1 f100 s1000 (fine) [a]", "G-code interpreter"},
        {"O100 sub", "G-code interpreter"},
        {"G0 X1 X2", "stands twice"},
        {"G0 Y1 X1 Z2 X2", "stands twice"},
        {"G0 X1 K1 K2", "stands twice"},
        {"G2 X1 R1 R2", "stands twice"},
        {"G1 X1..2 X3", "no number"},  // the first word's number is read before the second word counts
        {"G1 X1 Y1 Y1..2", "stands twice"},
        {"G0 G1 X1", "two motion words"},
        {"G1 X1..2", "no number"},
        {"G1 X-1" + std::string(4000, '0'), "beyond any machine's reach"},
        {"G0 X0 Y0 Z0\nG91 G1 X17" + std::string(307, '0') + "\nX17" + std::string(307, '0'),
         "beyond any machine's reach"},
        {"G0 X0 Y0\nG2 X10 Y0 R4", "too small"},
        {"G0 X0 Y0\nG2 X0 Y0 R4", "ends where it starts"},
        {"G0 X0 Y0\nG2 X10 Y0", "without a centre"},
        {"G0 X0 Y0\nG2 X10 Y0 R5 I5", "both a radius"},
        {"G0 X0 Y0\nG2 X10 Y0 I5 P2", "several turns"},
        {"G0 X0 Y0 Z5\nG91 G81 X1 Z-1 R1", "incremental canned cycle"},
        {"G0 X0 Y0 Z5\nG18 G81 X1 Z-1 R1", "outside the X-Y plane"},
        {"G0 X0 Y0 Z5\nG81 X1", "without its Z or R"},
        {"G21 G0 X0\nG20", "units change"},
        {"G93 G1 X1 F2", "inverse-time"},
        {"G5.1 X1 Y1 I1 J1", "cannot follow"},
        {"G16", "cannot follow"},
        {"G1 X1 G4.5", "cannot follow"},
        {"O100 call", "G-code interpreter"},
        {"o100 sub", "G-code interpreter"},
        {"O1000 G0 X1", "G-code interpreter"},
        {"M98 P100", "subprogram"},
        {"G0 X1 M99", "subprogram"},
        {"G1 X1 (a (b) c)", "comment inside a comment"},
        {"G1 @10 ^45", "polar coordinates (@ and ^)"},
        // Marks far into a long word, and in its last characters.
        {"G1 X12345678.5#1", "G-code interpreter"},
        {"G1 Y0.000000001[2]", "G-code interpreter"},
        {"G1 X1 Y2.1234567890123^", "polar coordinates (@ and ^)"},
        {"G1 Z-1.2345678@", "polar coordinates (@ and ^)"},
        {"G1 X10 Y^45", "polar coordinates (@ and ^)"},
        {"G1 X1 @2", "polar coordinates (@ and ^)"},
        {"G154", "work coordinate system (P)"},
        {"G154 P0", "work coordinate system (P)"},
        {"G0 G1 X1", "two motion words"},
        {"G1 G81 X1 Z-1 R1", "two motion words"},
        // The end 0.05 off the start's circle of radius 5.
        {"G21 G0 X0 Y0\nG2 X10.05 Y0 I5 J0", "not on its circle"},
        {"G21 G0 X2 Y0\nG3 X2.1 Y0 I-1 J0", "not on its circle"},
        // Far off a tiny circle: refused however small the share of the radius.
        {"G21 G0 X0 Y0\nG3 X0 Y200.2 I0 J100", "not on its circle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.substr(0, 60));
        const LineReading last = ReadAll(c.program).back();
        EXPECT_EQ(last.Kind, LineKind::Refused);
        EXPECT_NE(last.Problem.find(c.reasonPart), std::string::npos) << last.Problem;
    }
}

// How far an arc may be off, in the program's units: a radius short of the half chord by up to
// 0.00127 mm or 0.00005 in is accepted (exactly at it too), and so is an end off the start's
// circle as far as a machine allows it; by more, refused. A program that does not set its units
// gets the smaller of each two numbers.
TEST(ProgramReader, ArcToleranceFollowsTheProgramsUnits) {
    struct Case {
        const char* units;
        const char* arc;  // from (0, 0)
        bool accepted;
    };
    const Case cases[] = {
        {"G21", "G2 X10 Y0 R4.99873", true},   // short by 0.00127
        {"G21", "G2 X10 Y0 R4.99872", false},  // by 0.00128
        {"G20", "G2 X10 Y0 R4.99995", true},   // short by 0.00005
        {"G20", "G2 X10 Y0 R4.99994", false},
        {"", "G2 X10 Y0 R4.99995", true},
        {"", "G2 X10 Y0 R4.9995", false},       // taken before these rules for any units
        {"G21", "G2 X-1.739 Y0 R0.869", true},  // three decimals, 0.0005 short
        {"G20", "G2 X-1.739 Y0 R0.869", false},
        // I/J arcs: the end's distance from the centre against the start's, off by up to 0.02 mm
        // or 0.002 in, or beyond that by up to a thousandth of the radius.
        {"G21", "G2 X10.02 Y0 I5 J0", true},
        {"G21", "G2 X10.021 Y0 I5 J0", false},
        {"G21", "G2 X1000.4 Y0 I500 J0", true},    // 0.4 is under a thousandth of 500
        {"G21", "G2 X4002.1 Y0 I2000 J0", false},  // 2.1: over a hundred times 0.02 however large
        {"G20", "G2 X10.002 Y0 I5 J0", true},
        {"G20", "G2 X10.0049 Y0 I5 J0", true},  // within a thousandth of the radius
        {"G20", "G2 X10.006 Y0 I5 J0", false},
        {"", "G2 X10.006 Y0 I5 J0", false},
        {"G20", "G2 X0.3 Y0 I0.1 J0", false},                 // 0.1 off a radius of 0.1
        {"G21", "G3 X-0.186 Y-0.297 I-0.093 J-0.149", true},  // a CAM system's three decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " " + c.arc);
        const LineReading last = ReadAll(std::string(c.units) + "\nG0 X0 Y0\n" + c.arc).back();
        EXPECT_EQ(last.Kind == LineKind::Arc, c.accepted) << last.Problem;
    }
}

// A whole circle is decided on its end point as written: the same coordinates as the start, though
// the start was held at 64 bits and the target is read at extended precision, in every plane.
TEST(ProgramReader, AnArcThatEndsWhereItStartsIsAWholeCircle) {
    struct Case {
        const char* program;
        bool whole;
    };
    const Case cases[] = {
        {"G20 G0 X-3.24604 Y-2.55000 Z0.1\nG2 X-3.24604 Y-2.55000 Z-0.00000 I-0.00396 J0", true},
        {"G0 X0.1 Y0 Z1\nG2 X0.1 Y0 Z-1 J1", true},
        {"G0 X0.1 Y0 Z1\nG2 Z-1 J1", true},
        {"G0 X0.1 Y0 Z1\nG3 J1", true},
        {"G0 X0.3 Y0.7 Z0.1\nG18 G2 X0.3 Z0.1 I0.2", true},
        {"G0 X0.3 Y0.7 Z0.1\nG19 G3 Y0.7 Z0.1 K0.3", true},
        {"G0 X0.1 Y0.2 Z0\nG91 G2 X0 Y0 I0.3\nG2 X0 Y0 Z-0.1 I0.3", true},
        {"G0 X0.1 Y0 Z1\nG2 X0.1001 Y0 J1", false},
        {"G0 X0 Y0 Z1\nG2 X2 Y0 I1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const LineReading last = ReadAll(c.program).back();
        ASSERT_EQ(last.Kind, LineKind::Arc) << last.Problem;
        EXPECT_EQ(last.WholeCircle, c.whole);
    }
}

// The check lists a line that moves only an axis Velmora does not follow.
TEST(ProgramReader, NotesALoneOtherAxis) {
    const LineReading last = ReadAll("G0 X0 Y0 Z1\nB90").back();
    EXPECT_EQ(last.Kind, LineKind::NoMotion);
    EXPECT_TRUE(last.Constructs.test(static_cast<std::size_t>(Construct::OtherAxes)));
    const LineReading setting = ReadAll("G0 X0 Y0 Z1\nG187 P1 E0.01").back();
    EXPECT_FALSE(setting.Constructs.test(static_cast<std::size_t>(Construct::OtherAxes)));
}

TEST(ProgramReader, TracksTheModesAMachineKeeps) {
    const std::vector<std::string> lines = {"G20 G18 G91 G91.1 G99", "G17 G90", "G21"};
    std::vector<std::string_view> views(lines.begin(), lines.end());
    ProgramReader reader(AxesSetByProgram(views));
    ParsedLine line;
    ParseGCodeLine(lines[0], line);
    reader.Read(line);
    EXPECT_EQ(reader.State().Units, LengthUnits::Inches);
    EXPECT_EQ(reader.State().Plane, ArcPlane::ZX);
    EXPECT_TRUE(reader.State().Incremental);
    EXPECT_FALSE(reader.State().AbsoluteArcCentre);
    EXPECT_TRUE(reader.State().RetractToR);
    ParseGCodeLine(lines[1], line);
    reader.Read(line);
    EXPECT_EQ(reader.State().Plane, ArcPlane::XY);
    EXPECT_FALSE(reader.State().Incremental);
    // No move yet: the units may still change.
    ParseGCodeLine(lines[2], line);
    EXPECT_NE(reader.Read(line).Kind, LineKind::Refused);
    EXPECT_EQ(reader.State().Units, LengthUnits::Millimetres);
}

TEST(AxesSetByProgram, CountsMovesAndG92ButNotOffsets) {
    struct Case {
        std::vector<std::string> lines;
        std::array<bool, 3> expected;
    };
    const Case cases[] = {
        {{"G10 L2 P1 X0 Y0 Z0", "G1 X5"}, {true, false, false}},
        {{"G92 Z0", "M3"}, {false, false, true}},
        {{"G0 Z5 (X9 in a comment)", "G2 Y3 I1 J1"}, {false, true, true}},
        {{"; X1 Y1 Z1"}, {false, false, false}},
        // The reading may end early once every axis whose letter stands somewhere is set; an
        // axis named late, in lower case, or only in words that do not set it, still decides.
        {{"G0 X1 Y1", "M3", "M8", "g1 z-1"}, {true, true, true}},
        {{"G0 X1 Y1 (z)", "G10 L2 P1 Z0", "G53 Z0", "M5"}, {true, true, false}},
        {{"G0 X1", "G1 X2", "G1 X3", "G92 y0"}, {true, true, false}},
        {{"G0 X1 Y1 Z1", "G1 X1 X2"}, {true, true, true}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
        EXPECT_EQ(AxesSetByProgram(views), c.expected) << c.lines[0];
    }
}

// The reading may stop once every axis whose letter stands in the text is set, so a letter
// missed by the look at the bytes would leave its axis unset. Each letter, in either case, at each
// place of lines up to 24 bytes long, behind bytes that are that letter but for the high bit.
TEST(AxesSetByProgram, FindsAnAxisLetterAtAnyPlaceOfALine) {
    struct Case {
        char letter;
        const char* others;  // a first line that sets the other two axes
        std::array<bool, 3> expected;
    };
    const Case cases[] = {
        {'X', "G0 Y1 Z1", {true, true, true}}, {'x', "G0 Y1 Z1", {true, true, true}},
        {'Y', "G0 X1 Z1", {true, true, true}}, {'y', "G0 X1 Z1", {true, true, true}},
        {'Z', "G0 X1 Y1", {true, true, true}}, {'z', "G0 X1 Y1", {true, true, true}},
    };
    for (const Case& c : cases) {
        const char highTwin = static_cast<char>(c.letter ^ 0x80);
        const char highLower = static_cast<char>((c.letter | 0x20) ^ 0x80);
        for (std::size_t at = 0; at <= 17; ++at) {
            for (std::size_t after = 0; at + 2 + after <= 24; after = after == 0 ? 2 : after + 3) {
                // Spaces to the place, the word (a move in the modes the first line left), then a
                // comment of near misses to the length.
                std::string line = std::string(at, ' ') + c.letter + '1';
                if (after > 0) {
                    line += '(' + std::string(after - 2, (after % 2 == 0) ? highTwin : highLower) + ')';
                }
                SCOPED_TRACE(::testing::PrintToString(line));
                const std::vector<std::string_view> views = {c.others, "M3", line};
                EXPECT_EQ(AxesSetByProgram(views), c.expected);
                // The letter only as its near misses: that axis is never set.
                std::string without = line;
                std::replace(without.begin(), without.end(), c.letter, highTwin);
                std::array<bool, 3> unset = c.expected;
                unset[static_cast<std::size_t>((c.letter | 0x20) - 'x')] = false;
                EXPECT_EQ(AxesSetByProgram({c.others, "M3", without}), unset);
            }
        }
    }
}

// Over a segment table the reading takes the lines of the valid segments only, in table order,
// and lines the table names past the end of the text as empty.
TEST(AxesSetByProgram, ReadsTheLinesOfTheValidSegments) {
    const std::vector<std::string> lines = {"G0 X1",  "(one)",   "G1 Y1", "(two)",
                                            "G92 Z0", "(three)", "G1 X2", "G1 Z4"};
    auto segment = [](std::int32_t first, std::int32_t last, bool valid = true) {
        CodeSegment s;
        s.Valid = valid;
        s.FirstLine = first;
        s.LastLine = last;
        return s;
    };
    struct Case {
        const char* what;
        SegmentTable segments;
        std::array<bool, 3> expected;
    };
    const Case cases[] = {
        {"the scanned table", ScanSegments(lines), {true, true, true}},
        {"lines before the first segment are not read", {segment(1, 2)}, {false, true, false}},
        {"an invalid segment is not read", {segment(1, 2), segment(3, 4, false)}, {false, true, false}},
        {"an empty segment reads nothing", {segment(4, 3), segment(5, 6)}, {true, false, false}},
        {"lines past the end read as empty", {segment(5, 12)}, {true, false, true}},
        {"table order, not line order", {segment(6, 7), segment(0, 0)}, {true, false, true}},
        {"no segment at all", {}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AxesSetByProgram(lines, c.segments), c.expected);
        // The same answer from views, and from the lines listed in reading order.
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        EXPECT_EQ(AxesSetByProgram(views, c.segments), c.expected);
        std::vector<std::string_view> read;
        for (const CodeSegment& s : c.segments) {
            for (std::int32_t k = s.FirstLine; s.Valid && k <= s.LastLine; ++k) {
                read.push_back(static_cast<std::size_t>(k) < lines.size() ? views[static_cast<std::size_t>(k)]
                                                                          : std::string_view());
            }
        }
        EXPECT_EQ(AxesSetByProgram(read), c.expected);
    }
}

// Found by fuzz_program_reader. Read with every position known, as AxesSetByProgram reads, "G3
// Z-3 R1" ends where it starts and is refused; read as the warp reads it, with X and Y unknown
// after G28, the same line is a move to Z-3. Its Z counts as set, so Z is not taken as known at 0
// before it and the first moves gain no Z word the program never gave.
TEST(AxesSetByProgram, CountsTheAxesOfALineRefusedOnlyForItsKnownStart) {
    const std::vector<std::string_view> lines = {"G0 X0 Y0", "G1 X10 Y10", "G28", "G3 Z-3 R1", "G0 X0 Y0"};
    EXPECT_EQ(AxesSetByProgram(lines), (std::array<bool, 3>{true, true, true}));
}

// Everything a reading says, as text, so that two readings compare in one assertion. Built by
// appending: GCC 12's release build takes some chains of + for overlapping copies.
std::string ReadingText(const LineReading& r) {
    std::string text;
    const auto add = [&text](const std::string& part) {
        text += part;
        text += ' ';
    };
    // Numbers exactly, in hexadecimal, so that a reading that differs in the last bit shows.
    const auto exactly = [](long double value) {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%La", value);
        return std::string(digits);
    };
    add(std::to_string(static_cast<int>(r.Kind)));
    add(r.Problem);
    add(r.Constructs.to_string());
    add(std::to_string(static_cast<int>(r.Motion)));
    add(std::to_string(r.MotionWord));
    for (int a = 0; a < 3; ++a) {
        add(std::to_string(r.Start.Known[a]));
        add(exactly(r.Start.Value[a]));
        add(std::to_string(r.TargetKnown[a]));
        add(exactly(r.Target[a]));
        add(std::to_string(r.Named[a]));
        add(exactly(r.Centre[a]));
    }
    for (const bool flag : {r.SetsPosition, r.ChangesOrigin, r.Clockwise, r.WholeCircle}) {
        add(std::to_string(flag));
    }
    add(std::to_string(static_cast<int>(r.Plane)));
    add(exactly(r.HoleZ));
    add(exactly(r.HoleR));
    return text;
}

// The scene builder reads each line's words on another thread before the reader reads the line:
// that must give the very reading the reader gives by itself, refusals included, on every real
// program and on every line the reader refuses.
TEST(ProgramReader, WordsReadAheadGiveTheSameReading) {
    std::vector<std::vector<std::string>> programs;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_PROGRAMS_DIR)) {
        if (entry.path().extension() != ".md") {
            programs.push_back(ReadProgramFile(entry.path().string()));
        }
    }
    programs.push_back({"G0 X0 Y0 Z5", "G1 X1 X2", "G1 Z#1", "G2 X10 Y0 R4", "G1 X1 (a (b) c)", "G1 Z-1",
                        "M98 P100", "G0 G1 X1", "G1 @10 ^45", "G1 X1..2", "G20", "G2 X3 Y0 I1"});
    ASSERT_GT(programs.size(), 10u);
    for (const std::vector<std::string>& lines : programs) {
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        ProgramReader byItself(AxesSetByProgram(views));
        ProgramReader withWordsAhead(AxesSetByProgram(views));
        ParsedLine line;
        WordsReadAhead ahead;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            ParseGCodeLine(lines[k], line);
            ReadWordsAhead(line, ahead);
            const std::string expected = ReadingText(byItself.Read(line));
            ASSERT_EQ(ReadingText(withWordsAhead.Read(line, ahead)), expected)
                << "line " << k << ": " << lines[k];
        }
    }
}

// The parse tells the word reader when no word holds a mark (# [ ] @ ^), and the reader then does
// not look for one. A mark anywhere a word can hold one, on lines of every shape, must give the
// very answer the reader gives when it looks at every byte itself.
TEST(ProgramReader, ParsedLinesHideNoMarkFromTheWordReader) {
    const std::string shapes[] = {"G1 X1.5 Y-2 Z3", "g1x1y2",          "N10 G2 X1 Y0 I1 J0 F300",
                                  "(note) G0 X1",   "G0 X1 (note) Y2", "G1 X1 ; note",
                                  "  / M3 S1000"};
    std::vector<std::string> lines;
    for (const std::string& shape : shapes) {
        lines.push_back(shape);
        for (const char mark : {'#', '[', ']', '@', '^'}) {
            for (std::size_t at = 0; at <= shape.size(); ++at) {
                lines.push_back(shape.substr(0, at) + mark + shape.substr(at));
            }
        }
    }
    ParsedLine line;
    WordsReadAhead trusted;
    WordsReadAhead looked;
    std::size_t plain = 0;
    for (const std::string& text : lines) {
        SCOPED_TRACE(text);
        ParseGCodeLine(text, line);
        if (text.find_first_of("#[]@^") == std::string::npos) {
            EXPECT_TRUE(line.WithoutMarks);
        }
        plain += line.WithoutMarks ? 1 : 0;
        ReadWordsAhead(line, trusted);
        line.WithoutMarks = false;
        ReadWordsAhead(line, looked);
        EXPECT_EQ(trusted.Refused, looked.Refused);
        EXPECT_EQ(trusted.Problem, looked.Problem);
    }
    // Marks inside comments leave the line plain, so the reader's shortcut is walked too.
    EXPECT_GT(plain, std::size(shapes));
}

}  // namespace
}  // namespace velmora
