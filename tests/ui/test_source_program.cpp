// Loading a program into the source view, the segment list and its buttons.

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/ElidedLabel.h"

namespace {

class SourceProgramTest : public testing::Test {
  protected:
    // Returns the full path because the load comment, the window title and the save path are all
    // compared with it, not with the bare name.
    QString Fixture(const QString& name, const std::string& bytes) const {
        const QString fileName = Folder.filePath(name);
        WriteBytes(fileName, bytes);
        return fileName;
    }
    // The line the window puts above the file's own text. It contains "(", so it also opens the
    // first segment, and it adds one to each line count: a file of four lines shows as "5 Lines".
    std::string LoadComment(const QString& fileName) const {
        return "( G-code loaded from : " + NameBytes(fileName) + " )";
    }
    // Item texts have the form "first-last : line", with both line numbers inclusive. Latin-1
    // turns each character up to U+00FF into one byte, so the result can be compared with the byte
    // strings that LoadComment builds.
    std::vector<std::string> ListTexts() const {
        std::vector<std::string> texts;
        auto* list = Window.Find<QListWidget>("toolpathListCtl");
        for (int i = 0; i < list->count(); ++i) {
            texts.push_back(list->item(i)->text().toLatin1().toStdString());
        }
        return texts;
    }
    // Goes through the rows in the same order as ListTexts, so one index means the same segment in
    // both. A partly checked item would count as not ticked.
    std::vector<bool> Ticks() const {
        std::vector<bool> ticks;
        auto* list = Window.Find<QListWidget>("toolpathListCtl");
        for (int i = 0; i < list->count(); ++i) {
            ticks.push_back(list->item(i)->checkState() == Qt::Checked);
        }
        return ticks;
    }
    ProgramTextView* Source() const { return Window.Source(); }
    ProgramTextView* Output() const { return Window.Output(); }

    // Declared before Window because members are destroyed in reverse order: the window goes
    // first, and only then is the folder with its loaded file deleted.
    QTemporaryDir Folder;
    TestWindow Window;
};

TEST_F(SourceProgramTest, LoadShowsTheProgramItsSegmentsAndTheNames) {
    const QString fileName = Fixture(QStringLiteral("part.ngc"), "G0 Z5\nG1 X1\n(Pocket)\nG1 Y2\n");
    Window.Load(fileName);

    // The proposed save name is the source's name with "Warped " in front, in the source's own
    // folder.
    const QString autosave = Folder.filePath(QStringLiteral("Warped part.ngc"));
    EXPECT_EQ(Window.Main->SourceFileName(), fileName);
    EXPECT_EQ(Window.Main->SavePath(), autosave);
    EXPECT_EQ(Window.Main->windowTitle(),
              QStringLiteral("Loaded from ") + fileName + QStringLiteral(", Save will be to ") + autosave);
    // The status line tells how many segments there are, none ticked, and sums up the check.
    EXPECT_TRUE(Window.StatusText().startsWith(
        QStringLiteral("2 segments, none ticked yet. Program check: 3 moves, 0 arcs, units not set; ")))
        << Window.StatusText().toStdString();
    // Four lines from the file and the load comment. The final line end adds no empty sixth line.
    EXPECT_EQ(Window.Find<QLabel>("SrcLineCountCtl")->text(), QStringLiteral("5 Lines"));
    EXPECT_EQ(ViewBytesLines(*Source()),
              (std::vector<std::string>{LoadComment(fileName), "G0 Z5", "G1 X1", "(Pocket)", "G1 Y2"}));
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"0-2 : " + LoadComment(fileName), "3-4 : (Pocket)"}));
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false}));
    EXPECT_EQ(Output()->LineCount(), 0u);
    EXPECT_TRUE(Window.Script->Errors.empty());
}

TEST_F(SourceProgramTest, EveryLineEndLoadsLineByLine) {
    // CR LF counts as one line end, while a lone CR or a lone LF is a line end too, even when all
    // three are mixed in one file. Blank lines are kept, and a last line without a line end still
    // counts.
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Lines;
    } cases[] = {
        {"crlf.ngc", "G0 Z1\r\nG1 X2\r\n", {"G0 Z1", "G1 X2"}},
        {"lf.ngc", "G0 Z1\nG1 X2\n", {"G0 Z1", "G1 X2"}},
        {"cr.ngc", "G0 Z1\rG1 X2\r", {"G0 Z1", "G1 X2"}},
        {"mixed.ngc", "G0 Z1\r\nG1 X2\nG1 Y3\rG1 Z4", {"G0 Z1", "G1 X2", "G1 Y3", "G1 Z4"}},
        {"blank lines.ngc", "\r\n\r\nG1\r\n", {"", "", "G1"}},
        {"empty.ngc", "", {}},
    };
    // One window takes all the files in turn, so each pass also shows that a load replaces the
    // text of the one before.
    for (const auto& c : cases) {
        const QString fileName = Fixture(QLatin1String(c.Name), c.Bytes);
        Window.Load(fileName);
        std::vector<std::string> expected{LoadComment(fileName)};
        expected.insert(expected.end(), c.Lines.begin(), c.Lines.end());
        EXPECT_EQ(ViewBytesLines(*Source()), expected) << c.Name;
        // The label keeps its plural for a single line: the empty file leaves just the load
        // comment and reads "1 Lines".
        EXPECT_EQ(Window.Find<QLabel>("SrcLineCountCtl")->text(),
                  QString::number(expected.size()) + QStringLiteral(" Lines"))
            << c.Name;
        // The load comment opens the first segment, so every line belongs to one.
        ASSERT_FALSE(ListTexts().empty()) << c.Name;
        // None of these files has a "(" of its own, so the first segment reaches to the last line.
        // The mixed file gives five lines and "0-4", the empty one "0-0".
        EXPECT_EQ(ListTexts().front(),
                  "0-" + std::to_string(expected.size() - 1) + " : " + LoadComment(fileName))
            << c.Name;
    }
}

TEST_F(SourceProgramTest, EveryByteReachesTheViewUnchanged) {
    std::string bytes = "(";
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. CR and LF are left out since they would split the line; zero is not tried.
    for (int c = 1; c < 256; ++c) {
        if (c != '\r' && c != '\n') {
            bytes += static_cast<char>(c);
        }
    }
    bytes += ")\r\nG1 X1 (\xa0\xe9\xff)\r\n";
    const QString fileName = Fixture(QStringLiteral("bytes.ngc"), bytes);
    Window.Load(fileName);
    const std::vector<std::string> lines = ViewBytesLines(*Source());
    ASSERT_EQ(lines.size(), 3u);
    // The loop put no CR into the comment, so the first one found is the line's end. The comment
    // holds 253 bytes and two brackets, which makes substr take 255 bytes.
    EXPECT_EQ(lines[1], bytes.substr(0, bytes.find('\r')));
    EXPECT_EQ(lines[2], "G1 X1 (\xa0\xe9\xff)");
}

TEST_F(SourceProgramTest, DoubleClickSelectsTheSegmentsLinesAndKeepsTheFocus) {
    const QString fileName = Fixture(QStringLiteral("part.ngc"), "G0 Z5\nG1 X1\n(Pocket)\nG1 Y2\n");
    Window.Load(fileName);
    auto* list = Window.Find<QListWidget>("toolpathListCtl");
    // A widget has the keyboard focus only in an active window. Without this wait the focus check
    // in the loop below could fail for reasons that have nothing to do with the double-click.
    Window.Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.Main.get()));
    list->setFocus(Qt::OtherFocusReason);

    using Position = ProgramTextView::TextPosition;
    // The caret goes to the segment's start and the anchor to its end, so the view shows the
    // beginning. Item 0 ends at {3, 0}, the start of the next segment, and so takes in the last
    // newline. Item 1 has no line after it and ends at {4, 5}, behind the five characters of "G1
    // Y2".
    const struct {
        int Item;
        std::string Selected;
        Position Caret;
        Position Anchor;
    } cases[] = {
        // The last segment's selection runs to the end of the text.
        {1, "(Pocket)\nG1 Y2", {3, 0}, {4, 5}},
        {0, LoadComment(fileName) + "\nG0 Z5\nG1 X1\n", {0, 0}, {3, 0}},
    };
    for (const auto& c : cases) {
        // A double-click as the mouse gives it: a click, then the second press as a double-click.
        const QPoint where = list->visualItemRect(list->item(c.Item)).center();
        // visualItemRect is in the viewport's coordinates, so the events must go to the viewport
        // and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where);
        EXPECT_EQ(Source()->SelectedText(), c.Selected) << c.Item;
        EXPECT_EQ(Source()->Caret(), c.Caret) << c.Item;
        EXPECT_EQ(Source()->Anchor(), c.Anchor) << c.Item;
        EXPECT_EQ(QApplication::focusWidget(), list) << c.Item;
    }

    // With no item chosen a double-click does nothing.
    const Position caret = Source()->Caret();
    // Row -1 clears the current item. The handler is then called directly, since a real
    // double-click on a row would choose that row first.
    list->setCurrentRow(-1);
    Window.Main->onSegmentDoubleClicked();
    EXPECT_EQ(Source()->Caret(), caret);
}

// In a long program the segment's first line comes to the top of the view; after an edit and a
// Re-sync the lines marked are those of the edited text.
TEST_F(SourceProgramTest, DoubleClickBringsTheSegmentToTheTopAfterEditsToo) {
    std::string program = "(Rough)\n";
    for (int i = 0; i < 300; ++i) {
        program.append("G1 X").append(std::to_string(i % 7)).append("\n");
    }
    program += "(Finish)\nG1 X1\nG1 Y1\n(Tail)\n";
    for (int i = 0; i < 300; ++i) {
        program.append("G1 Y").append(std::to_string(i % 7)).append("\n");
    }
    Window.Load(Fixture(QStringLiteral("long.ngc"), program));
    auto* list = Window.Find<QListWidget>("toolpathListCtl");
    ASSERT_EQ(ListTexts().size(), 4u);
    list->setCurrentRow(2);
    Window.Main->onSegmentDoubleClicked();
    EXPECT_EQ(Source()->FirstVisibleLine(), 302u);
    EXPECT_EQ(Source()->SelectedText(), "(Finish)\nG1 X1\nG1 Y1\n");

    // Two lines typed at the top move the segment down by two once the list is re-synced.
    Source()->setFocus(Qt::OtherFocusReason);
    // Ctrl+Home puts the caret before the load comment, so the typed lines push every segment
    // down, the first one included.
    QTest::keyClick(Source(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(Source(), QStringLiteral("G0 Z9"));
    QTest::keyClick(Source(), Qt::Key_Return);
    QTest::keyClicks(Source(), QStringLiteral("G0 Z8"));
    QTest::keyClick(Source(), Qt::Key_Return);
    // The count of lines never goes stale.
    EXPECT_EQ(Window.Find<QLabel>("SrcLineCountCtl")->text(), QStringLiteral("608 Lines"));
    // The list still holds the line numbers from before the typing. A double-click now has to ask
    // for a re-sync in the status line.
    list->setCurrentRow(2);
    Window.Main->onSegmentDoubleClicked();
    EXPECT_TRUE(Window.StatusText().contains(QStringLiteral("Re-sync Segments")))
        << Window.StatusText().toStdString();
    Window.Click("ResyncSegmentsCtl");
    // The re-sync builds the list anew, so the row is chosen again. The two typed lines have no
    // "(" and open no segment, which leaves "(Finish)" at row 2; its first line is now 302 + 2 =
    // 304.
    list->setCurrentRow(2);
    Window.Main->onSegmentDoubleClicked();
    EXPECT_EQ(Source()->FirstVisibleLine(), 304u);
    EXPECT_EQ(Source()->SelectedText(), "(Finish)\nG1 X1\nG1 Y1\n");
}

TEST_F(SourceProgramTest, ResyncListsTheEditedTextWithNoTicks) {
    Window.Load(Fixture(QStringLiteral("part.ngc"), "(Rough)\nG1 X1\n(Pocket)\nG1 Y2\n"));
    Window.Click("SelectAllSegmentsCtl");
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
    Window.Click("DeselectAllSegmentsCtl");
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
    // Ticked once more so that the re-sync has ticks to clear; from an unticked list the last
    // check of Ticks would prove nothing.
    Window.Click("SelectAllSegmentsCtl");

    // Editing alone changes nothing in the list; the scan does.
    Source()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Source(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Source(), Qt::Key_Return);
    // The "(" stands in the middle of the line. It still opens a segment there, and the whole
    // line, move included, becomes the segment's name.
    QTest::keyClicks(Source(), QStringLiteral("G0 Z5 (Finish)"));
    QTest::keyClick(Source(), Qt::Key_Return);
    QTest::keyClicks(Source(), QStringLiteral("G1 X0"));
    EXPECT_EQ(ListTexts().size(), 3u);
    Window.Click("ResyncSegmentsCtl");
    EXPECT_EQ(ListTexts(),
              (std::vector<std::string>{"0-0 : " + LoadComment(Window.Main->SourceFileName()),
                                        "1-2 : (Rough)", "3-4 : (Pocket)", "5-6 : G0 Z5 (Finish)"}));
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false, false}));

    // A text without "(" or "%" has no segment.
    Source()->SetLines({"G0 Z1", "G1 X1"});
    Window.Click("ResyncSegmentsCtl");
    EXPECT_TRUE(ListTexts().empty());
}

TEST_F(SourceProgramTest, AFileThatCannotBeReadLeavesAnEmptyProgramAndReportsIt) {
    // Gives the output view something to lose, so that its line count of 0 below shows that a
    // failed load empties it too.
    Output()->SetLines({"earlier output"});
    const QString missing = Folder.filePath(QStringLiteral("missing.ngc"));
    Window.Load(missing);

    ASSERT_EQ(Window.Script->Errors.size(), 1u);
    EXPECT_TRUE(Window.Script->Errors[0].contains(missing)) << Window.Script->Errors[0].toStdString();
    // The status line ends as after any load without a program to sum up; the failure itself is
    // told in the error message, which names the file.
    EXPECT_EQ(Window.StatusText(), QStringLiteral("Loading completed"));
    EXPECT_EQ(Window.Find<QLabel>("SrcLineCountCtl")->text(), QStringLiteral("-"));
    // Not even the load comment is there, unlike after loading an empty file, which leaves that
    // one line. The label shows "-" instead of a count.
    EXPECT_EQ(Source()->LineCount(), 0u);
    EXPECT_EQ(Output()->LineCount(), 0u);
    EXPECT_TRUE(ListTexts().empty());
    const QString autosave = Folder.filePath(QStringLiteral("Warped missing.ngc"));
    // The save path and the title follow the name that was asked for, although nothing could be
    // read from it.
    EXPECT_EQ(Window.Main->SavePath(), autosave);
    EXPECT_EQ(Window.Main->windowTitle(),
              QStringLiteral("Loaded from ") + missing + QStringLiteral(", Save will be to ") + autosave);
}

// The view numbers each of the file's lines as the check and every message do: the load comment
// is line 0, and the refused line's number is the number beside it.
TEST_F(SourceProgramTest, TheViewsLineNumbersAreTheMessagesLineNumbers) {
    Window.Load(Fixture(QStringLiteral("part.ngc"), "G0 X0 Y0 Z1\nG1 Z-1 F100\n#1 = 2\nG1 X1\n"));
    EXPECT_TRUE(
        Window.StatusText().contains(QStringLiteral("Velmora cannot warp this program: line 3 (#1 = 2): ")))
        << Window.StatusText().toStdString();
    EXPECT_EQ(Source()->Line(3), "#1 = 2");
    EXPECT_EQ(Source()->LineNumberText(3), QStringLiteral("3"));
    EXPECT_EQ(Source()->LineNumberText(0), QStringLiteral("0"));
    Window.Click("CheckProgramCtl");
    ASSERT_EQ(Window.Script->Messages.size(), 1u);
    EXPECT_TRUE(
        Window.Script->Messages[0].contains(QStringLiteral("Lines: 4 (read up to line 3, which is refused)")))
        << Window.Script->Messages[0].toStdString();
    // The output view numbers the lines as the saved file holds them, from 1.
    EXPECT_EQ(Output()->LineNumberText(0), QStringLiteral("1"));
}

// A message longer than the status line is cut at its edge, never widening the window, and reads
// whole on hover.
TEST_F(SourceProgramTest, ALongStatusMessageReadsWholeOnHover) {
    // A tail of over 300 characters behind the refused "#1 = 2" makes the message too long for the
    // status line.
    const std::string longLine = "G1 X1 (" + std::string(300, 'a') + ")";
    Window.Load(Fixture(QStringLiteral("part.ngc"), "G0 X0 Y0 Z1\n#1 = 2 " + longLine + "\n"));
    auto* status = Window.Find<ElidedLabel>("StatusTextCtl");
    const QString message = status->text();
    EXPECT_TRUE(message.contains(QStringLiteral("Velmora cannot warp this program: line 2 ")));
    // text() gives the whole message, to its last words, although the label draws it cut. The
    // tooltip must equal this full text.
    EXPECT_TRUE(message.endsWith(QStringLiteral("expand the program with one first.")))
        << message.toStdString();
    EXPECT_TRUE(status->IsElided());
    EXPECT_EQ(status->toolTip(), message);
    // 1005 is the window's width at the start, so the long message has not pushed it wider.
    EXPECT_LE(Window.Main->width(), 1005);

    // A short one fits and needs no tooltip.
    Window.Load(Fixture(QStringLiteral("short.ngc"), "G0 Z1\n"));
    EXPECT_FALSE(status->IsElided());
    EXPECT_EQ(status->toolTip(), QString());
}

// While a program loads, the status line names it by its own name.
TEST_F(SourceProgramTest, LoadingNamesTheFileBeingLoaded) {
    const QString fileName = Fixture(QStringLiteral("part.ngc"), "G0 Z1\n");
    Window.Main->LoadFile(fileName);
    // LoadFile returns while the load is still under way, so this text can be read only before
    // WaitIdle lets the load finish.
    EXPECT_EQ(Window.StatusText(), QStringLiteral("Loading part.ngc"));
    Window.WaitIdle();
    EXPECT_EQ(Window.Main->SourceFileName(), fileName);
}

TEST_F(SourceProgramTest, CancellingTheDialogChangesNothing) {
    const QString caption = Window.Main->windowTitle();
    const QString status = Window.StatusText();
    // No file name is set up for the dialog before this click.
    Window.Click("LoadSourceCtl");
    EXPECT_EQ(Window.Main->windowTitle(), caption);
    EXPECT_EQ(Window.StatusText(), status);
    EXPECT_EQ(Source()->LineCount(), 0u);
    EXPECT_EQ(Output()->LineCount(), 0u);
    // With no program loaded the save path is still the one from the start, the run's own output
    // file.
    EXPECT_EQ(Window.Main->SavePath(), Window.Main->TempOutputPath());
}

// "Program Check ..." shows the whole report of the text as last scanned; a program the warp
// cannot follow says so in the status line, naming the line.
TEST_F(SourceProgramTest, TheCheckIsSummedUpAndShownOnDemand) {
    Window.Load(Fixture(QStringLiteral("arcs.ngc"), "G21\nG0 X0 Y0 Z1\nG2 X10 Y0 R5\nG28 Z0\n"));
    Window.Click("CheckProgramCtl");
    ASSERT_EQ(Window.Script->Messages.size(), 1u);
    const QString report = Window.Script->Messages[0];
    EXPECT_TRUE(report.contains(QStringLiteral("Units: millimetres (G21)"))) << report.toStdString();
    // The report's lines end in CR LF. With one at each end of the expected text, the check
    // matches a whole line of the report and not a part of a longer one.
    EXPECT_TRUE(
        report.contains(QStringLiteral("\r\n  homing moves (G28, G30): 1, passed through unchanged; "
                                       "the axes they move are unknown afterwards; line 4\r\n")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("Result: the program can be warped\r\n")));

    std::vector<std::string> lines = Source()->Lines();
    lines.emplace_back("G1 Z#1");
    Source()->SetLines(lines);
    Window.Click("ResyncSegmentsCtl");
    EXPECT_EQ(Window.StatusText(),
              QStringLiteral("1 segment, not ticked yet. "
                             "Velmora cannot warp this program: line 5 (G1 Z#1): parameters and expressions "
                             "(# and [ ]) need a G-code interpreter; expand the program with one first."));
}

TEST_F(SourceProgramTest, LoadingEmptiesTheOutputView) {
    // The old output comes from an earlier program and must not stand beside the new source.
    Output()->SetLines({"G1 X1", "G1 X2"});
    Window.Load(Fixture(QStringLiteral("next.ngc"), "G1 X5\n"));
    EXPECT_EQ(Output()->LineCount(), 0u);
}

}  // namespace
