// The toolpath panel in the window, on a real display server: the caret in either text highlights
// its line's moves, a click on a move selects its line in the matching text, and the biggest real
// program is drawn whole (pictures in the build folder).

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <utility>

#include "scene/ToolpathScene.h"
#include "tests/ui/ToolpathTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/preview/ToolpathGLView.h"
#include "ui/preview/ToolpathPreview.h"

namespace {

// A square pocket's outline, one segment.
const std::string kProgram =
    "(outline)\r\nG0 X0 Y0 Z1\r\nG1 Z-1 F100\r\nG1 X20\r\nG1 Y20\r\nG1 X0\r\nG1 Y0\r\nG0 Z1\r\n";

// The first and last line a view's selection covers (a selection of whole lines ends at the start
// of the next line).
std::pair<std::size_t, std::size_t> SelectedLines(const ProgramTextView& text) {
    const auto caret = text.Caret();
    const auto anchor = text.Anchor();
    const auto& end = caret.Line > anchor.Line ? caret : anchor;
    const std::size_t first = std::min(caret.Line, anchor.Line);
    return {first, end.Line > first && end.Column == 0 ? end.Line - 1 : end.Line};
}

struct PreviewWindow {
    PreviewWindow() {
        window.Main->show();
        window.Find<QAction>("ToolpathViewCtl")->trigger();
        exposed = QTest::qWaitForWindowExposed(window.Main.get());
    }

    ToolpathPreview& Panel() const { return *window.Main->Preview(); }

    // Waits until no scene is being built and the role's scene is there.
    bool WaitForScene(SceneRole role) const {
        QElapsedTimer clock;
        clock.start();
        while ((Panel().Building() || Panel().Scene(role) == nullptr) && clock.elapsed() < 60000) {
            QTest::qWait(20);
        }
        return Panel().Scene(role) != nullptr;
    }

    ToolpathGLView* GLView() const { return dynamic_cast<ToolpathGLView*>(&Panel().Display()); }

    TestWindow window;
    bool exposed = false;
};

TEST(ToolpathWindow, TheCaretHighlightsItsLinesAndAClickSelectsALine) {
    VELMORA_REQUIRE_OPENGL();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("outline.ngc"));
    WriteBytes(file, kProgram);
    const PreviewWindow form;
    ASSERT_TRUE(form.exposed);
    EXPECT_TRUE(form.window.Find<QDockWidget>("ToolpathDock")->isVisible());
    form.window.Load(file);
    form.window.Click("SelectAllSegmentsCtl");
    ASSERT_TRUE(form.WaitForScene(SceneRole::Source));
    EXPECT_TRUE(form.Panel().UsesOpenGL());
    EXPECT_TRUE(form.Panel().StatusText().contains(QStringLiteral("X 0.000 to 20.000")))
        << form.Panel().StatusText().toStdString();

    // The view opens with the load's comment line, so "G1 Y20" is its line 6 (index 5). The caret
    // on it, then three lines selected around it.
    ASSERT_EQ(form.window.Source()->Line(5), "G1 Y20");
    form.window.Source()->SelectLines(5, 5);
    EXPECT_EQ(form.Panel().Highlight(), (SceneLines{SceneRole::Source, 5, 5}));
    form.window.Source()->SelectLines(4, 6);
    EXPECT_EQ(form.Panel().Highlight(), (SceneLines{SceneRole::Source, 4, 6}));

    // A click halfway along the move of "G1 X0" (along Y 20) selects that line.
    ToolpathGLView* view = form.GLView();
    ASSERT_NE(view, nullptr);
    view->ShowPreset(CameraPreset::Top);
    view->grabFramebuffer();
    form.window.Source()->SelectLines(0, 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->Camera().Project(QVector3D(10, 20, -1)).toPoint());
    EXPECT_EQ(SelectedLines(*form.window.Source()), (std::pair<std::size_t, std::size_t>{6, 6}));
    SaveScreenshot(*form.window.Main, QStringLiteral("toolpath-window-outline"));

    // The mouse resting on that move tells its line, from 1 as the text counts, and where it ends.
    QTest::mouseMove(view, view->Camera().Project(QVector3D(10, 20, -1)).toPoint());
    QTest::qWait(ToolpathGLView::kStillDelayMs + 400);
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Source line 7\nX 0.000  Y 20.000  Z -1.000")))
        << QToolTip::text().toStdString();

    // After a run the output's text and its moves select each other the same way: a step of the
    // warped side along X, where the dome lies.
    form.window.Click("VelmoraCtl");
    ASSERT_TRUE(form.WaitForScene(SceneRole::Output));
    const auto output = form.Panel().Scene(SceneRole::Output);
    const std::vector<velmora::SceneVertex>& vertices = output->Vertices();
    std::uint32_t step = 1;
    while (step < vertices.size() &&
           !(vertices[step].Y == 0.0F && std::abs(vertices[step].X - 2.0F) < 0.01F)) {
        ++step;
    }
    ASSERT_LT(step, vertices.size());
    const std::uint32_t stepLine = output->LineOfVertex(step);
    form.window.Output()->SelectLines(stepLine, stepLine);
    EXPECT_EQ(form.Panel().Highlight(), (SceneLines{SceneRole::Output, stepLine, stepLine}));
    form.window.Output()->SelectLines(0, 0);
    // Only the output shown, so the click finds its move rather than the source's beneath it;
    // zoomed in until the step is long, and halfway along it, where no other move is drawn.
    form.window.Find<QComboBox>("ToolpathShowCtl")->setCurrentIndex(2);
    const velmora::SceneVertex& from = vertices[step - 1];
    const velmora::SceneVertex& to = vertices[step];
    const QVector3D middle((from.X + to.X) / 2, (from.Y + to.Y) / 2, (from.Z + to.Z) / 2);
    view->Camera().ZoomAt(view->Camera().Project(middle), view->Camera().UnitsPerPixel() / 0.0002);
    view->grabFramebuffer();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->Camera().Project(middle).toPoint());
    EXPECT_EQ(SelectedLines(*form.window.Output()),
              (std::pair<std::size_t, std::size_t>{stepLine, stepLine}));
}

TEST(ToolpathWindow, TheBiggestProgramIsDrawnWhole) {
    VELMORA_REQUIRE_OPENGL();
    const PreviewWindow form;
    ASSERT_TRUE(form.exposed);
    form.window.Main->resize(1600, 1000);
    form.window.Load(QDir(QStringLiteral(VELMORA_PROGRAMS_DIR)).filePath(QStringLiteral("la_peinture.gc")));
    form.window.Click("SelectAllSegmentsCtl");
    ASSERT_TRUE(form.WaitForScene(SceneRole::Source));
    const auto scene = form.Panel().Scene(SceneRole::Source);
    EXPECT_TRUE(scene->Whole());
    EXPECT_GT(scene->Vertices().size(), 100000U);
    EXPECT_FALSE(form.Panel().StatusText().contains(QStringLiteral("Building")));
    SaveScreenshot(*form.window.Main, QStringLiteral("toolpath-big-program"));
    ToolpathGLView* view = form.GLView();
    ASSERT_NE(view, nullptr);
    view->ShowPreset(CameraPreset::Top);
    EXPECT_TRUE(
        view->grabFramebuffer().save(QStringLiteral(VELMORA_SCREENSHOT_DIR "/toolpath-big-program-top.png")));
}

}  // namespace
