// The window from the keyboard and the desktop: shortcuts, mnemonics, the focus order, dropped
// files, recent files and folders, and what closing asks.

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "UiTestSupport.h"
#include "ui/RecentFiles.h"

namespace {

class KeyboardAndFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        // Every test starts with no recent files, whatever an earlier one left.
        for (const QString& file : RecentFiles().Files()) {
            RecentFiles().Remove(file);
        }
        Window = std::make_unique<TestWindow>();
        Window->Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window->Main.get()));
    }
    QString Fixture(const QString& name, const std::string& bytes) const {
        const QString fileName = Folder.filePath(name);
        WriteBytes(fileName, bytes);
        return fileName;
    }
    QAction* Action(const char* name) const {
        auto* action = Window->Main->findChild<QAction*>(QLatin1String(name));
        if (action == nullptr) {
            throw std::runtime_error(std::string("no action named ") + name);
        }
        return action;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : Window->Main.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        Window->WaitIdle();
    }
    // A mnemonic presses its button as a click seen on screen: the click comes a moment later.
    void Mnemonic(int key) const {
        Key(key, Qt::AltModifier);
        QTest::qWait(300);
        Window->WaitIdle();
    }

    QTemporaryDir Folder;
    std::unique_ptr<TestWindow> Window;
};

TEST_F(KeyboardAndFilesTest, ShortcutsAndMnemonicsRunTheCommands) {
    const QString part = Fixture(QStringLiteral("part.ngc"), "(Cut)\nG0 X0 Y0 Z1\nG1 Z-1\nG1 X5\n");
    Window->Script->OpenAnswers.push_back(part);
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Window->Main->SourceFileName(), part);

    Window->Script->ChoiceAnswers.push_back(0);  // no tick yet: tick all and run
    Key(Qt::Key_F5);
    EXPECT_EQ(Window->StatusText(), QStringLiteral("Warping done"));
    EXPECT_GT(Window->Output()->LineCount(), 5u);

    const QString saved = Folder.filePath(QStringLiteral("saved.ngc"));
    Window->Script->SaveAnswers.push_back(saved);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(saved));

    // Alt with a button's underlined letter presses it.
    Window->Script->OpenAnswers.push_back(QString());
    Mnemonic(Qt::Key_L);
    EXPECT_EQ(Window->Script->OpenFolders.size(), 2u);
    Mnemonic(Qt::Key_D);
    auto* list = Window->Find<QListWidget>("toolpathListCtl");
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    Mnemonic(Qt::Key_A);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);

    // Enter on the Testing page parses the line.
    auto* line = Window->Find<QLineEdit>("GCodeTextCtl");
    line->setFocus(Qt::OtherFocusReason);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Window->Script->Messages.empty());
    EXPECT_TRUE(Window->Script->Messages.back().contains(QStringLiteral("Rebuilt Line : ")));

    // Ctrl+Q closes the window (the output was saved, so nothing is asked).
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Window->Main->isVisible());
    EXPECT_TRUE(Window->Script->Questions.size() == 1u);
}

// Tab walks the controls as they stand on the page, and leaves a program view instead of typing
// a tab character into it.
TEST_F(KeyboardAndFilesTest, TabFollowsTheLayoutAndLeavesTheProgramViews) {
    Window->Find<QWidget>("LoadSourceCtl")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited;
    for (int i = 0; i < 12; ++i) {
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
        Key(Qt::Key_Tab);
    }
    const std::vector<std::string> expected = {
        "LoadSourceCtl",        "CheckProgramCtl",        "SourceGCodeCtl",  "ResyncSegmentsCtl",
        "SelectAllSegmentsCtl", "DeselectAllSegmentsCtl", "toolpathListCtl", "WarpedZCtl"};
    ASSERT_GE(visited.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(visited.begin(), visited.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(visited[expected.size()], "ZModelCtl");
    EXPECT_EQ(Window->Source()->Lines(), std::vector<std::string>{});

    // From the last field of the code-generation box Tab goes on to its check boxes and buttons.
    Window->Find<QWidget>("SkewCtl")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> box;
    for (int i = 0; i < 4; ++i) {
        Key(Qt::Key_Tab);
        box.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(box, (std::vector<std::string>{"VerboseCtl", "AutosaveCtl", "VelmoraCtl", "AbortCtl"}));
}

TEST_F(KeyboardAndFilesTest, ADroppedFileIsLoaded) {
    const QString part = Fixture(QStringLiteral("dropped.ngc"), "(Cut)\nG1 X1\n");
    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint where = Window->Main->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Window->Main.get(), &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent dropped(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(Window->Main.get(), &dropped);
            Window->WaitIdle();
        }
        return accepted;
    };
    // Two files at once, or something that is not a local file, are not taken.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(part), QUrl::fromLocalFile(part)}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/part.ngc"))}));
    EXPECT_EQ(Window->Main->SourceFileName(), QString());

    EXPECT_TRUE(drop({QUrl::fromLocalFile(part)}));
    EXPECT_EQ(Window->Main->SourceFileName(), part);
    EXPECT_EQ(ViewBytesLines(*Window->Source()).back(), "G1 X1");
    EXPECT_EQ(Window->Find<QListWidget>("toolpathListCtl")->count(), 2);
}

TEST_F(KeyboardAndFilesTest, RecentFilesAndTheLastFolderAreRemembered) {
    QDir(Folder.path()).mkdir(QStringLiteral("jobs"));
    const QString first = Fixture(QStringLiteral("jobs/first.ngc"), "(A)\nG1 X1\n");
    const QString second = Fixture(QStringLiteral("second.ngc"), "(B)\nG1 X2\n");
    Window->Load(first);
    Window->Load(second);
    // The second dialog starts where the first file was picked.
    ASSERT_EQ(Window->Script->OpenFolders.size(), 2u);
    EXPECT_EQ(Window->Script->OpenFolders[1], QFileInfo(first).absolutePath());

    // A new window (a new session) lists them, the latest first, and opens one from the list.
    Window = std::make_unique<TestWindow>();
    auto* recent = Window->Main->findChild<QMenu*>(QStringLiteral("RecentMenuCtl"));
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(second));
    EXPECT_TRUE(recent->actions()[1]->text().endsWith(first));
    recent->actions()[1]->trigger();
    Window->WaitIdle();
    EXPECT_EQ(Window->Main->SourceFileName(), first);
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(first));

    // A file that has gone is reported and leaves the list.
    ASSERT_TRUE(QFile::remove(second));
    recent->actions()[1]->trigger();
    Window->WaitIdle();
    EXPECT_EQ(Window->Script->Errors.size(), 1u);
    EXPECT_EQ(recent->actions().size(), 1);

    // No more than eight are kept.
    for (int i = 0; i < 10; ++i) {
        RecentFiles().Add(Folder.filePath(QStringLiteral("n%1.ngc").arg(i)));
    }
    EXPECT_EQ(RecentFiles().Files().size(), RecentFiles::kMaxFiles);
    EXPECT_EQ(RecentFiles().Files().front(), Folder.filePath(QStringLiteral("n9.ngc")));
}

// Closing never throws away a run or its output unasked.
TEST_F(KeyboardAndFilesTest, ClosingAsksDuringARunAndBeforeLosingAnUnsavedOutput) {
    std::string program = "(Long)\nG0 Z1\n";  // every pass starts by rising out of the cut
    for (int i = 0; i < 3000; ++i) {
        program += (i % 2 == 0) ? "G1 X0.1 Y0 Z-0.1\n" : "G1 X0 Y0 Z-0.1\n";
    }
    Window->Load(Fixture(QStringLiteral("long.ngc"), program));
    Window->Click("SelectAllSegmentsCtl");
    Window->TypeIntoField("PassesCtl", QStringLiteral("100"));

    Window->Script->ChoiceAnswers.push_back(0);  // run it, large as it is
    QTest::mouseClick(Window->Find<QPushButton>("VelmoraCtl"), Qt::LeftButton);
    ASSERT_TRUE(Window->Main->RunActive());
    ASSERT_EQ(Window->Script->Questions.size(), 1u);
    Window->Script->Questions.clear();
    Window->Script->ChoiceAnswers.push_back(1);  // keep running
    EXPECT_FALSE(Window->Main->close());
    EXPECT_TRUE(Window->Main->RunActive());
    ASSERT_EQ(Window->Script->Questions.size(), 1u);
    EXPECT_EQ(Window->Script->Questions[0].Text,
              QStringLiteral("A warp run is going on. Abort it and close Velmora?"));

    // Aborting to close: the run stops, then the unsaved output is asked about; cancel stays open.
    Window->Script->ChoiceAnswers.push_back(0);
    Window->Script->ChoiceAnswers.push_back(1);
    EXPECT_FALSE(Window->Main->close());
    EXPECT_FALSE(Window->Main->RunActive());
    ASSERT_EQ(Window->Script->Questions.size(), 3u);
    EXPECT_EQ(Window->Script->Questions[2].Text,
              QStringLiteral("The warped program was never saved. Close Velmora without saving it?"));
    // No message box over a closing window.
    EXPECT_TRUE(Window->Script->Messages.empty());
    EXPECT_TRUE(Window->Find<QLabel>("WarpedLineCountCtl")->text().endsWith(QStringLiteral("(aborted)")));

    // Saved (cut short, after its own question), it closes without a question.
    Window->Script->ChoiceAnswers.push_back(0);
    Window->Script->SaveAnswers.push_back(Folder.filePath(QStringLiteral("kept.ngc")));
    Window->Click("SaveWarpedGCodeCtl");
    EXPECT_TRUE(Window->Main->close());
    EXPECT_EQ(Window->Script->Questions.size(), 4u);
}

}  // namespace
