// velmora-cli as a user meets it: its commands, its numbers held as the window's fields hold
// them, and its refusals (one line, status 2, no output file touched).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "files/ProgramFile.h"
#include "support/OrdinaryUser.h"
#include "support/RunProcess.h"

namespace velmora {
namespace {

using test::RunProcess;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace fs = std::filesystem;

test::ProcessResult Cli(const std::vector<std::string>& arguments, const std::string& folder = {}) {
    return RunProcess(VELMORA_CLI, arguments, folder);
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFileAtomically(Program, "(Cut)\r\nG0 Z1\r\nG1 Z-1 F100\r\nG1 X3 Y4\r\nG0 Z1\r\n");
    }
    std::vector<std::string> Warp(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"warp", Program});
        const auto result = Cli(arguments);
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        return SplitLines(result.Out);
    }

    test::TemporaryFolder Folder;
    std::string Program = Folder.File("part.ngc");
};

TEST_F(CliTest, ParseShowsTheTestingReport) {
    const auto result = Cli({"parse", "N82120G1X4.5743Y5.1650Z-0.2937F100.0"});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_THAT(result.Out, EndsWith("Rebuilt Line : N82120G1X4.5743Y5.1650Z-0.2937F100\n"));
    EXPECT_THAT(result.Out, StartsWith("N Text : 82120 \nG Text : 1 \n"));
}

TEST_F(CliTest, EvalGivesTheWarpedDepthWithSixDecimals) {
    struct Case {
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {{"eval", "--", "2.5", "0", "0"}, "-0.292893\n"},  // the default dome
        {{"eval", "--model", "1", "--", "2", "2", "0"}, "-0.246210\n"},
        {{"eval", "--model", "Scale & Shift", "--param", "Z Scale factor=2", "--param", "Z Shift=-0.1", "--",
          "7", "-8", "-0.5"},
         "-1.100000\n"},
        {{"eval", "--model", "Plane 1", "--", "-1", "-0.5", "0"}, "-0.750000\n"},
        // As given: the factor is not rounded to a field's three decimals.
        {{"eval", "--model", "0", "--param", "Z Scale factor=0.333333", "--", "0", "0", "3"}, "0.999999\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto result = Cli(c.arguments);
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_EQ(result.Out, c.expected);
    }
}

TEST_F(CliTest, ModelsListsEveryModelWithItsDefaults) {
    const auto result = Cli({"models"});
    EXPECT_EQ(result.ExitStatus, 0);
    for (const char* name :
         {"0  Scale & Shift", "3  Elliptical Dome", "8  Rectangular Frame", "9  Height Map"}) {
        EXPECT_THAT(result.Out, HasSubstr(name));
    }
    EXPECT_THAT(result.Out, HasSubstr("     Slope along X = 0.500\n"));
}

TEST_F(CliTest, NumbersAreHeldAsTheWindowsFieldsHoldThem) {
    struct Case {
        std::vector<std::string> arguments;
        const char* headerLine;
    };
    const Case cases[] = {
        {{}, "( X-Y Accuracy = 0.010 )"},
        {{"--accuracy", "1"}, "( X-Y Accuracy = 1.000 )"},
        {{"--accuracy", "1e-3"}, "( X-Y Accuracy = 0.001 )"},
        {{"--threshold", "-100"}, "( Warp Threshold = -100.000 )"},
        {{"--passes", "2.46"}, "( Passes = 2.50 )"},
        {{"--skew", "45"}, "( X-Y Skewed by 45.000 degrees CCW )"},
        {{"--skew", "-2.5"}, "( X-Y Skewed by -2.500 degrees CCW )"},
        {{"--param", "X Radius=2.34567"}, "(             X Radius = 2.346 )"},
        {{"--param", "dZ=1e1"}, "(             dZ = 10.000 )"},
        {{"--model", "Plane 1"}, "(             Slope along Y = 0.500 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerLine);
        EXPECT_THAT(Warp(c.arguments), Contains(c.headerLine));
    }
    // The field's three decimals reach the surface too, not only the header: a radius typed as
    // 4.9996 is the radius 5.000.
    EXPECT_EQ(Warp({"--param", "X Radius=4.9996", "--no-verbose"}),
              Warp({"--param", "X Radius=5", "--no-verbose"}));
}

TEST_F(CliTest, SegmentsChooseWhatIsWarped) {
    WriteFileAtomically(Program, "(A)\nG1 Z-1\n(B)\nG1 Z-1\n");
    struct Case {
        const char* segments;
        int warpedLines;  // steps at Z -2 under the default dome's rim? use Scale & Shift instead
    };
    for (const Case c :
         {Case{"all", 2}, Case{"none", 0}, Case{"2", 1}, Case{"3", 1}, Case{"2,3", 2}, Case{"2-3", 2}}) {
        SCOPED_TRACE(c.segments);
        const auto output = Warp({"--model", "0", "--param", "Z Scale factor=2", "--segments", c.segments});
        EXPECT_EQ(std::count(output.begin(), output.end(), "G1Z-2.0000"), c.warpedLines);
    }
}

TEST_F(CliTest, RelativeInputIsNamedFromTheCurrentFolder) {
    fs::create_directory(Folder.File("sub"));
    const auto result = Cli({"warp", "sub/../part.ngc"}, Folder.Path());
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_THAT(SplitLines(result.Out),
                Contains(" ( G-code loaded from : " + Folder.Path() + "/sub/../part.ngc )"));
}

TEST_F(CliTest, OutputFileHoldsExactlyWhatStandardOutputShows) {
    const auto toStdout = Cli({"warp", Program, "--passes", "2"});
    const auto toFile = Cli({"warp", Program, "--passes", "2", "-o", Folder.File("out.ngc")});
    ASSERT_EQ(toFile.ExitStatus, 0);
    EXPECT_EQ(toFile.Out, "");
    EXPECT_EQ(ReadFileBytes(Folder.File("out.ngc")), toStdout.Out);
    EXPECT_EQ(toFile.Err, toStdout.Err);
    // Appended, not `"\n" + std::to_string(...)`: GCC 12 at -O3 takes that for an overlapping copy.
    const std::string count = std::string("\n").append(std::to_string(SplitLines(toStdout.Out).size()));
    EXPECT_THAT(toFile.Err, HasSubstr(count + " lines created\n"));
}

TEST_F(CliTest, MistakesAreOneLineWithStatusTwoAndLeaveTheOutputAlone) {
    const std::string output = Folder.File("keep.ngc");
    const std::string missing = Folder.File("missing.ngc");
    struct Case {
        std::vector<std::string> arguments;
        const char* named;  // what the message must name
    };
    const Case cases[] = {
        {{"warp", missing}, "missing.ngc"},
        {{"warp", Folder.Path()}, Folder.Path().c_str()},
        {{"warp", Program, "--model", "Hyperbolic Paraboloid"}, "Hyperbolic Paraboloid"},
        {{"warp", Program, "--model", "10"}, "\"10\""},
        {{"warp", Program, "--model", "9"}, "--model \"Height Map\" needs --height-map"},
        // A wrong name lists the model's names, as they must be typed.
        {{"warp", Program, "--param", "Radius=2"},
         "has no parameter \"Radius\"; its parameters are \"X centre\", \"Y centre\", \"X Radius\", "
         "\"Y Radius\", \"dZ\", \"N\"."},
        {{"warp", Program, "--param", "X Radius"}, "X Radius"},
        {{"warp", Program, "--model", "Plane 1", "--param", "X Radius=2"}, "Plane 1"},
        {{"warp", Program, "--accuracy", "fine"}, "--accuracy"},
        {{"warp", Program, "--skew", "2.5x"}, "--skew"},
        {{"warp", Program, "--passes", "1,5"}, "--passes"},
        {{"warp", Program, "--segments", "1-"}, "--segments"},
        {{"warp", Program, "--segments", "3-1"}, "--segments"},
        // Numbers outside a field's range are refused, naming the range, not taken to its end.
        {{"warp", Program, "--skew", "1e39"}, "--skew: 1e39 is outside -45.000 to 45.000."},
        {{"warp", Program, "--skew", "-90"}, "--skew: -90 is outside -45.000 to 45.000."},
        {{"warp", Program, "--accuracy", "1e39"}, "--accuracy: 1e39 is outside 0.001 to 1.000."},
        {{"warp", Program, "--accuracy", "-0.5"}, "--accuracy: -0.5 is outside 0.001 to 1.000."},
        {{"warp", Program, "--threshold", "-250"}, "--threshold: -250 is outside -100.000 to 100.000."},
        {{"warp", Program, "--passes", "1e9"}, "--passes: 1e9 is outside 1.0 to 100.0."},
        {{"warp", Program, "--segments", "999999999999"},
         "there is no segment 999999999999; the program has 2"},
        {{"warp", Program, "--segments", "2,3-40"}, "there is no segment 40"},
        {{"warp", Program, "--fast"}, "--fast"},
        {{"eval", "1", "2"}, "X Y Z"},
        {{"eval", "--", "1", "two", "3"}, "two"},
        {{"frobnicate"}, "frobnicate"},
        // check takes the warp's model and settings only with a model, and holds them as warp does.
        {{"check", Program, "--param", "Z Shift=1"}, "--param: give --model too"},
        {{"check", Program, "--threshold", "1"}, "--threshold: give --model too"},
        {{"check", Program, "--model", "0", "--passes", "0"}, "--passes: 0 is outside 1.0 to 100.0."},
        {{"check", Program, "--model", "Hyperbolic Paraboloid"}, "Hyperbolic Paraboloid"},
        {{"check", missing, "--model", "0"}, "missing.ngc"},
    };
    WriteFileAtomically(output, "precious\r\n");
    for (Case c : cases) {
        SCOPED_TRACE(c.named);
        if (c.arguments.front() == "warp") {
            c.arguments.insert(c.arguments.end(), {"-o", output});
        }
        const auto result = Cli(c.arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_THAT(result.Err, StartsWith("velmora-cli: "));
        EXPECT_THAT(result.Err, HasSubstr(c.named));
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1);
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(ReadFileBytes(output), "precious\r\n");
    }
    EXPECT_EQ(fs::directory_iterator(Folder.Path()) == fs::directory_iterator(), false);
    EXPECT_FALSE(fs::exists(Folder.File("new.ngc")));
    EXPECT_EQ(Cli({"warp", missing, "-o", Folder.File("new.ngc")}).ExitStatus, 2);
    EXPECT_FALSE(fs::exists(Folder.File("new.ngc")));
}

// An empty output name is a mistake, not a wish for standard output.
// A project gives the program and the settings as the options would; an option given as well wins.
TEST_F(CliTest, WarpReadsAProject) {
    const std::string project = Folder.File("part.json");
    WriteFileAtomically(project, R"({"source": "part.ngc", "model": "Scale & Shift",
        "parameters": {"Z Shift": -0.5}, "accuracy": 0.5, "passes": 2, "segments": [2], "verbose": false})");
    const auto fromProject = Cli({"warp", "--project", project});
    EXPECT_EQ(fromProject.ExitStatus, 0) << fromProject.Err;
    const auto fromOptions = Cli({"warp", Program, "--model", "Scale & Shift", "--param", "Z Shift=-0.5",
                                  "--accuracy", "0.5", "--passes", "2", "--segments", "2", "--no-verbose"});
    EXPECT_EQ(fromProject.Out, fromOptions.Out);
    EXPECT_THAT(fromProject.Out, HasSubstr("( Passes = 2.00 )")) << fromProject.Out;

    const auto overridden = Cli({"warp", "--project", project, "--accuracy", "0.1", "--segments", "none"});
    EXPECT_EQ(overridden.Out,
              Cli({"warp", Program, "--model", "Scale & Shift", "--param", "Z Shift=-0.5", "--accuracy",
                   "0.1", "--passes", "2", "--segments", "none", "--no-verbose"})
                  .Out);
}

TEST_F(CliTest, ABadProjectIsOneLineAndWritesNothing) {
    const std::string output = Folder.File("keep.ngc");
    WriteFileAtomically(output, "precious\r\n");
    const struct {
        const char* Text;
        const char* Says;
    } cases[] = {
        {R"({"source": "part.ngc", "acuracy": 0.5})", "unknown key \"acuracy\""},
        {R"({"source": "part.ngc", "passes": "two"})", "\"passes\" must be a number"},
        {R"({"model": "Plane 1"})", "names no program"},
        {R"({"source": "missing.ngc"})", "missing.ngc"},
    };
    const std::string project = Folder.File("bad.json");
    for (const auto& c : cases) {
        WriteFileAtomically(project, c.Text);
        const auto result = Cli({"warp", "--project", project, "-o", output});
        EXPECT_EQ(result.ExitStatus, 2) << c.Text;
        EXPECT_THAT(result.Err, StartsWith("velmora-cli: "));
        EXPECT_THAT(result.Err, HasSubstr(c.Says));
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
        EXPECT_EQ(ReadFileBytes(output), "precious\r\n");
    }
    EXPECT_THAT(Cli({"warp"}).Err, HasSubstr("give the program to warp, or --project FILE"));
}

TEST_F(CliTest, AnEmptyOutputNameIsRefused) {
    const auto result = Cli({"warp", Program, "-o", ""});
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Err, "velmora-cli: --output: the file name is empty.\n");
    EXPECT_EQ(result.Out, "");
}

// With the current folder gone, a relative input cannot be named in full: one line, status 2.
TEST_F(CliTest, AMissingCurrentFolderIsAClearMistake) {
    fs::create_directory(Folder.File("gone"));
    const auto result =
        RunProcess("/bin/sh", {"-c", "cd gone && rmdir ../gone && exec \"$0\" warp ../part.ngc", VELMORA_CLI},
                   Folder.Path());
    EXPECT_EQ(result.ExitStatus, 2) << result.Err;
    EXPECT_THAT(result.Err, StartsWith("velmora-cli: ../part.ngc: cannot name the file in full"));
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1);
    EXPECT_EQ(result.Out, "");
}

TEST_F(CliTest, WriteIntoAMissingFolderFailsCleanly) {
    const auto result = Cli({"warp", Program, "-o", Folder.File("no/such/folder/out.ngc")});
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_THAT(result.Err, HasSubstr("no/such/folder/out.ngc"));
}

// Any name that leads to the program itself is refused before anything is read or written: the
// output would replace its own source.
TEST_F(CliTest, AnOutputThatIsTheInputIsRefused) {
    const std::string source = ReadFileBytes(Program);
    fs::create_symlink("part.ngc", Folder.File("link.ngc"));
    fs::create_hard_link(Program, Folder.File("hard.ngc"));
    fs::create_directory(Folder.File("sub"));
    struct Case {
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {Program, Program},       {"part.ngc", "./part.ngc"},
        {"part.ngc", Program},    {"part.ngc", "sub/../part.ngc"},
        {"part.ngc", "link.ngc"}, {"link.ngc", "part.ngc"},
        {"part.ngc", "hard.ngc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " -o " + c.output);
        const auto result = Cli({"warp", c.input, "-o", c.output}, Folder.Path());
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Err, "velmora-cli: Cannot warp \"" + c.input + "\" into \"" + c.output +
                                  "\": input and output are the same file.\n");
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(ReadFileBytes(Program), source);
        EXPECT_TRUE(fs::is_symlink(Folder.File("link.ngc")));
        EXPECT_TRUE(fs::equivalent(Program, Folder.File("hard.ngc")));
    }
    // A name of its own is written as ever.
    EXPECT_EQ(Cli({"warp", "part.ngc", "-o", "sub/part.ngc"}, Folder.Path()).ExitStatus, 0);
    EXPECT_EQ(ReadFileBytes(Program), source);
}

// The folder is the user's own, so a rename over the file would be allowed; the file's mode is
// what refuses the write. Under root, velmora-cli runs as nobody.
TEST_F(CliTest, AReadOnlyOutputIsRefusedAndLeftWhole) {
    test::GiveToOrdinaryUser(Folder.Path());
    const std::string output = Folder.File("out.ngc");
    WriteFileAtomically(output, "precious\r\n");
    test::GiveToOrdinaryUser(output);
    ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
    const auto reachable =
        test::AsOrdinaryUser([&] { return std::to_string(::access(Folder.Path().c_str(), W_OK | X_OK)); });
    if (!reachable || *reachable != "0") {
        GTEST_SKIP() << "needs an ordinary user, or root that may become nobody (uid 65534) and a "
                        "temporary folder that nobody can reach";
    }
    const auto refused = test::RunProcessAsOrdinaryUser(VELMORA_CLI, {"warp", Program, "-o", output});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ExitStatus, 2);
    ASSERT_THAT(refused->Err, EndsWith("\n"));
    EXPECT_EQ(SplitLines(refused->Err).back(),
              "velmora-cli: Cannot write \"" + output + "\": Permission denied.");
    EXPECT_EQ(refused->Out, "");
    EXPECT_EQ(ReadFileBytes(output), "precious\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(output.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);

    // The same user may write a new file beside it.
    const auto written =
        test::RunProcessAsOrdinaryUser(VELMORA_CLI, {"warp", Program, "-o", Folder.File("new.ngc")});
    ASSERT_TRUE(written);
    EXPECT_EQ(written->ExitStatus, 0) << written->Err;
    EXPECT_EQ(ReadFileBytes(Folder.File("new.ngc")), Cli({"warp", Program}).Out);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path()), fs::directory_iterator()), 3);
}

TEST_F(CliTest, EveryCommandHasHelp) {
    for (const char* command : {"warp", "check", "parse", "eval", "models"}) {
        SCOPED_TRACE(command);
        const auto result = Cli({command, "--help"});
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_THAT(result.Out, HasSubstr(command));
    }
}

// A program that needs an interpreter is refused: one message naming the file, the line and what
// to do, exit status 3, and no output file, not even an existing one touched.
TEST_F(CliTest, WarpRefusesAProgramItCannotFollow) {
    WriteFileAtomically(Program, "(Cut)\r\nG0 X0 Y0 Z5\r\n#<depth> = -1\r\nG1 Z#<depth>\r\n");
    const std::string output = Folder.File("out.ngc");
    WriteFileAtomically(output, "keep me\r\n");
    const auto result = Cli({"warp", Program, "-o", output});
    EXPECT_EQ(result.ExitStatus, 3);
    EXPECT_EQ(result.Err,
              "velmora-cli: " + Program +
                  ": Velmora cannot warp this program: line 3 (#<depth> = -1): parameters and "
                  "expressions (# and [ ]) need a G-code interpreter; expand the program with one "
                  "first.\n");
    EXPECT_EQ(ReadFileBytes(output), "keep me\r\n");
    EXPECT_TRUE(Cli({"warp", Program}).Out.empty());
}

// What is kept or passed through as written is said on standard error; the output still comes.
TEST_F(CliTest, WarpWarnsOfWhatItPassesThrough) {
    WriteFileAtomically(Program, "(Cut)\r\nG28 G91 Z0\r\nG90\r\nG0 X1 Y1 Z1\r\nG1 Z-1\r\n");
    const auto result = Cli({"warp", Program});
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_THAT(result.Err, HasSubstr("velmora-cli: warning: homing moves (G28, G30): 1, passed through "
                                      "unchanged; the axes they move are unknown afterwards; line 2\n"));
    EXPECT_THAT(SplitLines(result.Out), Contains("G28 G91 Z0"));
}

TEST_F(CliTest, CheckReportsWhatTheProgramHolds) {
    struct Case {
        std::string program;
        int exitStatus;
        std::vector<std::string> lines;  // expected among the report's lines
    };
    const Case cases[] = {
        {"(Cut)\nG21 G90\nG0 X0 Y0 Z5\nG1 Z-1\nG2 X10 Y0 R5\nG3 X0 Y0 I-5 J0\nG53 G0 Z0\n",
         0,
         {"Lines: 7", "Segments: 2",
          "Moves: 4 (straight 2, arcs with I/J 1, arcs with R 1, arcs in G18/G19 0, cycle holes 0)",
          "Units: millimetres (G21); accuracy, threshold and model parameters are taken in these units",
          "  machine-coordinate moves (G53): 1, passed through unchanged; the axes they move are unknown "
          "afterwards; line 7",
          "Result: the program can be warped"}},
        {"(Cut)\nG20\nG0 X0 Y0 Z1\nG1 X1 Z-1\nG21\n",
         3,
         {"Lines: 5 (read up to line 5, which is refused)",
          "Refused: line 5 (G21): the units change after the first move; warp the inch and millimetre parts "
          "as programs of their own."}},
        // The file's own count, not the lines read before the refusal.
        {"(Cut)\nG0 X0 Y0 Z1\nO100 sub\nG1 Z-1\nG1 X5\nG1 Y5\n",
         3,
         {"Lines: 6 (read up to line 3, which is refused)"}},
        // CR LF ends and no break after the last line: still the file's own lines.
        {"(Cut)\r\nG0 X0 Y0 Z1\r\nG1 Z-1", 0, {"Lines: 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        WriteFileAtomically(Program, c.program);
        const auto result = Cli({"check", Program});
        EXPECT_EQ(result.ExitStatus, c.exitStatus) << result.Err;
        const auto lines = SplitLines(result.Out);
        EXPECT_EQ(lines.front(), "Program: " + Program);
        for (const std::string& line : c.lines) {
            EXPECT_THAT(lines, Contains(line));
        }
    }
    EXPECT_EQ(Cli({"check", Folder.File("missing.ngc")}).ExitStatus, 2);
}

// With a model, check warps the program in memory and says how the moves left at their depth clear
// the surface; without one it only reads the program.
TEST_F(CliTest, CheckWithAModelReportsTheClearance) {
    WriteFileAtomically(Program, "(Cut)\nG0 X0 Y0 Z10\nG1 Z-0.5 F100\nG1 X10\nG0 Z2\nG0 X10 Y10\nG0 Z10\n");
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> lines;  // expected among the report's lines, in this order
    };
    const Case cases[] = {
        {{"--model", "Scale & Shift", "--param", "Z Shift=3", "--accuracy", "0.5"},
         {"Result: the program can be warped",
          "Clearance: 3 moves pass below the surface, down to 1.0000 (line 5)",
          "  line 5 (G0 Z2): 1.0000 below the surface", "  line 6 (G0 X10 Y10): 1.0000 below the surface",
          "  line 7 (G0 Z10): 1.0000 below the surface",
          "Lowest clearance over the surface: -1.0000 (line 5)", "Lowest cut: 2.5000"}},
        {{"--model", "0", "--param", "Z Shift=-3"},
         {"Clearance: no move passes below the surface; the lowest clears it by 5.0000 (line 5)",
          "Lowest clearance over the surface: 5.0000 (line 5)", "Lowest cut: -3.5000"}},
        // With the threshold above every move, everything is warped and nothing is left to check.
        {{"--model", "0", "--threshold", "20"},
         {"Clearance: no move above the threshold to check",
          "Lowest clearance over the surface: none (no move above the threshold)", "Lowest cut: -0.5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> arguments = {"check", Program};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto result = Cli(arguments);
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_EQ(result.Err, "");
        const auto lines = SplitLines(result.Out);
        EXPECT_EQ(lines.front(), "Program: " + Program);
        auto from = lines.begin();
        for (const std::string& line : c.lines) {
            from = std::find(from, lines.end(), line);
            EXPECT_NE(from, lines.end()) << line;
        }
    }
    const auto plain = Cli({"check", Program});
    EXPECT_EQ(plain.ExitStatus, 0);
    EXPECT_EQ(SplitLines(plain.Out).back(), "Result: the program can be warped");
    EXPECT_THAT(plain.Out, Not(HasSubstr("Clearance")));
    // A refused program is reported as without a model, and not warped.
    WriteFileAtomically(Program, "(Cut)\nG0 X0 Y0 Z1\n#1 = 2\n");
    const auto refused = Cli({"check", Program, "--model", "0"});
    EXPECT_EQ(refused.ExitStatus, 3);
    EXPECT_EQ(refused.Out, Cli({"check", Program}).Out);
}

TEST_F(CliTest, VersionIsTheProjectsVersion) {
    const auto result = Cli({"--version"});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out, "velmora-cli " VELMORA_VERSION "\n");
    EXPECT_EQ(result.Err, "");
    // The top-level help offers it.
    EXPECT_THAT(Cli({"--help"}).Out, HasSubstr("--version"));
}

// Passes replay a segment from where the last one ended: a segment whose first move would then
// cross the part, or that changes tools, is refused with the line named, and nothing is written.
TEST(CliRealProgramsTest, PassesThatCannotBeReplayedAreRefused) {
    struct Case {
        const char* file;
        const char* line;
    };
    for (const Case c : {Case{"vcarve.ngc", "line 7 (G0 X0 Y0 Z0): pass 2 over segment 5"},
                         Case{"bear.nc", "line 1 (T1M6): passes replay segment 1"}}) {
        SCOPED_TRACE(c.file);
        const auto result = Cli({"warp", std::string(VELMORA_PROGRAMS_DIR) + "/" + c.file, "--model",
                                 "Plane 1", "--passes", "2"});
        EXPECT_EQ(result.ExitStatus, 3);
        EXPECT_THAT(result.Err, HasSubstr(c.line));
        EXPECT_TRUE(result.Out.empty());
    }
}

// Real programs from other people's CAM tools, each with settings that exercise it.
TEST(CliRealProgramsTest, WarpsEveryProgramWithoutAComplaint) {
    struct Case {
        const char* file;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"bear.nc", {"--model", "Plane 1"}},
        {"flower_mold.nc", {"--model", "Elliptical Frame", "--accuracy", "0.05", "--threshold", "0.1"}},
        {"vcarve.ngc", {"--model", "Rectangular Edgeover", "--param", "Half Width in X=2"}},
        {"la_peinture.gc",
         {"--model", "Scale & Shift", "--param", "Z Scale factor=1.5", "--accuracy", "0.5"}},
        {"wave.gcode", {"--model", "Elliptical Dome", "--param", "X Radius=50", "--param", "Y Radius=50"}},
        {"engrave.ngc", {"--model", "Rectangular Frame", "--segments", "none", "--skew", "-10"}},
        {"botomata_bottom.nc",
         {"--model", "Rectangular Roundover", "--accuracy", "0.2", "--segments", "1-40,60"}},
        {"text.ngc", {"--model", "Elliptical Edgeover", "--param", "dZ=-0.5", "--no-verbose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> arguments = {"warp", std::string(VELMORA_PROGRAMS_DIR) + "/" + c.file};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = Cli(arguments);
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_THAT(result.Err, HasSubstr(" lines created\nWarped paths have a minimum Z of : "));
        EXPECT_THAT(result.Out, StartsWith("( Warped Toolpath Output created by"));
        EXPECT_THAT(result.Out, EndsWith("\r\n"));
    }
}

}  // namespace
}  // namespace velmora
