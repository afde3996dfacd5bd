// The OpenGL toolpath view on a real display server (xvfb-run with Mesa where there is none): a
// known three-line program drawn from above, its rapid and its cut in their colours where they
// lie, a selected line in the highlight colour without a buffer upload, and a click on a move
// picking its line.

#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "tests/ui/ToolpathTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/preview/SceneBuffers.h"
#include "ui/preview/ToolpathColours.h"
#include "ui/preview/ToolpathGLView.h"

namespace {

using toolpathcolours::ToColor;

// Line 1 starts where the program has not said (kept), line 2 is a rapid along X, line 3 a cut
// along Y; the comment opens the one segment, which is ticked.
const std::vector<std::string> kThreeLines = {"(three moves) G0 X0 Y0 Z1", "G0 X10 Y0", "G1 X10 Y10 F100"};

// The OpenGL view's own picture (a widget grab leaves out what QPainter adds over the drawing).
void SaveFrame(const QImage& frame, const char* name) {
    EXPECT_TRUE(frame.save(QStringLiteral(VELMORA_SCREENSHOT_DIR "/") + QLatin1String(name) +
                           QStringLiteral(".png")));
}

class ToolpathGLViewTest : public testing::Test {
  protected:
    void SetUp() override {
        VELMORA_REQUIRE_OPENGL();
        View.emplace();
        View->resize(400, 300);
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*View));
        View->SetOptions({true, true, ToolpathColourMode::ByKind, false});
        View->SetScene(SceneRole::Source, TickedSourceScene(kThreeLines));
        View->ShowPreset(CameraPreset::Top);
        ASSERT_TRUE(View->ContextUsable());
    }

    QImage Frame() { return View->grabFramebuffer(); }
    QPointF At(float x, float y) { return View->Camera().Project(QVector3D(x, y, 1.0F)); }
    QPoint PixelAt(float x, float y) { return At(x, y).toPoint(); }

    std::optional<ToolpathGLView> View;
};

TEST_F(ToolpathGLViewTest, DrawsTheRapidAndTheCutInTheirColoursWhereTheyLie) {
    const QImage frame = Frame();
    SaveFrame(frame, "toolpath-three-lines");
    const QColor rapid = ToColor(toolpathcolours::kRapid);
    const QColor cut = ToColor(toolpathcolours::kCut);
    EXPECT_LE(NearestColour(frame, At(5, 0), rapid).Distance, 8) << "the rapid along X";
    EXPECT_LE(NearestColour(frame, At(10, 5), cut).Distance, 8) << "the cut along Y";
    // Neither where the other lies, and nothing drawn inside the corner they make.
    EXPECT_GT(NearestColour(frame, At(5, 0), cut).Distance, 40);
    EXPECT_GT(NearestColour(frame, At(10, 5), rapid).Distance, 40);
    EXPECT_LE(NearestColour(frame, At(4, 6), ToColor(toolpathcolours::kBackground)).Distance, 2);
}

TEST_F(ToolpathGLViewTest, ShowsASelectedLineInTheHighlightColourWithoutAnUpload) {
    Frame();
    const int uploads = SceneBuffers::UploadCount();
    View->SetHighlight(SceneLines{SceneRole::Source, 2, 2});
    const QImage frame = Frame();
    SaveFrame(frame, "toolpath-three-lines-highlight");
    EXPECT_LE(NearestColour(frame, At(10, 5), ToColor(toolpathcolours::kHighlight)).Distance, 8);
    EXPECT_LE(NearestColour(frame, At(5, 0), ToColor(toolpathcolours::kRapid)).Distance, 8) << "line 2 stays";
    // A colour mode, too, is the shader's business.
    View->SetOptions({true, true, ToolpathColourMode::ByZ, false});
    Frame();
    EXPECT_EQ(SceneBuffers::UploadCount(), uploads);

    View->SetHighlight(std::nullopt);
    EXPECT_GT(NearestColour(Frame(), At(10, 5), ToColor(toolpathcolours::kHighlight)).Distance, 40);
}

TEST_F(ToolpathGLViewTest, AClickOnAMovePicksItsLine) {
    std::optional<SceneHit> picked;
    View->LinePicked = [&picked](const SceneHit& hit) { picked = hit; };
    QTest::mouseClick(&*View, Qt::LeftButton, {}, PixelAt(10, 6));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->Line, 2U) << "line 3 of the program";
    EXPECT_EQ(picked->Role, SceneRole::Source);

    struct Case {
        float X, Y;
        std::optional<std::uint32_t> Line;
    };
    for (const Case& at : {Case{3, 0, 1U}, Case{10, 9, 2U}, Case{3, 7, std::nullopt}}) {
        const std::optional<SceneHit> hit = View->PickAt(PixelAt(at.X, at.Y));
        EXPECT_EQ(hit ? std::optional<std::uint32_t>(hit->Line) : std::nullopt, at.Line)
            << at.X << ", " << at.Y;
    }
}

TEST_F(ToolpathGLViewTest, PresetsAndFitFrameTheProgram) {
    // From the front the cut along Y is seen end on, at X 10; the rapid runs across.
    View->ShowPreset(CameraPreset::Front);
    const QImage front = Frame();
    const QPointF rapidMiddle = View->Camera().Project(QVector3D(5, 0, 1));
    EXPECT_LE(NearestColour(front, rapidMiddle, ToColor(toolpathcolours::kRapid)).Distance, 8);
    // Fit keeps the whole program in view.
    for (const QVector3D& corner : {QVector3D(0, 0, 1), QVector3D(10, 10, 1)}) {
        View->ShowPreset(CameraPreset::Iso);
        const QPointF pixel = View->Camera().Project(corner);
        EXPECT_TRUE(QRectF(0, 0, View->width(), View->height()).contains(pixel));
    }
}

// A hundred short cuts along one line, which the 2-micrometre list keeps as one chord: a pick over
// that list finds the very move under the cursor among them, as a pick over every move does.
TEST(ToolpathGLViewPick, FindsTheMoveAmongThoseASimplifiedChordStandsFor) {
    VELMORA_REQUIRE_OPENGL();
    std::vector<std::string> lines = {"(a hundred steps) G0 X0 Y0 Z0"};
    for (int step = 1; step <= 100; ++step) {
        lines.push_back("G1 X" + std::to_string(step / 10) + "." + std::to_string(step % 10) + " F100");
    }
    lines.push_back("G1 Y5");
    const auto scene = TickedSourceScene(lines);
    ASSERT_LT(scene->Indices(velmora::SceneDetail::Still).size(), 10U) << "the steps are one chord";
    ToolpathGLView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetScene(SceneRole::Source, scene);
    view.ShowPreset(CameraPreset::Top);
    view.grabFramebuffer();
    struct Case {
        float X;
        std::uint32_t Line;  // the step that arrives just past X
    };
    for (const std::size_t limit : {std::size_t{0}, ToolpathGLView::kFullPickVertices}) {
        view.SetFullPickLimit(limit);
        for (const Case& at : {Case{0.05F, 1}, Case{5.05F, 51}, Case{9.95F, 100}}) {
            const std::optional<SceneHit> hit =
                view.PickAt(view.Camera().Project(QVector3D(at.X, 0, 0)).toPoint());
            ASSERT_TRUE(hit.has_value()) << at.X;
            EXPECT_EQ(hit->Line, at.Line)
                << "at X " << at.X << ", picking over " << (limit == 0 ? "the list" : "every move");
        }
    }
}

}  // namespace
