// What the window keeps: its settings from one start to the next, and projects saved and opened
// from the File menu, which velmora-cli reads too. A bad project is reported and changes nothing.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "models/ModelCatalogue.h"

namespace {

// Drives the real window through its controls and named menu actions, and checks what survives a
// restart, a save and an open. The tests share one method: bring a window into a known state,
// flatten it into a list of strings, act, then compare that list with one taken from the same or a
// later window. Answers to file dialogs are queued on the window's script before the action that
// asks for them, and errors and save requests are read back from it afterwards. Files go into a
// temporary folder that each test gets anew.
class ProjectTest : public testing::Test {
  protected:
    // Reusing a name replaces the earlier file, which lets a loop feed one path with different
    // contents.
    QString Fixture(const QString& name, const std::string& bytes) const {
        const QString fileName = Folder.filePath(name);
        WriteBytes(fileName, bytes);
        return fileName;
    }
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list itself. The row must be scrolled into view for its centre to be hit.
    static void PickModel(const TestWindow& window, int slot) {
        auto* list = window.Find<QListWidget>("ZModelCtl");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(slot)).center());
    }
    // Waits for the window to go idle, so callers can check results straight away. The action is
    // looked up by object name and must exist, as the pointer is not tested.
    static void Trigger(const TestWindow& window, const char* action) {
        window.Main->findChild<QAction*>(QLatin1String(action))->trigger();
        window.WaitIdle();
    }
    // Everything a project holds, as the window shows it.
    static QStringList Shown(const TestWindow& window) {
        // A model must be selected, since currentItem() is used unchecked.
        QStringList shown{window.Main->SourceFileName(),
                          window.Find<QListWidget>("ZModelCtl")->currentItem()->text()};
        for (const char* field : {"Param1Ctl", "Param2Ctl", "Param3Ctl", "AccuracyCtl", "WarpThresholdCtl",
                                  "PassesCtl", "SkewCtl"}) {
            shown << window.Find<QLineEdit>(field)->text();
        }
        for (const char* box : {"VerboseCtl", "AutosaveCtl"}) {
            shown << (window.Find<QCheckBox>(box)->isChecked() ? QStringLiteral("on")
                                                               : QStringLiteral("off"));
        }
        // Adds one entry per segment, so lists from windows with different segment counts never
        // compare equal.
        auto* list = window.Find<QListWidget>("toolpathListCtl");
        for (int i = 0; i < list->count(); ++i) {
            shown << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("ticked")
                                                                 : QStringLiteral("-"));
        }
        return shown;
    }
    // Sets every setting away from its start value.
    static void ChangeEverything(const TestWindow& window) {
        PickModel(window, velmora::kScaleShiftSlot);
        window.TypeIntoField("Param2Ctl", QStringLiteral("-0.25"));
        window.TypeIntoField("AccuracyCtl", QStringLiteral("0.5"));
        window.TypeIntoField("WarpThresholdCtl", QStringLiteral("-0.5"));
        window.TypeIntoField("PassesCtl", QStringLiteral("2"));
        window.TypeIntoField("SkewCtl", QStringLiteral("3"));
        ClickCheckBox(window.Find<QCheckBox>("VerboseCtl"));
        ClickCheckBox(window.Find<QCheckBox>("AutosaveCtl"));
    }

    QTemporaryDir Folder;
    const std::string Program =
        "G0 X0 Y0 Z1\n(Cut)\nG0 Z1\nG1 Z-1 F100\nG1 X3\n(Two)\nG0 Z1\nG1 Z-1\nG1 Y2\n";
};

TEST_F(ProjectTest, SettingsAreKeptFromOneStartToTheNext) {
    // Declared outside the block so that it outlives the first window, which is closed and
    // destroyed before the second is built.
    QStringList kept;
    {
        const TestWindow window;
        ChangeEverything(window);
        kept = Shown(window);
        EXPECT_TRUE(window.Main->close());
    }
    const TestWindow window;
    EXPECT_EQ(Shown(window), kept);
    // Pins one real value, since the comparison above would also pass if typing had changed
    // nothing. The typed -0.25 comes back with three decimals.
    EXPECT_EQ(window.Find<QLineEdit>("Param2Ctl")->text(), QStringLiteral("-0.250"));

    // "skew=" on the command line wins over the kept skew.
    const TestWindow withSkew({"skew=-7"});
    EXPECT_EQ(withSkew.Find<QLineEdit>("SkewCtl")->text(), QStringLiteral("-7.000"));
    // Accuracy still has its kept value, so the argument replaced the skew alone.
    EXPECT_EQ(withSkew.Find<QLineEdit>("AccuracyCtl")->text(), QStringLiteral("0.500"));

    // Kept settings that no longer read are let go: the window starts as first built.
    QSettings().setValue(QStringLiteral("Window/Settings"), QStringLiteral("{\"accuracy\": \"fine\"}"));
    // The stored text is valid JSON, but its accuracy is a string where a number belongs. The
    // field therefore shows 0.010 and not the 0.500 kept earlier.
    const TestWindow fresh;
    EXPECT_EQ(fresh.Find<QLineEdit>("AccuracyCtl")->text(), QStringLiteral("0.010"));
}

// A saved project opens in a fresh window as it was saved, and velmora-cli warps it to the very
// bytes the window's run gives.
TEST_F(ProjectTest, ASavedProjectOpensAsItWasAndTheCommandLineReadsIt) {
    const QString source = Fixture(QStringLiteral("part.ngc"), Program);
    const QString project = Folder.filePath(QStringLiteral("part.json"));
    QStringList saved;
    {
        const TestWindow window;
        window.Load(source);
        ChangeEverything(window);
        // Row 2 counts from zero, so this is the third segment, which the project file lists as 3.
        window.Find<QListWidget>("toolpathListCtl")->item(2)->setCheckState(Qt::Checked);
        window.Script->SaveAnswers.push_back(project);
        Trigger(window, "SaveProjectCtl");
        ASSERT_EQ(window.Script->SaveRequests.size(), 1u);
        // The proposed name is the program's own with the extension changed: part.ngc gives
        // part.json in the same folder.
        EXPECT_EQ(window.Script->SaveRequests[0].Proposed, project);
        saved = Shown(window);
    }
    const std::string text = ReadBytes(project);
    EXPECT_NE(text.find("\"model\": \"Scale & Shift\""), std::string::npos) << text;
    // Matches line breaks and indentation too, so a change in how the JSON is laid out fails here.
    EXPECT_NE(text.find("\"segments\": [\n    3\n  ]"), std::string::npos) << text;

    const TestWindow window;
    window.Script->OpenAnswers.push_back(project);
    Trigger(window, "OpenProjectCtl");
    // Nothing was loaded into this window by hand, so the program's name and segments can only
    // have come through the project.
    EXPECT_EQ(Shown(window), saved);
    EXPECT_TRUE(window.StatusText().startsWith(QStringLiteral("1 of 3 segments ticked by the project.")))
        << window.StatusText().toStdString();

    window.Click("VelmoraCtl");
    const QString output = Folder.filePath(QStringLiteral("cli.ngc"));
    QProcess cli;
    cli.start(QStringLiteral(VELMORA_CLI_PATH),
              {QStringLiteral("warp"), QStringLiteral("--project"), project, QStringLiteral("-o"), output});
    // -1 waits without a time limit. The result is false if the program could not start, and the
    // test then stops before reading an exit code.
    ASSERT_TRUE(cli.waitForFinished(-1));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    // The window's lines are given CR LF endings first, to match the file the command line writes.
    EXPECT_TRUE(SameProgram(WithCrLf(ViewBytesLines(*window.Output())), ReadBytes(output)));
}

// Wrong types, unknown keys, a missing program: one clear message naming the project, and the
// window as it was.
TEST_F(ProjectTest, ABadProjectChangesNothing) {
    const QString source = Fixture(QStringLiteral("part.ngc"), Program);
    // Says is only a part of the expected message. Relative sources resolve beside the project,
    // where part.ngc exists, so only the gone.ngc case fails for want of a file.
    const struct {
        const char* Name;
        std::string Text;
        const char* Says;
    } cases[] = {
        {"not JSON", "source: part.ngc", "is not a Velmora project"},
        {"a wrong type", R"({"source": "part.ngc", "accuracy": "0.5"})", "\"accuracy\" must be a number"},
        {"an unknown key", R"({"source": "part.ngc", "acuracy": 0.5})", "unknown key \"acuracy\""},
        {"an out-of-range number", R"({"source": "part.ngc", "passes": 1000})", "\"passes\" is 1000.0"},
        {"an unknown parameter", R"({"source": "part.ngc", "model": "Plane 1", "parameters": {"Radius": 1}})",
         "has no parameter \"Radius\""},
        {"no source", R"({"model": "Plane 1"})", "names no program"},
        {"a missing source", R"({"source": "gone.ngc", "model": "Plane 1"})", "gone.ngc cannot be found"},
    };
    const TestWindow window;
    window.Load(source);
    ChangeEverything(window);
    // Taken once for all cases, so a change let through by one case also shows in those after it.
    const QStringList before = Shown(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString project = Fixture(QStringLiteral("bad.json"), c.Text);
        // Emptied for each case, so the count of one below covers this project alone.
        window.Script->Errors.clear();
        window.Script->OpenAnswers.push_back(project);
        Trigger(window, "OpenProjectCtl");
        ASSERT_EQ(window.Script->Errors.size(), 1u);
        EXPECT_TRUE(window.Script->Errors[0].contains(QLatin1String(c.Says)))
            << window.Script->Errors[0].toStdString();
        EXPECT_TRUE(window.Script->Errors[0].startsWith(project)) << window.Script->Errors[0].toStdString();
        EXPECT_EQ(Shown(window), before);
    }
}

TEST_F(ProjectTest, SavingAProjectNeedsAProgram) {
    const TestWindow window;
    Trigger(window, "SaveProjectCtl");
    ASSERT_EQ(window.Script->Errors.size(), 1u);
    // The refusal comes before any file name is asked for, which is why no save answer is queued.
    EXPECT_TRUE(window.Script->SaveRequests.empty());
}

}  // namespace
