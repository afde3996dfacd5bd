// The warp run started from the window: what the output view holds compared with velmora-cli for
// the same program and settings, the texts at the end of a run, and an abort in a long run.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "UiTestSupport.h"
#include "models/ModelCatalogue.h"
#include "ui/FloatSpin.h"
#include "ui/RecentFiles.h"

namespace {

// Segments: 1 the load comment, 2 "%", 3 the rough pass with arcs and line numbers, 4 a cut whose
// comment holds 8-bit characters, 5 moves above the threshold only, 6 the closing "%".
const std::string kProgram =
    "%\r\n"
    "(Rough pass)\r\n"
    "N10 G0 Z5\r\n"
    "N20 G0 X-3 Y-2\r\n"
    "N30 G1 Z-0.5 F300\r\n"
    "N40 G1 X3 Y-2\r\n"
    "N50 G2 X3 Y2 I0 J2\r\n"
    "N60 G1 X-3\r\n"
    "G3 X-3 Y-2 I0 J-2\r\n"
    "(Second \xe9\xa0 cut)\r\n"
    "G0 Z5\r\n"
    "G1 Z-1 F200\r\n"
    "G1 X2 Y1 M8\r\n"
    "M5\r\n"
    "G0 Z5\r\n"
    "(Lift only)\r\n"
    "G0 X0 Y0 Z10\r\n"
    "G0 X1 Z11\r\n"
    "%\r\n";

// Cuts the text at each CR LF pair. A pair at the very end adds no empty line, so "G0\r\nG1\r\n"
// gives two lines, and empty input gives none. A last piece without a line end is kept, and a lone
// "\n" does not split.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        // Steps over both characters of the pair. When the pair closes the text, start now equals
        // the size and the loop ends.
        start = end + 2;
    }
    return lines;
}

// googletest builds a new fixture for each test, so each one gets its own Folder and cannot see
// files that another test wrote there.
class WarpRunTest : public testing::Test {
  protected:
    // The returned path goes both to the window and to velmora-cli. The output header names the
    // loaded file, so the two outputs can only match byte for byte if both sides are given the
    // same path.
    QString Fixture(const QString& name, const std::string& bytes) const {
        const QString fileName = Folder.filePath(name);
        WriteBytes(fileName, bytes);
        return fileName;
    }

    // What velmora-cli warp writes for the program and options.
    std::string CliOutput(const QString& input, const QStringList& options) const {
        const CliWarpResult cli = CliWarp(input, options, Folder.filePath(QStringLiteral("cli output.ngc")));
        // A function that returns a value cannot use ASSERT, so a failed call is recorded here and
        // the comparison that follows still runs.
        EXPECT_EQ(cli.ExitCode, 0) << cli.Errors;
        return cli.Output;
    }

    // Rows count from 0, while the --segments option counts from 1: rows {2, 3} here go with "3,4"
    // there. Space toggles a tick, so the rows must be unticked beforehand. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    static void TickSegments(const TestWindow& window, const std::vector<int>& items) {
        auto* list = window.Find<QListWidget>("toolpathListCtl");
        for (const int item : items) {
            list->setCurrentRow(item);
            QTest::keyClick(list, Qt::Key_Space);
            ASSERT_EQ(list->item(item)->checkState(), Qt::Checked) << item;
        }
    }
    static void PickModel(const TestWindow& window, int slot) {
        auto* list = window.Find<QListWidget>("ZModelCtl");
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The row has to be scrolled into view for its centre to be hit.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(slot)).center());
    }
    // Through the open dialog of the Height Map page, then back to the viewer.
    static void LoadHeightMap(const TestWindow& window, const QString& fileName) {
        auto* pages = window.Find<QTabWidget>("PageControl1");
        pages->setCurrentIndex(2);
        // The answer has to be queued before the click, because the click is what opens the
        // dialog.
        window.Script->OpenAnswers.push_back(fileName);
        window.Click("LoadHeightMapCtl");
        pages->setCurrentIndex(0);
    }
    static std::string OutputBytes(const TestWindow& window) {
        // The view gives its lines without line ends. They are put back here so that the result
        // can be compared with the bytes velmora-cli wrote.
        return WithCrLf(ViewBytesLines(*window.Output()));
    }

    // The directory is removed with its contents when the fixture is destroyed.
    QTemporaryDir Folder;
};

// One set of settings expressed twice: as actions in the window and as command line options. The
// two must be changed together, or the outputs differ for a reason that has nothing to do with the
// warp.
struct CliCase {
    // Shown in the trace of a failure, and also searched for "two segments" to decide which case
    // takes the screenshots. Renaming that case can drop the pictures without any test failing.
    const char* Name;
    // Runs after the program is loaded and before the run is started.
    std::function<void(const TestWindow&)> SetUp;
    // A setting that is left out stays at its default on both sides, so the comparison also checks
    // that the defaults agree.
    QStringList Options;
};

TEST_F(WarpRunTest, OutputViewHoldsWhatTheCommandLineWrites) {
    const QString input = Fixture(QStringLiteral("part.ngc"), kProgram);
    // A probe map over the program, 5 x 5 nodes 2.5 mm apart, a warped board.
    const QString map = Fixture(QStringLiteral("board.probe"),
                                "-5 5 5\n-5 5 5\n-1 1 100\n"
                                "-5 -5 0.02\n-2.5 -5 0.031\n0 -5 0.04\n2.5 -5 0.052\n5 -5 0.06\n\n"
                                "-5 -2.5 0.01\n-2.5 -2.5 0.025\n0 -2.5 0.036\n2.5 -2.5 0.047\n5 -2.5 0.05\n\n"
                                "-5 0 0\n-2.5 0 0.012\n0 0 0.02\n2.5 0 0.03\n5 0 0.043\n\n"
                                "-5 2.5 -0.01\n-2.5 2.5 0.002\n0 2.5 0.011\n2.5 2.5 0.02\n5 2.5 0.03\n\n"
                                "-5 5 -0.02\n-2.5 5 -0.01\n0 5 0\n2.5 5 0.009\n5 5 0.015\n");
    const CliCase cases[] = {
        {"defaults with every segment ticked",
         [](const TestWindow& w) { w.Click("SelectAllSegmentsCtl"); },
         {QStringLiteral("--segments"), QStringLiteral("all")}},
        {"edited dome, passes and skew, two segments ticked",
         [](const TestWindow& w) {
             // The dome is the model in place at start. Under it Param1Ctl is "X centre" and
             // Param3Ctl is "X Radius", as the options below name them.
             w.TypeIntoField("Param1Ctl", QStringLiteral("1"));
             w.TypeIntoField("Param3Ctl", QStringLiteral("6"));
             w.TypeIntoField("AccuracyCtl", QStringLiteral("0.05"));
             w.TypeIntoField("PassesCtl", QStringLiteral("2.5"));
             w.TypeIntoField("SkewCtl", QStringLiteral("1.5"));
             TickSegments(w, {2, 3});
         },
         {QStringLiteral("--param"), QStringLiteral("X centre=1"), QStringLiteral("--param"),
          QStringLiteral("X Radius=6"), QStringLiteral("--accuracy"), QStringLiteral("0.05"),
          QStringLiteral("--passes"), QStringLiteral("2.5"), QStringLiteral("--skew"), QStringLiteral("1.5"),
          QStringLiteral("--segments"), QStringLiteral("3,4")}},
        {"scale and shift without comments, nothing ticked",
         [](const TestWindow& w) {
             // Asked whether to tick all first: run as it is.
             w.Script->ChoiceAnswers.push_back(1);
             // The model is picked before the fields are filled, because the same field stands for
             // another parameter under another model: Param1Ctl is the X centre of the dome, but
             // the Z Scale factor here.
             PickModel(w, velmora::kScaleShiftSlot);
             w.TypeIntoField("Param1Ctl", QStringLiteral("2"));
             w.TypeIntoField("Param2Ctl", QStringLiteral("-0.25"));
             w.TypeIntoField("WarpThresholdCtl", QStringLiteral("-0.2"));
             // The box starts ticked, so one click turns the comments off and matches
             // --no-verbose.
             ClickCheckBox(w.Find<QCheckBox>("VerboseCtl"));
         },
         {QStringLiteral("--model"), QStringLiteral("Scale & Shift"), QStringLiteral("--param"),
          QStringLiteral("Z Scale factor=2"), QStringLiteral("--param"), QStringLiteral("Z Shift=-0.25"),
          QStringLiteral("--threshold"), QStringLiteral("-0.2"), QStringLiteral("--no-verbose"),
          QStringLiteral("--segments"), QStringLiteral("none")}},
        {"plane in three passes with coarse steps",
         [](const TestWindow& w) {
             // This case names the model to velmora-cli by number and the others by name, so both
             // forms of --model are covered. The slot constant and the number 5 have to mean the
             // same model.
             PickModel(w, velmora::kPlaneSlot);
             w.TypeIntoField("Param4Ctl", QStringLiteral("0.25"));
             w.TypeIntoField("PassesCtl", QStringLiteral("3"));
             w.TypeIntoField("AccuracyCtl", QStringLiteral("0.3"));
             // Rows 0 to 2 go with the range form "1-3", where the dome case uses a comma list.
             TickSegments(w, {0, 1, 2});
         },
         {QStringLiteral("--model"), QStringLiteral("5"), QStringLiteral("--param"),
          QStringLiteral("Slope along X=0.25"), QStringLiteral("--passes"), QStringLiteral("3"),
          QStringLiteral("--accuracy"), QStringLiteral("0.3"), QStringLiteral("--segments"),
          QStringLiteral("1-3")}},
        {"the dome, then a bicubic height map clamped at its edge",
         [map](const TestWindow& w) {
             // No model is picked here, so the dome stays in place and the map is applied after
             // it. That is why the options carry --height-map but no --model.
             LoadHeightMap(w, map);
             w.Find<QComboBox>("MapInterpolationCtl")->setCurrentIndex(1);
             // The map spans -5 to 5. The G3 arc of the program has its centre at X-3 and a radius
             // of 2, so the toolpath reaches X-5, right at the edge of the map.
             w.Find<QComboBox>("MapOutsideCtl")->setCurrentIndex(1);
             w.Click("SelectAllSegmentsCtl");
         },
         {QStringLiteral("--height-map"), map, QStringLiteral("--interpolation"), QStringLiteral("bicubic"),
          QStringLiteral("--outside"), QStringLiteral("clamp"), QStringLiteral("--segments"),
          QStringLiteral("all")}},
        {"the Height Map model alone, zero at the first probe, one segment",
         [map](const TestWindow& w) {
             LoadHeightMap(w, map);
             w.Find<QComboBox>("MapZeroCtl")->setCurrentIndex(1);
             // Replaces the dome, so that the map is the only thing that changes Z, as with
             // --model "Height Map" below.
             PickModel(w, velmora::kHeightMapSlot);
             TickSegments(w, {2});
         },
         {QStringLiteral("--model"), QStringLiteral("Height Map"), QStringLiteral("--height-map"), map,
          QStringLiteral("--map-zero"), QStringLiteral("first"), QStringLiteral("--segments"),
          QStringLiteral("3")}},
    };
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window for each case, so that ticks, queued answers and recorded messages start
        // empty.
        const TestWindow window;
        window.Load(input);
        c.SetUp(window);
        // The results are read straight after this line, so it relies on Click coming back only
        // when the run has ended. Tests that watch a run at work use QTest::mouseClick instead.
        window.Click("VelmoraCtl");

        const std::string expected = CliOutput(input, c.Options);
        const std::string shown = OutputBytes(window);
        EXPECT_TRUE(SameProgram(shown, expected));
        // The temporary output file is compared on its own, since a correct view does not prove
        // that the file holds the same bytes.
        EXPECT_TRUE(SameProgram(ReadBytes(window.Main->TempOutputPath()), expected));
        // Counted from the command line's output and not from the view, so the label is checked
        // against an independent number.
        const std::size_t lineCount = SplitCrLf(expected).size();
        EXPECT_EQ(window.Find<QLabel>("WarpedLineCountCtl")->text(),
                  QString::number(lineCount) + QStringLiteral(" lines created"));
        EXPECT_EQ(window.StatusText(), QStringLiteral("Warping done"));
        // Has to be an ASSERT, because the next check reads Messages[0].
        ASSERT_EQ(window.Script->Messages.size(), 1u);
        EXPECT_TRUE(
            window.Script->Messages[0].startsWith(QStringLiteral("Warped paths have a minimum Z of : ")));
        EXPECT_TRUE(window.Script->Errors.empty());
        if (std::string(c.Name).find("two segments") != std::string::npos) {
            SaveScreenshot(*window.Main, QStringLiteral("after-run"));
            window.Main->resize(1600, 1000);
            // Lets the new size reach the layout and the widgets before the picture is taken.
            QCoreApplication::processEvents();
            SaveScreenshot(*window.Main, QStringLiteral("after-run-maximised"));
        }
    }
}

// The expected text is spelled out here instead of coming from velmora-cli, so a mistake that the
// window and the command line share would still show.
TEST_F(WarpRunTest, ScaleAndShiftOfAFourLineProgram) {
    const QString input = Fixture(QStringLiteral("four.ngc"), "G0 Z5\nG1 Z-1 F100\nG1 X10\n");
    const TestWindow window;
    window.Load(input);
    TickSegments(window, {0});
    PickModel(window, velmora::kScaleShiftSlot);
    window.TypeIntoField("Param1Ctl", QStringLiteral("2"));
    ClickCheckBox(window.Find<QCheckBox>("VerboseCtl"));
    window.Click("VelmoraCtl");

    // Ten header lines and three moves make the 13 lines of the label. Z5 lies above the threshold
    // of 0 and stays as it is. The last move names no Z in the source, but it runs at Z-1, and the
    // factor 2 turns that into Z-2.
    const std::vector<std::string> expected{
        "( Warped Toolpath Output created by Orlwick : Velmora <2012-04-24> <quenby> )",
        "( Warping Model Description )",
        "(         Name = Scale & Shift )",
        "(         Parameters )",
        "(             Z Scale factor = 2.000 )",
        "(             Z Shift = 0.000 )",
        "( End of Warping Model Description )",
        "( X-Y Accuracy = 0.010 )",
        "( Warp Threshold = 0.000 )",
        " ( G-code loaded from : " + NameBytes(input) + " )",
        "G0Z5.0000",
        "G1Z-1.0000F100",  // X is unknown until the next line sets it: not warped
        "G1X10.0000Z-2.0000",
    };
    EXPECT_EQ(ViewBytesLines(*window.Output()), expected);
    EXPECT_EQ(window.Find<QLabel>("WarpedLineCountCtl")->text(), QStringLiteral("13 lines created"));
    EXPECT_EQ(window.Script->Messages,
              std::vector<QString>{
                  QStringLiteral("Warped paths have a minimum Z of : -2.000 units of the machine")});
}

// A leftover fine accuracy on a long toolpath: the run says its estimate and asks; declined,
// nothing runs. The arrow keys step the accuracy through 1-2-5 values, never across its range.
TEST_F(WarpRunTest, ALargeRunSaysItsEstimateAndAsks) {
    // Each of the 1000 moves is 2 long, which at an accuracy of 0.001 makes 2000 steps, so about
    // 2,000,000 lines in all.
    std::string program = "(Cut)\nG0 X0 Y0 Z1\nG1 Z-1 F100\n";
    for (int k = 0; k < 1000; ++k) {
        program += (k % 2 == 0) ? "G1 X2\n" : "G1 X0\n";
    }
    const TestWindow window;
    window.Load(Fixture(QStringLiteral("long.ngc"), program));
    window.Click("SelectAllSegmentsCtl");
    auto* accuracy = window.Find<FloatSpin>("AccuracyCtl");
    accuracy->setFocus();
    // From the default of 0.010, three steps down go through 0.005 and 0.002 to 0.001.
    for (int k = 0; k < 3; ++k) {
        QTest::keyClick(accuracy, Qt::Key_Down);
    }
    EXPECT_EQ(accuracy->text(), QStringLiteral("0.001"));

    window.Click("VelmoraCtl");  // no answer: Cancel
    ASSERT_EQ(window.Script->Questions.size(), 1u);
    const QString question = window.Script->Questions[0].Text;
    // Only the first digit of the estimate is fixed, so small changes in how it is worked out do
    // not break the test. The program has 3 + 1000 lines, and the empty line after the last line
    // end makes it 1004.
    EXPECT_TRUE(
        question.startsWith(QStringLiteral("This run would write about 2")) &&
        question.endsWith(QStringLiteral(" lines from a program of 1004 lines, at an XY Accuracy of 0.001. "
                                         "A coarser accuracy writes fewer lines. Run it all the same?")))
        << question.toStdString();
    EXPECT_EQ(window.Output()->LineCount(), 0u);
    EXPECT_TRUE(window.Script->Messages.empty());

    // One step up, 0.002: half the lines, still asked about; one more, 0.005, runs unasked.
    QTest::keyClick(accuracy, Qt::Key_Up);
    EXPECT_EQ(accuracy->text(), QStringLiteral("0.002"));
    window.Click("VelmoraCtl");
    // The count adds up over the runs: this click asked a second time, at about 1,000,000 lines.
    // The next one, at about 400,000, leaves it at 2, so for this program the limit lies between
    // the two.
    EXPECT_EQ(window.Script->Questions.size(), 2u);
    QTest::keyClick(accuracy, Qt::Key_Up);
    EXPECT_EQ(accuracy->text(), QStringLiteral("0.005"));
    window.Click("VelmoraCtl");
    EXPECT_EQ(window.Script->Questions.size(), 2u);
    // Shows that the last click really ran, and was not merely left unasked.
    EXPECT_GT(window.Output()->LineCount(), 1000u);
}

// With no program loaded there are no segments, so the question about missing ticks does not come
// up and the run goes straight through.
TEST_F(WarpRunTest, RightAfterStartUpOnlyTheHeaderIsWritten) {
    const TestWindow window;
    window.Click("VelmoraCtl");
    const std::vector<std::string> lines = ViewBytesLines(*window.Output());
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        // The header line that names a loaded file starts with a space, so this check also shows
        // that no such line is written when nothing is loaded.
        EXPECT_EQ(line.front(), '(') << line;
    }
    EXPECT_EQ(lines.front(), "( Warped Toolpath Output created by Orlwick : Velmora <2012-04-24> <quenby> )");
    // The closing message comes even when nothing was warped, and then gives 1000.000 as the
    // minimum.
    EXPECT_EQ(window.Script->Messages,
              std::vector<QString>{
                  QStringLiteral("Warped paths have a minimum Z of : 1000.000 units of the machine")});
}

TEST_F(WarpRunTest, EveryRunStartsAfresh) {
    const QString input = Fixture(QStringLiteral("move.ngc"), "G1 X5 Z-1\nG1 X0\n");
    const TestWindow window;
    window.Load(input);
    window.Click("SelectAllSegmentsCtl");
    window.Click("VelmoraCtl");
    const std::string first = OutputBytes(window);
    // Without options velmora-cli warps every segment, which matches the window with all of them
    // ticked.
    EXPECT_TRUE(SameProgram(first, CliOutput(input, {})));
    window.Click("VelmoraCtl");
    // Equal bytes mean that the second run replaced the output instead of adding to it, and that
    // nothing left from the first run changed the result.
    EXPECT_EQ(OutputBytes(window), first);
}

// A program the warp cannot follow is not run: a message names the line, and the output view
// stays empty.
TEST_F(WarpRunTest, ARefusedProgramIsNotRun) {
    const QString input = Fixture(QStringLiteral("sub.ngc"), "G0 X0 Y0 Z1\nO100 call\nG1 Z-1\n");
    const TestWindow window;
    window.Load(input);
    window.Click("SelectAllSegmentsCtl");
    window.Click("VelmoraCtl");
    ASSERT_EQ(window.Script->Errors.size(), 1u);
    EXPECT_EQ(
        window.Script->Errors[0],
        QStringLiteral("Velmora cannot warp this program: line 2 (O100 call): O-word subroutines and loops "
                       "need a G-code interpreter; expand the program with one first."));
    // The minimum Z message belongs to a run that took place, so a refusal must not bring it up as
    // well.
    EXPECT_TRUE(window.Script->Messages.empty());
    EXPECT_EQ(window.Output()->LineCount(), 0u);
    EXPECT_EQ(window.Find<QLabel>("WarpedLineCountCtl")->text(), QStringLiteral("-"));
    EXPECT_FALSE(window.Find<QWidget>("SaveWarpedGCodeCtl")->isEnabled());
    EXPECT_FALSE(window.Main->RunActive());
}

// With segments listed and none ticked, the run asks first; the answer decides what is warped.
TEST_F(WarpRunTest, ARunWithNoTickAsksFirst) {
    const QString input = Fixture(QStringLiteral("part.ngc"), kProgram);
    // Answer is the index of the choice given: 0 ticks everything and runs, 1 runs with nothing
    // ticked, 2 does not run. Options is read only when Runs is true.
    const struct {
        int Answer;
        bool Runs;
        bool AllTicked;
        QStringList Options;
    } cases[] = {
        {0, true, true, {QStringLiteral("--segments"), QStringLiteral("all")}},
        {1, true, false, {QStringLiteral("--segments"), QStringLiteral("none")}},
        {2, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        const TestWindow window;
        window.Load(input);
        EXPECT_TRUE(window.StatusText().startsWith(QStringLiteral("6 segments, none ticked yet. ")))
            << window.StatusText().toStdString();
        window.Script->ChoiceAnswers.push_back(c.Answer);
        window.Click("VelmoraCtl");
        ASSERT_EQ(window.Script->Questions.size(), 1u);
        EXPECT_EQ(window.Script->Questions[0].Text,
                  QStringLiteral("No segment is ticked: nothing will be warped"));
        EXPECT_EQ(window.Script->Questions[0].Choices.size(), 3);
        auto* list = window.Find<QListWidget>("toolpathListCtl");
        for (int i = 0; i < list->count(); ++i) {
            // Checked after the click, because the first choice has to change the ticks in the
            // list itself and not just what the run warps.
            EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, c.AllTicked) << i;
        }
        if (c.Runs) {
            EXPECT_TRUE(SameProgram(OutputBytes(window), CliOutput(input, c.Options)));
        } else {
            EXPECT_EQ(window.Output()->LineCount(), 0u);
            EXPECT_TRUE(window.Script->Messages.empty());
        }
    }
}

// The run works in the background: the window keeps answering, shows the progress and holds
// every other command off. An abort (here by Escape) is marked everywhere the output shows, and
// an aborted output is not autosaved.
TEST_F(WarpRunTest, AnAbortedRunIsMarkedCutShortAndNotAutosaved) {
    // Many passes over a long program: the run lasts well beyond the moment Escape is pressed.
    std::string program = "(Long)\nG0 Z1\n";  // every pass starts by rising out of the cut
    // The moves go back and forth between X0 and X0.1 at Z-0.1. At the default accuracy of 0.010
    // each makes about 10 steps, so 3500 moves in 100 passes come to some 3.5 million lines.
    for (int i = 0; i < 3500; ++i) {
        program += (i % 2 == 0) ? "G1 X0.1 Y0 Z-0.1\n" : "G1 X0 Y0 Z-0.1\n";
    }
    const QString input = Fixture(QStringLiteral("long.ngc"), program);
    // Autosave writes into the folder saved into last, here in an earlier session.
    RecentFiles().NoteFolderOf(QStringLiteral("save"), input);
    const TestWindow window;
    window.Load(input);
    window.Click("SelectAllSegmentsCtl");
    PickModel(window, velmora::kScaleShiftSlot);
    window.TypeIntoField("PassesCtl", QStringLiteral("100"));
    ClickCheckBox(window.Find<QCheckBox>("AutosaveCtl"));
    const QString autosave = window.Main->AutosavePath();
    EXPECT_EQ(QFileInfo(autosave).fileName(), QStringLiteral("Warped long.ngc"));

    // Millions of lines are worth a question first.
    window.Script->ChoiceAnswers.push_back(0);
    // A plain mouse click returns while the run is still going, which the checks below depend on.
    QTest::mouseClick(window.Find<QPushButton>("VelmoraCtl"), Qt::LeftButton);
    ASSERT_EQ(window.Script->Questions.size(), 1u);
    EXPECT_TRUE(
        window.Script->Questions[0].Text.contains(QStringLiteral(" lines from a program of 3503 lines")))
        << window.Script->Questions[0].Text.toStdString();
    ASSERT_TRUE(window.Main->RunActive());
    // The status line follows the run while the event loop goes on.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.StatusText().startsWith(QStringLiteral("Pass : ")); }, 20000))
        << window.StatusText().toStdString();
    // Once the run reports how far it is, the bar shows it.
    EXPECT_TRUE(window.Find<QProgressBar>("RunProgressCtl")->isVisible());
    EXPECT_EQ(window.Find<QProgressBar>("RunProgressCtl")->maximum(), 1000);
    // overrideCursor returns null when no cursor is set, so this must stop the test before the
    // shape is read.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Gathers the names first, so that one failure lists each control that was left enabled.
    std::vector<std::string> enabled;
    for (const char* name : {"LoadSourceCtl", "ResyncSegmentsCtl", "SelectAllSegmentsCtl",
                             "DeselectAllSegmentsCtl", "toolpathListCtl", "SaveWarpedGCodeCtl", "VelmoraCtl",
                             "ZModelCtl", "Param1Ctl", "Profile_XY1Ctl", "AccuracyCtl", "WarpThresholdCtl",
                             "PassesCtl", "SkewCtl", "VerboseCtl", "AutosaveCtl", "ParseCtl"}) {
        if (window.Find<QWidget>(name)->isEnabled()) {
            enabled.emplace_back(name);
        }
    }
    EXPECT_EQ(enabled, std::vector<std::string>{});
    EXPECT_TRUE(window.Find<QWidget>("AbortCtl")->isEnabled());
    EXPECT_TRUE(window.Source()->IsReadOnly());

    QTest::keyClick(window.Main.get(), Qt::Key_Escape);
    // Escape only asks for the abort. The output, labels and messages are final once the run has
    // wound down, so nothing is read before that.
    window.WaitIdle();

    const std::vector<std::string> shown = ViewBytesLines(*window.Output());
    ASSERT_GT(shown.size(), 20u);
    EXPECT_EQ(shown.back(),
              "( Code generation manually aborted: this program is cut short and must not be run as it is )");
    const std::vector<std::string> full =
        SplitCrLf(CliOutput(input, {QStringLiteral("--model"), QStringLiteral("Scale & Shift"),
                                    QStringLiteral("--passes"), QStringLiteral("100")}));
    // std::equal below takes its length from the first range alone, so the full output must be
    // known to be long enough before it is read alongside.
    ASSERT_LT(shown.size(), full.size());
    // Apart from the closing abort comment, the shortened output must be an exact beginning of the
    // full one, with no line lost or changed.
    EXPECT_TRUE(std::equal(shown.begin(), shown.end() - 1, full.begin()));
    EXPECT_EQ(window.Find<QLabel>("WarpedLineCountCtl")->text(),
              QString::number(shown.size()) + QStringLiteral(" lines created (aborted)"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Code generation manually aborted"));
    EXPECT_TRUE(SameProgram(ReadBytes(window.Main->TempOutputPath()), WithCrLf(shown)));
    EXPECT_FALSE(QFileInfo::exists(autosave));
    ASSERT_EQ(window.Script->Messages.size(), 1u);
    // The depth reached depends on the roughing pass the abort came in.
    const QString message = window.Script->Messages[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("Warped paths have a minimum Z of : -0.")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(
        QStringLiteral("\r\nCode generation was aborted: the output is cut short and was not autosaved.")))
        << message.toStdString();

    // Everything is back once the run has ended.
    EXPECT_FALSE(window.Main->RunActive());
    // Null again means that the busy cursor was taken off as often as it was put on.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window.Find<QProgressBar>("RunProgressCtl")->isVisible());
    for (const char* name : {"LoadSourceCtl", "VelmoraCtl", "ZModelCtl", "AccuracyCtl", "toolpathListCtl",
                             "SaveWarpedGCodeCtl"}) {
        EXPECT_TRUE(window.Find<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(window.Source()->IsReadOnly());
    SaveScreenshot(*window.Main, QStringLiteral("aborted-run"));

    // The next run starts with the abort cleared, runs to its end and is autosaved.
    window.TypeIntoField("PassesCtl", QStringLiteral("1"));
    // One pass makes about 35,000 lines, few enough to run unasked. No answer is queued, and a
    // question without one counts as Cancel, so the status below would not be reached.
    window.Click("VelmoraCtl");
    EXPECT_EQ(window.StatusText(), QStringLiteral("Warping done"));
    EXPECT_TRUE(QFileInfo::exists(autosave));
    // The text has to end here, without the "(aborted)" of the run before.
    EXPECT_TRUE(window.Find<QLabel>("WarpedLineCountCtl")->text().endsWith(QStringLiteral(" lines created")));
}

}  // namespace
