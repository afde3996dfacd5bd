/*
 * Draws a program's lines on a fixed-width grid and lets the user select, copy and, where allowed,
 * edit them. The lines come from an editable vector or from shared packed lines that are only
 * shown, and reading goes through Count and LineAt, which hide the difference. Qt's events reach
 * the widget's handlers, which pass them to State, the holder of the caret, metrics and history. A
 * change to the text is built and recorded as one LineEdit in Replace, and Undo and Redo apply
 * that record again. Columns count bytes, one Latin-1 character each, so column times character
 * width gives the place on screen.
 */
#include "ui/ProgramTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "ui/Latin1Text.h"
#include "ui/LineEditHistory.h"

namespace {

// Room between the viewport's left edge and the first column, so that a caret at column 0 shows.
constexpr qreal kMargin = 4.0;
// Counted in the content's width and in EnsureCaretVisible, so that a caret after the longest line
// can be brought wholly into sight.
constexpr qreal kCaretWidth = 1.0;

using TextPosition = ProgramTextView::TextPosition;

bool Before(const TextPosition& a, const TextPosition& b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}

// The edit history keeps positions as LineSpot, so caret and anchor are converted on their way in
// and out.
LineSpot ToSpot(const TextPosition& position) { return LineSpot{position.Line, position.Column}; }
TextPosition ToPosition(const LineSpot& spot) { return TextPosition{spot.Line, spot.Column}; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Scroll bars count in int and lines in size_t; a larger value stops at INT_MAX instead of turning
// negative.
int ClampToInt(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

// Clipboard and typed text as program bytes: every line break becomes one LF.
std::string ProgramBytes(QString text) {
    // CRLF has to go first: with lone CRs replaced before it, one CRLF would become two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Latin1Bytes(text);
}

// Qt's own Redo key differs between platforms, so Ctrl+Y and Ctrl+Shift+Z are accepted on all of
// them. The keypad flag is dropped, as it would spoil the exact comparison of modifiers.
bool IsRedoKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return event.matches(QKeySequence::Redo) ||
           (event.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
           (event.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

}  // namespace

// The view's data and the work on it; View supplies the font, the viewport and the scroll bars.
// Between edits, an empty program is held as no lines rather than one empty line, and MaxLength is
// at least the length of the longest editable line.
struct ProgramTextView::State {
    explicit State(ProgramTextView& view) : View(view) {}

    ProgramTextView& View;
    std::vector<std::string> Lines;
    // When set, this is the store shown, Lines is empty and nothing can be edited, whatever
    // ReadOnly says.
    std::shared_ptr<const velmora::PackedLines> Packed;
    // The longest editable line since SetLines. Edits only widen it: narrowing would mean a scan
    // of every line whenever the longest one is shortened.
    std::size_t MaxLength = 0;
    bool ReadOnly = false;
    // The caret is the end that moves and the anchor the end that stays; where both are equal
    // nothing is selected.
    TextPosition Caret;
    TextPosition Anchor;
    // The column Up and Down aim for, kept while they pass shorter lines.
    std::size_t WantedColumn = 0;
    LineEditHistory History;
    // Starting values only: the constructor calls UpdateMetrics, which keeps the character width
    // and line height at 1 or more because other code divides by them.
    qreal CharWidth = 8.0;
    int LineHeight = 16;
    int Ascent = 12;
    // The phase of the blink, flipped by the timer; paintEvent draws the caret only while this is
    // true and the view has the focus.
    bool CaretOn = true;
    QTimer Blink;

    std::size_t Count() const { return Packed ? Packed->size() : Lines.size(); }
    std::string_view LineAt(std::size_t index) const {
        if (index >= Count()) {
            return {};
        }
        return Packed ? (*Packed)[index] : std::string_view(Lines[index]);
    }
    bool Editable() const { return !ReadOnly && !Packed; }
    bool HasSelection() const { return Caret != Anchor; }
    TextPosition SelectionStart() const { return Before(Anchor, Caret) ? Anchor : Caret; }
    TextPosition SelectionEnd() const { return Before(Anchor, Caret) ? Caret : Anchor; }
    TextPosition End() const {
        const std::size_t count = Count();
        return count == 0 ? TextPosition{} : TextPosition{count - 1, LineAt(count - 1).size()};
    }
    // Brings a position into the text: with two lines of 5 and 3 bytes, {7, 9} becomes {1, 3}. The
    // line is limited first, because the limit of the column depends on it.
    TextPosition Clamp(TextPosition position) const {
        const std::size_t count = Count();
        if (count == 0) {
            return {};
        }
        position.Line = std::min(position.Line, count - 1);
        position.Column = std::min(position.Column, LineAt(position.Line).size());
        return position;
    }

    void UpdateMetrics() {
        const QFontMetricsF metrics(View.font());
        // One digit's width stands for that of every character, which holds only for a fixed-pitch
        // font such as the constructor sets.
        CharWidth = std::max<qreal>(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
        LineHeight = std::max(1, View.fontMetrics().lineSpacing());
        Ascent = View.fontMetrics().ascent();
        UpdateScrollBars();
        View.viewport()->update();
    }

    void UpdateScrollBars() {
        const int visible = View.VisibleLineCount();
        const std::size_t count = Count();
        // The last line that can stand at the top with the view still full: 100 lines with 30
        // visible give 70. The comparison comes first because the unsigned subtraction would wrap
        // when all lines fit.
        const std::size_t lastTop = count > static_cast<std::size_t>(visible) ? count - static_cast<std::size_t>(visible) : 0;
        QScrollBar* vertical = View.verticalScrollBar();
        vertical->setRange(0, ClampToInt(lastTop));
        vertical->setSingleStep(1);
        vertical->setPageStep(std::max(1, visible));
        const std::size_t longest = Packed ? Packed->MaxLineLength() : MaxLength;
        // 80 characters of 8 pixels need 640 + 8 + 1 = 649 pixels; in a viewport of 600 that
        // leaves a scroll range of 49.
        const double width = static_cast<double>(longest) * CharWidth + 2 * kMargin + kCaretWidth;
        const int viewportWidth = View.viewport()->width();
        // Worked out in double and limited before the cast, since a very long line could pass the
        // range of int. It is negative when everything fits, and becomes 0 below.
        const double range = std::min(std::ceil(width) - viewportWidth, static_cast<double>(INT_MAX));
        QScrollBar* horizontal = View.horizontalScrollBar();
        horizontal->setRange(0, std::max(0, static_cast<int>(range)));
        horizontal->setSingleStep(std::max(1, static_cast<int>(std::lround(CharWidth))));
        horizontal->setPageStep(std::max(1, viewportWidth));
    }

    // The left edge of a column in viewport pixels: at 8 pixels a character and scrolled by 20,
    // column 10 lies at 4 + 80 - 20 = 64.
    qreal ColumnX(std::size_t column) const {
        return kMargin + static_cast<qreal>(column) * CharWidth - View.horizontalScrollBar()->value();
    }

    // The text position nearest to a point of the viewport.
    TextPosition PositionAt(QPointF point) const {
        const std::size_t count = Count();
        if (count == 0) {
            return {};
        }
        // Floored, not cut off, so that a point above the viewport, as in a drag, gives a negative
        // row: y = -1 means the line before the top one.
        const double row = std::floor(point.y() / LineHeight);
        const double line = static_cast<double>(View.FirstVisibleLine()) + row;
        TextPosition position;
        position.Line = line <= 0 ? 0 : std::min(static_cast<std::size_t>(line), count - 1);
        // Rounded to the nearer gap between characters: at 8 pixels a character, 11 pixels past
        // column 0 gives column 1 and 13 give column 2.
        const double column = std::round((point.x() - ColumnX(0)) / CharWidth);
        position.Column = column <= 0 ? 0 : static_cast<std::size_t>(column);
        return Clamp(position);
    }

    // Shows the caret at once and starts its period afresh, so that it is visible right after a
    // move. The flash time covers on and off together, hence the half; without the focus, or with
    // no flash time, the timer stops.
    void RestartBlink() {
        CaretOn = true;
        const int flash = QApplication::cursorFlashTime();
        if (View.hasFocus() && flash > 0) {
            Blink.start(flash / 2);
        } else {
            Blink.stop();
        }
        View.viewport()->update();
    }

    // Takes positions beyond the text and clamps them to the store as it is now, so after an edit
    // it has to be called with the new lines in place. WantedColumn and scrolling are left to the
    // caller.
    void SetSelection(TextPosition caret, TextPosition anchor) {
        Caret = Clamp(caret);
        Anchor = Clamp(anchor);
        RestartBlink();
    }

    void MoveCaret(TextPosition to, bool keepAnchor) {
        SetSelection(to, keepAnchor ? Anchor : to);
    }

    void EnsureCaretVisible() {
        QScrollBar* vertical = View.verticalScrollBar();
        const std::size_t top = View.FirstVisibleLine();
        const std::size_t visible = static_cast<std::size_t>(std::max(1, View.VisibleLineCount()));
        if (Caret.Line < top) {
            vertical->setValue(ClampToInt(Caret.Line));
        } else if (Caret.Line >= top + visible) {
            vertical->setValue(ClampToInt(Caret.Line - visible + 1));
        }
        QScrollBar* horizontal = View.horizontalScrollBar();
        const double x = static_cast<double>(Caret.Column) * CharWidth;  // from the first column
        const double left = horizontal->value();
        const double width = View.viewport()->width();
        // x leaves out the left margin, so scrolling to it puts the caret kMargin inside the
        // viewport; the other branch keeps the same room free at the right edge.
        if (x < left) {
            horizontal->setValue(static_cast<int>(std::min(std::floor(x), static_cast<double>(INT_MAX))));
        } else if (x + 2 * kMargin + kCaretWidth > left + width) {
            const double wanted = std::ceil(x + 2 * kMargin + kCaretWidth - width);
            horizontal->setValue(static_cast<int>(std::min(wanted, static_cast<double>(INT_MAX))));
        }
    }

    // Replaces lines [first, first + count) and keeps the rules of an empty store: a store
    // without lines is edited as one empty line, and one empty line left is no lines.
    void Apply(std::size_t first, std::size_t count, const std::vector<std::string>& inserted) {
        if (Lines.empty()) {
            Lines.emplace_back();
        }
        ReplaceLines(Lines, first, count, inserted);
        if (Lines.size() == 1 && Lines.front().empty()) {
            Lines.clear();
        }
        for (const std::string& line : inserted) {
            MaxLength = std::max(MaxLength, line.size());
        }
        UpdateScrollBars();
    }

    // The last step of an edit, an undo or a redo, called once text and caret are final, so that
    // whoever hears TextEdited finds both as they will stay.
    void Edited() {
        EnsureCaretVisible();
        View.viewport()->update();
        emit View.TextEdited();
    }

    // The one edit every key and command makes: the text from..to (from first) becomes text,
    // whose LFs split lines, and the caret lands after it.
    void Replace(TextPosition from, TextPosition to, std::string_view text, bool typed) {
        // In an empty program both positions are 0, 0; the line added here gives them something to
        // point into.
        if (Lines.empty()) {
            Lines.emplace_back();
        }
        LineEdit edit;
        edit.First = from.Line;
        edit.Before = LineSelection{ToSpot(Caret), ToSpot(Anchor)};
        const auto firstLine = Lines.begin() + static_cast<std::ptrdiff_t>(from.Line);
        // Whole lines are recorded, from the first touched to the last, so Undo can put them back
        // without knowing the columns.
        edit.Removed.assign(firstLine, Lines.begin() + static_cast<std::ptrdiff_t>(to.Line) + 1);
        // For example, in the lines ab and cd, replacing {0, 1} to {1, 1} by x, LF, y first gives
        // ax, LF, y. The caret is then {1, 1}, and with the rest of the last line added the new
        // lines are ax and yd.
        std::string joined(std::string_view(edit.Removed.front()).substr(0, from.Column));
        joined.append(text);
        const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // The caret is worked out before the tail is added, while the end of joined is still the
        // end of the new text. Without a line break its column is the whole length, because joined
        // starts at column 0.
        const std::size_t lastBreak = joined.rfind('\n');
        const TextPosition caret{from.Line + breaks,
                                 lastBreak == std::string::npos ? joined.size() : joined.size() - lastBreak - 1};
        joined.append(std::string_view(edit.Removed.back()).substr(to.Column));
        std::size_t start = 0;
        for (std::size_t end = joined.find('\n'); end != std::string::npos; end = joined.find('\n', start)) {
            edit.Inserted.push_back(joined.substr(start, end - start));
            start = end + 1;
        }
        // The piece after the last LF is added even when empty, so n line breaks give n + 1 lines
        // and at least one line is inserted.
        edit.Inserted.push_back(joined.substr(start));
        Apply(edit.First, edit.Removed.size(), edit.Inserted);
        SetSelection(caret, caret);
        WantedColumn = Caret.Column;
        edit.After = LineSelection{ToSpot(Caret), ToSpot(Anchor)};
        // typed is true for characters from the keyboard or an input method, and false for Enter,
        // deletions and the clipboard.
        History.Record(std::move(edit), typed);
        Edited();
    }

    // Replaces the selection, or inserts at the caret when there is none. Empty text deletes the
    // selection, which is how Cut, Backspace and Delete work; with nothing selected either, it
    // returns so that no empty step enters the history.
    void InsertText(std::string_view text, bool typed) {
        if (!Editable() || (text.empty() && !HasSelection())) {
            return;
        }
        Replace(SelectionStart(), SelectionEnd(), text, typed);
    }

    // Puts the removed lines back where the inserted ones stand, then the selection from before
    // the edit. The record fits only the text as that edit left it, so every change to Lines by
    // the user has to pass through the history.
    void Undo() {
        if (!Editable()) {
            return;
        }
        if (const LineEdit* edit = History.Undo()) {
            Apply(edit->First, edit->Inserted.size(), edit->Removed);
            SetSelection(ToPosition(edit->Before.Caret), ToPosition(edit->Before.Anchor));
            WantedColumn = Caret.Column;
            Edited();
        }
    }

    void Redo() {
        if (!Editable()) {
            return;
        }
        if (const LineEdit* edit = History.Redo()) {
            // The counts change places against Undo: for a line split in two, Undo puts one line
            // for two and Redo two for one.
            Apply(edit->First, edit->Removed.size(), edit->Inserted);
            SetSelection(ToPosition(edit->After.Caret), ToPosition(edit->After.Anchor));
            WantedColumn = Caret.Column;
            Edited();
        }
    }

    // Works on read-only text too. With nothing selected, the clipboard keeps what it has.
    void Copy() const {
        if (HasSelection()) {
            QGuiApplication::clipboard()->setText(Latin1Text(View.SelectedText()));
        }
    }

    void Cut() {
        if (Editable() && HasSelection()) {
            // Copied first, because the deletion also takes the selection away.
            Copy();
            InsertText({}, false);
        }
    }

    void Paste() {
        if (Editable()) {
            InsertText(ProgramBytes(QGuiApplication::clipboard()->text()), false);
        }
    }

    // Word moves and deletions stop at the edges of runs of blanks and of non-blanks, so that
    // they step over one G-code word at a time.
    TextPosition WordBack(TextPosition from) const {
        // In G1 X10 this goes from column 6 to 3 and then to 0. From column 0 it steps over the
        // line break to the end of the line before.
        if (from.Column == 0) {
            return from.Line == 0 ? from : TextPosition{from.Line - 1, LineAt(from.Line - 1).size()};
        }
        const std::string_view line = LineAt(from.Line);
        std::size_t column = from.Column;
        while (column > 0 && IsBlank(line[column - 1])) {
            --column;
        }
        while (column > 0 && !IsBlank(line[column - 1])) {
            --column;
        }
        return {from.Line, column};
    }

    // Leaves the word first and then crosses the blanks, so it lands on the start of the next
    // word: in G1 X10, from 0 to 3, then to 6, the end, and then to the next line.
    TextPosition WordForward(TextPosition from) const {
        const std::string_view line = LineAt(from.Line);
        if (from.Column >= line.size()) {
            return from.Line + 1 < Count() ? TextPosition{from.Line + 1, 0} : from;
        }
        std::size_t column = from.Column;
        while (column < line.size() && !IsBlank(line[column])) {
            ++column;
        }
        while (column < line.size() && IsBlank(line[column])) {
            ++column;
        }
        return {from.Line, column};
    }

    // A line break counts as one character. At the start of the text the position comes back
    // unchanged, so Backspace there selects nothing and deletes nothing.
    TextPosition CharBack(TextPosition from) const {
        if (from.Column > 0) {
            return {from.Line, from.Column - 1};
        }
        return from.Line == 0 ? from : TextPosition{from.Line - 1, LineAt(from.Line - 1).size()};
    }

    TextPosition CharForward(TextPosition from) const {
        if (from.Column < LineAt(from.Line).size()) {
            return {from.Line, from.Column + 1};
        }
        return from.Line + 1 < Count() ? TextPosition{from.Line + 1, 0} : from;
    }

    TextPosition LinesAway(std::ptrdiff_t delta) const {
        const std::size_t count = Count();
        if (count == 0) {
            return {};
        }
        if (delta < 0 && Caret.Line < static_cast<std::size_t>(-delta)) {
            return {};
        }
        // A negative delta becomes a huge unsigned number, and the sum wraps to the right line: 5
        // and -2 give 3. The test above has ruled out results below 0.
        const std::size_t line = Caret.Line + static_cast<std::size_t>(delta);
        if (line >= count) {
            return End();
        }
        return {line, std::min(WantedColumn, LineAt(line).size())};
    }

    // Handles the keys that move the caret, in read-only text too, and returns false for others so
    // that keyPressEvent can try EditKey. Shift keeps the anchor and so extends the selection.
    bool Navigate(const QKeyEvent& event) {
        const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
        if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) {
            return false;
        }
        const bool shift = modifiers & Qt::ShiftModifier;
        const bool control = modifiers & Qt::ControlModifier;
        const auto page = static_cast<std::ptrdiff_t>(std::max(1, View.VisibleLineCount()));
        TextPosition to;
        bool vertical = false;
        switch (event.key()) {
            case Qt::Key_Left:
                // With a selection and no Shift, Left and Right only drop the selection at its
                // near edge and go no further, even with Ctrl.
                to = (HasSelection() && !shift) ? SelectionStart() : control ? WordBack(Caret) : CharBack(Caret);
                break;
            case Qt::Key_Right:
                to = (HasSelection() && !shift) ? SelectionEnd()
                                                : control ? WordForward(Caret) : CharForward(Caret);
                break;
            case Qt::Key_Up:
                to = LinesAway(-1);
                vertical = true;
                break;
            case Qt::Key_Down:
                to = LinesAway(1);
                vertical = true;
                break;
            case Qt::Key_PageUp:
                to = control ? TextPosition{} : LinesAway(-page);
                vertical = !control;
                break;
            case Qt::Key_PageDown:
                to = control ? End() : LinesAway(page);
                vertical = !control;
                break;
            case Qt::Key_Home:
                to = control ? TextPosition{} : TextPosition{Caret.Line, 0};
                break;
            case Qt::Key_End:
                to = control ? End() : TextPosition{Caret.Line, LineAt(Caret.Line).size()};
                break;
            default:
                return false;
        }
        MoveCaret(to, shift);
        // Vertical moves keep the old wish: from column 20 through a line of 5 bytes, the caret is
        // back at 20 on the next long line.
        if (!vertical) {
            WantedColumn = Caret.Column;
        }
        EnsureCaretVisible();
        return true;
    }

    // Handles Enter and the deleting keys. A deletion without a selection first makes one by
    // moving the anchor over the character or word, then goes the same way as any other.
    bool EditKey(const QKeyEvent& event) {
        const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
        if (!Editable() || (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
            return false;
        }
        const bool control = modifiers & Qt::ControlModifier;
        switch (event.key()) {
            case Qt::Key_Backspace:
                if (!HasSelection()) {
                    Anchor = control ? WordBack(Caret) : CharBack(Caret);
                }
                InsertText({}, false);
                return true;
            case Qt::Key_Delete:
                if (!HasSelection()) {
                    Anchor = control ? WordForward(Caret) : CharForward(Caret);
                }
                InsertText({}, false);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                InsertText("\n", false);
                return true;
            default:
                return false;
        }
    }

    static bool IsTypedText(const QKeyEvent& event) {
        const Qt::KeyboardModifiers modifiers = event.modifiers();
        // Ctrl with Alt is AltGr on some systems, which types characters.
        const bool control = modifiers & Qt::ControlModifier;
        const bool alt = modifiers & Qt::AltModifier;
        const QString text = event.text();
        // Ctrl and Alt have to be both down or both up, so Ctrl+C is no text while AltGr
        // characters are.
        if (text.isEmpty() || control != alt || (modifiers & Qt::MetaModifier)) {
            return false;
        }
        // A single control character, such as the 0x08 of Backspace, rules out the whole text.
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
    }

    // Draws bytes of a line starting at a column. A control character would draw as nothing or as
    // a glyph of another width and shift the columns after it, so it takes a blank's place with a
    // box around it; so does a soft hyphen (0xAD), which fonts leave invisible.
    void DrawBytes(QPainter& painter, std::string_view bytes, std::size_t column, int y,
                   const QColor& colour) const {
        // Latin1Text has to give one character for each byte, since the index in shown also serves
        // as the distance in columns from the start.
        QString shown = Latin1Text(bytes);
        std::vector<qsizetype> boxed;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const char16_t c = shown[i].unicode();
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD) {
                shown[i] = QLatin1Char(' ');
                boxed.push_back(i);
            }
        }
        const qreal x = ColumnX(column);
        painter.setPen(colour);
        // y is the top of the line, while drawText wants the baseline.
        painter.drawText(QPointF(x, y + Ascent), shown);
        for (const qsizetype i : boxed) {
            const qreal left = x + static_cast<qreal>(i) * CharWidth;
            painter.drawRect(QRectF(left + 1.5, y + 2.5, CharWidth - 3.0, LineHeight - 5.0));
        }
    }

    // Whether a key is one of ours, to be kept from the window's shortcuts.
    bool WantsKey(const QKeyEvent& event) const {
        // Asked on ShortcutOverride: accepting that event makes Qt deliver the key as a normal
        // press instead of setting off a shortcut. Editing keys are claimed only while the text
        // can be edited, so a read-only view leaves Ctrl+Z, for one, to the window.
        const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
        if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
            return false;
        }
        switch (event.key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                return true;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return Editable();
            case Qt::Key_Insert:  // Ctrl+Insert copies, Shift+Insert pastes
                return (modifiers & Qt::ControlModifier) || Editable();
            default:
                break;
        }
        if (modifiers & Qt::ControlModifier) {
            switch (event.key()) {
                case Qt::Key_A:
                case Qt::Key_C:
                    return true;
                case Qt::Key_X:
                case Qt::Key_V:
                case Qt::Key_Z:
                case Qt::Key_Y:
                    return Editable();
                default:
                    return false;
            }
        }
        return Editable() && IsTypedText(event);
    }
};

// State has to exist before the font is set, because a font change comes back through event() to
// State_; the metrics are taken last, from the final font.
ProgramTextView::ProgramTextView(QWidget* parent)
    : QAbstractScrollArea(parent), State_(std::make_unique<State>(*this)) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    // Kerning would move glyphs off the columns the caret and the selection are drawn on.
    fixed.setKerning(false);
    setFont(fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&State_->Blink, &QTimer::timeout, this, [this] {
        State_->CaretOn = !State_->CaretOn;
        viewport()->update();
    });
    State_->UpdateMetrics();
}

// Defined here because unique_ptr needs the complete State to destroy it.
ProgramTextView::~ProgramTextView() = default;

// Makes the given lines the editable store and starts from the top, with no selection and nothing
// to undo. TextEdited is not emitted, so loading a program does not count as an edit.
void ProgramTextView::SetLines(std::vector<std::string> lines) {
    State& state = *State_;
    state.Packed.reset();
    state.Lines = std::move(lines);
    state.MaxLength = 0;
    for (const std::string& line : state.Lines) {
        state.MaxLength = std::max(state.MaxLength, line.size());
    }
    // An only line that is empty is no lines, as after an edit.
    if (state.Lines.size() == 1 && state.Lines.front().empty()) {
        state.Lines.clear();
    }
    // Old records name lines of the text just replaced; undoing one would put them into the new
    // text.
    state.History.Clear();
    state.WantedColumn = 0;
    state.SetSelection({}, {});
    state.UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    setAttribute(Qt::WA_InputMethodEnabled, !IsReadOnly());
    viewport()->update();
}

// Switches to the packed store, which Count and LineAt prefer from the moment it is set. Sharing
// it saves a copy of the output.
void ProgramTextView::SetPackedLines(std::shared_ptr<const velmora::PackedLines> lines) {
    State& state = *State_;
    // Shown as no lines rather than taken for an editable store.
    state.Packed = lines ? std::move(lines) : std::make_shared<const velmora::PackedLines>();
    std::vector<std::string>().swap(state.Lines);  // a big source program's memory goes now
    state.MaxLength = 0;
    state.History.Clear();
    state.WantedColumn = 0;
    state.SetSelection({}, {});
    state.UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->update();
}

// Empty while packed lines are shown. The reference follows later edits, so work that reads it in
// the background needs the view read-only until it is done.
const std::vector<std::string>& ProgramTextView::Lines() const { return State_->Lines; }

std::shared_ptr<const velmora::PackedLines> ProgramTextView::Packed() const { return State_->Packed; }

std::size_t ProgramTextView::LineCount() const { return State_->Count(); }

std::string_view ProgramTextView::Line(std::size_t index) const { return State_->LineAt(index); }

void ProgramTextView::SetReadOnly(bool readOnly) {
    State_->ReadOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !IsReadOnly());
}

// True for packed lines as well, even after SetReadOnly(false).
bool ProgramTextView::IsReadOnly() const { return !State_->Editable(); }

// Selects whole lines, both ends included and counted from 0. Of 10 lines, 3 to 5 give the caret
// {3, 0} and the anchor {6, 0}, so the last line break is selected too; at the text's last line
// the anchor is its end. A first line past the end is ignored, and a last before the first counts
// as the first.
void ProgramTextView::SelectLines(std::size_t first, std::size_t last) {
    State& state = *State_;
    const std::size_t count = state.Count();
    if (first >= count) {
        return;
    }
    last = std::max(first, std::min(last, count - 1));
    const TextPosition anchor = last + 1 < count ? TextPosition{last + 1, 0} : state.End();
    state.SetSelection(TextPosition{first, 0}, anchor);
    state.WantedColumn = 0;
    verticalScrollBar()->setValue(ClampToInt(first));
    horizontalScrollBar()->setValue(0);
}

ProgramTextView::TextPosition ProgramTextView::Caret() const { return State_->Caret; }

ProgramTextView::TextPosition ProgramTextView::Anchor() const { return State_->Anchor; }

// Lines are joined with LF, and an LF comes last only when the selection ends at column 0 of a
// later line.
std::string ProgramTextView::SelectedText() const {
    const State& state = *State_;
    const TextPosition from = state.SelectionStart();
    const TextPosition to = state.SelectionEnd();
    if (from.Line == to.Line) {
        return std::string(state.LineAt(from.Line).substr(from.Column, to.Column - from.Column));
    }
    std::string text(state.LineAt(from.Line).substr(from.Column));
    for (std::size_t line = from.Line + 1; line < to.Line; ++line) {
        text += '\n';
        text.append(state.LineAt(line));
    }
    text += '\n';
    text.append(state.LineAt(to.Line).substr(0, to.Column));
    return text;
}

std::size_t ProgramTextView::FirstVisibleLine() const {
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

// Counts whole rows only, and may be 0 in a very low viewport, which is why callers that step or
// divide the text by it use at least 1.
int ProgramTextView::VisibleLineCount() const { return viewport()->height() / State_->LineHeight; }

int ProgramTextView::LineHeight() const { return State_->LineHeight; }

bool ProgramTextView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Before QAbstractScrollArea sees it: Tab moves the focus on, it never types.
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                focusNextPrevChild(forward);
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::ShortcutOverride:
            if (State_->WantsKey(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::FontChange:
            State_->UpdateMetrics();
            break;
        default:
            break;
    }
    return QAbstractScrollArea::event(event);
}

// The number of rows and the horizontal range both depend on the viewport's new size.
void ProgramTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    State_->UpdateScrollBars();
}

// Tries the commands first, then caret keys, then editing keys, and takes a key as text only when
// nothing else wanted it. A key that is not used is ignored, so that Qt can offer it to the
// parent.
void ProgramTextView::keyPressEvent(QKeyEvent* event) {
    State& state = *State_;
    if (event->matches(QKeySequence::SelectAll)) {
        // The caret goes to the end, but without EnsureCaretVisible the view stays where it was
        // scrolled.
        state.SetSelection(state.End(), TextPosition{});
    } else if (event->matches(QKeySequence::Copy)) {
        state.Copy();
    } else if (event->matches(QKeySequence::Cut)) {
        state.Cut();
    } else if (event->matches(QKeySequence::Paste)) {
        state.Paste();
    } else if (IsRedoKey(*event)) {
        state.Redo();
    } else if (event->matches(QKeySequence::Undo)) {
        state.Undo();
    } else if (!state.Navigate(*event) && !state.EditKey(*event)) {
        if (!state.Editable() || !State::IsTypedText(*event)) {
            event->ignore();
            return;
        }
        state.InsertText(Latin1Bytes(event->text()), true);
    }
    event->accept();
}

void ProgramTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    State& state = *State_;
    // With Shift the anchor stays, so a click extends the selection to the pointer.
    state.MoveCaret(state.PositionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
    state.WantedColumn = state.Caret.Column;
    event->accept();
}

void ProgramTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    State& state = *State_;
    // In a drag the pointer may be outside the viewport; PositionAt then gives a line beyond the
    // edge, and scrolling to the caret moves the text along.
    state.MoveCaret(state.PositionAt(event->position()), true);
    state.WantedColumn = state.Caret.Column;
    state.EnsureCaretVisible();
    event->accept();
}

void ProgramTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer: the run of blanks or of non-blanks there.
    State& state = *State_;
    const TextPosition at = state.PositionAt(event->position());
    const std::string_view line = state.LineAt(at.Line);
    std::size_t start = at.Column;
    std::size_t end = at.Column;
    if (end == line.size() && start > 0) {
        --start;  // past the end of the line: the last word
    }
    // Fails only on an empty line, where start and end stay equal and nothing is selected.
    if (start < line.size()) {
        const bool blank = IsBlank(line[start]);
        while (start > 0 && IsBlank(line[start - 1]) == blank) {
            --start;
        }
        end = start;
        while (end < line.size() && IsBlank(line[end]) == blank) {
            ++end;
        }
    }
    // The caret goes to the end of the word, so that Shift with Right extends the selection
    // onwards.
    state.SetSelection(TextPosition{at.Line, end}, TextPosition{at.Line, start});
    state.WantedColumn = end;
    event->accept();
}

void ProgramTextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    State_->RestartBlink();
}

// RestartBlink finds the focus gone, stops the timer and repaints, which takes the caret away.
void ProgramTextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    State_->RestartBlink();
}

void ProgramTextView::inputMethodEvent(QInputMethodEvent* event) {
    State& state = *State_;
    if (!state.Editable()) {
        event->ignore();
        return;
    }
    state.InsertText(ProgramBytes(event->commitString()), true);
    event->accept();
}

// Answers input methods about the caret and the text near it. The surrounding text is the caret's
// line alone, so a column can serve as a position in it.
QVariant ProgramTextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    const State& state = *State_;
    switch (query) {
        case Qt::ImEnabled:
            return state.Editable();
        case Qt::ImCursorRectangle: {
            // Subtracted as qreal because both are unsigned and the caret may be scrolled out
            // above the top line.
            const qreal top = static_cast<qreal>(state.Caret.Line) - static_cast<qreal>(FirstVisibleLine());
            const QRectF caret(state.ColumnX(state.Caret.Column), top * state.LineHeight, kCaretWidth,
                               state.LineHeight);
            // The rectangle is in the viewport's coordinates, while the query is answered in the
            // widget's.
            return caret.translated(viewport()->pos()).toAlignedRect();
        }
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return ClampToInt(state.Caret.Column);
        case Qt::ImAnchorPosition:
            // An anchor on another line has no place in the surrounding text, so the caret's
            // column stands in for it, which agrees with the empty selection given below.
            return ClampToInt(state.Anchor.Line == state.Caret.Line ? state.Anchor.Column : state.Caret.Column);
        case Qt::ImSurroundingText:
            return Latin1Text(state.LineAt(state.Caret.Line));
        case Qt::ImCurrentSelection:
            // Only within the caret's line: a whole program's selection is no input method's business.
            return state.Anchor.Line == state.Caret.Line ? Latin1Text(SelectedText()) : QString();
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhMultiLine);
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Everything is drawn from the scroll bars' values, so a repaint is enough and no pixels are
// moved.
void ProgramTextView::scrollContentsBy(int, int) { viewport()->update(); }

void ProgramTextView::paintEvent(QPaintEvent*) {
    const State& state = *State_;
    QPainter painter(viewport());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The active colours even without the focus: lines picked from elsewhere stay marked.
    const QColor text = palette().color(group, QPalette::Text);
    const QColor highlight = palette().color(group, QPalette::Highlight);
    const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
    const std::size_t count = state.Count();
    const std::size_t top = FirstVisibleLine();
    // One more than the whole rows, for a row cut off at the bottom.
    const std::size_t rows = static_cast<std::size_t>(viewport()->height() / state.LineHeight) + 1;
    const qreal scrolled = horizontalScrollBar()->value();
    // Only the columns in sight are drawn, so a line of a million bytes costs no more than a short one.
    const std::size_t firstColumn =
        scrolled > kMargin ? static_cast<std::size_t>((scrolled - kMargin) / state.CharWidth) : 0;
    // Two more than the whole columns, for those cut off at either side.
    const std::size_t columns = static_cast<std::size_t>(viewport()->width() / state.CharWidth) + 2;
    const TextPosition from = state.SelectionStart();
    const TextPosition to = state.SelectionEnd();
    for (std::size_t row = 0; row < rows && top + row < count; ++row) {
        const std::size_t index = top + row;
        const std::string_view line = state.LineAt(index);
        const int y = static_cast<int>(row) * state.LineHeight;
        // Left at 0 on a line outside the selection: clamped below, both cuts fall on start, and
        // the whole piece is drawn in the plain colour.
        std::size_t selectedFrom = 0;
        std::size_t selectedTo = 0;
        if (state.HasSelection() && index >= from.Line && index <= to.Line) {
            selectedFrom = index == from.Line ? from.Column : 0;
            selectedTo = index == to.Line ? to.Column : line.size();
            // A selected line break shows as one selected column after the line.
            const qreal breakWidth = index < to.Line ? state.CharWidth : 0.0;
            const qreal left = state.ColumnX(selectedFrom);
            painter.fillRect(QRectF(left, y, state.ColumnX(selectedTo) + breakWidth - left, state.LineHeight),
                             highlight);
        }
        const std::size_t start = std::min(firstColumn, line.size());
        const std::size_t end = std::min(firstColumn + columns, line.size());
        // Splits the visible piece into before, inside and after the selection: columns 10 to 50
        // in sight with 20 to 30 selected give 10, 20, 30, 50. Clamping keeps the cuts in order
        // when the selection starts or ends out of sight.
        const std::size_t cuts[] = {start, std::clamp(selectedFrom, start, end), std::clamp(selectedTo, start, end),
                                    end};
        for (std::size_t part = 0; part < 3; ++part) {
            if (cuts[part] < cuts[part + 1]) {
                state.DrawBytes(painter, line.substr(cuts[part], cuts[part + 1] - cuts[part]), cuts[part], y,
                          part == 1 ? highlightedText : text);
            }
        }
    }
    // The caret's line is compared with top before the subtraction, which would wrap for a caret
    // above the view. Drawn last, the caret lies over text and highlight.
    if (hasFocus() && state.CaretOn && state.Caret.Line >= top && state.Caret.Line - top < rows) {
        const int y = static_cast<int>(state.Caret.Line - top) * state.LineHeight;
        painter.fillRect(QRectF(state.ColumnX(state.Caret.Column), y, kCaretWidth, state.LineHeight), text);
    }
}
