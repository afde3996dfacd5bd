#pragma once
// ToolpathOverlay: what the OpenGL view paints over the drawing with QPainter: the legend of the
// colours with its numbers, and a scale bar. Numbers are written with util/NumberFormat, whatever
// the locale; lengths are in the program's units.

#include <QRect>

#include "ui/preview/ToolpathDisplay.h"

class QPainter;

namespace toolpathoverlay {

// The colour ramp from low to high (bottom to top) with both ends and the middle in numbers, and
// the colours of rapids and kept moves; by kind, the kinds' colours. At the right edge of area.
void PaintLegend(QPainter& painter, const QRect& area, ToolpathColourMode mode, float low, float high);

// A bar of a round length (1, 2 or 5 times a power of ten) about a sixth of the view wide, with
// its length, at the bottom left of area.
void PaintScaleBar(QPainter& painter, const QRect& area, double unitsPerPixel);

// The round length the scale bar shows, for unitsPerPixel and a view width in pixels.
double ScaleBarLength(double unitsPerPixel, int width);

}  // namespace toolpathoverlay
