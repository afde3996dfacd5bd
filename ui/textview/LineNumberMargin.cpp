/*
 * Draws line numbers level with the view's rows, asking the view for its first visible line, line
 * height and line count at every repaint, so no scroll position is kept here. Measuring and
 * painting share NumberText, so the width is worked out from the same text that is drawn.
 */
#include "ui/textview/LineNumberMargin.h"

#include <QPainter>
#include <algorithm>
#include <string>

#include "ui/textview/ProgramTextView.h"
#include "util/NumberFormat.h"

namespace {

// Room on either side of the numbers, in pixels.
constexpr int kPadding = 4;

}  // namespace

LineNumberMargin::LineNumberMargin(ProgramTextView& view, std::size_t firstNumber)
    : QWidget(&view), View_(view), FirstNumber_(firstNumber) {
    setObjectName(QStringLiteral("LineNumberMargin"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setCursor(Qt::ArrowCursor);
}

QString LineNumberMargin::NumberText(std::size_t line) const {
    // Digits only, whatever the locale, as every count the window shows.
    std::string text;
    velmora::AppendInt(text, static_cast<std::int64_t>(FirstNumber_ + line));
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int LineNumberMargin::NeededWidth() const {
    // An empty view is measured as one line, which keeps the subtraction from wrapping. Numbered
    // from 0, 1000 lines end at 999, so three digits are measured; the minimum is two.
    const std::size_t last = FirstNumber_ + std::max<std::size_t>(View_.LineCount(), 1) - 1;
    const auto digits = static_cast<int>(std::max<std::size_t>(NumberText(last - FirstNumber_).size(), 2));
    return 2 * kPadding + digits * fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

void LineNumberMargin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int lineHeight = View_.LineHeight();
    const std::size_t first = View_.FirstVisibleLine();
    const std::size_t count = View_.LineCount();
    // The extra row covers one cut off at the bottom: height 100 with 16-pixel lines gives 6 + 1
    // rows.
    const int rows = height() / std::max(1, lineHeight) + 1;
    for (int row = 0; row < rows && first + static_cast<std::size_t>(row) < count; ++row) {
        const QRect place(0, row * lineHeight, width() - kPadding, lineHeight);
        painter.drawText(place, Qt::AlignRight | Qt::AlignVCenter,
                         NumberText(first + static_cast<std::size_t>(row)));
    }
}
