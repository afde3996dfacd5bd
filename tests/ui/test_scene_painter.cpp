// The toolpath view's QPainter drawing, offscreen, and the picture command that writes it as a PNG.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "files/ProgramFile.h"
#include "gcode/SegmentScan.h"
#include "scene/SurfaceMesh.h"
#include "scene/ToolpathSceneBuilder.h"
#include "support/ModelFixture.h"
#include "support/RunProcess.h"
#include "ui/preview/ScenePainter.h"

namespace velmora {
namespace {

// A frame from (-20, -10) to (30, 25) around the origin, entered from inside, with an arc.
const std::vector<std::string> kFrame = {
    "(frame)", "G21 G90 G17",         "G0 X0 Y0 Z5", "G0 X-20 Y-10", "G1 Z-1 F300",
    "X30",     "G3 X30 Y25 I0 J17.5", "G1 X-20",     "Y-10",         "G0 Z5",
};

// The corners start inside out, Left and Top far beyond any image and Right and Bottom at -1, so
// that the first pixel found sets all four through min and max. With nothing drawn the box stays
// inside out and Count stays 0, which fails a comparison with a real extent.
struct PixelBox {
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    int Count = 0;
};

// The pixels inside `area` that are not the background.
PixelBox DrawnPixels(const QImage& image, const QRect& area) {
    // The area must lie within the image, as pixel() needs valid coordinates. QRect's right() and
    // bottom() name the last column and row inside the rectangle, hence the <= in both loops.
    PixelBox box;
    const QRgb background = ScenePainter::BackgroundColour().rgb();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The mask drops the alpha byte, so that only a difference in red, green or blue
            // counts as drawn.
            if ((image.pixel(x, y) & 0xFFFFFFU) != (background & 0xFFFFFFU)) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
                ++box.Count;
            }
        }
    }
    return box;
}

void ExpectBoxMatchesExtent(const PixelBox& box, const ScenePainter& painter, const SceneBounds& extent,
                            const QRect& viewport) {
    // Pixel rows count downwards while Y counts upwards, so MinY belongs to the box's Bottom and
    // MaxY to its Top. Both corners are projected at Z 0, so this check suits only a view in which
    // height does not move a point.
    const QPointF lowLeft = painter.Project(extent.MinX, extent.MinY, 0, viewport);
    const QPointF highRight = painter.Project(extent.MaxX, extent.MaxY, 0, viewport);
    // Pens 2 pixels wide and smoothed edges reach a pixel or two past the path.
    EXPECT_NEAR(box.Left, lowLeft.x(), 2.5);
    EXPECT_NEAR(box.Right, highRight.x(), 2.5);
    EXPECT_NEAR(box.Top, highRight.y(), 2.5);
    EXPECT_NEAR(box.Bottom, lowLeft.y(), 2.5);
}

ToolpathScene FrameScene() {
    // The segments and ticks are locals handed over by address, and the scene returned outlives
    // them, so it must not refer back to either.
    const SegmentTable segments = ScanSegments(kFrame);
    // One tick, as kFrame has a single comment line; the render command's test sizes its ticks
    // from the scan instead.
    const std::vector<bool> ticks = {true};
    return ToolpathSceneBuilder::Build(SceneProgramOf(kFrame, &segments, &ticks));
}

TEST(ScenePainter, DrawsThePathWhereItLiesInTheTopView) {
    const ToolpathScene scene = FrameScene();
    ScenePicture picture;
    // The picture holds only a pointer, so the scene has to stay alive for as long as the painter
    // is used.
    picture.Source = &scene;
    const ScenePainter painter(picture);
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size has uninitialised pixels; the fill gives them a known value.
    image.fill(Qt::black);
    {
        // The inner scope ends the QPainter, and with it the painting, before the image is saved
        // and read.
        QPainter onImage(&image);
        painter.Paint(onImage, image.rect());
    }
    image.save(
        QDir(QStringLiteral(VELMORA_SCREENSHOT_DIR)).filePath(QStringLiteral("scene_painter_top.png")));
    // Pixels are searched only within the plot, but the painter is given the whole image as its
    // viewport, here as in Paint, so that both work from the same projection.
    const QRect plot = ScenePainter::PlotRect(image.rect());
    ExpectBoxMatchesExtent(DrawnPixels(image, plot), painter, scene.Bounds(), image.rect());
    // On the path, at the middle of the bottom cut and at the top of the arc, and not in the middle
    // of the frame, where only the rapid from the origin crosses.
    for (const auto& [x, y] : {std::pair{5.0, -10.0}, std::pair{47.5, 7.5}, std::pair{-20.0, 7.5}}) {
        // Z -1 is the depth of the cuts. The arc from (30, -10) has its centre at (30 + 0, -10 +
        // 17.5) = (30, 7.5) and radius 17.5, and running counter-clockwise it bulges out to X
        // 47.5. That point, not the corner at X 30, is the right edge of the extent.
        const QPointF at = painter.Project(x, y, -1, image.rect());
        EXPECT_NE(image.pixel(at.toPoint()), ScenePainter::BackgroundColour().rgb()) << x << " " << y;
    }
    // The rapid runs from (0, 0) to (-20, -10), so (5, 15) is clear of it as well as of the cuts.
    const QPointF inside = painter.Project(5, 15, -1, image.rect());
    EXPECT_EQ(image.pixel(inside.toPoint()), ScenePainter::BackgroundColour().rgb());
}

TEST(ScenePainter, IsoViewSurfaceAndHighlightDrawWithinTheViewport) {
    const ToolpathScene scene = FrameScene();
    ModelRegistry registry;
    test::PrepareNamedModel(registry, "Scale & Shift", {{"Z Scale factor", 1.0L}, {"Z Shift", -1.0L}});
    const SurfaceMesh mesh = BuildSurfaceMesh(registry, scene.Bounds(), 0.0L);
    ScenePicture picture;
    picture.Source = &scene;
    picture.Surface = &mesh;
    picture.View = SceneViewKind::Iso;
    // Lines count from 0: kFrame[5] is "X30", the cut from (-20, -10) to (30, -10).
    picture.HighlightLine = 5;  // the bottom cut
    const ScenePainter painter(picture);
    QImage image(500, 400, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter onImage(&image);
        painter.Paint(onImage, image.rect());
    }
    image.save(
        QDir(QStringLiteral(VELMORA_SCREENSHOT_DIR)).filePath(QStringLiteral("scene_painter_iso.png")));
    const QRect plot = ScenePainter::PlotRect(image.rect());
    // Only a lower bound: the surface is drawn too, so the box of drawn pixels would not give the
    // path's extent.
    EXPECT_GT(DrawnPixels(image, plot).Count, 2000);
    // The highlight lies over the middle of the cut.
    const QColor middle(image.pixel(painter.Project(5, -10, -1, image.rect()).toPoint()));
    // Strong red and green with little blue, a yellow to orange tone; limits rather than an exact
    // colour leave room for blending.
    EXPECT_GT(middle.red(), 200);
    EXPECT_GT(middle.green(), 150);
    EXPECT_LT(middle.blue(), 80);
    // Picking finds the vertex drawn under the cursor.
    const QPointF corner = painter.Project(30, -10, -1, image.rect());
    const std::optional<std::uint32_t> picked = painter.VertexAt(scene, corner, image.rect(), 4.0);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(scene.LineOfVertex(*picked), 5U);
}

class RenderCommand : public ::testing::Test {
  protected:
    // Runs the window program as a separate process with "render" as its first argument, so a test
    // sees only the exit status, the error text and the files left in Folder.
    test::ProcessResult Render(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"render"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return test::RunProcess(VELMORA_WINDOW_PATH, all);
    }
    test::TemporaryFolder Folder;
};

TEST_F(RenderCommand, APictureMatchesItsProgramsExtent) {
    const std::string program = Folder.File("frame.ngc");
    WriteProgramFile(program, kFrame);
    const std::string picture = Folder.File("frame.png");
    const test::ProcessResult result = Render({program, "-o", picture, "--size", "800x600"});
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    QImage image(QString::fromStdString(picture));
    // An image file that cannot be read gives a null QImage of size 0 x 0, so this also stops the
    // test when no usable picture was written.
    ASSERT_EQ(image.size(), QSize(800, 600));
    image.save(
        QDir(QStringLiteral(VELMORA_SCREENSHOT_DIR)).filePath(QStringLiteral("render_command_top.png")));
    // The program as the command reads it: its load comment first.
    std::vector<std::string> loaded = kFrame;
    // The expected scene has to be built from the same lines as the command's, and the extra first
    // line moves each line of kFrame down by one.
    loaded.insert(loaded.begin(), LoadCommentLine(program));
    const SegmentTable segments = ScanSegments(loaded);
    const std::vector<bool> ticks(segments.size(), true);
    const ToolpathScene scene = ToolpathSceneBuilder::Build(SceneProgramOf(loaded, &segments, &ticks));
    // The view is left at its default, to match a command run without --view.
    ScenePicture shown;
    shown.Source = &scene;
    const ScenePainter painter(shown);
    ExpectBoxMatchesExtent(DrawnPixels(image, ScenePainter::PlotRect(image.rect())), painter, scene.Bounds(),
                           image.rect());
}

TEST_F(RenderCommand, MistakesExitWithStatusTwoAndLeaveAnExistingPictureAlone) {
    const std::string program = Folder.File("frame.ngc");
    WriteProgramFile(program, kFrame);
    const std::string picture = Folder.File("kept.png");
    // The content is plain text and no PNG, so a picture written over it would show as changed
    // bytes.
    WriteFileAtomically(picture, "an earlier picture");
    struct Case {
        const char* note;
        std::vector<std::string> arguments;
        const char* message;
    };
    // Each message is a fragment the error text must contain. Where an option needs a warped
    // program, that is the missing --warped and not the option given.
    const Case cases[] = {
        {"an unknown view", {program, "-o", picture, "--view", "side"}, "--view"},
        {"a size that is no size", {program, "-o", picture, "--size", "big"}, "--size"},
        {"the output shown without one", {program, "-o", picture, "--show", "output"}, "--warped"},
        {"the change in Z without an output", {program, "-o", picture, "--colour", "dz"}, "--warped"},
        {"an unknown model", {program, "-o", picture, "--model", "Teapot"}, "Teapot"},
        {"a program that is not there", {Folder.File("none.ngc"), "-o", picture}, "none.ngc"},
        {"a folder that is not there", {program, "-o", Folder.File("no/such/folder.png")}, "folder.png"},
    };
    // The checks in the loop do not end the test, so one failing case leaves the others to run,
    // and the trace names the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const test::ProcessResult result = Render(c.arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_NE(result.Err.find(c.message), std::string::npos) << result.Err;
        EXPECT_EQ(ReadFileBytes(picture), "an earlier picture");
    }
}

}  // namespace
}  // namespace velmora
