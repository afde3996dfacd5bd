#pragma once
// ProgramTextView: a view of a program's lines that stays quick at millions of lines.
//
// It paints only the lines in sight, straight from a line store, so loading or showing a program
// costs no layout of the whole text. The store is either an editable list of lines (the source
// program) or packed lines (a run's output), which are never edited. Program text is 8-bit: each
// byte shows as one Latin-1 character, in a fixed-pitch font, without wrapping, and comes back
// byte for byte; typed or pasted characters beyond Latin-1 become '?'.
//
// An editable view takes typing, Backspace and Delete, Return (splits the line), the arrows, Home,
// End, Page Up and Page Down (with Ctrl: the start and end of the text), Shift with any of these
// to select, mouse clicks and drags, Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, and undo and redo (Ctrl+Z,
// Ctrl+Shift+Z, Ctrl+Y). A read-only view still moves the caret, selects and copies. Tab and
// Shift+Tab move the focus on: no tab character is ever typed into a program. The selection stays
// painted in the active colours while another control has the focus, so that lines picked from
// elsewhere (a segment) stay marked.
//
// An empty store has no lines; editing an empty view makes its first line, and a view whose only
// line is emptied has no lines again. An empty view shows its placeholder text, a short hint in
// the placeholder colour that is no line of the program.
//
// With line numbers on, a margin at the left numbers the lines in sight (LineNumberMargin.h).

#include <QAbstractScrollArea>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/PackedLines.h"

class ProgramTextView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    struct TextPosition {
        std::size_t Line = 0;
        std::size_t Column = 0;  // a byte index within the line, up to its length
        friend bool operator==(const TextPosition&, const TextPosition&) = default;
    };

    explicit ProgramTextView(QWidget* parent = nullptr);
    ~ProgramTextView() override;

    // Replaces the content with editable lines (read-only while SetReadOnly(true) holds). The
    // caret goes to the start, the selection and the undo history are cleared, the view scrolls
    // to the top. Emits no TextEdited.
    void SetLines(std::vector<std::string> lines);
    // Replaces the content with packed lines, shown read-only; otherwise as SetLines.
    void SetPackedLines(std::shared_ptr<const velmora::PackedLines> lines);

    // The editable lines; empty while packed lines are shown.
    const std::vector<std::string>& Lines() const;
    // The packed lines shown, or null while the store is editable.
    std::shared_ptr<const velmora::PackedLines> Packed() const;
    std::size_t LineCount() const;
    std::string_view Line(std::size_t index) const;

    // The hint an empty view shows.
    void SetPlaceholderText(const QString& text);
    QString PlaceholderText() const;
    // Numbers the lines in a margin, line i as firstNumber + i.
    void ShowLineNumbers(std::size_t firstNumber);
    // The number the margin shows beside line `line`; empty without line numbers.
    QString LineNumberText(std::size_t line) const;

    // A read-only view ignores every key and command that would change the text.
    void SetReadOnly(bool readOnly);
    // True when set read-only or when packed lines are shown.
    bool IsReadOnly() const;

    // Selects whole lines first .. last: from the start of line first to the start of line
    // last + 1 (to the end of the text when last is the last line), with the caret at the start
    // of line first, and scrolls so that line first is the top line in view (as far as the
    // scroll range allows). Lines past the end are left out; nothing happens when first is past
    // the end.
    void SelectLines(std::size_t first, std::size_t last);
    TextPosition Caret() const;
    // The other end of the selection; equal to Caret() when nothing is selected.
    TextPosition Anchor() const;
    // The selected bytes, lines joined by LF.
    std::string SelectedText() const;

    // The line at the top of the viewport, and how many whole lines the viewport shows.
    std::size_t FirstVisibleLine() const;
    int VisibleLineCount() const;
    // The height of one line in pixels.
    int LineHeight() const;

  signals:
    // The user changed the text (typing, deleting, cutting, pasting, undo or redo).
    void TextEdited();
    // The caret or the other end of the selection moved (keys, mouse, SelectLines, new content).
    void CaretMoved();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // Sizes the line-number margin for the lines as they are now and keeps it beside the viewport.
    void PlaceLineNumbers();

    struct State;
    std::unique_ptr<State> State_;
};
