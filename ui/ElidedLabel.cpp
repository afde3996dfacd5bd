/*
 * Paints one line of text cut to the label's width while text() keeps the whole; SetFullText and
 * resizeEvent both refresh the tooltip, since a new text or a new width can change whether it
 * fits.
 */
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored makes a layout disregard the width the text would need.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    setText(text);
    UpdateToolTip();
}

bool ElidedLabel::IsElided() const {
    // A text exactly as wide as the area fits: 100 pixels in 100 is not cut.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ElidedLabel::minimumSizeHint() const {
    // As narrow as "..." and a few letters: the text gives way, the window does not grow.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Wa...")), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Mode_, area.width()));
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void ElidedLabel::UpdateToolTip() {
    setToolTip(IsElided() ? text() : QString());
}
