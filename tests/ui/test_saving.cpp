// Save and Autosave: CR LF line ends, the names they write to, and failures that leave files,
// names and caption as they were.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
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
    EXPECT_EQ(Window.Main->AutosavePath(), chosen);
    EXPECT_EQ(Window.Main->windowTitle(), QStringLiteral("Loaded from , Save will be to ") + chosen);
}

TEST_F(SavingTest, SaveWritesTheOutputViewWithCrLfAndBecomesTheAutosaveName) {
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
    EXPECT_EQ(Window.Main->AutosavePath(), chosen);
    EXPECT_EQ(Window.Main->windowTitle(), QStringLiteral("Loaded from ") + Window.Main->SourceFileName() +
                                              QStringLiteral(", Save will be to ") + chosen);

    // Autosave now writes to the saved name.
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    Window.Click("VelmoraCtl");
    EXPECT_TRUE(SameProgram(ReadBytes(chosen), OutputBytes()));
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
    EXPECT_EQ(Window.Main->AutosavePath(), Folder.filePath(QStringLiteral("Warped part.ngc")));
}

TEST_F(SavingTest, AFailingSaveLeavesFilesNamesAndCaptionAsTheyWere) {
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    LoadAndRun();
    const QString autosave = Window.Main->AutosavePath();
    const std::string autosaved = ReadBytes(autosave);
    const QString caption = Window.Main->windowTitle();
    const QStringList before = FolderEntries();

    const QString unreachable = Folder.filePath(QStringLiteral("no such folder/result.ngc"));
    Window.Script->SaveAnswers.push_back(unreachable);
    Window.Click("SaveWarpedGCodeCtl");

    ASSERT_EQ(Window.Script->Errors.size(), 1u);
    EXPECT_TRUE(Window.Script->Errors[0].contains(unreachable)) << Window.Script->Errors[0].toStdString();
    EXPECT_EQ(Window.Main->AutosavePath(), autosave);
    EXPECT_EQ(Window.Main->windowTitle(), caption);
    EXPECT_EQ(ReadBytes(autosave), autosaved);
    EXPECT_EQ(FolderEntries(), before);
}

TEST_F(SavingTest, AutosaveWritesEveryRunToTheAutosaveName) {
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    LoadAndRun();
    const QString autosave = Folder.filePath(QStringLiteral("Warped part.ngc"));
    EXPECT_TRUE(SameProgram(ReadBytes(autosave), OutputBytes()));
    EXPECT_EQ(Window.Script->Messages.size(), 1u);

    // The next run replaces the file with its own output.
    ClickCheckBox(Window.Find<QCheckBox>("VerboseCtl"));
    Window.Click("VelmoraCtl");
    EXPECT_TRUE(SameProgram(ReadBytes(autosave), OutputBytes()));
    EXPECT_EQ(ReadBytes(autosave).find("( Passed along"), std::string::npos);
}

TEST_F(SavingTest, WithoutAutosaveNothingIsWrittenBesideTheSource) {
    LoadAndRun();
    EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("Warped part.ngc"))));
}

TEST_F(SavingTest, AFailingAutosaveIsReportedInsteadOfTheMinimum) {
    ClickCheckBox(Window.Find<QCheckBox>("AutosaveCtl"));
    // A folder where the autosave file would go: the write cannot replace it.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("Warped part.ngc")));
    LoadAndRun();
    ASSERT_EQ(Window.Script->Errors.size(), 1u);
    EXPECT_TRUE(Window.Script->Messages.empty());
    // The output itself reached the view and was counted.
    EXPECT_FALSE(ViewBytesLines(*Window.Output()).empty());
    EXPECT_TRUE(Window.Find<QLabel>("WarpedLineCountCtl")->text().endsWith(QStringLiteral(" lines created")));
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
