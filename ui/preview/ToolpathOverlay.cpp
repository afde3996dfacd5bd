// ToolpathOverlay: the legend and the scale bar over the OpenGL view.

#include "ui/preview/ToolpathOverlay.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <string>

#include "ui/Latin1Text.h"
#include "ui/preview/ToolpathColours.h"
#include "util/NumberFormat.h"

namespace {

// These sizes are in the painter's coordinates. kRampWidth is also the swatch width, so changing
// it moves the legend's text too.
constexpr int kMargin = 10;
constexpr int kRampWidth = 14;
constexpr int kRampHeight = 150;

QString Number(double value, int decimals) {
    return Latin1Text(velmora::FormatFixed(static_cast<long double>(value), decimals));
}

// Enough decimals to tell the ends of the range apart.
int DecimalsFor(double span) {
    // A narrower span gets more decimals: 250 gives 1, 20 gives 3, and 0.5 or 0 gives 4.
    if (span >= 100.0) {
        return 1;
    }
    if (span >= 1.0) {
        return 3;
    }
    return 4;
}

// y is the top of the swatch, while drawText takes a baseline, so y + 10 sets the text level with
// the swatch's bottom edge.
void PaintSwatch(QPainter& painter, int x, int y, const QVector3D& colour, const QString& text) {
    painter.fillRect(QRect(x, y, kRampWidth, 10), toolpathcolours::ToColor(colour));
    painter.drawText(QPoint(x + kRampWidth + 6, y + 10), text);
}

}  // namespace

namespace toolpathoverlay {

// Rows are laid out downwards from the top right, with y carrying the next free position past
// either the two kind swatches or the ramp.
void PaintLegend(QPainter& painter, const QRect& area, ToolpathColourMode mode, float low, float high) {
    using namespace toolpathcolours;
    painter.save();
    painter.setPen(QColor(230, 230, 230));
    const int x = area.right() - kMargin - 110;
    int y = area.top() + kMargin;
    if (mode == ToolpathColourMode::ByKind) {
        PaintSwatch(painter, x, y, kCut, QStringLiteral("cut"));
        PaintSwatch(painter, x, y + 16, kArcStep, QStringLiteral("arc"));
        y += 32;
    } else {
        painter.drawText(QPoint(x, y + 10), mode == ToolpathColourMode::ByZ ? QStringLiteral("Z")
                                                                            : QStringLiteral("change in Z"));
        y += 18;
        // The gradient starts at the bottom, so position 0, the low end, lies beside the low
        // label.
        QLinearGradient gradient(0, y + kRampHeight, 0, y);
        for (int step = 0; step <= 8; ++step) {
            gradient.setColorAt(step / 8.0, ToColor(Ramp(static_cast<float>(step) / 8.0F)));
        }
        const QRect ramp(x, y, kRampWidth, kRampHeight);
        painter.fillRect(ramp, gradient);
        const double span = static_cast<double>(high) - low;
        const int decimals = DecimalsFor(std::abs(span));
        const int textX = x + kRampWidth + 6;
        painter.drawText(QPoint(textX, y + 10), Number(high, decimals));
        // When low equals high, only the top label is drawn, as the other two would repeat it.
        if (span > 0.0) {
            painter.drawText(QPoint(textX, y + kRampHeight / 2 + 4), Number(low + span / 2.0, decimals));
            painter.drawText(QPoint(textX, y + kRampHeight), Number(low, decimals));
        }
        y += kRampHeight + 8;
    }
    PaintSwatch(painter, x, y, kRapid, QStringLiteral("rapid"));
    PaintSwatch(painter, x, y + 16, kKept, QStringLiteral("kept as written"));
    painter.restore();
}

// Picks 1, 2 or 5 times a power of ten, up to about a sixth of the width. With 0.05 units per
// pixel and width 960, wanted is 8, power is 1 and the result is 5.
double ScaleBarLength(double unitsPerPixel, int width) {
    const double wanted = unitsPerPixel * std::max(width, 60) / 6.0;
    // The negated test also catches NaN, which must not reach log10.
    if (!(wanted > 0.0) || !std::isfinite(wanted)) {
        return 1.0;
    }
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= wanted) {
            return step * power;
        }
    }
    // Reached only if rounding in log10 or pow leaves power above wanted.
    return power;
}

void PaintScaleBar(QPainter& painter, const QRect& area, double unitsPerPixel) {
    if (!(unitsPerPixel > 0.0)) {
        return;
    }
    const double length = ScaleBarLength(unitsPerPixel, area.width());
    // Length 5 at 0.05 units per pixel gives 100 pixels.
    const int pixels = static_cast<int>(std::lround(length / unitsPerPixel));
    const int x = area.left() + kMargin;
    const int y = area.bottom() - kMargin;
    painter.save();
    painter.setPen(QPen(QColor(230, 230, 230), 2));
    painter.drawLine(x, y, x + pixels, y);
    painter.drawLine(x, y - 4, x, y + 1);
    painter.drawLine(x + pixels, y - 4, x + pixels, y + 1);
    // Length 0.05 gives ceil(1.3), so 2 decimals, just enough to show its one significant digit.
    const int decimals = length >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(length)));
    painter.drawText(QPoint(x, y - 8), Number(length, decimals));
    painter.restore();
}

}  // namespace toolpathoverlay
