#pragma once
// ToolpathGLView: the toolpath drawn with OpenGL 3.3 core, for millions of moves.
//
// Each scene goes to the GPU once, when it is set; a colour mode, a highlight, the level of detail
// and picking use what is there (SceneBuffers). The view repaints only when something changes
// (update()), never on a timer: while the mouse drags or the wheel turns it draws the Moving list
// at half the resolution,
// and once the mouse has rested (a single shot of kStillDelayMs) the still drawing, which is full
// detail up to kFullDetailVertices drawn vertices and the 2-micrometre list beyond that
// (DetailNote() says so).
//
// Mouse: left drag orbits, right or middle drag pans, the wheel zooms to the cursor, a click picks
// the move under the cursor (LinePicked), a double-click centres the view on it (or on the point
// under the cursor), and a resting mouse reports the move under it (Hovered). Keys: 7 or T top,
// 1 or F front, 3 or R right, 0 or I iso, Home or A fit.
//
// Picking renders the vertex ids of what is shown into an offscreen framebuffer, clipped to a few
// pixels around the cursor, and reads them back; above kFullPickVertices it renders the
// 2-micrometre list and finds the move among those the picked chord stands for. Where the context is not
// OpenGL 3.3 core or the shaders do not build, the view draws nothing and calls Failed once, from the event
// loop.

#include <QOpenGLWidget>
#include <array>
#include <memory>
#include <optional>

#include "ui/preview/SceneBuffers.h"
#include "ui/preview/SurfaceBuffers.h"
#include "ui/preview/ToolpathCamera.h"
#include "ui/preview/ToolpathDisplay.h"
#include "ui/preview/ToolpathShaders.h"

class QOpenGLFramebufferObject;
class QOpenGLFunctions_3_3_Core;
class QTimer;

class ToolpathGLView : public QOpenGLWidget, public ToolpathDisplay {
    Q_OBJECT

  public:
    static constexpr int kStillDelayMs = 150;
    static constexpr std::size_t kFullDetailVertices = 12'000'000;
    // The wide pass that draws cuts over thin rapids is left out above this many drawn vertices.
    static constexpr std::size_t kWidePassVertices = 3'000'000;
    // Picks render every vertex up to this many shown, and the 2-micrometre list beyond.
    static constexpr std::size_t kFullPickVertices = 2'000'000;

    explicit ToolpathGLView(QWidget* parent = nullptr);
    ~ToolpathGLView() override;

    QWidget* Widget() override { return this; }
    void SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene) override;
    void SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface) override;
    void SetOptions(const ToolpathViewOptions& options) override;
    void SetHighlight(std::optional<SceneLines> lines) override;
    void ShowPreset(CameraPreset preset) override;
    void FitView() override;
    bool UsesOpenGL() const override { return true; }
    QString DetailNote() const override;

    // The move under a pixel of the view (logical pixels), rendered on demand; none where nothing
    // is drawn there or there is no context.
    std::optional<SceneHit> PickAt(const QPoint& pixel);
    // True once initializeGL found a usable context.
    bool ContextUsable() const { return Usable_; }
    // How many shown vertices picks render one by one (kFullPickVertices unless set).
    void SetFullPickLimit(std::size_t vertices) { FullPickLimit_ = vertices; }
    // While true the view draws the Moving list (the mouse sets it; benchmarks too).
    void SetMoving(bool moving);
    ToolpathCamera& Camera() { return Camera_; }
    const ToolpathViewOptions& Options() const { return Options_; }

  protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Fail(const QString& reason);
    void UploadPending();
    void ReleaseGl();
    // Everything but the overlay, into the framebuffer and viewport set.
    void DrawPicture(velmora::SceneDetail detail);
    void DrawScenes(bool picking, velmora::SceneDetail detail);
    void DrawHighlight();
    void DrawAxes();
    void PaintOverlay();
    velmora::SceneDetail StillDetail() const;
    velmora::SceneDetail PickDetail() const;
    // The vertex in (before, vertex] whose move passes nearest the pixel.
    std::uint32_t RefinePick(const velmora::ToolpathScene& scene, std::uint32_t before, std::uint32_t vertex,
                             const QPoint& pixel) const;
    // The low and high ends of the colour ramp for the current mode.
    std::pair<float, float> ColourRange() const;
    bool Shown(SceneRole role) const;
    const velmora::ToolpathScene* ShownScene(SceneRole role) const;
    ToolpathCamera::Box ShownBox() const;
    void AfterMove();

    QOpenGLFunctions_3_3_Core* Gl_ = nullptr;
    bool Usable_ = false;
    bool Failed_ = false;
    ToolpathShaders Shaders_;
    std::array<SceneBuffers, 2> Buffers_;
    std::array<std::shared_ptr<const velmora::ToolpathScene>, 2> Scenes_;
    std::array<bool, 2> Pending_{false, false};
    std::array<bool, 2> HasTicks_{false, false};
    SurfaceBuffers Surface_;
    std::shared_ptr<const velmora::SurfaceMesh> SurfaceMesh_;
    bool SurfacePending_ = false;
    unsigned AxesVao_ = 0;
    unsigned AxesBuffer_ = 0;
    float LineWidthMax_ = 1.0F;
    std::unique_ptr<QOpenGLFramebufferObject> PickTarget_;
    std::unique_ptr<QOpenGLFramebufferObject> MovingTarget_;  // half resolution, while moving

    ToolpathCamera Camera_;
    bool Fitted_ = false;
    ToolpathViewOptions Options_;
    std::optional<SceneLines> Highlight_;
    bool Moving_ = false;
    std::size_t FullPickLimit_ = kFullPickVertices;
    QTimer* StillTimer_ = nullptr;
    QTimer* HoverTimer_ = nullptr;
    QPoint PressPosition_;
    QPoint LastPosition_;
    Qt::MouseButton DragButton_ = Qt::NoButton;
    bool Dragged_ = false;
};
