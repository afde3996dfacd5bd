#pragma once
// What the toolpath view's tests share: scenes built from a few lines, the check that OpenGL can
// be had (a clear skip where no display server could be started, a failure under CI), and pixels
// near a point of a grabbed picture.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/ToolpathScene.h"

// The scene of a source program, every segment ticked.
std::shared_ptr<const velmora::ToolpathScene> TickedSourceScene(const std::vector<std::string>& lines);

// Why OpenGL cannot be tested here, or nothing when it can.
std::optional<std::string> NoOpenGLReason();

// Skips the test with the reason where OpenGL cannot be had; under CI (CI=true) fails instead.
#define VELMORA_REQUIRE_OPENGL()                                          \
    do {                                                                  \
        if (const std::optional<std::string> reason = NoOpenGLReason()) { \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) {    \
                FAIL() << "OpenGL is required under CI: " << *reason;     \
            }                                                             \
            GTEST_SKIP() << "no OpenGL display server here: " << *reason; \
        }                                                                 \
    } while (false)

// The largest difference of the red, green and blue components (0 to 255).
int ColourDistance(const QColor& a, const QColor& b);
// The pixel within `radius` of point whose colour is nearest to `wanted`, and how far its colour is.
struct NearPixel {
    QColor Colour;
    int Distance = 256;
};
NearPixel NearestColour(const QImage& image, QPointF point, const QColor& wanted, int radius = 2);
