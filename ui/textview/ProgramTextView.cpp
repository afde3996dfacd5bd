/*
 * Shows, scrolls and edits program lines, with the text, caret, selection and undo held in a
 * ProgramTextBuffer and the font sizes, blinking and scroll ranges in State. A key passes from
 * event to keyPressEvent and on to State::Run, which asks the buffer for a target or an edit and
 * then goes through Moved or Edited. The mouse handlers turn points into text positions with
 * PositionAt, the inverse of the layout that paintEvent hands to the line painter. The vertical
 * bar's value is the number of the top line, so scrolling needs only a repaint. Scroll ranges must
 * be brought up to date before the caret is scrolled into view, because a scroll bar clamps its
 * value to its range.
 */
#include "ui/textview/ProgramTextView.h"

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
#include "ui/textview/LineNumberMargin.h"
#include "ui/textview/ProgramLinePainter.h"
#include "ui/textview/ProgramTextBuffer.h"
#include "ui/textview/ProgramTextKeys.h"

namespace {

// Room between the viewport's left edge and the first column, so that a caret at column 0 shows.
constexpr qreal kMargin = 4.0;
// Counted into the horizontal scroll range, so that a caret after the last byte of the longest
// line can still be scrolled into sight.
constexpr qreal kCaretWidth = 1.0;

using TextPosition = ProgramTextView::TextPosition;

TextPosition ToPosition(const LineSpot& spot) {
    return TextPosition{spot.Line, spot.Column};
}

// Scroll bars take int, so a larger count is held at INT_MAX instead of wrapping to a negative
// value.
int ClampToInt(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}
// Negative values become 0, which gives an empty scroll range when the text is narrower than the
// viewport.
int ClampToInt(double value) {
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(INT_MAX)));
}

// Clipboard and input method text as program bytes: every line break becomes one LF.
std::string ProgramBytes(QString text) {
    // The pair goes first. If lone CRs were replaced before it, "a\r\nb" would turn into "a\n\nb"
    // and gain an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Latin1Bytes(text);
}

}  // namespace

// Owned by the view and refers back to it. Its methods call view methods that read State_, so none
// of them may run until State_ is set; the constructor here therefore only stores the reference.
struct ProgramTextView::State {
    explicit State(ProgramTextView& view) : View(view) {}

    ProgramTextView& View;
    ProgramTextBuffer Buffer;
    // Kept fractional, because a rounding error would grow with the column: 8.4 pixels rounded to
    // 8 would put column 100 off by 40 pixels. These three sizes are placeholders until
    // UpdateMetrics runs.
    qreal CharWidth = 8.0;
    int LineHeight = 16;
    int Ascent = 12;
    bool CaretOn = true;
    QTimer Blink;
    // Where CaretMoved last said the caret and the anchor were.
    TextPosition ReportedCaret;
    TextPosition ReportedAnchor;
    QString Placeholder;
    // Null until ShowLineNumbers makes one, so code that reads through it tests for null first.
    LineNumberMargin* Margin = nullptr;

    // The width of one digit stands for every character, which holds only in a fixed-pitch font
    // without kerning. Width and line height are at least 1 because PositionAt and
    // VisibleLineCount divide by them.
    void UpdateMetrics() {
        const QFontMetricsF metrics(View.font());
        CharWidth = std::max<qreal>(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
        LineHeight = std::max(1, View.fontMetrics().lineSpacing());
        Ascent = View.fontMetrics().ascent();
        UpdateScrollBars();
        View.viewport()->update();
    }

    // The vertical bar counts lines, the horizontal one pixels.
    void UpdateScrollBars() {
        // Comes first because a wider margin narrows the viewport, whose width is read below.
        View.PlaceLineNumbers();
        const auto visible = static_cast<std::size_t>(View.VisibleLineCount());
        const std::size_t count = Buffer.Count();
        QScrollBar* vertical = View.verticalScrollBar();
        vertical->setRange(0, ClampToInt(count > visible ? count - visible : 0));
        vertical->setSingleStep(1);
        vertical->setPageStep(std::max(1, static_cast<int>(visible)));
        const double width =
            static_cast<double>(Buffer.LongestLine()) * CharWidth + 2 * kMargin + kCaretWidth;
        const int viewportWidth = View.viewport()->width();
        QScrollBar* horizontal = View.horizontalScrollBar();
        // With 200 columns of 8 pixels the width is 1600 + 8 + 1 = 1609, so a viewport of 600
        // pixels gives a range of 0 to 1009.
        horizontal->setRange(0, ClampToInt(std::ceil(width) - viewportWidth));
        horizontal->setSingleStep(std::max(1, static_cast<int>(std::lround(CharWidth))));
        horizontal->setPageStep(std::max(1, viewportWidth));
    }

    // The result is in viewport coordinates and is negative for a column scrolled out at the left.
    // Column 10 at 8 pixels, scrolled by 20, lies at 4 + 80 - 20 = 64.
    qreal ColumnX(std::size_t column) const {
        return kMargin + static_cast<qreal>(column) * CharWidth - View.horizontalScrollBar()->value();
    }

    // The text position nearest to a point of the viewport.
    LineSpot PositionAt(QPointF point) const {
        // Rounding down gives a point above the viewport a negative row: y = -5 with a line height
        // of 16 is row -1, the line above the top one. That lets a drag past the upper edge
        // scroll.
        const double line = static_cast<double>(View.FirstVisibleLine()) + std::floor(point.y() / LineHeight);
        // Picks the nearer gap between characters: at 8 pixels a column, 11 pixels in gives column
        // 1 and 13 pixels gives column 2.
        const double column = std::round((point.x() - ColumnX(0)) / CharWidth);
        // Negative values are set to 0 before the cast, since converting a negative double to an
        // unsigned type is undefined. Positions past the end are left to the buffer's Clamp.
        return Buffer.Clamp(LineSpot{line <= 0 ? 0 : static_cast<std::size_t>(line),
                                     column <= 0 ? 0 : static_cast<std::size_t>(column)});
    }

    // Shows the caret at once after it moves, and blinks it while the view has the focus.
    void RestartBlink() {
        const TextPosition caret = ToPosition(Buffer.Caret());
        const TextPosition anchor = ToPosition(Buffer.Anchor());
        if (caret != ReportedCaret || anchor != ReportedAnchor) {
            // Stored before the signal goes out, so a slot that leads back here does not report
            // the same move again.
            ReportedCaret = caret;
            ReportedAnchor = anchor;
            emit View.CaretMoved();
        }
        CaretOn = true;
        // The flash time covers one on and one off phase, so 1000 ms means a toggle every 500 ms.
        // At 0 or less the caret does not blink and stays on.
        const int flash = QApplication::cursorFlashTime();
        if (View.hasFocus() && flash > 0) {
            Blink.start(flash / 2);
        } else {
            Blink.stop();
        }
        View.viewport()->update();
    }

    // Scrolls no further than needed, and not at all when the caret is already in sight. The
    // values are clamped by the bars, so the ranges must already match the text.
    void EnsureCaretVisible() {
        const LineSpot caret = Buffer.Caret();
        QScrollBar* vertical = View.verticalScrollBar();
        const std::size_t top = View.FirstVisibleLine();
        const auto visible = static_cast<std::size_t>(std::max(1, View.VisibleLineCount()));
        if (caret.Line < top) {
            vertical->setValue(ClampToInt(caret.Line));
        } else if (caret.Line >= top + visible) {
            vertical->setValue(ClampToInt(caret.Line - visible + 1));
        }
        QScrollBar* horizontal = View.horizontalScrollBar();
        const double x = static_cast<double>(caret.Column) * CharWidth;  // from the first column
        const double left = horizontal->value();
        // The span of caret positions that fits with a margin on both sides. In a viewport of 600
        // pixels it is 591, so a caret at x = 800 scrolls to 209 and is drawn at 595, with 4
        // pixels left behind it.
        const double room = View.viewport()->width() - 2 * kMargin - kCaretWidth;
        if (x < left) {
            horizontal->setValue(ClampToInt(std::floor(x)));
        } else if (x > left + room) {
            horizontal->setValue(ClampToInt(std::ceil(x - room)));
        }
    }

    // After every key or click that moved the caret or changed the text.
    void Moved() {
        // Scrolling comes first, so that a slot on CaretMoved already reads the new first visible
        // line.
        EnsureCaretVisible();
        RestartBlink();
    }

    // An edit can add lines or lengthen one, so the ranges grow before Moved scrolls to the caret;
    // otherwise the bars would stop short of it. TextEdited goes out last, when the view is up to
    // date, and not at all if the buffer reports no change.
    void Edited(bool changed) {
        if (changed) {
            UpdateScrollBars();
            Moved();
            emit View.TextEdited();
        }
    }

    // Without a selection the clipboard keeps what it holds.
    void Copy() const {
        if (Buffer.HasSelection()) {
            QGuiApplication::clipboard()->setText(Latin1Text(Buffer.SelectedText()));
        }
    }

    // Carries out one command that keyPressEvent has let through. Moves end in Moved and edits in
    // Edited; the typed text matters only for Type.
    void Run(TextKey key, const QString& typed) {
        const LineSpot caret = Buffer.Caret();
        // At least one line, so that the page keys still move in a viewport lower than a line.
        // Signed, because PageUp negates it.
        const auto page = static_cast<std::ptrdiff_t>(std::max(1, View.VisibleLineCount()));
        const auto move = [&](LineSpot to, bool vertical = false) {
            // A plain Left or Right ends a selection at its near end.
            if (Buffer.HasSelection() && !key.Select &&
                (key.Command == TextCommand::CharBack || key.Command == TextCommand::CharForward)) {
                // Replaces the target computed from the caret. With columns 3 to 7 selected, Left
                // goes to 3 and Right to 7, whichever end the caret is at.
                to = key.Command == TextCommand::CharBack ? Buffer.SelectionStart() : Buffer.SelectionEnd();
            }
            Buffer.MoveCaret(to, key.Select, vertical);
            Moved();
        };
        switch (key.Command) {
            case TextCommand::None:
                break;
            case TextCommand::SelectAll:
                // The caret goes to the end of the text and the anchor to its start. RestartBlink
                // is used instead of Moved, so the view stays where it is and does not jump to the
                // last line.
                Buffer.Select(Buffer.End(), LineSpot{});
                RestartBlink();
                break;
            case TextCommand::Copy:
                Copy();
                break;
            case TextCommand::Cut:
                // Tested before Copy, so that a cut that cannot happen leaves the clipboard alone.
                // The copy must come before the insertion of nothing, which takes the selected
                // text away.
                if (Buffer.Editable()) {
                    Copy();
                    Edited(Buffer.Insert({}, false));
                }
                break;
            case TextCommand::Paste:
                if (Buffer.Editable()) {
                    Edited(Buffer.Insert(ProgramBytes(QGuiApplication::clipboard()->text()), false));
                }
                break;
            case TextCommand::Undo:
                Edited(Buffer.Undo());
                break;
            case TextCommand::Redo:
                Edited(Buffer.Redo());
                break;
            case TextCommand::CharBack:
                move(Buffer.CharBack(caret));
                break;
            case TextCommand::CharForward:
                move(Buffer.CharForward(caret));
                break;
            case TextCommand::WordBack:
                move(Buffer.WordBack(caret));
                break;
            case TextCommand::WordForward:
                move(Buffer.WordForward(caret));
                break;
            case TextCommand::LineUp:
                move(Buffer.LinesAway(-1), true);
                break;
            case TextCommand::LineDown:
                move(Buffer.LinesAway(1), true);
                break;
            case TextCommand::PageUp:
                move(Buffer.LinesAway(-page), true);
                break;
            case TextCommand::PageDown:
                move(Buffer.LinesAway(page), true);
                break;
            case TextCommand::LineStart:
                move(LineSpot{caret.Line, 0});
                break;
            case TextCommand::LineEnd:
                move(LineSpot{caret.Line, Buffer.Line(caret.Line).size()});
                break;
            case TextCommand::TextStart:
                move(LineSpot{});
                break;
            case TextCommand::TextEnd:
                move(Buffer.End());
                break;
            case TextCommand::DeleteBack:
                // The caret is one end of what goes and the spot handed to Remove is the other;
                // the three deletions below work the same way.
                Edited(Buffer.Remove(Buffer.CharBack(caret)));
                break;
            case TextCommand::DeleteForward:
                Edited(Buffer.Remove(Buffer.CharForward(caret)));
                break;
            case TextCommand::DeleteWordBack:
                Edited(Buffer.Remove(Buffer.WordBack(caret)));
                break;
            case TextCommand::DeleteWordForward:
                Edited(Buffer.Remove(Buffer.WordForward(caret)));
                break;
            case TextCommand::NewLine:
                Edited(Buffer.Insert("\n", false));
                break;
            case TextCommand::Type:
                // Needs no line break conversion, since TypesText lets no control character
                // through. The flag is true for typed and composed text and false for a paste, a
                // cut or a line break.
                Edited(Buffer.Insert(Latin1Bytes(typed), true));
                break;
        }
    }
};

ProgramTextView::ProgramTextView(QWidget* parent)
    : QAbstractScrollArea(parent), State_(std::make_unique<State>(*this)) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    // Kerning would move glyphs off the columns the caret and the selection are drawn on.
    fixed.setKerning(false);
    // Can send a FontChange event straight to event(), which uses State_; the initializer list has
    // already built it.
    setFont(fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // A bar that came and went with the number of lines would change the viewport's width during
    // editing.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The timer only flips the flag and repaints. RestartBlink decides when it runs and turns the
    // caret back on after a move.
    connect(&State_->Blink, &QTimer::timeout, this, [this] {
        State_->CaretOn = !State_->CaretOn;
        viewport()->update();
    });
    // Measures the font even if setFont sent no change event, so that the placeholder sizes are
    // never used for drawing.
    State_->UpdateMetrics();
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
ProgramTextView::~ProgramTextView() = default;

void ProgramTextView::SetLines(std::vector<std::string> lines) {
    State_->Buffer.SetLines(std::move(lines));
    // The ranges are set for the new text before the bars go to 0. RestartBlink at the end emits
    // CaretMoved only if the caret or the anchor differs from what was last reported.
    State_->UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    setAttribute(Qt::WA_InputMethodEnabled, !IsReadOnly());
    State_->RestartBlink();
}

void ProgramTextView::SetPackedLines(std::shared_ptr<const velmora::PackedLines> lines) {
    State_->Buffer.SetPacked(std::move(lines));
    State_->UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // Packed lines are read-only whatever SetReadOnly was last given, so input methods are turned
    // off without asking.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    State_->RestartBlink();
}

// A reference, not a copy: do not keep it across an edit or new content.
const std::vector<std::string>& ProgramTextView::Lines() const {
    return State_->Buffer.Lines();
}

std::shared_ptr<const velmora::PackedLines> ProgramTextView::Packed() const {
    return State_->Buffer.Packed();
}

std::size_t ProgramTextView::LineCount() const {
    return State_->Buffer.Count();
}

// The result is a view of the bytes, so use it before the content next changes.
std::string_view ProgramTextView::Line(std::size_t index) const {
    return State_->Buffer.Line(index);
}

void ProgramTextView::SetReadOnly(bool readOnly) {
    State_->Buffer.SetReadOnly(readOnly);
    // Asks IsReadOnly instead of using the argument, because packed lines stay read-only after
    // SetReadOnly(false).
    setAttribute(Qt::WA_InputMethodEnabled, !IsReadOnly());
}

bool ProgramTextView::IsReadOnly() const {
    return !State_->Buffer.Editable();
}

void ProgramTextView::SelectLines(std::size_t first, std::size_t last) {
    ProgramTextBuffer& buffer = State_->Buffer;
    const std::size_t count = buffer.Count();
    // Also catches an empty text, for which count - 1 below would wrap around.
    if (first >= count) {
        return;
    }
    last = std::max(first, std::min(last, count - 1));
    const LineSpot anchor = last + 1 < count ? LineSpot{last + 1, 0} : buffer.End();
    buffer.Select(LineSpot{first, 0}, anchor);
    verticalScrollBar()->setValue(ClampToInt(first));
    horizontalScrollBar()->setValue(0);
    // Moved is not used here: the bars have just been set to show line first at the top, and only
    // the signal and the repaint remain.
    State_->RestartBlink();
}

ProgramTextView::TextPosition ProgramTextView::Caret() const {
    return ToPosition(State_->Buffer.Caret());
}

ProgramTextView::TextPosition ProgramTextView::Anchor() const {
    return ToPosition(State_->Buffer.Anchor());
}

std::string ProgramTextView::SelectedText() const {
    return State_->Buffer.SelectedText();
}

std::size_t ProgramTextView::FirstVisibleLine() const {
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

// A row that is cut off is not counted: 100 pixels at 16 a line give 6. The result can be 0, so
// callers that need a step or a page raise it to 1.
int ProgramTextView::VisibleLineCount() const {
    return viewport()->height() / State_->LineHeight;
}

int ProgramTextView::LineHeight() const {
    return State_->LineHeight;
}

bool ProgramTextView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Before QAbstractScrollArea sees it: Tab moves the focus on, it never types.
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Shift+Tab can arrive as Backtab or as Tab with Shift, and both go backward.
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                focusNextPrevChild(forward);
                // Accepted even if no other widget took the focus, so Tab never reaches
                // keyPressEvent from here.
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::ShortcutOverride: {
            // The keys the view acts on are kept from the window's shortcuts; a read-only view
            // leaves them those that would change the text.
            const TextKey key = TextKeyFor(*static_cast<QKeyEvent*>(event));
            // Accepting the override makes Qt deliver the key as an ordinary key press. The
            // condition must match the one in keyPressEvent, or a key would be taken from the
            // shortcuts and then not used.
            if (key.Command != TextCommand::None && (!IsReadOnly() || !ChangesText(key.Command))) {
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::FontChange:
            // A new font changes how many lines and columns fit, so sizes and scroll ranges are
            // computed again.
            State_->UpdateMetrics();
            break;
        default:
            break;
    }
    return QAbstractScrollArea::event(event);
}

// Both ranges and page steps depend on the viewport's size. The caret is not scrolled into view,
// so a resize may leave it out of sight.
void ProgramTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    State_->UpdateScrollBars();
}

void ProgramTextView::keyPressEvent(QKeyEvent* event) {
    const TextKey key = TextKeyFor(*event);
    if (key.Command == TextCommand::None || (IsReadOnly() && ChangesText(key.Command))) {
        // Left to the parents, as an unused key is.
        event->ignore();
        return;
    }
    State_->Run(key, event->text());
    event->accept();
}

void ProgramTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    State& state = *State_;
    // With Shift the anchor stays and the selection grows to the point clicked. Nothing scrolls,
    // so a click on the cut-off bottom row does not shift the text under the pointer.
    state.Buffer.MoveCaret(state.PositionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
    state.RestartBlink();
    event->accept();
}

void ProgramTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // A drag past an edge scrolls a line or a column at a time, as the pointer moves.
    State& state = *State_;
    // Always extends, so the anchor stays where the press put it. Moved then scrolls if the point
    // lies outside the viewport.
    state.Buffer.MoveCaret(state.PositionAt(event->position()), true);
    state.Moved();
    event->accept();
}

void ProgramTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    State& state = *State_;
    const LineSpot at = state.PositionAt(event->position());
    const auto [start, end] = state.Buffer.WordAround(at);
    // The caret goes to the word's end and the anchor to its start, so a later Shift move extends
    // from the end.
    state.Buffer.Select(LineSpot{at.Line, end}, LineSpot{at.Line, start});
    state.RestartBlink();
    event->accept();
}

void ProgramTextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    State_->RestartBlink();
}

void ProgramTextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // With the focus gone the timer stops, and the repaint leaves the caret out.
    State_->RestartBlink();
}

// Takes the same path as typing, so scroll ranges, caret and signals follow. Line breaks in the
// committed text are turned into LF first.
void ProgramTextView::inputMethodEvent(QInputMethodEvent* event) {
    State& state = *State_;
    if (IsReadOnly()) {
        event->ignore();
        return;
    }
    // Composed text arrives whole in the commit string; the preedit is not shown.
    state.Edited(state.Buffer.Insert(ProgramBytes(event->commitString()), true));
    event->accept();
}

QVariant ProgramTextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    const State& state = *State_;
    const LineSpot caret = state.Buffer.Caret();
    const LineSpot anchor = state.Buffer.Anchor();
    switch (query) {
        case Qt::ImEnabled:
            return !IsReadOnly();
        case Qt::ImCursorRectangle: {
            // Converted before subtracting: a caret above the top line gives a negative row, where
            // unsigned arithmetic would wrap.
            const qreal row = static_cast<qreal>(caret.Line) - static_cast<qreal>(FirstVisibleLine());
            const QRectF rectangle(state.ColumnX(caret.Column), row * state.LineHeight, kCaretWidth,
                                   state.LineHeight);
            // ColumnX counts from the viewport's edge, while the input method expects the view's
            // own coordinates. The two differ by the frame and the line-number margin.
            return rectangle.translated(viewport()->pos()).toAlignedRect();
        }
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            // One byte is one Latin-1 character, so the byte column is also the position in the
            // surrounding text returned below.
            return ClampToInt(caret.Column);
        case Qt::ImAnchorPosition:
            // The surrounding text is the caret's line alone. An anchor on another line has no
            // place in it, so the caret's column is given, which reads as no selection.
            return ClampToInt(anchor.Line == caret.Line ? anchor.Column : caret.Column);
        case Qt::ImSurroundingText:
            return Latin1Text(state.Buffer.Line(caret.Line));
        case Qt::ImCurrentSelection:
            // Within the caret's line only: a selection of a whole program is no input method's business.
            return anchor.Line == caret.Line ? Latin1Text(state.Buffer.SelectedText()) : QString();
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhMultiLine);
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// The distances are not needed, as the whole viewport is painted again from the bars' values. The
// margin is a separate widget and must be repainted too, or its numbers would stay behind.
void ProgramTextView::scrollContentsBy(int, int) {
    viewport()->update();
    if (State_->Margin != nullptr) {
        State_->Margin->update();
    }
}

void ProgramTextView::SetPlaceholderText(const QString& text) {
    State_->Placeholder = text;
    viewport()->update();
}

QString ProgramTextView::PlaceholderText() const {
    return State_->Placeholder;
}

void ProgramTextView::ShowLineNumbers(std::size_t firstNumber) {
    // A second call replaces the margin to take the new first number; deleting null on the first
    // call does nothing.
    delete State_->Margin;
    State_->Margin = new LineNumberMargin(*this, firstNumber);
    // A child widget made after its parent is on screen stays hidden until it is shown.
    State_->Margin->show();
    PlaceLineNumbers();
}

QString ProgramTextView::LineNumberText(std::size_t line) const {
    return State_->Margin != nullptr ? State_->Margin->NumberText(line) : QString();
}

void ProgramTextView::PlaceLineNumbers() {
    LineNumberMargin* margin = State_->Margin;
    if (margin == nullptr) {
        return;
    }
    // The width is asked for each time, since more lines can need more digits.
    const int width = margin->NeededWidth();
    if (viewportMargins().left() != width) {
        // Done only on a change, because it resizes the viewport, and that comes back here through
        // resizeEvent and UpdateScrollBars.
        setViewportMargins(width, 0, 0, 0);
    }
    const QRect area = contentsRect();
    // Lies inside the frame, left of the viewport, and takes the viewport's height so that it ends
    // above the horizontal scroll bar.
    margin->setGeometry(area.left(), area.top(), width, viewport()->height());
    margin->update();
}

void ProgramTextView::paintEvent(QPaintEvent*) {
    const State& state = *State_;
    QPainter painter(viewport());
    LinePaintFrame frame;
    frame.FirstLine = FirstVisibleLine();
    // One more than the whole rows, for the line cut off at the bottom: 100 pixels at 16 a line
    // give 6 + 1 = 7.
    frame.Rows = static_cast<std::size_t>(viewport()->height() / state.LineHeight) + 1;
    // The same ColumnX that PositionAt uses, so a click lands on the character drawn there.
    frame.ColumnZeroX = state.ColumnX(0);
    frame.CharWidth = state.CharWidth;
    frame.LineHeight = state.LineHeight;
    frame.Ascent = state.Ascent;
    frame.AreaWidth = viewport()->width();
    // Both are needed: the flag stays on while the view has no focus, because RestartBlink sets it
    // before stopping the timer.
    frame.ShowCaret = hasFocus() && state.CaretOn;
    frame.CaretWidth = kCaretWidth;
    // The active colours even without the focus: lines picked from elsewhere stay marked.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    frame.Text = palette().color(group, QPalette::Text);
    frame.Highlight = palette().color(group, QPalette::Highlight);
    frame.HighlightedText = palette().color(group, QPalette::HighlightedText);
    PaintProgramLines(painter, state.Buffer, frame);
    // Depends on there being no lines at all, so a hint is not drawn over a program's text.
    if (state.Buffer.Count() == 0 && !state.Placeholder.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(static_cast<int>(kMargin), 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, state.Placeholder);
    }
}
