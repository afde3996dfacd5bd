// What a height map gives, and allows, inside its probed area, on its edge, within the margin,
// one cell out and far out, under each outside policy; where its Z is 0; and its units.

#include <gtest/gtest.h>

#include <string>

#include "heightmap/HeightMap.h"
#include "heightmap/HeightMapError.h"

namespace velmora {
namespace {

// A 3 x 3 grid over 0..10 by 5 (a cell is 5 mm) of the plane z = 0.1 x + 0.02 y + 1.
const char* const kGridFile =
    "0 10 3\n0 10 3\n-1 1 100\n"
    "0 0 1\n5 0 1.5\n10 0 2\n\n"
    "0 5 1.1\n5 5 1.6\n10 5 2.1\n\n"
    "0 10 1.2\n5 10 1.7\n10 10 2.2\n";

// The same plane probed at scattered points whose hull is the same square.
const char* const kScatteredFile = "x y z\n0 0 1\n10 0 2\n10 10 2.2\n0 10 1.2\n3 4 1.38\n7 2 1.74\n";

// Absolute zero takes nothing away, so the heights in the tables can be worked straight from the
// plane: at (2, 3) that is 0.2 + 0.06 + 1 = 1.26. With another zero a constant would shift each of
// them.
HeightMap LoadWith(const char* file, OutsidePolicy outside) {
    HeightMapSettings settings;
    settings.Zero = MapZero::Absolute;
    settings.Outside = outside;
    return HeightMap::Load(file, "board.probe", settings);
}

// Covered and Height are separate expectations. A point may be refused and still have a height, so
// neither can be derived from the other.
struct OutsideCase {
    const char* Name;
    OutsidePolicy Outside;
    double X;
    double Y;
    bool Covered;
    double Height;  // the correction given, covered or not
};

TEST(MapOutside, EachPolicyFromInsideToFarOut) {
    const OutsidePolicy refuse = OutsidePolicy::Refuse;
    const OutsidePolicy clamp = OutsidePolicy::Clamp;
    const OutsidePolicy extrapolate = OutsidePolicy::Extrapolate;
    // Refuse and clamp give the height at the nearest point of the area: (500, -300) goes to (10,
    // 0), which is 2.0. Extrapolate carries the slope on instead: 1.5 + 0.1 + 1 = 2.6 at (15, 5).
    // Its reach ends one 5 mm cell out, so 15 is covered and 15.1 is not, though the height there
    // still follows the plane to 2.61.
    const OutsideCase cases[] = {
        {"refuse: inside", refuse, 2.0, 3.0, true, 1.26},
        {"refuse: on the edge", refuse, 10.0, 5.0, true, 2.1},
        {"refuse: within the margin, at the edge's height", refuse, 10.4, 5.0, true, 2.1},
        {"refuse: just beyond the margin", refuse, 10.6, 5.0, false, 2.1},
        {"refuse: beyond a corner by the margin diagonally", refuse, 10.4, 10.4, false, 2.2},
        {"refuse: one cell out", refuse, 15.0, 5.0, false, 2.1},
        {"refuse: far out", refuse, 500.0, -300.0, false, 2.0},
        {"clamp: inside", clamp, 2.0, 3.0, true, 1.26},
        {"clamp: within the margin", clamp, 10.4, 5.0, true, 2.1},
        {"clamp: one cell out", clamp, 15.0, 5.0, true, 2.1},
        {"clamp: far out, at the nearest corner", clamp, -500.0, -300.0, true, 1.0},
        {"extrapolate: inside", extrapolate, 2.0, 3.0, true, 1.26},
        {"extrapolate: within the margin, along the slope", extrapolate, 10.4, 5.0, true, 2.14},
        {"extrapolate: one cell out", extrapolate, 15.0, 5.0, true, 2.6},
        {"extrapolate: past one cell", extrapolate, 15.1, 5.0, false, 2.61},
        {"extrapolate: far out", extrapolate, 500.0, 5.0, false, 51.1},
    };
    for (const OutsideCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const HeightMap grid = LoadWith(kGridFile, c.Outside);
        EXPECT_EQ(grid.Covers(c.X, c.Y), c.Covered);
        // The correction is asked for even where Covers has just said no. It has to return a
        // finite height there and not throw, or the refused rows could not be checked.
        EXPECT_NEAR(static_cast<double>(grid.Correction(c.X, c.Y)), c.Height, 1e-12);
    }
}

// The scattered points lie on the grid's plane, so the expected heights follow from the same
// formula: 0.4 + 0.12 + 1 = 1.52 at (4, 6). The distance is now taken to the hull: 0.3 out is
// within the margin and gets the edge's 1.1, while 0.7 out is refused.
TEST(MapOutside, TheTriangulationClampsToItsHull) {
    const HeightMap refused = LoadWith(kScatteredFile, OutsidePolicy::Refuse);
    EXPECT_TRUE(refused.Covers(4.0, 6.0));
    EXPECT_NEAR(static_cast<double>(refused.Correction(4.0, 6.0)), 1.52, 1e-12);
    EXPECT_TRUE(refused.Covers(-0.3, 5.0));
    EXPECT_NEAR(static_cast<double>(refused.Correction(-0.3, 5.0)), 1.1, 1e-12);
    EXPECT_FALSE(refused.Covers(-0.7, 5.0));
    const HeightMap clamped = LoadWith(kScatteredFile, OutsidePolicy::Clamp);
    EXPECT_TRUE(clamped.Covers(-40.0, 5.0));
    EXPECT_NEAR(static_cast<double>(clamped.Correction(-40.0, 5.0)), 1.1, 1e-12);
    // The slope runs on past the hull: -0.1 + 0.1 + 1 = 1.0 at (-1, 5), where clamping would give
    // the edge's 1.1.
    const HeightMap extrapolated = LoadWith(kScatteredFile, OutsidePolicy::Extrapolate);
    EXPECT_NEAR(static_cast<double>(extrapolated.Correction(-1.0, 5.0)), 1.0, 1e-12);
}

// Reference is the probed height at the chosen zero point. For the point (5, 10) it is 0.5 + 0.2 +
// 1 = 1.7, and that constant comes off the whole map.
TEST(MapZero, EachChoiceSetsWhereTheCorrectionIsZero) {
    struct Case {
        const char* Name;
        const char* File;
        MapZero Zero;
        double ZeroX;
        double ZeroY;
        double Reference;  // the height taken away
        const char* Text;
    };
    // The square of offOrigin starts at (2, 2), nearly 3 mm from the program origin, so the
    // automatic choice cannot use the origin. In the Candle map the origin is inside, with height
    // 0.5, but the first probe at (10, 10) has height 0. Taking the origin by mistake would
    // therefore show as a reference of 0.5 instead of 0.
    const char* const offOrigin = "x y z\n2 2 1\n12 2 2\n12 12 2.2\n2 12 1.2\n";
    const char* const candle = "candle map v3\n0;0;10;10\n10;10\n2;2;-1;1;100\n0;0;0\n0.5;0.7\n0.1;0\n";
    const Case cases[] = {
        {"absolute", kGridFile, MapZero::Absolute, 0.0, 0.0, 0.0, "absolute, heights as probed"},
        {"first probe", kGridFile, MapZero::FirstProbe, 0.0, 0.0, 1.0,
         "Z at X0.000 Y0.000 is 0, first probe"},
        {"a point", kGridFile, MapZero::Point, 5.0, 10.0, 1.7, "Z at X5.000 Y10.000 is 0, as given"},
        {"automatic: the origin inside the map", kGridFile, MapZero::Automatic, 0.0, 0.0, 1.0,
         "Z at X0.000 Y0.000 is 0, program origin"},
        {"automatic: the origin outside, so the first probe", offOrigin, MapZero::Automatic, 0.0, 0.0, 1.0,
         "Z at X2.000 Y2.000 is 0, first probe"},
        {"automatic: a Candle map counts from its first probe", candle, MapZero::Automatic, 0.0, 0.0, 0.0,
         "Z at X10.000 Y10.000 is 0, first probe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HeightMapSettings settings;
        settings.Zero = c.Zero;
        // These are set for each case, but the automatic case off the origin still reports X2 Y2,
        // so the 0, 0 given here does not override its choice.
        settings.ZeroX = c.ZeroX;
        settings.ZeroY = c.ZeroY;
        const HeightMap map = HeightMap::Load(c.File, "map", settings);
        EXPECT_EQ(map.ZeroText(), c.Text);
        // Surface gives the heights before the zero is taken away, which is why the reference is
        // subtracted here by hand. For offOrigin that is 1.96 - 1 = 0.96 at (10, 10).
        EXPECT_NEAR(static_cast<double>(map.Correction(10.0, 10.0)),
                    map.Surface().Height(10.0, 10.0) - c.Reference, 1e-12);
    }
    // A zero 10 mm beyond the edge has no probed height to take away. The load itself must fail,
    // before anyone can ask the map for a correction.
    HeightMapSettings outside;
    outside.Zero = MapZero::Point;
    outside.ZeroX = 20.0;
    EXPECT_THROW(HeightMap::Load(kGridFile, "map", outside), HeightMapError);
}

// The conversion works in both directions: the position goes from program units into the map's,
// and the height comes back the other way. Converting just one of them would still give a
// plausible number, so both are tested at a point where the slope matters.
TEST(MapUnits, AMapIsConvertedIntoTheProgramsUnitsNeverMixed) {
    HeightMapSettings settings;
    settings.Zero = MapZero::Absolute;
    const HeightMap millimetres = HeightMap::Load(kGridFile, "map", settings);
    // An inch program at X 0.2 in lies at 5.08 mm; its correction comes back in inches.
    const HeightMap forInches = millimetres.ForProgramUnits(LengthUnits::Inches);
    EXPECT_NEAR(static_cast<double>(forInches.Correction(0.2L, 0.0L)), (1.0 + 0.1 * 5.08) / 25.4, 1e-12);
    // The step limit is a length too and must be converted with the rest: one 5 mm cell is about
    // 0.197 in.
    EXPECT_NEAR(static_cast<double>(forInches.MaxStepLength()), 5.0 / 25.4, 1e-12);
    EXPECT_FALSE(forInches.Covers(0.5L, 0.0L));  // 12.7 mm: beyond the map and its margin
    // The comparison is exact because a program without units must get the map's own numbers with
    // no factor applied.
    EXPECT_EQ(millimetres.ForProgramUnits(LengthUnits::NotSet).Correction(5.0L, 0.0L),
              millimetres.Correction(5.0L, 0.0L));

    // From here the same file is read as inches. The setting stays in force for the Candle load at
    // the end, and it is what makes that load throw.
    settings.Units = MapUnits::Inches;
    const HeightMap inches = HeightMap::Load(kGridFile, "map", settings);
    // The way back: 127 mm is 5 in, the plane gives 1.5 in there, and 1.5 x 25.4 = 38.1 mm is
    // returned.
    EXPECT_NEAR(
        static_cast<double>(inches.ForProgramUnits(LengthUnits::Millimetres).Correction(127.0L, 0.0L)),
        1.5 * 25.4, 1e-9);
    // A Candle map is in millimetres; asking for inches is a mistake, not a conversion.
    const char* const candle = "candle map v3\n0;0;10;10\n0;0\n2;2;-1;1;100\n0;0;0\n0;0\n0;0\n";
    EXPECT_THROW(HeightMap::Load(candle, "board.map", settings), HeightMapError);
}

// The grid has 3 x 2 nodes but five probes; column 1 of row 1 is absent. Bilinear cells need all
// four corners, so the load refuses the grid unless the caller asks for triangles between the
// points that do exist.
TEST(MapGrid, MissingCellsAreRefusedUnlessTheProbedPointsAreTriangulated) {
    const char* const holed =
        "<heightmap MinX=\"0\" MinY=\"0\" MaxX=\"10\" MaxY=\"10\" SizeX=\"3\" SizeY=\"2\">\n"
        "<point X=\"0\" Y=\"0\">0</point>\n<point X=\"1\" Y=\"0\">0.1</point>\n"
        "<point X=\"2\" Y=\"0\">0.2</point>\n<point X=\"0\" Y=\"1\">0.3</point>\n"
        "<point X=\"2\" Y=\"1\">0.5</point>\n</heightmap>\n";
    HeightMapSettings settings;
    try {
        HeightMap::Load(holed, "board.hmap", settings);
        // Without this line a load that succeeds would leave the try block quietly and the first
        // half of the test would pass.
        ADD_FAILURE() << "a grid with a hole was taken";
    } catch (const HeightMapError& error) {
        EXPECT_EQ(error.Lines(), std::vector<std::int32_t>{5});
        EXPECT_NE(std::string(error.what()).find("1 cells without a probe"), std::string::npos)
            << error.what();
        // The message also has to name the way out, which the second half of the test then takes.
        EXPECT_NE(std::string(error.what()).find("triangulated surface"), std::string::npos);
    }
    settings.Triangulate = true;
    const HeightMap triangulated = HeightMap::Load(holed, "board.hmap", settings);
    // Five and not six: the hole is bridged by triangles, and no made-up point is counted as a
    // probe.
    EXPECT_EQ(triangulated.Statistics().Points, 5u);
    EXPECT_NE(triangulated.Statistics().Layout.find("triangulation"), std::string::npos);
}

}  // namespace
}  // namespace velmora
