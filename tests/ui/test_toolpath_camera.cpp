// The toolpath view's camera: each preset looks along its axis, Fit frames the box, the wheel's
// zoom keeps the point under the cursor where it is, a pan drags the point under the mouse along,
// and the projection the shaders get agrees with the pixels the mouse reports.

#include <gtest/gtest.h>

#include <QVector4D>
#include <cmath>

#include "ui/preview/ToolpathCamera.h"

namespace {

// Checks the camera's arithmetic without opening a window. Each test starts from a camera fitted
// to one fixed box in an 800 by 600 viewport, sends world points through Project, and compares the
// pixels with values worked out by hand or by a second route. Unproject and the shaders' matrix
// are held to Project in the same way, so Project is the common measure of the file. Zoom, pan and
// orbit change the camera they are called on, so the steps of those tests build on each other and
// their order matters.
constexpr double kPixelTolerance = 0.01;

// Fit comes last, so that the frame it picks is for this viewport and this direction. The box is
// 60 by 40 by 10 and its centre, (10, 10, 0), is off the origin, so a camera that merely looked at
// the origin would be noticed.
ToolpathCamera FittedCamera(CameraPreset preset) {
    ToolpathCamera camera;
    camera.SetViewport(800, 600);
    camera.SetPreset(preset);
    camera.Fit({QVector3D(-20, -10, -5), QVector3D(40, 30, 5)});
    return camera;
}

// A failure is reported at these lines rather than the caller's, so the text in what tells which
// step went wrong.
void ExpectNear(QPointF actual, QPointF expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), kPixelTolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), kPixelTolerance) << what;
}

TEST(ToolpathCamera, EachPresetLooksAlongItsAxis) {
    struct Case {
        CameraPreset Preset;
        QVector3D TowardsViewer;
        QVector3D ScreenRight;  // the world direction that moves a point right on screen
        QVector3D ScreenUp;
    };
    // The Iso direction has to have length 1, as the difference of whole vectors is measured:
    // three squares of 1/3 add up to 1.
    const float third = 1.0F / std::sqrt(3.0F);
    for (const Case& view : {
             Case{CameraPreset::Top, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
             Case{CameraPreset::Front, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
             Case{CameraPreset::Right, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
             Case{CameraPreset::Iso, {third, -third, third}, {}, {}},
         }) {
        const ToolpathCamera camera = FittedCamera(view.Preset);
        EXPECT_LT((camera.TowardsViewer() - view.TowardsViewer).length(), 1e-4F)
            << static_cast<int>(view.Preset);
        // Iso leaves both screen directions null, so only its viewing direction is checked.
        if (!view.ScreenRight.isNull()) {
            const QPointF centre = camera.Project(camera.Target());
            const QPointF right = camera.Project(camera.Target() + view.ScreenRight);
            const QPointF up = camera.Project(camera.Target() + view.ScreenUp);
            EXPECT_GT(right.x() - centre.x(), 0.0);
            EXPECT_NEAR(right.y(), centre.y(), kPixelTolerance);
            EXPECT_LT(up.y() - centre.y(), 0.0) << "pixels count downwards";
            EXPECT_NEAR(up.x(), centre.x(), kPixelTolerance);
        }
    }
}

TEST(ToolpathCamera, FitFramesEveryCornerOfTheBox) {
    for (const CameraPreset preset :
         {CameraPreset::Top, CameraPreset::Front, CameraPreset::Right, CameraPreset::Iso}) {
        const ToolpathCamera camera = FittedCamera(preset);
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        // The bits of corner choose the low or high end of X, Y and Z: corner 5, binary 101, is
        // (40, -10, 5).
        for (int corner = 0; corner < 8; ++corner) {
            const QPointF pixel = camera.Project(QVector3D(
                (corner & 1) ? 40.0F : -20.0F, (corner & 2) ? 30.0F : -10.0F, (corner & 4) ? 5.0F : -5.0F));
            left = std::min(left, pixel.x());
            right = std::max(right, pixel.x());
            top = std::min(top, pixel.y());
            bottom = std::max(bottom, pixel.y());
        }
        // From the top, 720 / 60 = 12 pixels a unit is less than 540 / 40 = 13.5, so the width
        // decides and the box covers 720 by 480 pixels.
        EXPECT_GE(left, 0.0);
        EXPECT_LE(right, 800.0);
        EXPECT_GE(top, 0.0);
        EXPECT_LE(bottom, 600.0);
        // Snug in one direction at least: 90 % of the view.
        EXPECT_TRUE(std::abs((right - left) - 720.0) < 1.0 || std::abs((bottom - top) - 540.0) < 1.0)
            << static_cast<int>(preset);
    }
}

TEST(ToolpathCamera, ZoomKeepsThePointUnderTheCursorAndPanDragsIt) {
    ToolpathCamera camera = FittedCamera(CameraPreset::Iso);
    const QPointF cursor(620, 130);
    const QVector3D under = camera.Unproject(cursor);
    ExpectNear(camera.Project(under), cursor, "unproject and project agree");
    const double before = camera.UnitsPerPixel();
    camera.ZoomAt(cursor, 1.2 * 1.2);
    // A factor above 1 zooms in, so each pixel then covers less of the world.
    EXPECT_NEAR(camera.UnitsPerPixel(), before / 1.44, before * 1e-6);
    ExpectNear(camera.Project(under), cursor, "zoom in");
    camera.ZoomAt(cursor, 1.0 / 3.0);
    ExpectNear(camera.Project(under), cursor, "zoom out");

    // The pan has to carry the point from (620, 130) to (585, 142).
    camera.Pan(QPointF(-35, 12));
    ExpectNear(camera.Project(under), cursor + QPointF(-35, 12), "pan");
}

TEST(ToolpathCamera, OrbitTurnsAboutTheTargetAndStopsAtTopAndBottom) {
    ToolpathCamera camera = FittedCamera(CameraPreset::Top);
    const QVector3D target = camera.Target();
    // Dragging down brings the top towards the viewer, as if the part were turned by its near edge.
    camera.Orbit(QPointF(40, 1000));
    // The drag is far longer than the range of the pitch, and the comparison is exact: the pitch
    // has to stop on the limit itself.
    EXPECT_EQ(camera.Pitch(), 0.0F) << "never past the top";
    camera.Orbit(QPointF(0, -1000));
    EXPECT_EQ(camera.Pitch(), -180.0F) << "never past the bottom";
    EXPECT_EQ(camera.Target(), target);
    ExpectNear(camera.Project(target), QPointF(400, 300), "the target stays in the middle");
}

TEST(ToolpathCamera, TheShadersProjectionMatchesThePixels) {
    const ToolpathCamera camera = FittedCamera(CameraPreset::Iso);
    const QVector3D point(12, -3, 4);
    const QVector4D clip = camera.ViewProjection().map(QVector4D(point, 1.0F));
    // After the division by w, x and y run from -1 to 1 over the view. Half of 800 and half of 600
    // scale them to pixels, and y is flipped because pixels count downwards: (0, 0) becomes (400,
    // 300).
    const QPointF fromClip((clip.x() / clip.w() + 1.0) * 400.0, (1.0 - clip.y() / clip.w()) * 300.0);
    ExpectNear(fromClip, camera.Project(point), "clip space");
    EXPECT_LT(std::abs(clip.z() / clip.w()), 1.0F) << "inside the depth range";
}

}  // namespace
