// Save and Autosave: CR LF line ends, the names they write to, and failures that leave files,
// names and caption as they were. No file the user cares about is ever replaced unasked: a
// cut-short output asks its own questions, and Autosave writes only into the folder the user last
// saved into, never over a file it did not write itself since the window started.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "models/ModelCatalogue.h"

namespace {

class SavingTest : public testing::Test {
  protected:
    QString Fixture(const QString& name, const std::string& bytes) const {
        const QString fileName = Folder.filePath(name);
        WriteBytes(fileName, bytes);
        return fileName;
    }
    // Loads a program whose lines end in LF only and warps it.
    void LoadAndRun() const {
        Window.Load(Fixture(QStringLiteral("part.ngc"), "G0 Z1\n(Cut)\nG1 Z-1 F100\nG1 X0.5\n"));
        Window.Click("SelectAllSegmentsCtl");
        Window.Click("VelmoraCtl");
    }
    // Loads a long program and aborts its run at once: the output view holds a cut-short program.
    void LoadAndAbort() const {
        std::string program = "(Long)\nG0 Z1\n";
        for (int i = 0; i < 3500; ++i) {
            program += (i % 2 == 0) ? "G1 X0.1 Y0 Z-0.1\n" : "G1 X0 Y0 Z-0.1\n";
        }
        Window.Load(Fixture(QStringLiteral("part.ngc"), program));
        Window.Click("SelectAllSegmentsCtl");
        Window.TypeIntoField("PassesCtl", QStringLiteral("100"));
        Window.Script->ChoiceAnswers.push_back(0);  // run it, large as it is
        QTest::mouseClick(Window.Find<QPushButton>("VelmoraCtl"), Qt::LeftButton);
        Window.Main->onAbortTriggered();
        Window.WaitIdle();
        // The run's size was asked about first: 100 passes over 350 mm of cuts at 0.01.
        ASSERT_EQ(Window.Script->Questions.size(), 1u);
        EXPECT_TRUE(
            Window.Script->Questions[0].Text.startsWith(QStringLiteral("This run would write about ")))
            << Window.Script->Questions[0].Text.toStdString();
        Window.Script->Questions.clear();
        ASSERT_TRUE(Window.Find<QLabel>("WarpedLineCountCtl")->text().endsWith(QStringLiteral("(aborted)")));
    }
    // Saves the output view by hand under the name given.
    void SaveAs(const QString& fileName) const {
        Window.Script->SaveAnswers.push_back(fileName);
        Window.Click("SaveWarpedGCodeCtl");
    }
    std::string OutputBytes() const { return WithCrLf(ViewBytesLines(*Window.Output())); }
    QStringList FolderEntries() const {
        return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir Folder;
    TestWindow Window;
};

// Until a run has made an output there is nothing to save: the view's first text is not a program.
TEST_F(SavingTest, SaveWaitsForARunsOutputThenProposesTheRunsFile) {
    EXPECT_FALSE(Window.Find<QWidget>("SaveWarpedGCodeCtl")->isEnabled());
    EXPECT_FALSE(Window.Main->findChild<QAction*>(QStringLiteral("SaveCtl"))->isEnabled());
    Window.Main->onSaveClicked();
    EXPECT_TRUE(Window.Script->SaveRequests.empty());
    EXPECT_EQ(FolderEntries(), QStringList());

    // A run right after start-up writes only the header; that is an output and may be saved.
    Window.Click("VelmoraCtl");
    EXPECT_TRUE(Window.Find<QWidget>("SaveWarpedGCodeCtl")->isEnabled());
    const QString chosen = Folder.filePath(QStringLiteral("first.ngc"));
    Window.Script->SaveAnswers.push_back(chosen);
    Window.Click("SaveWarpedGCodeCtl");
    ASSERT_EQ(Window.Script->SaveRequests.size(), 1u);
    EXPECT_EQ(Window.Script->SaveRequests[0].Proposed, Window.Main->TempOutputPath());
    EXPECT_EQ(Window.Script->SaveRequests[0].DefaultSuffix, QStringLiteral("ngc"));
    EXPECT_TRUE(SameProgram(ReadBytes(chosen), OutputBytes()));
    EXPECT_EQ(ReadBytes(chosen).rfind("( Warped Toolpath Output created by", 0), 0u);
    EXPECT_EQ(Window.Main->SavePath(), chosen);
    EXPECT_EQ(Window.Main->windowTitle(), QStringLiteral("Loaded from , Save will be to ") + chosen);
}

TEST_F(SavingTest, SaveWritesTheOutputViewWithCrLfAndIsProposedNextTime) {
    LoadAndRun();
    const QString chosen = Fixture(QStringLiteral("result.ngc"), "an older file that Save replaces\n");
    Window.Script->SaveAnswers.push_back(chosen);
    Window.Click("SaveWarpedGCodeCtl");

    ASSERT_EQ(Window.Script->SaveRequests.size(), 1u);
    EXPECT_EQ(Window.Script->SaveRequests[0].Proposed, Folder.filePath(QStringLiteral("Warped part.ngc")));
    const std::string saved = ReadBytes(chosen);
    EXPECT_TRUE(SameProgram(saved, OutputBytes()));
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");
    for (std::size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1)) {
        ASSERT_EQ(saved[at - 1], '\r') << "a line end without CR at byte " << at;
    }
    EXPECT_EQ(Window.Main->SavePath(), chosen);
    EXPECT_EQ(Window.Main->windowTitle(), QStringLiteral("Loaded from ") + Window.Main->SourceFileName() +
                                              QStringLiteral(", Save will be to ") + chosen);

    // Autosave writes into the folder saved into, but never over the file saved by hand.
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    ClickCheckBox(Window.Find<QCheckBox>("VerboseCtl"));
    Window.Click("VelmoraCtl");
    EXPECT_EQ(ReadBytes(chosen), saved);
    EXPECT_TRUE(SameProgram(ReadBytes(Folder.filePath(QStringLiteral("Warped part.ngc"))), OutputBytes()));
    Window.Script->SaveAnswers.push_back(chosen);
    Window.Click("SaveWarpedGCodeCtl");
    EXPECT_EQ(Window.Script->SaveRequests.back().Proposed, chosen);
}

// A surface raised above the rapids: the status line says so, and Save asks before writing an
// output whose clearance moves pass below the surface.
TEST_F(SavingTest, SaveAsksWhenMovesPassBelowTheSurface) {
    Window.Load(Fixture(QStringLiteral("part.ngc"), "(Cut)\nG0 X0 Y0 Z2\nG1 Z-0.5 F100\nG1 X10\nG0 Z2\n"));
    Window.Click("SelectAllSegmentsCtl");
    auto* models = Window.Find<QListWidget>("ZModelCtl");
    QTest::mouseClick(models->viewport(), Qt::LeftButton, {},
                      models->visualItemRect(models->item(velmora::kScaleShiftSlot)).center());
    Window.TypeIntoField("Param2Ctl", QStringLiteral("3"));  // Z Shift
    Window.Click("VelmoraCtl");
    EXPECT_TRUE(Window.StatusText().startsWith(QStringLiteral("Warping done. Clearance: ")))
        << Window.StatusText().toStdString();
    ASSERT_FALSE(Window.Script->Messages.empty());
    EXPECT_TRUE(Window.Script->Messages.back().contains(QStringLiteral("passes 1.0000 below the surface")));

    // Cancel: no file dialog, nothing written.
    Window.Script->ChoiceAnswers.push_back(1);
    Window.Click("SaveWarpedGCodeCtl");
    ASSERT_EQ(Window.Script->Questions.size(), 1u);
    EXPECT_TRUE(
        Window.Script->Questions[0].Text.contains(QStringLiteral("Save the warped program all the same?")));
    EXPECT_TRUE(Window.Script->SaveRequests.empty());

    // Save all the same: the file dialog, and the output written.
    const QString chosen = Folder.filePath(QStringLiteral("raised.ngc"));
    Window.Script->ChoiceAnswers.push_back(0);
    Window.Script->SaveAnswers.push_back(chosen);
    Window.Click("SaveWarpedGCodeCtl");
    EXPECT_EQ(Window.Script->Questions.size(), 2u);
    EXPECT_EQ(Window.Script->SaveRequests.size(), 1u);
    EXPECT_TRUE(SameProgram(ReadBytes(chosen), OutputBytes()));

    // A run that clears the surface asks nothing.
    Window.TypeIntoField("Param2Ctl", QStringLiteral("-3"));
    Window.Click("VelmoraCtl");
    EXPECT_EQ(Window.StatusText(), QStringLiteral("Warping done"));
    Window.Script->SaveAnswers.push_back(chosen);
    Window.Click("SaveWarpedGCodeCtl");
    EXPECT_EQ(Window.Script->Questions.size(), 2u);
    EXPECT_EQ(Window.Script->SaveRequests.size(), 2u);
}

TEST_F(SavingTest, CancellingSaveChangesNothing) {
    LoadAndRun();
    const QStringList before = FolderEntries();
    const QString caption = Window.Main->windowTitle();
    Window.Click("SaveWarpedGCodeCtl");
    EXPECT_EQ(Window.Script->SaveRequests.size(), 1u);
    EXPECT_EQ(FolderEntries(), before);
    EXPECT_EQ(Window.Main->windowTitle(), caption);
    EXPECT_EQ(Window.Main->SavePath(), Folder.filePath(QStringLiteral("Warped part.ngc")));
}

TEST_F(SavingTest, AFailingSaveLeavesFilesNamesAndCaptionAsTheyWere) {
    LoadAndRun();
    const QString kept = Folder.filePath(QStringLiteral("kept.ngc"));
    SaveAs(kept);
    const std::string keptBytes = ReadBytes(kept);
    const QString caption = Window.Main->windowTitle();
    const QStringList before = FolderEntries();

    const QString unreachable = Folder.filePath(QStringLiteral("no such folder/result.ngc"));
    SaveAs(unreachable);

    ASSERT_EQ(Window.Script->Errors.size(), 1u);
    EXPECT_TRUE(Window.Script->Errors[0].contains(unreachable)) << Window.Script->Errors[0].toStdString();
    EXPECT_EQ(Window.Main->SavePath(), kept);
    EXPECT_EQ(Window.Main->windowTitle(), caption);
    EXPECT_EQ(Window.Main->AutosavePath(), Folder.filePath(QStringLiteral("Warped part.ngc")));
    EXPECT_EQ(ReadBytes(kept), keptBytes);
    EXPECT_EQ(FolderEntries(), before);
}

// Until the user has saved by hand, Autosave has no folder: it writes nothing, beside the source
// or anywhere else, and says so.
TEST_F(SavingTest, AutosaveWithoutAFolderWritesNothingAndSaysSo) {
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    EXPECT_EQ(Window.Main->AutosavePath(), QString());
    EXPECT_EQ(Window.Find<QLabel>("AutosaveTargetCtl")->text(), QStringLiteral("none until a first Save"));
    LoadAndRun();
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("part.ngc")});
    ASSERT_EQ(Window.Script->Messages.size(), 1u);
    EXPECT_TRUE(Window.Script->Messages[0].contains(QStringLiteral("Nothing was autosaved")))
        << Window.Script->Messages[0].toStdString();
    // Nothing was saved, so leaving or loading asks.
    Window.Load(Fixture(QStringLiteral("other.ngc"), "G0 Z1\n"));
    EXPECT_EQ(Window.Script->Questions.size(), 1u);
}

TEST_F(SavingTest, AutosaveWritesEveryRunToItsOwnFileInTheFolderSavedInto) {
    LoadAndRun();
    const QString mine = Folder.filePath(QStringLiteral("mine.ngc"));
    SaveAs(mine);
    const std::string mineBytes = ReadBytes(mine);
    const QString autosave = Folder.filePath(QStringLiteral("Warped part.ngc"));
    // The target is in sight before the run.
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    EXPECT_EQ(Window.Main->AutosavePath(), autosave);
    EXPECT_EQ(Window.Find<QLabel>("AutosaveTargetCtl")->text(), autosave);

    Window.Click("VelmoraCtl");
    EXPECT_TRUE(SameProgram(ReadBytes(autosave), OutputBytes()));
    ASSERT_EQ(Window.Script->Messages.size(), 2u);
    EXPECT_TRUE(Window.Script->Messages.back().endsWith(QStringLiteral("Autosaved to ") + autosave));

    // The next run replaces Autosave's own file with its own output.
    ClickCheckBox(Window.Find<QCheckBox>("VerboseCtl"));
    Window.Click("VelmoraCtl");
    EXPECT_TRUE(SameProgram(ReadBytes(autosave), OutputBytes()));
    EXPECT_EQ(ReadBytes(autosave).find("( Passed along"), std::string::npos);
    EXPECT_EQ(ReadBytes(mine), mineBytes);
    EXPECT_EQ(Window.Main->AutosavePath(), autosave);
}

// Whatever lies at Autosave's name that it did not write itself since the window started stays
// as it is: the output goes to the first numbered name that is free.
TEST_F(SavingTest, AutosaveNeverReplacesAFileItDidNotWriteItself) {
    const QString autosave = Folder.filePath(QStringLiteral("Warped part.ngc"));
    const QString second = Folder.filePath(QStringLiteral("Warped part (2).ngc"));
    const struct {
        const char* Name;
        std::function<void()> Prepare;  // after a first save by hand into the folder
    } cases[] = {
        {"a file saved by hand under Autosave's name", [&] { SaveAs(autosave); }},
        {"a file that was there before the window started",
         [&] { WriteBytes(autosave, "an older program\r\n"); }},
        {"Autosave's own file, changed since by someone else",
         [&] {
             ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
             Window.Click("VelmoraCtl");
             ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
             WriteBytes(autosave, "edited by hand\r\n");
         }},
        {"a folder under Autosave's name", [&] { QDir(Folder.path()).mkdir(autosave); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Window.Main.reset();
        Window.Main = std::make_unique<MainWindow>(std::make_unique<ScriptedPrompts>(Window.Script),
                                                   std::vector<std::string>{});
        Window.Main->show();
        LoadAndRun();
        SaveAs(Folder.filePath(QStringLiteral("mine.ngc")));
        c.Prepare();
        const QString there =
            QFileInfo(autosave).isDir() ? QString() : QString::fromStdString(ReadBytes(autosave));

        EXPECT_EQ(Window.Main->AutosavePath(), second);
        ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
        Window.Click("VelmoraCtl");
        if (!there.isNull()) {
            EXPECT_EQ(QString::fromStdString(ReadBytes(autosave)), there);
        }
        EXPECT_TRUE(SameProgram(ReadBytes(second), OutputBytes()));
        QFile::remove(second);
        QFile::remove(autosave);
        QDir(Folder.path()).rmdir(autosave);
    }
}

// A window started later did not write what an earlier one autosaved: it leaves it alone.
TEST_F(SavingTest, AutosaveLeavesWhatAnEarlierWindowWrote) {
    LoadAndRun();
    SaveAs(Folder.filePath(QStringLiteral("mine.ngc")));
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    Window.Click("VelmoraCtl");
    const QString autosave = Folder.filePath(QStringLiteral("Warped part.ngc"));
    const std::string first = ReadBytes(autosave);
    Window.Main.reset();

    Window.Main = std::make_unique<MainWindow>(std::make_unique<ScriptedPrompts>(Window.Script),
                                               std::vector<std::string>{});
    Window.Main->show();
    // The folder saved into is remembered from one start to the next.
    EXPECT_EQ(Window.Main->AutosavePath(), Folder.filePath(QStringLiteral("Warped output.ngc")));
    LoadAndRun();
    EXPECT_EQ(Window.Main->AutosavePath(), Folder.filePath(QStringLiteral("Warped part (2).ngc")));
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    Window.Click("VelmoraCtl");
    EXPECT_EQ(ReadBytes(autosave), first);
    EXPECT_TRUE(
        SameProgram(ReadBytes(Folder.filePath(QStringLiteral("Warped part (2).ngc"))), OutputBytes()));
}

TEST_F(SavingTest, WithoutAutosaveNothingIsWritten) {
    LoadAndRun();
    SaveAs(Folder.filePath(QStringLiteral("mine.ngc")));
    Window.Click("VelmoraCtl");
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("Warped part.ngc"))));
}

TEST_F(SavingTest, AFailingAutosaveIsReportedInsteadOfTheMinimum) {
    // The folder last saved into is gone by the time of the run.
    QDir(Folder.path()).mkdir(QStringLiteral("gone"));
    LoadAndRun();
    SaveAs(Folder.filePath(QStringLiteral("gone/mine.ngc")));
    QDir(Folder.filePath(QStringLiteral("gone"))).removeRecursively();
    Window.Script->Messages.clear();
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    Window.Click("VelmoraCtl");
    ASSERT_EQ(Window.Script->Errors.size(), 1u);
    EXPECT_TRUE(Window.Script->Errors[0].contains(QStringLiteral("gone/Warped part.ngc")))
        << Window.Script->Errors[0].toStdString();
    EXPECT_TRUE(Window.Script->Messages.empty());
    // The output itself reached the view and was counted.
    EXPECT_FALSE(ViewBytesLines(*Window.Output()).empty());
    EXPECT_TRUE(Window.Find<QLabel>("WarpedLineCountCtl")->text().endsWith(QStringLiteral(" lines created")));
}

// A cut-short output is saved only after a question of its own, under a name of its own.
TEST_F(SavingTest, ACutShortOutputIsSavedUnderItsOwnNameAfterItsOwnQuestion) {
    LoadAndAbort();
    const QString cutShort = Folder.filePath(QStringLiteral("Warped part (cut short).ngc"));

    // Declining the question opens no dialog.
    Window.Script->ChoiceAnswers.push_back(1);
    Window.Click("SaveWarpedGCodeCtl");
    ASSERT_EQ(Window.Script->Questions.size(), 1u);
    EXPECT_TRUE(Window.Script->Questions[0].Text.contains(QStringLiteral("cut short")));
    EXPECT_TRUE(Window.Script->SaveRequests.empty());

    Window.Script->ChoiceAnswers.push_back(0);
    SaveAs(cutShort);
    ASSERT_EQ(Window.Script->SaveRequests.size(), 1u);
    EXPECT_EQ(Window.Script->SaveRequests[0].Proposed, cutShort);
    EXPECT_FALSE(Window.Script->SaveRequests[0].AskBeforeReplacing);
    EXPECT_EQ(Window.Script->Questions.size(), 2u);
    EXPECT_TRUE(SameProgram(ReadBytes(cutShort), OutputBytes()));
    // Save goes on proposing the whole program's name; nothing is left unsaved.
    EXPECT_EQ(Window.Main->SavePath(), Folder.filePath(QStringLiteral("Warped part.ngc")));
    Window.Main->close();
    EXPECT_EQ(Window.Script->Questions.size(), 2u);
}

// Saving a cut-short output over an existing file asks, naming the file and saying the new one
// is cut short; the file stays unless the user says otherwise, and Cancel is the default.
TEST_F(SavingTest, ACutShortOutputNeverReplacesAFileUnasked) {
    LoadAndAbort();
    const QString whole = Fixture(QStringLiteral("Warped part.ngc"), "( a whole program )\r\nG0 Z1\r\n");

    Window.Script->ChoiceAnswers.push_back(0);  // save the cut-short program
    Window.Script->ChoiceAnswers.push_back(1);  // do not replace
    SaveAs(whole);
    ASSERT_EQ(Window.Script->Questions.size(), 2u);
    const PromptScript::Question& replace = Window.Script->Questions[1];
    EXPECT_TRUE(replace.Text.contains(whole)) << replace.Text.toStdString();
    EXPECT_TRUE(replace.Text.contains(QStringLiteral("cut-short"))) << replace.Text.toStdString();
    EXPECT_EQ(replace.DefaultChoice, static_cast<int>(replace.Choices.size()) - 1);
    EXPECT_EQ(ReadBytes(whole), "( a whole program )\r\nG0 Z1\r\n");

    // Still unsaved: closing asks.
    Window.Main->close();
    EXPECT_EQ(Window.Script->Questions.size(), 3u);
    EXPECT_TRUE(Window.Script->Questions[2].Text.contains(QStringLiteral("never saved")));

    Window.Script->ChoiceAnswers.push_back(0);
    Window.Script->ChoiceAnswers.push_back(0);  // replace, knowingly
    SaveAs(whole);
    EXPECT_TRUE(SameProgram(ReadBytes(whole), OutputBytes()));
    EXPECT_EQ(ReadBytes(whole).find("( a whole program )"), std::string::npos);
}

// Loading another program asks before an unsaved output goes, as Quit does.
TEST_F(SavingTest, LoadingAnotherProgramAsksBeforeAnUnsavedOutputGoes) {
    LoadAndRun();
    const QString other = Fixture(QStringLiteral("other.ngc"), "G0 Z1\n");
    const std::vector<std::string> output = ViewBytesLines(*Window.Output());

    Window.Load(other);  // no answer: Cancel
    ASSERT_EQ(Window.Script->Questions.size(), 1u);
    EXPECT_EQ(Window.Script->Questions[0].Text,
              QStringLiteral("The warped program was never saved. Load another program without saving it?"));
    EXPECT_EQ(Window.Main->SourceFileName(), Folder.filePath(QStringLiteral("part.ngc")));
    EXPECT_EQ(ViewBytesLines(*Window.Output()), output);
    EXPECT_EQ(Window.Script->OpenAnswers.size(), 0u);

    Window.Script->ChoiceAnswers.push_back(0);
    Window.Load(other);
    EXPECT_EQ(Window.Main->SourceFileName(), other);
    EXPECT_EQ(Window.Output()->LineCount(), 0u);

    // A saved output goes without a question.
    Window.Click("SelectAllSegmentsCtl");
    Window.Click("VelmoraCtl");
    SaveAs(Folder.filePath(QStringLiteral("kept.ngc")));
    Window.Load(Folder.filePath(QStringLiteral("part.ngc")));
    EXPECT_EQ(Window.Script->Questions.size(), 2u);
    EXPECT_EQ(Window.Main->SourceFileName(), Folder.filePath(QStringLiteral("part.ngc")));
}

TEST_F(SavingTest, WhenTheOutputFileCannotBeWrittenTheRunEndsWithTheReport) {
    // A folder in the place of the run's output file.
    const QString temp = Window.Main->TempOutputPath();
    QFile::remove(temp);
    ASSERT_TRUE(QDir().mkdir(temp));
    struct RemoveAfterwards {
        QString Path;
        ~RemoveAfterwards() { QDir().rmdir(Path); }
    } cleanUp{temp};

    LoadAndRun();
    ASSERT_EQ(Window.Script->Errors.size(), 1u);
    EXPECT_TRUE(Window.Script->Errors[0].contains(temp)) << Window.Script->Errors[0].toStdString();
    EXPECT_TRUE(Window.Script->Messages.empty());
    EXPECT_EQ(Window.Output()->LineCount(), 0u);
    EXPECT_EQ(Window.Find<QLabel>("WarpedLineCountCtl")->text(), QStringLiteral("-"));
    EXPECT_FALSE(Window.Find<QWidget>("SaveWarpedGCodeCtl")->isEnabled());
    EXPECT_NE(Window.StatusText(), QStringLiteral("Warping done"));
    // The window stays usable: every command is back.
    EXPECT_TRUE(Window.Find<QWidget>("VelmoraCtl")->isEnabled());
    EXPECT_TRUE(Window.Find<QWidget>("LoadSourceCtl")->isEnabled());
}

}  // namespace
