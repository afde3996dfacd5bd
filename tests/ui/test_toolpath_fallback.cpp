// The toolpath panel where there is no OpenGL (the offscreen platform these tests run on): it
// draws a painted top view instead, says so, and never fails; the window's selection still reaches
// it from the texts.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "scene/SurfaceMesh.h"
#include "scene/ToolpathScene.h"
#include "tests/ui/ToolpathTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/preview/ScenePainter.h"
#include "ui/preview/ToolpathPreview.h"

namespace {

const std::vector<std::string> kThreeLines = {"(three moves) G0 X0 Y0 Z1", "G0 X10 Y0", "G1 X10 Y10 F100"};

// The share of a picture's pixels that are not the background.
double DrawnShare(const QImage& image, const QRect& area) {
    const QColor background = velmora::ScenePainter::BackgroundColour();
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            drawn += ColourDistance(image.pixelColor(x, y), background) > 24 ? 1 : 0;
        }
    }
    return static_cast<double>(drawn) / (area.width() * area.height());
}

TEST(ToolpathFallback, PaintsATopViewOffscreenAndSaysSo) {
    ToolpathPreview panel;
    panel.resize(500, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_FALSE(panel.UsesOpenGL());
    EXPECT_TRUE(panel.StatusText().contains(QStringLiteral("without OpenGL")))
        << panel.StatusText().toStdString();
    QWidget* drawing = panel.Display().Widget();
    const QImage empty = drawing->grab().toImage();

    panel.SetScene(SceneRole::Source, TickedSourceScene(kThreeLines));
    panel.SetHighlight(SceneLines{SceneRole::Source, 2, 2});
    const QImage picture = drawing->grab().toImage();
    SaveScreenshot(*drawing, QStringLiteral("toolpath-fallback"));
    const QRect whole(0, 0, picture.width(), picture.height());
    EXPECT_GT(DrawnShare(picture, whole), DrawnShare(empty, whole));
    EXPECT_TRUE(panel.StatusText().contains(QStringLiteral("X 0.000 to 10.000, Y 0.000 to 10.000")))
        << panel.StatusText().toStdString();
}

// The window with its toolpath dock open and the three-line program loaded, once the source's
// scene is there.
class ToolpathFallbackWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString file = folder.filePath(QStringLiteral("three.ngc"));
        WriteBytes(file, WithCrLf(kThreeLines));
        window.Main->show();
        window.Find<QAction>("ToolpathViewCtl")->trigger();
        window.Load(file);
        QElapsedTimer clock;
        clock.start();
        while ((panel.Building() || panel.Scene(SceneRole::Source) == nullptr) && clock.elapsed() < 20000) {
            QTest::qWait(20);
        }
        ASSERT_NE(panel.Scene(SceneRole::Source), nullptr);
    }

    QTemporaryDir folder;
    const TestWindow window;
    ToolpathPreview& panel = *window.Main->Preview();
};

TEST_F(ToolpathFallbackWindow, TheCaretHighlightsItsLinesAndAnEditRebuildsTheScene) {
    EXPECT_EQ(panel.Scene(SceneRole::Source)->Vertices().size(), 3U);

    window.Source()->SelectLines(1, 2);
    EXPECT_EQ(panel.Highlight(), (SceneLines{SceneRole::Source, 1, 2}));
    // The caret moved by a key: the highlight follows it.
    window.Source()->setFocus();
    QTest::keyClick(window.Source(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(panel.Highlight(), (SceneLines{SceneRole::Source, 0, 0}));
    SaveScreenshot(*window.Main, QStringLiteral("toolpath-window-fallback"));

    // An edit makes the drawing out of date at once, and the status line says so until the
    // scene of the new text is there.
    // The view opens with the load's comment line: "G0 X10 Y0" is its line 3, and becomes "G0 X10 Y05".
    ASSERT_EQ(window.Source()->Line(2), "G0 X10 Y0");
    QTest::keyClick(window.Source(), Qt::Key_Down);
    QTest::keyClick(window.Source(), Qt::Key_Down);
    QTest::keyClick(window.Source(), Qt::Key_End);
    QTest::keyClicks(window.Source(), QStringLiteral("5"));
    EXPECT_TRUE(panel.StatusText().startsWith(QStringLiteral("Building the toolpath...")))
        << panel.StatusText().toStdString();
    QElapsedTimer clock;
    clock.start();
    while (panel.Building() && clock.elapsed() < 20000) {
        QTest::qWait(20);
    }
    EXPECT_FALSE(panel.StatusText().contains(QStringLiteral("Building")));
    const auto scene = panel.Scene(SceneRole::Source);
    const std::uint32_t rapid = scene->VerticesOfLine(2).first;
    ASSERT_LT(rapid, scene->Vertices().size());
    EXPECT_EQ(scene->Vertices()[rapid].Y, 5.0F) << "the rapid now ends at Y5";
}

TEST_F(ToolpathFallbackWindow, TheSurfaceFollowsTheModelAndTheThresholdBeforeAnyRun) {
    const auto first = panel.Surface();
    ASSERT_NE(first, nullptr);
    // Over the program's X-Y extent.
    EXPECT_EQ(first->MinX, 0.0F);
    EXPECT_EQ(first->MaxX, 10.0F);
    EXPECT_EQ(first->MinY, 0.0F);
    EXPECT_EQ(first->MaxY, 10.0F);

    const auto changedFrom = [](const velmora::SurfaceMesh& before, const velmora::SurfaceMesh& after) {
        return before.Z != after.Z;
    };
    window.TypeIntoField("WarpThresholdCtl", QStringLiteral("-2"));
    const auto lowered = panel.Surface();
    ASSERT_NE(lowered, nullptr);
    EXPECT_TRUE(changedFrom(*first, *lowered)) << "the threshold";
    window.TypeIntoField("Param3Ctl", QStringLiteral("7.25"));
    ASSERT_NE(panel.Surface(), nullptr);
    EXPECT_TRUE(changedFrom(*lowered, *panel.Surface())) << "a parameter of the model";
    EXPECT_EQ(window.Output()->Packed(), nullptr) << "no run was needed";
}

}  // namespace
