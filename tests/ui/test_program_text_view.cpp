// The program text view through the keys, clicks and clipboard a user gives it: edits, selection,
// undo, read-only stores, the focus, bytes beyond ASCII, and a store of millions of lines.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "files/PackedLines.h"
#include "ui/textview/ProgramTextView.h"

// Positions print as (line, column) in failure messages.
static void PrintTo(const ProgramTextView::TextPosition& position, std::ostream* out) {
    *out << "(" << position.Line << ", " << position.Column << ")";
}

namespace {

using Lines = std::vector<std::string>;
using Position = ProgramTextView::TextPosition;

// One key press, or a run of typed characters.
struct Stroke {
    // Used when Typed is null; Type() leaves it unknown because the characters carry the input.
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    // Not null means a typed run, and Key and Modifiers are then ignored. Just the pointer is
    // kept, so the text must outlive the stroke, as a string literal does.
    const char* Typed = nullptr;
};

// Leaves Typed null, which is how Play() knows to send a single key with its modifiers.
Stroke Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {key, modifiers, nullptr};
}
// One stroke may hold several characters, for example " X10"; Play() sends them one after another
// as separate key clicks.
Stroke Type(const char* text) {
    return {Qt::Key_unknown, Qt::NoModifier, text};
}

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// Sends the strokes in order to the given widget, so each one acts on the caret, selection and
// text the previous one left behind.
void Play(QWidget& widget, const std::vector<Stroke>& strokes) {
    for (const Stroke& stroke : strokes) {
        if (stroke.Typed != nullptr) {
            QTest::keyClicks(&widget, QString::fromLatin1(stroke.Typed));
        } else {
            QTest::keyClick(&widget, stroke.Key, stroke.Modifiers);
        }
    }
}

// A shown view with a line field after it in the focus chain, the way the window holds it.
class ViewTest : public testing::Test {
  protected:
    // The layout makes both widgets children of Window, which deletes them with itself; the raw
    // pointers below own nothing. The order of the two addWidget calls and of construction puts
    // the line field after the view.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&Window);
        View = new ProgramTextView();
        Next = new QLineEdit();
        layout->addWidget(View);
        layout->addWidget(Next);
        Window.resize(420, 320);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        View->setFocus();
    }

    // Puts the caret at a position with the keys, selecting nothing.
    void PlaceCaret(Position position) const {
        // Goes to the text start, down by lines, to the line start, then right by columns. Home
        // after the Down keys makes the column count from zero. A column beyond the line's length
        // would make Right run on into the next line, and the check at the end would then fail.
        QTest::keyClick(View, Qt::Key_Home, kCtrl);
        for (std::size_t i = 0; i < position.Line; ++i) {
            QTest::keyClick(View, Qt::Key_Down);
        }
        QTest::keyClick(View, Qt::Key_Home);
        for (std::size_t i = 0; i < position.Column; ++i) {
            QTest::keyClick(View, Qt::Key_Right);
        }
        // Catches a position the keys can't reach before the test's own strokes run from a wrong
        // place.
        ASSERT_EQ(View->Caret(), position);
    }

    // A widget has the keyboard focus only inside an active window, so tests that check hasFocus()
    // or window shortcuts call this first. Being shown, as SetUp() ensures, is not enough for
    // that.
    void Activate() {
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        View->setFocus();
        ASSERT_TRUE(View->hasFocus());
    }

    QWidget Window;
    // Owned by Window through its layout, like Next.
    ProgramTextView* View = nullptr;
    QLineEdit* Next = nullptr;
};

// One row of the editing table: the text and caret to begin with, the keys to play, and the text
// and caret that must result.
struct EditCase {
    const char* Name;
    Lines Start;
    Position Caret;
    std::vector<Stroke> Strokes;
    Lines Expected;
    // Stands for the anchor as well, since after an edit or a plain move nothing may remain
    // selected.
    Position ExpectedCaret;
};

// Columns count bytes from zero, and a caret at the line's length stands after its last byte. In
// the short line case the caret starts in column 5, passes "ab", which has just two columns, and
// returns to column 5 on the third line; typing X there leaves it at column 6. The wanted column
// therefore outlives the short line.
TEST_F(ViewTest, KeysEditJoinAndSplitLines) {
    const EditCase cases[] = {
        {"typing inserts at the caret", {"G1 X1"}, {0, 3}, {Type("Y2 ")}, {"G1 Y2 X1"}, {0, 6}},
        {"Backspace removes the byte before", {"abc"}, {0, 2}, {Press(Qt::Key_Backspace)}, {"ac"}, {0, 1}},
        {"Backspace at a line start joins",
         {"ab", "cd"},
         {1, 0},
         {Press(Qt::Key_Backspace)},
         {"abcd"},
         {0, 2}},
        {"Backspace at the text start does nothing",
         {"ab"},
         {0, 0},
         {Press(Qt::Key_Backspace)},
         {"ab"},
         {0, 0}},
        {"Delete removes the byte after", {"abc"}, {0, 1}, {Press(Qt::Key_Delete)}, {"ac"}, {0, 1}},
        {"Delete at a line end joins", {"ab", "cd"}, {0, 2}, {Press(Qt::Key_Delete)}, {"abcd"}, {0, 2}},
        {"Delete at the text end does nothing", {"ab"}, {0, 2}, {Press(Qt::Key_Delete)}, {"ab"}, {0, 2}},
        {"Return splits the line", {"abcd"}, {0, 2}, {Press(Qt::Key_Return)}, {"ab", "cd"}, {1, 0}},
        {"Enter splits the line", {"abcd"}, {0, 2}, {Press(Qt::Key_Enter)}, {"ab", "cd"}, {1, 0}},
        {"Return at the end adds a line", {"ab"}, {0, 2}, {Press(Qt::Key_Return)}, {"ab", ""}, {1, 0}},
        {"Return at a start pushes the line down",
         {"ab"},
         {0, 0},
         {Press(Qt::Key_Return)},
         {"", "ab"},
         {1, 0}},
        {"Ctrl+Backspace removes a word",
         {"G1 X10"},
         {0, 6},
         {Press(Qt::Key_Backspace, kCtrl)},
         {"G1 "},
         {0, 3}},
        {"Ctrl+Delete removes a word and its blanks",
         {"G1 X10"},
         {0, 0},
         {Press(Qt::Key_Delete, kCtrl)},
         {"X10"},
         {0, 0}},
        {"typing replaces the selection",
         {"abcd"},
         {0, 4},
         {Press(Qt::Key_Left, kShift), Press(Qt::Key_Left, kShift), Type("X")},
         {"abX"},
         {0, 3}},
        {"Delete removes a selection over lines",
         {"ab", "cd", "ef"},
         {0, 1},
         {Press(Qt::Key_Down, kShift), Press(Qt::Key_Delete)},
         {"ad", "ef"},
         {0, 1}},
        {"Return replaces the selection",
         {"abcd"},
         {0, 1},
         {Press(Qt::Key_Right, kShift), Press(Qt::Key_Right, kShift), Press(Qt::Key_Return)},
         {"a", "d"},
         {1, 0}},
        {"Up and Down keep the column past a short line",
         {"abcdef", "ab", "abcdef"},
         {0, 5},
         {Press(Qt::Key_Down), Press(Qt::Key_Down), Type("X")},
         {"abcdef", "ab", "abcdeXf"},
         {2, 6}},
        {"Left ends a selection at its start",
         {"abcd"},
         {0, 3},
         {Press(Qt::Key_Left, kShift), Press(Qt::Key_Left, kShift), Press(Qt::Key_Left), Type("X")},
         {"aXbcd"},
         {0, 2}},
        {"Right at a line end goes to the next line",
         {"ab", "cd"},
         {0, 2},
         {Press(Qt::Key_Right), Type("X")},
         {"ab", "Xcd"},
         {1, 1}},
        {"Ctrl+Left steps back a word",
         {"G1 X10 Y5"},
         {0, 9},
         {Press(Qt::Key_Left, kCtrl), Type("Z")},
         {"G1 X10 ZY5"},
         {0, 8}},
        {"Ctrl+Right steps over a word and its blanks",
         {"G1 X10 Y5"},
         {0, 0},
         {Press(Qt::Key_Right, kCtrl), Type("N")},
         {"G1 NX10 Y5"},
         {0, 4}},
        {"End then typing appends",
         {"G1", "G2"},
         {0, 0},
         {Press(Qt::Key_End), Type(" X1")},
         {"G1 X1", "G2"},
         {0, 5}},
        {"Ctrl+End then typing appends to the last line",
         {"G1", "G2"},
         {0, 0},
         {Press(Qt::Key_End, kCtrl), Type("0")},
         {"G1", "G20"},
         {1, 3}},
        {"Ctrl+A then typing replaces everything",
         {"a", "b", "c"},
         {1, 1},
         {Press(Qt::Key_A, kCtrl), Type("Z")},
         {"Z"},
         {0, 1}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Loading fresh lines also drops the undo history, so no case can reach back into the one
        // before it.
        View->SetLines(c.Start);
        PlaceCaret(c.Caret);
        Play(*View, c.Strokes);
        EXPECT_EQ(View->Lines(), c.Expected);
        // LineCount() is checked apart from Lines(), since a view holding packed lines answers the
        // first but returns an empty list for the second.
        EXPECT_EQ(View->LineCount(), c.Expected.size());
        EXPECT_EQ(View->Caret(), c.ExpectedCaret);
        // Caret and anchor on the same spot means that there is no selection.
        EXPECT_EQ(View->Anchor(), c.ExpectedCaret);
    }
}

// The caret is the end that moves and the anchor the end that stays. Shift+Left twice from (1, 1)
// first takes the "e" and reaches (1, 0), then takes the line break and reaches (0, 4), giving
// "\ne". The selected text reads forwards even though the caret lies before the anchor.
TEST_F(ViewTest, ShiftWithMovesSelects) {
    const struct {
        const char* Name;
        Position Caret;
        std::vector<Stroke> Strokes;
        std::string Selected;
        Position ExpectedCaret;
        // Ctrl+A is the case where the anchor is not the starting caret: it moves to the text
        // start while the caret goes to the text end.
        Position ExpectedAnchor;
    } cases[] = {
        {"Shift+Right twice",
         {0, 1},
         {Press(Qt::Key_Right, kShift), Press(Qt::Key_Right, kShift)},
         "bc",
         {0, 3},
         {0, 1}},
        {"Shift+Left over a line break",
         {1, 1},
         {Press(Qt::Key_Left, kShift), Press(Qt::Key_Left, kShift)},
         "\ne",
         {0, 4},
         {1, 1}},
        {"Shift+Down", {0, 2}, {Press(Qt::Key_Down, kShift)}, "cd\nef", {1, 2}, {0, 2}},
        {"Shift+End", {1, 1}, {Press(Qt::Key_End, kShift)}, "fgh", {1, 4}, {1, 1}},
        {"Shift+Home", {1, 3}, {Press(Qt::Key_Home, kShift)}, "efg", {1, 0}, {1, 3}},
        {"Ctrl+Shift+End", {1, 2}, {Press(Qt::Key_End, kCtrl | kShift)}, "gh\nij", {2, 2}, {1, 2}},
        {"Ctrl+Shift+Home", {1, 2}, {Press(Qt::Key_Home, kCtrl | kShift)}, "abcd\nef", {0, 0}, {1, 2}},
        {"Ctrl+A", {1, 2}, {Press(Qt::Key_A, kCtrl)}, "abcd\nefgh\nij", {2, 2}, {0, 0}},
        {"a move without Shift drops the selection",
         {0, 0},
         {Press(Qt::Key_Right, kShift), Press(Qt::Key_Down)},
         "",
         {1, 1},
         {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set again for each case, because the selection left by the previous case must not carry
        // over.
        View->SetLines({"abcd", "efgh", "ij"});
        PlaceCaret(c.Caret);
        Play(*View, c.Strokes);
        EXPECT_EQ(View->SelectedText(), c.Selected);
        EXPECT_EQ(View->Caret(), c.ExpectedCaret);
        EXPECT_EQ(View->Anchor(), c.ExpectedAnchor);
    }
}

TEST_F(ViewTest, CopyCutAndPasteGoThroughTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    View->SetLines({"G0 Z5", "G1 X1", "G1 Y2"});
    PlaceCaret({0, 3});
    // Shift+Down keeps column 3, so the selection runs from (0, 3) to (1, 3): "Z5", the line break
    // and "G1 ".
    Play(*View, {Press(Qt::Key_Down, kShift), Press(Qt::Key_C, kCtrl)});
    EXPECT_EQ(clipboard->text(), QStringLiteral("Z5\nG1 "));
    EXPECT_EQ(View->Lines(), (Lines{"G0 Z5", "G1 X1", "G1 Y2"}));

    // Copying left the selection standing, so the cut takes the same piece. What is left of the
    // two lines, "G0 " and "X1", becomes one line.
    Play(*View, {Press(Qt::Key_X, kCtrl)});
    EXPECT_EQ(View->Lines(), (Lines{"G0 X1", "G1 Y2"}));
    EXPECT_EQ(View->Caret(), (Position{0, 3}));

    // The cut text back at the end of the text.
    Play(*View, {Press(Qt::Key_End, kCtrl), Press(Qt::Key_V, kCtrl)});
    // The pasted break falls inside the piece: "Z5" joins the old last line, and "G1 " becomes a
    // new line with the caret behind it.
    EXPECT_EQ(View->Lines(), (Lines{"G0 X1", "G1 Y2Z5", "G1 "}));
    EXPECT_EQ(View->Caret(), (Position{2, 3}));
}

// Every case pastes between the a and the b of "ab", so the first pasted line joins the a and the
// last one joins the b. CR LF counts as one break: "X1\r\nY2\r\n" has two breaks and leaves b
// alone on the third line, with the caret before it.
TEST_F(ViewTest, PastedLineBreaksOfEveryKindSplitLines) {
    const struct {
        const char* Name;
        QString Pasted;
        // Lines hold one byte for each character, so the euro sign turns into '?' and the accented
        // e into the single byte E9. The expected literal is written in two pieces because a b
        // right after \xE9 would be read as part of the escape.
        Lines Expected;
        Position ExpectedCaret;
    } cases[] = {
        {"one line", QStringLiteral("X1"), {"aX1b"}, {0, 3}},
        {"LF", QStringLiteral("X1\nY2"), {"aX1", "Y2b"}, {1, 2}},
        {"CR LF", QStringLiteral("X1\r\nY2\r\n"), {"aX1", "Y2", "b"}, {2, 0}},
        {"lone CR", QStringLiteral("X1\rY2"), {"aX1", "Y2b"}, {1, 2}},
        {"mixed", QStringLiteral("1\r\n2\n3\r4"), {"a1", "2", "3", "4b"}, {3, 1}},
        {"beyond Latin-1",
         QString::fromUtf8("\xE2\x82\xAC\xC3\xA9"),
         {"a?\xE9"
          "b"},
         {0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        View->SetLines({"ab"});
        PlaceCaret({0, 1});
        QGuiApplication::clipboard()->setText(c.Pasted);
        Play(*View, {Press(Qt::Key_V, kCtrl)});
        EXPECT_EQ(View->Lines(), c.Expected);
        EXPECT_EQ(View->Caret(), c.ExpectedCaret);
    }
}

TEST_F(ViewTest, PasteReplacesTheSelection) {
    View->SetLines({"G1 X1", "G1 X2", "G1 X3"});
    QGuiApplication::clipboard()->setText(QStringLiteral("M3"));
    // Whole line selection takes in the line break, so it ends at (2, 0). Replacing it with "M3",
    // which has no break, therefore pulls the third line up behind the pasted text.
    View->SelectLines(1, 1);
    Play(*View, {Press(Qt::Key_V, kCtrl)});
    EXPECT_EQ(View->Lines(), (Lines{"G1 X1", "M3G1 X3"}));
}

// Every edit, then every undo back to the start and every redo forward again, checking the exact
// lines and caret at each step.
TEST_F(ViewTest, UndoAndRedoRestoreEveryStep) {
    QGuiApplication::clipboard()->setText(QStringLiteral("P1\nP2"));
    const Lines start{"G0 Z5", "G1 X1 Y1", "M30"};
    View->SetLines(start);
    PlaceCaret({1, 2});
    // The state after one edit. The anchor is kept too, because a redo has to restore the
    // selection state and not just the text.
    struct Snapshot {
        Lines Text;
        Position Caret;
        Position Anchor;
    };
    // Entry 0 is the state before any edit and entry n the state after edit n, so the seven edits
    // below give eight entries.
    std::vector<Snapshot> seen{{View->Lines(), View->Caret(), View->Anchor()}};
    // The order matters. The cut takes " X1 Y1", the break and "M30", and so replaces the
    // clipboard text set above; the paste that follows puts those two lines back. The last edit
    // empties the text, which is why no lines are expected after the loop.
    const std::vector<std::vector<Stroke>> edits{
        {Type("0")},                                             // typed
        {Press(Qt::Key_Return)},                                 // split
        {Press(Qt::Key_Backspace)},                              // join
        {Press(Qt::Key_Down, kShift), Press(Qt::Key_X, kCtrl)},  // cut over a line break
        {Press(Qt::Key_V, kCtrl)},                               // paste of two lines
        {Press(Qt::Key_Home, kCtrl), Press(Qt::Key_Delete)},     // delete
        {Press(Qt::Key_A, kCtrl), Press(Qt::Key_Backspace)},     // everything removed
    };
    for (const std::vector<Stroke>& edit : edits) {
        Play(*View, edit);
        seen.push_back({View->Lines(), View->Caret(), View->Anchor()});
        // Each edit must really change the text. One that did nothing would add no undo step, and
        // the loops below, which count one step for each edit, would fall out of line.
        ASSERT_NE(seen.back().Text, seen[seen.size() - 2].Text);
    }
    EXPECT_EQ(View->LineCount(), 0u);
    // Runs from the last entry down to entry 1 and compares with the entry before it, so the final
    // round ends at the starting text.
    for (std::size_t step = seen.size() - 1; step > 0; --step) {
        SCOPED_TRACE(testing::Message() << "undo back to step " << step - 1);
        QTest::keyClick(View, Qt::Key_Z, kCtrl);
        // Caret and anchor are not compared with the snapshot here, because an edit may move them
        // before it changes anything. The last edit selects everything with Ctrl+A first, and
        // undoing it returns to that selection, not to the caret the snapshot recorded.
        EXPECT_EQ(View->Lines(), seen[step - 1].Text);
        // Undo puts back the selection the edit started from.
        if (step > 1) {
            EXPECT_EQ(View->LineCount(), seen[step - 1].Text.size());
        }
    }
    EXPECT_EQ(View->Lines(), start);
    QTest::keyClick(View, Qt::Key_Z, kCtrl);  // nothing left to undo
    EXPECT_EQ(View->Lines(), start);
    // Redo is compared in full, caret and anchor included, since it ends exactly where the edit
    // itself ended.
    for (std::size_t step = 1; step < seen.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "redo to step " << step);
        QTest::keyClick(View, Qt::Key_Y, kCtrl);
        EXPECT_EQ(View->Lines(), seen[step].Text);
        EXPECT_EQ(View->Caret(), seen[step].Caret);
        EXPECT_EQ(View->Anchor(), seen[step].Anchor);
    }
}

TEST_F(ViewTest, UndoTakesBackSelectionAndCaret) {
    View->SetLines({"G1 X10", "G1 X20"});
    PlaceCaret({0, 3});
    // Shift+End selects "X10" with the anchor at column 3 and the caret at column 6. Typing over
    // it removes the selection and inserts text, and one undo must take back both.
    Play(*View, {Press(Qt::Key_End, kShift), Type("Y5")});
    ASSERT_EQ(View->Lines(), (Lines{"G1 Y5", "G1 X20"}));
    QTest::keyClick(View, Qt::Key_Z, kCtrl);
    EXPECT_EQ(View->Lines(), (Lines{"G1 X10", "G1 X20"}));
    // The caret returns to the end it was on before typing, and the anchor to the other, so the
    // selection has its direction back and can be extended further.
    EXPECT_EQ(View->Caret(), (Position{0, 6}));
    EXPECT_EQ(View->Anchor(), (Position{0, 3}));
}

// A run of typed characters is one step; moving the caret, even on the same line, starts another.
TEST_F(ViewTest, TypedCharactersUndoAsOneStepPerRun) {
    View->SetLines({"G1", "G2"});
    PlaceCaret({0, 2});
    // Home between the two runs is what splits them: without it " X10" and "N5 " would not be
    // separate steps.
    Play(*View, {Type(" X10"), Press(Qt::Key_Home), Type("N5 ")});
    PlaceCaret({1, 2});
    Play(*View, {Type(" Y5")});
    // Newest state first: entry 0 is the text after all typing, and entry i the text after i
    // undos. Three typed runs give three undos.
    const std::vector<Lines> steps{
        {"N5 G1 X10", "G2 Y5"}, {"N5 G1 X10", "G2"}, {"G1 X10", "G2"}, {"G1", "G2"}};
    ASSERT_EQ(View->Lines(), steps[0]);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        QTest::keyClick(View, Qt::Key_Z, kCtrl);
        EXPECT_EQ(View->Lines(), steps[i]);
    }
}

// Both key combinations get the same two checks: a redo straight after an undo brings the change
// back, and a redo after a new edit does nothing.
TEST_F(ViewTest, EveryRedoKeyRedoesAndANewEditDropsTheRedo) {
    const struct {
        const char* Name;
        Qt::KeyboardModifiers Modifiers;
        Qt::Key Key;
    } redoKeys[] = {{"Ctrl+Y", kCtrl, Qt::Key_Y}, {"Ctrl+Shift+Z", kCtrl | kShift, Qt::Key_Z}};
    for (const auto& redo : redoKeys) {
        SCOPED_TRACE(redo.Name);
        View->SetLines({"G1"});
        PlaceCaret({0, 2});
        // Leaves one change that can be redone, the line split, while the text reads "G1" again.
        Play(*View, {Press(Qt::Key_Return), Press(Qt::Key_Z, kCtrl)});
        ASSERT_EQ(View->Lines(), (Lines{"G1"}));
        QTest::keyClick(View, redo.Key, redo.Modifiers);
        EXPECT_EQ(View->Lines(), (Lines{"G1", ""}));
        // Undoes the split once more, then types. The typing starts a new branch of the history,
        // so the redo key has nothing left and the text stays "G10" without a second line.
        Play(*View, {Press(Qt::Key_Z, kCtrl), Type("0"), Press(redo.Key, redo.Modifiers)});
        EXPECT_EQ(View->Lines(), (Lines{"G10"}));
    }
}

TEST_F(ViewTest, SetLinesForgetsTheUndoHistory) {
    View->SetLines({"G1"});
    Play(*View, {Type("X")});
    // The undo after this must bring back neither the typed X nor the earlier "G1".
    View->SetLines({"M30"});
    QTest::keyClick(View, Qt::Key_Z, kCtrl);
    EXPECT_EQ(View->Lines(), (Lines{"M30"}));
}

// Every key and command that changes text, tried on a read-only view and on packed lines.
const std::vector<std::pair<const char*, std::vector<Stroke>>>& ChangingKeys() {
    // Built at the first call and then shared by both tests through the returned reference. The
    // name of each entry labels a failure, and its strokes run on a view that has a selection.
    static const std::vector<std::pair<const char*, std::vector<Stroke>>> keys{
        {"typing", {Type("X1")}},
        {"Backspace", {Press(Qt::Key_Backspace)}},
        {"Delete", {Press(Qt::Key_Delete)}},
        {"Return", {Press(Qt::Key_Return)}},
        {"Ctrl+X", {Press(Qt::Key_X, kCtrl)}},
        {"Shift+Delete", {Press(Qt::Key_Delete, kShift)}},
        {"Ctrl+V", {Press(Qt::Key_V, kCtrl)}},
        {"Shift+Insert", {Press(Qt::Key_Insert, kShift)}},
        {"Ctrl+Backspace", {Press(Qt::Key_Backspace, kCtrl)}},
        {"Ctrl+Z", {Press(Qt::Key_Z, kCtrl)}},
        {"Ctrl+Y", {Press(Qt::Key_Y, kCtrl)}},
    };
    return keys;
}

TEST_F(ViewTest, ReadOnlyViewRefusesEveryChangeButSelectsAndCopies) {
    QGuiApplication::clipboard()->setText(QStringLiteral("P"));
    const Lines start{"G0 Z5", "G1 X1"};
    // Undo and redo must have something to take back for the refusal to mean anything.
    View->SetLines({"G0 Z5", "G1 X"});
    PlaceCaret({1, 4});
    // Builds up a history: "G1 X" grows to "G1 X10", and Backspace takes it to "G1 X1", which is
    // the text the checks below expect to stay.
    Play(*View, {Type("1"), Type("0"), Press(Qt::Key_Backspace)});
    ASSERT_EQ(View->Lines(), start);
    Play(*View, {Press(Qt::Key_Z, kCtrl), Press(Qt::Key_Y, kCtrl)});
    ASSERT_EQ(View->Lines(), start);
    View->SetReadOnly(true);
    EXPECT_TRUE(View->IsReadOnly());
    // Created after the preparing edits, so it counts just the signals sent while the view is
    // read-only.
    QSignalSpy edited(View, &ProgramTextView::TextEdited);
    for (const auto& [name, strokes] : ChangingKeys()) {
        SCOPED_TRACE(name);
        PlaceCaret({1, 1});
        // Selects one byte, from (1, 1) to (1, 2), so that cut, delete and paste would each have
        // something to change if they were let through.
        QTest::keyClick(View, Qt::Key_Right, kShift);
        Play(*View, strokes);
        EXPECT_EQ(View->Lines(), start);
        // Nor does a refused key move the selection.
        EXPECT_EQ(View->Caret(), (Position{1, 2}));
        EXPECT_EQ(View->Anchor(), (Position{1, 1}));
    }
    EXPECT_EQ(edited.count(), 0);

    PlaceCaret({0, 3});
    Play(*View, {Press(Qt::Key_End, kShift), Press(Qt::Key_C, kCtrl)});
    EXPECT_EQ(View->SelectedText(), "Z5");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Z5"));

    // The selection made for the copy still stands when editing is allowed again, so the typed 0
    // replaces "Z5" and leaves "G0 0".
    View->SetReadOnly(false);
    Play(*View, {Type("0")});
    EXPECT_EQ(View->Lines(), (Lines{"G0 0", "G1 X1"}));
}

TEST_F(ViewTest, PackedLinesAreReadOnly) {
    auto packed =
        std::make_shared<velmora::PackedLines>(velmora::PackedLines::FromText("G0 Z5\r\nG1 X1\r\n"));
    View->SetPackedLines(packed);
    EXPECT_TRUE(View->IsReadOnly());
    // The view shares the store it was given and hands back the same pointer, not a copy.
    EXPECT_EQ(View->Packed(), packed);
    // Packed lines are not unpacked into the editable list, so Lines() is empty here. Code that
    // must work with both kinds of store has to use LineCount() and Line().
    EXPECT_TRUE(View->Lines().empty());
    EXPECT_EQ(View->LineCount(), 2u);
    EXPECT_EQ(View->Line(1), "G1 X1");
    QSignalSpy edited(View, &ProgramTextView::TextEdited);
    QGuiApplication::clipboard()->setText(QStringLiteral("P"));
    for (const auto& [name, strokes] : ChangingKeys()) {
        SCOPED_TRACE(name);
        PlaceCaret({0, 1});
        QTest::keyClick(View, Qt::Key_Down, kShift);
        Play(*View, strokes);
        EXPECT_EQ(View->LineCount(), 2u);
        EXPECT_EQ(View->Line(0), "G0 Z5");
        EXPECT_EQ(View->Line(1), "G1 X1");
    }
    EXPECT_EQ(edited.count(), 0);
    // Selecting and copying still work.
    View->SelectLines(0, 1);
    QTest::keyClick(View, Qt::Key_C, kCtrl);
    // The selected lines are joined with a single LF, though the source text had CR LF. No break
    // follows the second line, because the last line has none after it to select.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("G0 Z5\nG1 X1"));

    // Back to editable lines, edits work again.
    View->SetLines({"G1"});
    // Loading editable lines lifts the read-only state that the packed store brought with it and
    // lets go of that store; no separate SetReadOnly(false) is needed.
    EXPECT_FALSE(View->IsReadOnly());
    EXPECT_EQ(View->Packed(), nullptr);
    Play(*View, {Press(Qt::Key_End), Type("0")});
    EXPECT_EQ(View->Lines(), (Lines{"G10"}));
}

TEST_F(ViewTest, TabAndShiftTabMoveTheFocusWithoutTyping) {
    Activate();
    View->SetLines({"G1 X1"});
    PlaceCaret({0, 2});
    // Sent with the caret inside the line, so a tab character typed by mistake would show up in
    // the text comparison.
    QTest::keyClick(View, Qt::Key_Tab);
    EXPECT_TRUE(Next->hasFocus());
    EXPECT_EQ(View->Lines(), (Lines{"G1 X1"}));
    QTest::keyClick(Next, Qt::Key_Backtab, kShift);
    EXPECT_TRUE(View->hasFocus());
    // Shift+Tab from the view goes back past the start of the chain, never into the text.
    QTest::keyClick(View, Qt::Key_Backtab, kShift);
    EXPECT_FALSE(View->hasFocus());
    EXPECT_EQ(View->Lines(), (Lines{"G1 X1"}));
}

// The window's shortcuts keep their keys, except those the view edits with.
TEST_F(ViewTest, EditingKeysAreNotTakenByWindowShortcuts) {
    // Each case registers a window shortcut on a key and then presses it in the view. Qt asks the
    // focused widget first whether it wants a key that is also a shortcut; the view has to claim
    // its editing keys there, or they would trigger the action and never arrive as key presses.
    const struct {
        const char* Name;
        QKeySequence Shortcut;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        // True where the view must act on the key itself, so the action must not fire.
        bool ViewKeepsIt;
    } cases[] = {
        {"Ctrl+A selects all", QKeySequence(Qt::CTRL | Qt::Key_A), Qt::Key_A, kCtrl, true},
        {"Ctrl+Z undoes", QKeySequence(Qt::CTRL | Qt::Key_Z), Qt::Key_Z, kCtrl, true},
        {"Ctrl+V pastes", QKeySequence(Qt::CTRL | Qt::Key_V), Qt::Key_V, kCtrl, true},
        {"Home moves", QKeySequence(Qt::Key_Home), Qt::Key_Home, Qt::NoModifier, true},
        {"Delete deletes", QKeySequence(Qt::Key_Delete), Qt::Key_Delete, Qt::NoModifier, true},
        {"Ctrl+S saves", QKeySequence(Qt::CTRL | Qt::Key_S), Qt::Key_S, kCtrl, false},
        {"Ctrl+O opens", QKeySequence(Qt::CTRL | Qt::Key_O), Qt::Key_O, kCtrl, false},
        {"Ctrl+Q quits", QKeySequence(Qt::CTRL | Qt::Key_Q), Qt::Key_Q, kCtrl, false},
        {"F5 runs", QKeySequence(Qt::Key_F5), Qt::Key_F5, Qt::NoModifier, false},
        {"Escape stops", QKeySequence(Qt::Key_Escape), Qt::Key_Escape, Qt::NoModifier, false},
    };
    // Window shortcuts fire just in the active window, so without this the cases that expect the
    // action would fail.
    Activate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QAction action(c.Name);
        action.setShortcut(c.Shortcut);
        // The action lives for one round of the loop and is removed again at its end, so that one
        // case's shortcut can't catch another's key.
        Window.addAction(&action);
        QSignalSpy triggered(&action, &QAction::triggered);
        // Restores the text, since keys the view keeps, such as Delete, may have changed it in an
        // earlier case.
        View->SetLines({"G1"});
        QTest::keyClick(View, c.Key, c.Modifiers);
        EXPECT_EQ(triggered.count(), c.ViewKeepsIt ? 0 : 1);
        Window.removeAction(&action);
    }
}

TEST_F(ViewTest, Latin1BytesComeBackByteForByte) {
    // Holds all 128 bytes from 0x80 to 0xFF, control codes included, so any byte that the view
    // alters or drops shows up.
    std::string every;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        every += static_cast<char>(byte);
    }
    View->SetLines({every, "G1\xA0X1"});
    EXPECT_EQ(View->Line(0), every);

    Play(*View, {Press(Qt::Key_A, kCtrl), Press(Qt::Key_C, kCtrl)});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(every + "\nG1\xA0X1"));
    // Everything is still selected after the copy, so Delete empties the text. The paste then
    // rebuilds it from the clipboard alone, which tests the way from characters back to bytes.
    Play(*View, {Press(Qt::Key_Delete), Press(Qt::Key_V, kCtrl)});
    EXPECT_EQ(View->Lines(), (Lines{every, "G1\xA0X1"}));

    // Typed: a no-break space stays one, a character beyond Latin-1 becomes '?'.
    View->SetLines({"G1"});
    PlaceCaret({0, 2});
    for (const char16_t typed : {u'\u00A0', u'\u20AC', u'\u00E9'}) {
        // The key itself is unknown and the character travels as the event's text, so the view
        // must insert from the text and not from the key code. The three events give the bytes A0,
        // '?' and E9.
        QTest::sendKeyEvent(QTest::Click, View, Qt::Key_unknown, QString(QChar(typed)), Qt::NoModifier);
    }
    EXPECT_EQ(View->Lines(), (Lines{"G1\xA0?\xE9"}));
}

TEST_F(ViewTest, SelectLinesSelectsWholeLinesAndPutsTheFirstOnTop) {
    Lines lines;
    for (int i = 0; i < 200; ++i) {
        lines.push_back(std::string("N").append(std::to_string(i)));
    }
    View->SetLines(lines);
    // The highest line number that can stand on top with the last line still at the bottom. With
    // 12 visible lines it would be 188.
    const std::size_t lastTop = 200 - static_cast<std::size_t>(View->VisibleLineCount());
    // With more than three visible lines lastTop is at most 196, so the cases that start at 197 or
    // later really can't bring their first line to the top.
    ASSERT_GT(View->VisibleLineCount(), 3);
    const struct {
        const char* Name;
        std::size_t First;
        std::size_t Last;
        // The start of the line after the last selected one, so the final line break is included.
        // Where no such line exists it is the end of the text, (199, 4) behind "N199".
        Position Anchor;
        std::string Selected;
        std::size_t Top;
    } cases[] = {
        {"a few lines", 10, 12, {13, 0}, "N10\nN11\nN12\n", 10},
        {"one line", 50, 50, {51, 0}, "N50\n", 50},
        {"last before the end", 197, 198, {199, 0}, "N197\nN198\n", lastTop},
        {"up to the last line", 198, 199, {199, 4}, "N198\nN199", lastTop},
        {"past the end is cut", 199, 500, {199, 4}, "N199", lastTop},
        {"the first line", 0, 0, {1, 0}, "N0\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        View->SelectLines(c.First, c.Last);
        // The selection is made backwards, with the caret at the start of the first line and the
        // anchor at its far end.
        EXPECT_EQ(View->Caret(), (Position{c.First, 0}));
        EXPECT_EQ(View->Anchor(), c.Anchor);
        EXPECT_EQ(View->SelectedText(), c.Selected);
        EXPECT_EQ(View->FirstVisibleLine(), c.Top);
    }
    // A first line past the end changes nothing.
    View->SelectLines(10, 12);
    View->SelectLines(200, 210);
    EXPECT_EQ(View->Caret(), (Position{10, 0}));
    EXPECT_EQ(View->Anchor(), (Position{13, 0}));
    EXPECT_EQ(View->FirstVisibleLine(), 10u);
}

// A text without lines behaves under the keys like one empty line, yet counts as zero lines.
// Return splits that empty line into two; the Backspace after it joins them into one empty line
// again, which once more counts as none.
TEST_F(ViewTest, EmptyViewRules) {
    const struct {
        const char* Name;
        std::vector<Stroke> Strokes;
        Lines Expected;
    } cases[] = {
        {"typing makes the first line", {Type("G1")}, {"G1"}},
        {"emptying the only line leaves no lines", {Type("G"), Press(Qt::Key_Backspace)}, {}},
        {"Return makes two empty lines", {Press(Qt::Key_Return)}, {"", ""}},
        {"Return then Backspace leaves no lines", {Press(Qt::Key_Return), Press(Qt::Key_Backspace)}, {}},
        {"Backspace and Delete do nothing", {Press(Qt::Key_Backspace), Press(Qt::Key_Delete)}, {}},
        {"typing undone leaves no lines", {Type("G1"), Press(Qt::Key_Z, kCtrl)}, {}},
        {"cutting everything leaves no lines",
         {Type("G1"), Press(Qt::Key_Return), Type("G2"), Press(Qt::Key_A, kCtrl), Press(Qt::Key_X, kCtrl)},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts each case from no lines and no undo history, so the undo case has just its own
        // typing to take back.
        View->SetLines({});
        EXPECT_EQ(View->LineCount(), 0u);
        Play(*View, c.Strokes);
        EXPECT_EQ(View->Lines(), c.Expected);
        EXPECT_EQ(View->LineCount(), c.Expected.size());
    }
    // One empty line given is no lines too.
    View->SetLines({""});
    EXPECT_EQ(View->LineCount(), 0u);
    // An empty packed store follows the same rule, and asking for the selected text of a view
    // without lines gives an empty string.
    View->SetPackedLines(std::make_shared<velmora::PackedLines>());
    EXPECT_EQ(View->LineCount(), 0u);
    EXPECT_EQ(View->SelectedText(), "");
}

TEST_F(ViewTest, TextEditedComesFromEditsOnly) {
    QSignalSpy edited(View, &ProgramTextView::TextEdited);
    View->SetLines({"G1", "G2"});
    // Loading lines of either kind, selecting, moving and copying all come before the count is
    // checked, so a signal from any of them would fail the test.
    View->SetPackedLines(std::make_shared<velmora::PackedLines>(velmora::PackedLines::FromText("G1\n")));
    View->SetLines({"G1", "G2"});
    View->SelectLines(0, 0);
    Play(*View, {Press(Qt::Key_Down), Press(Qt::Key_End, kShift), Press(Qt::Key_C, kCtrl)});
    Play(*View, {Press(Qt::Key_Home, kCtrl), Press(Qt::Key_Backspace)});  // nothing to remove
    EXPECT_EQ(edited.count(), 0);

    // The edits share one text and each builds on the one before. X makes "XG1", Return splits
    // after the X, Backspace joins again, the cut takes the X, the paste returns it, undo removes
    // it and redo brings it back.
    const struct {
        const char* Name;
        std::vector<Stroke> Strokes;
    } edits[] = {
        {"typing", {Type("X")}},
        {"Return", {Press(Qt::Key_Return)}},
        {"Backspace", {Press(Qt::Key_Backspace)}},
        {"cut", {Press(Qt::Key_Left, kShift), Press(Qt::Key_X, kCtrl)}},
        {"paste", {Press(Qt::Key_V, kCtrl)}},
        {"undo", {Press(Qt::Key_Z, kCtrl)}},
        {"redo", {Press(Qt::Key_Y, kCtrl)}},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.Name);
        // Cleared for each edit so that the count belongs to that edit alone. The cut plays two
        // strokes, but the selecting one must send nothing, which leaves one signal.
        edited.clear();
        Play(*View, edit.Strokes);
        EXPECT_EQ(edited.count(), 1);
    }
}

TEST_F(ViewTest, KeysKeepTheCaretInSight) {
    Lines lines;
    for (int i = 0; i < 300; ++i) {
        lines.push_back(std::string("N").append(std::to_string(i)));
    }
    // Far wider than the window, so this line sets the sideways scroll range and its end can be
    // reached only by scrolling.
    lines[150] = std::string(2000, 'X');
    View->SetLines(lines);
    const auto visible = static_cast<std::size_t>(View->VisibleLineCount());
    // The rows in sight run from the first visible line up to, but not including, that line plus
    // the number of visible lines.
    const auto inSight = [&] {
        const std::size_t line = View->Caret().Line;
        return line >= View->FirstVisibleLine() && line < View->FirstVisibleLine() + visible;
    };
    QTest::keyClick(View, Qt::Key_End, kCtrl);
    EXPECT_EQ(View->Caret(), (Position{299, 4}));
    EXPECT_TRUE(inSight());
    QTest::keyClick(View, Qt::Key_PageUp);
    EXPECT_EQ(View->Caret().Line, 299 - visible);
    EXPECT_TRUE(inSight());
    QTest::keyClick(View, Qt::Key_Home, kCtrl);
    EXPECT_EQ(View->FirstVisibleLine(), 0u);
    QTest::keyClick(View, Qt::Key_PageDown);
    EXPECT_EQ(View->Caret().Line, visible);
    EXPECT_TRUE(inSight());

    // The end of a long line scrolls the view sideways, Home scrolls it back.
    PlaceCaret({150, 0});
    EXPECT_TRUE(inSight());
    QScrollBar* sideways = View->horizontalScrollBar();
    QTest::keyClick(View, Qt::Key_End);
    EXPECT_GT(sideways->value(), 0);
    // The line with the caret is the longest one, so showing its end takes the scroll bar all the
    // way to its maximum.
    EXPECT_EQ(sideways->value(), sideways->maximum());
    QTest::keyClick(View, Qt::Key_Home);
    EXPECT_EQ(sideways->value(), 0);
}

TEST_F(ViewTest, MouseClicksAndDragsPlaceTheCaretAndSelect) {
    View->SetLines({"G1 X10.5 Y2", "G2", "G3 Z1"});
    QWidget* area = View->viewport();
    const int lineHeight = View->LineHeight();
    // The middle of a row, counted from the top of the viewport, so that rounding can't push a
    // click into the row above or below.
    const auto rowY = [&](int row) { return row * lineHeight + lineHeight / 2; };
    // One digit's width stands for every column, which holds for a font with equal widths.
    const int charWidth = QFontMetrics(View->font()).horizontalAdvance(QLatin1Char('0'));

    // Far to the right of the text, so the caret must stop at the end of "G3 Z1", column 5,
    // instead of beyond it.
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(area->width() - 5, rowY(2)));
    EXPECT_EQ(View->Caret(), (Position{2, 5}));
    EXPECT_EQ(View->Anchor(), (Position{2, 5}));
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, rowY(1)));
    EXPECT_EQ(View->Caret(), (Position{1, 0}));
    // Shift+click extends the selection.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(area->width() - 5, rowY(2)));
    EXPECT_EQ(View->SelectedText(), "G2\nG3 Z1");
    // Below the last line is still the last line.
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, area->height() - 2));
    EXPECT_EQ(View->Caret(), (Position{2, 0}));

    // A drag from the start of line 0 to the end of line 1.
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(1, rowY(0)));
    // Built by hand so that the left button is reported as held during the move. No button caused
    // the event, hence NoButton as the first of the two button arguments.
    QMouseEvent move(QEvent::MouseMove, QPointF(area->width() - 5, rowY(1)),
                     area->mapToGlobal(QPointF(area->width() - 5, rowY(1))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(area->width() - 5, rowY(1)));
    EXPECT_EQ(View->SelectedText(), "G1 X10.5 Y2\nG2");

    // A double click in the middle of a word selects the word.
    QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(4 + charWidth * 11 / 2, rowY(0)));
    // Five and a half columns in lies on the 0 of "X10.5", which covers columns 3 to 7. The point
    // belongs to the word, or the selection would stop at "X10".
    EXPECT_EQ(View->SelectedText(), "X10.5");
}

// The selection is drawn in the active colours while another control has the focus.
TEST_F(ViewTest, SelectionStaysMarkedWithoutTheFocus) {
    // Two pure colours that differ between the active and inactive groups show by exact comparison
    // which group the view painted with.
    QPalette palette = View->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(255, 0, 0));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 0, 255));
    View->setPalette(palette);
    Activate();
    View->SetLines({"G1 X1", "G1 X2", "G1 X3"});
    View->SelectLines(1, 1);
    Next->setFocus();
    // Without this check the test could pass for the wrong reason, as a focused view would draw in
    // the active colour anyway.
    ASSERT_FALSE(View->hasFocus());
    const QImage image = View->viewport()->grab().toImage();
    const int row = View->LineHeight() + View->LineHeight() / 2;
    int red = 0;
    int blue = 0;
    for (int x = 0; x < image.width(); ++x) {
        // The grabbed image is in device pixels while the row is in widget units, so the row is
        // scaled: at a ratio of 2, row 30 is read at 60. The x loop already runs over image
        // pixels.
        const QColor colour = image.pixelColor(x, static_cast<int>(row * image.devicePixelRatio()));
        red += colour == QColor(255, 0, 0) ? 1 : 0;
        blue += colour == QColor(0, 0, 255) ? 1 : 0;
    }
    EXPECT_GT(red, 0);
    EXPECT_EQ(blue, 0);
}

// Looks for any pixel that differs from the background in the rows from top up to, but not
// including, bottom. An empty range has no ink and gives false. Both limits are in image pixels,
// so callers scale them first.
bool RowHasInk(const QImage& image, int top, int bottom, const QColor& background) {
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ViewTest, MillionsOfPackedLinesScrollToTheEndAndPaint) {
    auto packed = std::make_shared<velmora::PackedLines>();
    const std::size_t count = 2'000'000;
    for (std::size_t i = 0; i < count; ++i) {
        // Each line carries its own number, so a wrong line at the end would show in its text and
        // often in its length.
        packed->Append(std::string("N").append(std::to_string(i)).append(" G1 X1"));
    }
    View->SetPackedLines(packed);
    EXPECT_EQ(View->LineCount(), count);
    EXPECT_EQ(View->FirstVisibleLine(), 0u);
    QTest::keyClick(View, Qt::Key_End, kCtrl);
    const std::string last = std::string("N").append(std::to_string(count - 1)).append(" G1 X1");
    EXPECT_EQ(View->Caret(), (Position{count - 1, last.size()}));
    const auto visible = static_cast<std::size_t>(View->VisibleLineCount());
    // The view must stop with the last line in its last full row, neither short of the end nor
    // scrolled past it.
    EXPECT_EQ(View->FirstVisibleLine(), count - visible);
    // Without the focus no caret is drawn, so any ink in the last row is the last line's text.
    View->clearFocus();
    View->viewport()->repaint();

    // The last line's row has text on it, the row under it none.
    const QImage image = View->viewport()->grab().toImage();
    const double ratio = image.devicePixelRatio();
    // The bottom right corner serves as the background sample, since the short lines at the end of
    // the text don't reach that far.
    const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
    // The last line sits in row visible - 1, counted from zero. The product is taken as a
    // floating-point number and rounded down once at the end, which keeps fractional pixel ratios
    // from adding up an error.
    const int rowTop = static_cast<int>(static_cast<double>(visible - 1) * View->LineHeight() * ratio);
    const int rowBottom = static_cast<int>(static_cast<double>(visible) * View->LineHeight() * ratio);
    EXPECT_TRUE(RowHasInk(image, rowTop, rowBottom, background));
    // If the rows fill the viewport exactly, the range is empty and the check holds by itself.
    EXPECT_FALSE(RowHasInk(image, rowBottom, image.height(), background));
    EXPECT_EQ(View->Line(count - 1), last);
}

}  // namespace
