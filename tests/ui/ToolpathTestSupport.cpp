// What the toolpath view's tests share.

#include "tests/ui/ToolpathTestSupport.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gcode/SegmentScan.h"
#include "scene/ToolpathSceneBuilder.h"
#include "ui/preview/ToolpathPreview.h"

// Segments and ticks are locals passed on by address; the scene is built before they go out of
// scope. The tick list is sized from the scan, one entry a segment, so the two agree in length.
std::shared_ptr<const velmora::ToolpathScene> TickedSourceScene(const std::vector<std::string>& lines) {
    const velmora::SegmentTable segments = velmora::ScanSegments(lines);
    const std::vector<bool> ticks(segments.size(), true);
    return std::make_shared<const velmora::ToolpathScene>(
        velmora::ToolpathSceneBuilder::Build(velmora::SceneProgramOf(lines, &segments, &ticks)));
}

std::optional<std::string> NoOpenGLReason() {
    // A non-empty value is itself the reason and is returned before OpenGL is asked for; an empty
    // one counts as unset.
    if (const QByteArray why = qgetenv("VELMORA_NO_DISPLAY"); !why.isEmpty()) {
        return why.toStdString();
    }
    if (!ToolpathPreview::OpenGLAvailable()) {
        return "no OpenGL 3.3 core context on the platform \"" +
               QGuiApplication::platformName().toStdString() + "\"";
    }
    return std::nullopt;
}

// Colours (10, 20, 30) and (12, 15, 30) are 5 apart; alpha does not count.
int ColourDistance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

NearPixel NearestColour(const QImage& image, QPointF point, const QColor& wanted, int radius) {
    NearPixel best;
    // Rounding down keeps a point at -0.5 in pixel -1, where a plain cast would give 0.
    const int x0 = static_cast<int>(std::floor(point.x()));
    const int y0 = static_cast<int>(std::floor(point.y()));
    for (int y = y0 - radius; y <= y0 + radius; ++y) {
        for (int x = x0 - radius; x <= x0 + radius; ++x) {
            if (!image.valid(x, y)) {
                continue;
            }
            const QColor colour = image.pixelColor(x, y);
            const int distance = ColourDistance(colour, wanted);
            // Any valid pixel beats the starting 256, and of equally near pixels the first in row
            // order stays.
            if (distance < best.Distance) {
                best = {colour, distance};
            }
        }
    }
    return best;
}
