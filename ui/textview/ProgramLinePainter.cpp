/*
 * Paints the visible rows in layers: a line's selection background goes down first, its text over
 * that, and the caret last of all. Each line is cut to the visible columns before its bytes become
 * characters, so a long line costs no more than its visible part. Text, highlight and caret all
 * take their x position from ColumnX, which keeps them aligned.
 */
#include "ui/textview/ProgramLinePainter.h"

#include <QPainter>
#include <QString>
#include <algorithm>
#include <string_view>
#include <vector>

#include "ui/Latin1Text.h"
#include "ui/textview/ProgramTextBuffer.h"

namespace {

qreal ColumnX(const LinePaintFrame& frame, std::size_t column) {
    return frame.ColumnZeroX + static_cast<qreal>(column) * frame.CharWidth;
}

// A control character would draw as nothing or as a glyph of another width and shift the
// columns after it, so a blank takes its place with a box around it.
void DrawBytes(QPainter& painter, const LinePaintFrame& frame, std::string_view bytes, std::size_t column,
               int y, const QColor& colour) {
    QString shown = Latin1Text(bytes);
    std::vector<qsizetype> boxed;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        // The blank keeps the string's length, so index i still gives the column where the box
        // goes.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD) {
            shown[i] = QLatin1Char(' ');
            boxed.push_back(i);
        }
    }
    const qreal x = ColumnX(frame, column);
    painter.setPen(colour);
    painter.drawText(QPointF(x, y + frame.Ascent), shown);
    for (const qsizetype i : boxed) {
        const qreal left = x + static_cast<qreal>(i) * frame.CharWidth;
        // The insets keep the box inside its cell: a cell of 8 by 16 gets a box of 5 by 11.
        painter.drawRect(QRectF(left + 1.5, y + 2.5, frame.CharWidth - 3.0, frame.LineHeight - 5.0));
    }
}

}  // namespace

void PaintProgramLines(QPainter& painter, const ProgramTextBuffer& buffer, const LinePaintFrame& frame) {
    const std::size_t count = buffer.Count();
    const std::size_t firstColumn =
        frame.ColumnZeroX < 0 ? static_cast<std::size_t>(-frame.ColumnZeroX / frame.CharWidth) : 0;
    // One extra column makes up for the rounding down, the other for a first column partly
    // scrolled off. With ColumnZeroX -20, CharWidth 8 and AreaWidth 100, columns 2 to 15 are
    // drawn, covering x from -4 to 108.
    const auto columns = static_cast<std::size_t>(frame.AreaWidth / frame.CharWidth) + 2;
    const LineSpot from = buffer.SelectionStart();
    const LineSpot to = buffer.SelectionEnd();
    for (std::size_t row = 0; row < frame.Rows && frame.FirstLine + row < count; ++row) {
        const std::size_t index = frame.FirstLine + row;
        const std::string_view line = buffer.Line(index);
        const int y = static_cast<int>(row) * frame.LineHeight;
        std::size_t selectedFrom = 0;
        std::size_t selectedTo = 0;
        if (buffer.HasSelection() && index >= from.Line && index <= to.Line) {
            selectedFrom = index == from.Line ? from.Column : 0;
            selectedTo = index == to.Line ? to.Column : line.size();
            // Gives an empty line inside the selection a visible width too.
            const qreal breakWidth = index < to.Line ? frame.CharWidth : 0.0;
            const qreal left = ColumnX(frame, selectedFrom);
            painter.fillRect(
                QRectF(left, y, ColumnX(frame, selectedTo) + breakWidth - left, frame.LineHeight),
                frame.Highlight);
        }
        // The visible columns cut in three: before, inside and after the selection.
        const std::size_t start = std::min(firstColumn, line.size());
        const std::size_t end = std::min(firstColumn + columns, line.size());
        // Clamping keeps the cuts in ascending order even when the selection lies out of sight. An
        // unselected line has 0 and 0 here, so both middle cuts fall on start and the whole text
        // is drawn as the third part in the normal colour.
        const std::size_t cuts[] = {start, std::clamp(selectedFrom, start, end),
                                    std::clamp(selectedTo, start, end), end};
        for (std::size_t part = 0; part < 3; ++part) {
            if (cuts[part] < cuts[part + 1]) {
                DrawBytes(painter, frame, line.substr(cuts[part], cuts[part + 1] - cuts[part]), cuts[part], y,
                          part == 1 ? frame.HighlightedText : frame.Text);
            }
        }
    }
    const LineSpot caret = buffer.Caret();
    // The first comparison must precede the subtraction, which is unsigned and would wrap for a
    // caret above the view. An empty buffer still gets its caret, since this does not depend on
    // the line count.
    if (frame.ShowCaret && caret.Line >= frame.FirstLine && caret.Line - frame.FirstLine < frame.Rows) {
        const int y = static_cast<int>(caret.Line - frame.FirstLine) * frame.LineHeight;
        painter.fillRect(QRectF(ColumnX(frame, caret.Column), y, frame.CaretWidth, frame.LineHeight),
                         frame.Text);
    }
}
