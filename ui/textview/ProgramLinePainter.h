#pragma once
// Paints the rows of a program text view that are in sight: each line's bytes as Latin-1
// characters on fixed columns, the selection, and the caret.
//
// Only the lines FirstLine .. FirstLine + Rows - 1 and, within them, only the columns that reach
// the area are drawn, so painting costs the same for ten lines or ten million, and for a short
// line or one of a million bytes. A control character (and a soft hyphen, which fonts leave
// invisible) is drawn as a box in its column, so that no byte shifts the columns after it. A
// selected line break shows as one selected column after its line. Colours are the caller's.

#include <QColor>
#include <QtGlobal>
#include <cstddef>

class QPainter;
class ProgramTextBuffer;

struct LinePaintFrame {
    std::size_t FirstLine = 0;
    std::size_t Rows = 0;
    qreal ColumnZeroX = 0;  // where column 0 starts in the area, after the sideways scroll
    qreal CharWidth = 8;
    int LineHeight = 16;
    int Ascent = 12;
    int AreaWidth = 0;
    bool ShowCaret = false;
    qreal CaretWidth = 1;
    QColor Text;
    QColor Highlight;
    QColor HighlightedText;
};

void PaintProgramLines(QPainter& painter, const ProgramTextBuffer& buffer, const LinePaintFrame& frame);
