// The probe-file readers: one table of tiny files per format, read by content (never by name),
// and one table of faulty files whose message must name the file and the right lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heightmap/HeightMapError.h"
#include "heightmap/HeightMapFile.h"

namespace velmora {
namespace {

// Checking the last point with its line covers a good deal at once: the order of reading, the
// conversion of grid indices to positions, and the counting of header, blank and comment lines.
struct ReadCase {
    const char* Name;
    std::string Text;
    MapFormat Format;
    std::size_t Points;
    ProbePoint Last;  // the last point read, with its line
    bool Gridded;
    bool ZRelativeToFirst;
    bool UnitsStored;
};

// UGS and plain files both have three bare columns and differ just in the order of their points.
// With X as the outer loop the file is a UGS grid; with Y outer it is plain points and not
// gridded. A change to one format's detection can therefore take files away from another.
TEST(MapReaders, EachFormatIsFoundByItsContentAndRead) {
    const ReadCase cases[] = {
        {"bCNC probe, rows apart by blank lines",
         "0 10 2\n0 5 2\n-1 1 100\n0 0 0.1\n10 0 0.2\n\n0 5 0.3\n10 5 0.45\n\n",
         MapFormat::BcncProbe,
         4,
         {10.0, 5.0, 0.45, 8},
         true,
         false,
         false},
        {"bCNC probe in %g with exponents and no blank lines",
         "0 1e1 2\n0 5 2\n-1 1 100\n0 0 1e-05\n10 0 2e-05\n0 5 3e-05\n10 5 -4.5e-05\n",
         MapFormat::BcncProbe,
         4,
         {10.0, 5.0, -4.5e-05, 7},
         true,
         false,
         false},
        {"OpenCNCPilot hmap, indices to positions",
         "<?xml version=\"1.0\"?>\n<heightmap MinX=\"0\" MinY=\"-5\" MaxX=\"20\" MaxY=\"5\" SizeX=\"3\" "
         "SizeY=\"2\">\n  <point X=\"0\" Y=\"0\">0.1</point>\n  <point X=\"1\" Y=\"0\">0.2</point>\n"
         "  <point X=\"2\" Y=\"0\">0.3</point>\n  <point X=\"0\" Y=\"1\">0.4</point>\n"
         "  <point X=\"1\" Y=\"1\">0.5</point>\n  <point X=\"2\" Y=\"1\">-0.6</point>\n</heightmap>\n",
         MapFormat::OpenCncPilotMap,
         6,
         {20.0, 5.0, -0.6, 8},
         true,
         false,
         false},
        {"Candle map, CR LF, lowest Y first",
         "Candle map v3\r\n0;0;10;4\r\n0;0\r\n3;2;-1;1;100\r\n0;0;0\r\n0;0.1;0.2\r\n0.3;0.4;-0.5\r\n",
         MapFormat::CandleMap,
         6,
         {10.0, 4.0, -0.5, 7},
         true,
         true,
         true},
        {"UGS xyz, X outer and Y inner, last row closer",
         "0 0 0.1\n0 5 0.2\n0 7 0.3\n10 0 0.4\n10 5 0.5\n10 7 0.6\n",
         MapFormat::UgsXyz,
         6,
         {10.0, 7.0, 0.6, 6},
         true,
         false,
         false},
        {"LinuxCNC probe log, nine numbers",
         "1.000000 2.000000 -0.100000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "5.000000 2.000000 -0.200000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "3.000000 6.000000 -0.300000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n",
         MapFormat::ProbeLog,
         3,
         {3.0, 6.0, -0.3, 3},
         false,
         false,
         false},
        {"plain x,y,z with a header line and comments",
         "x,y,z\n# probed on the left vice\n0,0,0.1\n; a remark\n3,1,0.2\n1,4,0.3\n",
         MapFormat::PlainXyz,
         3,
         {1.0, 4.0, 0.3, 6},
         false,
         false,
         false},
        {"plain x y z, Y outer: not the UGS layout",
         "0 0 0.1\n10 0 0.2\n0 5 0.3\n10 5 0.4\n",
         MapFormat::PlainXyz,
         4,
         {10.0, 5.0, 0.4, 4},
         false,
         false,
         false},
        {"plain points ending in blank lines are not taken for bCNC rows",
         "0 0 5\n4 0 5\n0 4 5\n4 4 5\n\n\n",
         MapFormat::PlainXyz,
         4,
         {4.0, 4.0, 5.0, 4},
         false,
         false,
         false},
        {"the same point probed twice with the same height is kept once",
         "0 0 0.1\n4 0 0.2\n0 0 0.1\n0 4 0.3\n",
         MapFormat::PlainXyz,
         3,
         {0.0, 4.0, 0.3, 4},
         false,
         false,
         false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same neutral name is passed for each case, so the format can come from nothing but
        // the text.
        const ProbeData data = ReadProbeFile(c.Text, "probe.txt");
        EXPECT_EQ(data.Format, c.Format);
        // This has to stop the test on a mismatch, because back() on an empty vector is undefined.
        ASSERT_EQ(data.Points.size(), c.Points);
        const ProbePoint& last = data.Points.back();
        // Grid positions come out of a division and a multiplication, so a few units in the last
        // place are allowed here, while the line number below must match exactly.
        EXPECT_DOUBLE_EQ(last.X, c.Last.X);
        EXPECT_DOUBLE_EQ(last.Y, c.Last.Y);
        EXPECT_DOUBLE_EQ(last.Z, c.Last.Z);
        EXPECT_EQ(last.Line, c.Last.Line);
        EXPECT_EQ(data.Gridded, c.Gridded);
        // Candle is the one format in the table that sets this flag and the next: its heights
        // count from its first probe, and its unit is fixed by the format, so a caller must not
        // choose another.
        EXPECT_EQ(data.ZRelativeToFirst, c.ZRelativeToFirst);
        EXPECT_EQ(data.UnitsStored, c.UnitsStored);
    }
}

// The first probe is at (-5, 5), but the rows are stored from the lowest Y, so the list of points
// begins at (-5, -5). Taking the first point of the list as the first probe would give the wrong Y
// and, with it, the wrong height as zero.
TEST(MapReaders, CandleNamesItsFirstProbeApartFromThePoints) {
    const ProbeData data =
        ReadProbeFile("candle map v3\n-5;-5;10;10\n-5;5\n2;2;-1;1;100\n0;0;0\n0;0\n0;0\n", "board.map");
    // The flag is needed beside the coordinates because 0, 0 is itself a valid first probe.
    EXPECT_TRUE(data.HasFirstProbe);
    EXPECT_DOUBLE_EQ(data.FirstProbeX, -5.0);
    EXPECT_DOUBLE_EQ(data.FirstProbeY, 5.0);
}

// Lines is empty where the fault belongs to the whole file and no single line can be blamed. Says
// is a part of the message, so the wording around it may change freely.
struct FaultCase {
    const char* Name;
    std::string Text;
    std::vector<std::int32_t> Lines;
    const char* Says;
};

// A conflict between two lines must name both, in file order, so that the user can decide which
// probe to keep. A count that falls short names none: a bCNC header of 2 x 2 promises 4 points,
// and with 3 present any line named would mislead.
TEST(MapReaders, AFaultyFileNamesItselfAndTheLinesAtFault) {
    const FaultCase cases[] = {
        {"not a number", "0 0 0\n1 0 abc\n0 1 0\n", {2}, "probe.txt, line 2: \"abc\" is not a number."},
        {"NaN from a failed probe", "0 0 0\n1 0 nan\n0 1 0\n", {2}, "NaN"},
        {"fewer than three points", "0 0 0\n1 1 1\n", {}, "at least 3 probe points, the file holds 2"},
        {"the same X-Y with two heights",
         "0 0 0\n1 0 1\n0 0 0.5\n0 1 0\n",
         {1, 3},
         "probe.txt, lines 1 and 3: the same X-Y is probed twice with different heights."},
        {"a line with a missing column", "0 0 0\n1 0\n0 1 0\n", {2}, "3 numbers (x y z) expected, 2 found"},
        {"a probe log line with eight numbers",
         "1 2 3 0 0 0 0 0 0\n1 3 3 0 0 0 0 0\n2 2 3 0 0 0 0 0 0\n",
         {2},
         "9 numbers"},
        {"a bCNC file that holds fewer points than its header",
         "0 10 2\n0 5 2\n-1 1 100\n0 0 0.1\n10 0 0.2\n\n0 5 0.3\n",
         {},
         "promises 2 x 2 points, the file holds 3"},
        {"a bCNC header count that is no count",
         "0 10 2.5\n0 5 2\n-1 1 100\n0 0 0\n\n0 5 0\n",
         {1},
         "not a count"},
        {"an hmap index outside its grid",
         "<heightmap MinX=\"0\" MinY=\"0\" MaxX=\"1\" MaxY=\"1\" SizeX=\"2\" SizeY=\"2\">\n"
         "<point X=\"2\" Y=\"0\">0</point>\n</heightmap>\n",
         {2},
         "outside SizeX x SizeY"},
        {"an hmap grid point given twice",
         "<heightmap MinX=\"0\" MinY=\"0\" MaxX=\"1\" MaxY=\"1\" SizeX=\"2\" SizeY=\"2\">\n"
         "<point X=\"1\" Y=\"0\">0</point>\n<point X=\"1\" Y=\"0\">0.1</point>\n</heightmap>\n",
         {2, 3},
         "the same grid point is given twice"},
        {"an hmap without its grid size",
         "<heightmap MinX=\"0\" MinY=\"0\" MaxX=\"1\" MaxY=\"1\" SizeX=\"2\">\n</heightmap>\n",
         {1},
         "the attribute SizeY is missing"},
        {"a Candle row one value short",
         "candle map v3\n0;0;10;4\n0;0\n3;2;-1;1;100\n0;0;0\n0;0.1;0.2\n0.3;0.4\n",
         {7},
         "a row: 3 values expected, 2 found"},
        {"a Candle map missing a row",
         "candle map v3\n0;0;10;4\n0;0\n3;2;-1;1;100\n0;0;0\n0;0.1;0.2\n",
         {},
         "the grid has 2 rows, the file holds 1"},
        {"a number beyond any machine", "0 0 0\n1 0 1e300\n0 1 0\n", {2}, "beyond any machine's reach"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The try block is inside the loop so that one file read without complaint is recorded and
        // the remaining cases still run.
        try {
            ReadProbeFile(c.Text, "probe.txt");
            ADD_FAILURE() << "read without complaint";
        } catch (const HeightMapError& error) {
            // File and lines are held as data apart from the text, so a caller can use them
            // without taking the message to pieces.
            EXPECT_EQ(error.File(), "probe.txt");
            // The whole list is compared, so an extra line, a missing one or a different order
            // fails.
            EXPECT_EQ(error.Lines(), c.Lines);
            // The full message is printed on a mismatch, since a failed search alone would show
            // only a position.
            EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace velmora
