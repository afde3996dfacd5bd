#pragma once
// Random programs in Velmora's dialect, for tests that warp many programs and check each output
// against its source (support/PathCheck.h).
//
// The same options give the same lines on every machine (support/SeededRandom.h). A program has
// MinLines to MaxLines lines (MaxLines counts as 40 at least, and the last 24 lines are kept for
// closing the last segment) in segments, each opened by a comment line. Coordinates are written
// with 3, 4 or 5 decimals, most of them not exact in binary. Every program is one a machine runs:
// - an arc given by its centre ends on its start's circle within 0.001 (the end is worked out on
//   the circle and rounded to the decimals written, support/RandomArc.h); an arc given by R has
//   |R| at least half its chord; a whole circle (end words equal to the start, or none) is given
//   by its centre;
// - canned cycles run in G90 and G17 with both R and Z on their first hole, R above Z;
// - a move in G91 starts where every axis is known; after G90 comes back, or after a line that
//   makes axes unknown (G28, G53, G92, G43), a move naming X and Y comes before any arc in G90.
// So that a run may repeat any segment, every segment's first move is a straight move up to
// SafeZ and every segment ends at SafeZ: a later pass of a segment starts where its first move
// stays above the threshold at both ends, whatever modal state the segment leaves behind. G91,
// G18/G19, G90.1, G99 and the motion mode may run on from one segment into the next.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

enum class ProgramUnits { Random, Unstated, Millimetres, Inches };

// What the program may hold besides straight cuts at depth.
struct RandomProgramFeatures {
    bool Ramps = true;            // straight moves that cross the Z threshold both ways
    bool Arcs = true;             // G2/G3 with a centre (I, J, K)
    bool RadiusArcs = true;       // G2/G3 with R
    bool OtherPlanes = true;      // arcs in G18 and G19
    bool WholeCircles = true;     // end words equal to the start, or none
    bool Helices = true;          // arcs whose axis across the plane moves
    bool AbsoluteCentres = true;  // G90.1 stretches
    bool Incremental = true;      // G91 stretches
    bool CannedCycles = true;     // G81/G83 holes with G98/G99, ended by G80
    bool MachineMoves = true;     // G28, G53 and G92 lines
    bool ToolChanges = true;      // T M6 followed by G43 H
    bool ModalMotion = true;      // axis words with no motion word
};

struct RandomProgramOptions {
    std::uint64_t Seed = 1;
    ProgramUnits Units = ProgramUnits::Random;
    RandomProgramFeatures Features;
    std::size_t MinLines = 20;
    std::size_t MaxLines = 200;
    // Must lie above every threshold the program is warped with: segments start and end here.
    long double SafeZ = 5.0L;
};

// The program's lines, without line ends.
std::vector<std::string> MakeRandomProgram(const RandomProgramOptions& options);

}  // namespace velmora::test
