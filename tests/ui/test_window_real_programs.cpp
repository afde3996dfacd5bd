// The window on the real CAM programs: its output equals velmora-cli's byte for byte, and the
// biggest of them runs in the background with the window answering all along.

#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "engine/OutputEstimate.h"

namespace {

QStringList RealPrograms() {
    return QDir(QStringLiteral(VELMORA_PROGRAMS_DIR))
        .entryList({QStringLiteral("*.nc"), QStringLiteral("*.ngc"), QStringLiteral("*.gc"),
                    QStringLiteral("*.gcode")},
                   QDir::Files, QDir::Name);
}

TEST(WindowRealPrograms, OutputEqualsTheCommandLinesOnEveryProgram) {
    QTemporaryDir folder;
    const QStringList programs = RealPrograms();
    ASSERT_FALSE(programs.isEmpty());
    for (const QString& name : programs) {
        SCOPED_TRACE(name.toStdString());
        const QString input = QDir(QStringLiteral(VELMORA_PROGRAMS_DIR)).filePath(name);
        const TestWindow window;
        window.Load(input);
        window.Click("SelectAllSegmentsCtl");
        window.Script->ChoiceAnswers.push_back(0);  // a large run is run
        window.Click("VelmoraCtl");
        const CliWarpResult cli = CliWarp(input, {}, folder.filePath(QStringLiteral("cli.ngc")));
        if (cli.ExitCode == 0) {
            EXPECT_TRUE(window.Script->Errors.empty());
            EXPECT_TRUE(SameProgram(WithCrLf(ViewBytesLines(*window.Output())), cli.Output));
            // The question before a large run never says less than the run then writes, and a run
            // that went unasked is not a large one.
            const auto written = static_cast<double>(window.Output()->LineCount());
            const std::size_t source = window.Source()->LineCount();
            if (window.Script->Questions.empty()) {
                EXPECT_FALSE(velmora::OutputLooksLarge(written, source)) << written;
            } else {
                const QString question = window.Script->Questions[0].Text;
                const QString about = QStringLiteral("would write about ");
                const qsizetype at = question.indexOf(about);
                ASSERT_GE(at, 0) << question.toStdString();
                const double estimate =
                    question.mid(at + about.size()).section(QLatin1Char(' '), 0, 0).toDouble();
                EXPECT_GE(estimate, written) << question.toStdString();
            }
        } else {
            // A program the command line refuses, the window refuses too, with the same line named.
            EXPECT_EQ(cli.ExitCode, 3) << cli.Errors;
            ASSERT_EQ(window.Script->Errors.size(), 1u);
            EXPECT_EQ(window.Output()->LineCount(), 0u);
        }
    }
}

// The biggest program: while it runs the window repaints, shows its progress and keeps every
// other command off; pictures of it are kept in the build folder.
TEST(WindowRealPrograms, TheBiggestProgramRunsWhileTheWindowAnswers) {
    const QString input =
        QDir(QStringLiteral(VELMORA_PROGRAMS_DIR)).filePath(QStringLiteral("la_peinture.gc"));
    const TestWindow window;
    window.Load(input);
    EXPECT_GT(window.Source()->LineCount(), 180000u);
    SaveScreenshot(*window.Main, QStringLiteral("big-program-loaded"));
    window.Click("SelectAllSegmentsCtl");
    // Fine steps, so that the run lasts long enough to be seen at work. (Passes would be refused:
    // the program lies at the threshold throughout, so a later pass could not start above it.)
    window.TypeIntoField("AccuracyCtl", QStringLiteral("0.01"));

    window.Script->ChoiceAnswers.push_back(0);  // millions of lines: run all the same
    QTest::mouseClick(window.Find<QPushButton>("VelmoraCtl"), Qt::LeftButton);
    ASSERT_TRUE(window.Main->RunActive());
    const bool seenAtWork = QTest::qWaitFor(
        [&] {
            return !window.Main->RunActive() || window.StatusText().startsWith(QStringLiteral("Pass : "));
        },
        60000);
    EXPECT_TRUE(seenAtWork);
    if (window.Main->RunActive()) {
        EXPECT_TRUE(window.Find<QProgressBar>("RunProgressCtl")->isVisible());
        EXPECT_FALSE(window.Find<QWidget>("LoadSourceCtl")->isEnabled());
        SaveScreenshot(*window.Main, QStringLiteral("big-program-running"));
    }
    window.WaitIdle();
    EXPECT_EQ(window.StatusText(), QStringLiteral("Warping done"));
    const std::size_t outputLines = window.Output()->LineCount();
    EXPECT_GT(outputLines, 2 * window.Source()->LineCount());
    // The end of the output is one key away and shows at once.
    window.Output()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window.Output(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(window.Output()->FirstVisibleLine() + 100, outputLines);
    SaveScreenshot(*window.Main, QStringLiteral("big-program-done"));
}

}  // namespace
