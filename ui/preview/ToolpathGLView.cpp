// ToolpathGLView: scenes, surface and axes drawn with OpenGL 3.3 core; the camera driven by the
// mouse and keys; picks rendered off screen.

#include "ui/preview/ToolpathGLView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "scene/ToolpathScene.h"
#include "ui/preview/ToolpathColours.h"
#include "ui/preview/ToolpathOverlay.h"

using velmora::SceneDetail;

namespace {

// A press that moves less than this is a click, not a drag.
constexpr int kClickSlop = 3;
// Picks look this many pixels around the cursor for the nearest drawn move.
constexpr int kPickRadius = 4;
constexpr int kHoverDelayMs = 300;
// One wheel notch zooms by this factor.
constexpr double kWheelZoom = 1.2;

// Starts from the default format, so settings made for the whole application carry over except
// those set here.
QSurfaceFormat CoreFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setSamples(0);
    // Not forward compatible: cuts are drawn a little wider than rapids, and wide lines are
    // deprecated there.
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    return format;
}

}  // namespace

ToolpathGLView::ToolpathGLView(QWidget* parent) : QOpenGLWidget(parent) {
    setObjectName(QStringLiteral("ToolpathGLView"));
    setFormat(CoreFormat());
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and the hover timer
    // would never start.
    setMouseTracking(true);
    setMinimumSize(120, 120);
    // Set before any scene arrives, because the first Fit in SetScene frames the box in the
    // direction held then.
    Camera_.SetPreset(CameraPreset::Iso);
    // Started again by each wheel step and at the end of a drag; when it runs out, the view goes
    // back to its full resolution and still detail.
    StillTimer_ = new QTimer(this);
    StillTimer_->setSingleShot(true);
    StillTimer_->setInterval(kStillDelayMs);
    connect(StillTimer_, &QTimer::timeout, this, [this] { SetMoving(false); });
    HoverTimer_ = new QTimer(this);
    HoverTimer_->setSingleShot(true);
    HoverTimer_->setInterval(kHoverDelayMs);
    // Each move restarts the timer, so a pick is rendered only once the mouse has rested for 300
    // ms, not at every pixel it crosses.
    connect(HoverTimer_, &QTimer::timeout, this, [this] {
        // Leaving the view stops the timer, so the mouse is still over it.
        if (Hovered && DragButton_ == Qt::NoButton) {
            Hovered(mapToGlobal(LastPosition_), PickAt(LastPosition_));
        }
    });
}

ToolpathGLView::~ToolpathGLView() {
    // The base class destroys the context after this destructor: its aboutToBeDestroyed must no
    // longer reach this view, which is gone by then.
    if (QOpenGLContext* current = context(); current != nullptr) {
        disconnect(current, &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
    }
    // OpenGL names can be freed only with their context current. A usable view also has its
    // function table, which ReleaseGl dereferences.
    if (Usable_ && context() != nullptr) {
        makeCurrent();
        ReleaseGl();
        doneCurrent();
    }
}

// Needs the context current and the function table set. Names and pointers are cleared as they go,
// so it may run both when the context ends and in the destructor.
void ToolpathGLView::ReleaseGl() {
    for (SceneBuffers& buffers : Buffers_) {
        buffers.Release(*Gl_);
    }
    Surface_.Release(*Gl_);
    if (AxesBuffer_ != 0) {
        Gl_->glDeleteBuffers(1, &AxesBuffer_);
        AxesBuffer_ = 0;
    }
    if (AxesVao_ != 0) {
        Gl_->glDeleteVertexArrays(1, &AxesVao_);
        AxesVao_ = 0;
    }
    // A framebuffer object frees its OpenGL names when destroyed, so this too must happen while
    // the context is current.
    PickTarget_.reset();
    MovingTarget_.reset();
}

// Stops all drawing at once, but reports only the first reason: later calls return before a second
// report is queued.
void ToolpathGLView::Fail(const QString& reason) {
    Usable_ = false;
    if (Failed_) {
        return;
    }
    Failed_ = true;
    // The panel replaces this widget: never from inside its own initializeGL or paintGL.
    QTimer::singleShot(0, this, [this, reason] {
        if (Failed) {
            Failed(reason);
        }
    });
}

// Each check rests on the one before it: a context, its version, its functions, then the shaders.
// Usable_ is set only after all have passed, and painting and picking return early until then.
void ToolpathGLView::initializeGL() {
    QOpenGLContext* current = context();
    if (current == nullptr || !current->isValid()) {
        Fail(QStringLiteral("no OpenGL context"));
        return;
    }
    const QSurfaceFormat format = current->format();
    // An OpenGL ES context is turned down whatever its version number, since the functions fetched
    // below are those of the desktop core profile.
    if (current->isOpenGLES() || format.version() < qMakePair(3, 3)) {
        Fail(QStringLiteral("OpenGL %1.%2 is older than 3.3")
                 .arg(format.majorVersion())
                 .arg(format.minorVersion()));
        return;
    }
    Gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(current);
    if (Gl_ == nullptr || !Gl_->initializeOpenGLFunctions()) {
        Fail(QStringLiteral("no OpenGL 3.3 core functions"));
        return;
    }
    if (!Shaders_.Build()) {
        Fail(QStringLiteral("the shaders do not build: ") + Shaders_.Error());
        return;
    }
    // Starts at 1 so that a query that writes nothing still leaves a usable width. The upper value
    // caps the widths used below and decides whether cuts get their wide pass.
    std::array<GLfloat, 2> widths{1.0F, 1.0F};
    Gl_->glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, widths.data());
    LineWidthMax_ = widths[1];
    // The context may be new (the widget moved to another window): everything goes up again.
    Pending_ = {true, true};
    SurfacePending_ = true;
    Usable_ = true;
    // The context can end before the widget does, as when the widget moves to another window. Its
    // objects are freed here, while it can still be made current.
    connect(current, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        if (Usable_) {
            makeCurrent();
            ReleaseGl();
            doneCurrent();
        }
    });
}

void ToolpathGLView::resizeGL(int width, int height) {
    // The camera works in widget pixels, like the mouse positions; paintGL applies the device
    // pixel ratio to the OpenGL viewport separately.
    Camera_.SetViewport(width, height);
    // Dropped so that the next pick makes one of the new size.
    PickTarget_.reset();
}

// Changes only what the view holds in memory. The context need not be current here, so the upload
// is left to UploadPending at the next paint or pick.
void ToolpathGLView::SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene) {
    const auto index = static_cast<std::size_t>(role);
    Scenes_[index] = std::move(scene);
    Pending_[index] = true;
    // A scene that ticks nothing (an output whose source is not known) is not dimmed as unticked.
    HasTicks_[index] = Scenes_[index] != nullptr &&
                       std::any_of(Scenes_[index]->Vertices().begin(), Scenes_[index]->Vertices().end(),
                                   [](const velmora::SceneVertex& vertex) {
                                       return (vertex.LineAndKind & velmora::kSceneTickedBit) != 0;
                                   });
    // The highlighted lines are indices into the scene just replaced and may mean other moves in
    // the new one.
    if (Highlight_ && Highlight_->Role == role) {
        Highlight_.reset();
    }
    // Only the first scene with content moves the camera. An output that arrives after its source,
    // or a rebuilt scene, keeps the view the user has set.
    if (!Fitted_ && Scenes_[index] != nullptr && !Scenes_[index]->Bounds().Empty) {
        // The widget may not have been resized by OpenGL yet, so the camera could still hold its 1
        // x 1 viewport.
        Camera_.SetViewport(width(), height());
        Camera_.Fit(ShownBox());
        Fitted_ = true;
    }
    update();
}

void ToolpathGLView::SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface) {
    SurfaceMesh_ = std::move(surface);
    SurfacePending_ = true;
    update();
}

void ToolpathGLView::SetOptions(const ToolpathViewOptions& options) {
    // Equal options cost no repaint, which matters with large scenes.
    if (Options_ == options) {
        return;
    }
    Options_ = options;
    update();
}

void ToolpathGLView::SetHighlight(std::optional<SceneLines> lines) {
    if (Highlight_ == lines) {
        return;
    }
    Highlight_ = lines;
    update();
}

void ToolpathGLView::ShowPreset(CameraPreset preset) {
    Camera_.SetPreset(preset);
    // Must follow the preset: the width and height the box takes on screen depend on the
    // direction.
    FitView();
}

void ToolpathGLView::FitView() {
    Camera_.SetViewport(width(), height());
    Camera_.Fit(ShownBox());
    update();
}

// Repaints only when the state changes, so code that moves the camera while the view is already
// moving asks for its own update.
void ToolpathGLView::SetMoving(bool moving) {
    if (Moving_ == moving) {
        return;
    }
    Moving_ = moving;
    update();
}

QString ToolpathGLView::DetailNote() const {
    // Judged by the still picture even during a drag, so the note does not come and go with each
    // movement.
    if (StillDetail() == SceneDetail::Full) {
        return {};
    }
    return QStringLiteral("Simplified: drawn within 0.002 mm of every move (too many to draw one by one)");
}

bool ToolpathGLView::Shown(SceneRole role) const {
    return role == SceneRole::Source ? Options_.ShowSource : Options_.ShowOutput;
}

// Null for a scene that is hidden, absent or without vertices, so callers test this one pointer
// before they draw, count or pick.
const velmora::ToolpathScene* ToolpathGLView::ShownScene(SceneRole role) const {
    const auto& scene = Scenes_[static_cast<std::size_t>(role)];
    return Shown(role) && scene != nullptr && !scene->Vertices().empty() ? scene.get() : nullptr;
}

ToolpathCamera::Box ToolpathGLView::ShownBox() const {
    // Starts inside out, minimum 1 above maximum -1. With no bounds to add it stays so, which Fit,
    // ColourRange and DrawAxes recognise as empty.
    ToolpathCamera::Box box{QVector3D(1, 1, 1), QVector3D(-1, -1, -1)};
    bool any = false;
    for (const SceneRole role : {SceneRole::Source, SceneRole::Output}) {
        const auto& scene = Scenes_[static_cast<std::size_t>(role)];
        // With nothing shown, the box of whatever is there.
        if (scene == nullptr || scene->Bounds().Empty ||
            (!Shown(role) &&
             (ShownScene(SceneRole::Source) != nullptr || ShownScene(SceneRole::Output) != nullptr))) {
            continue;
        }
        const velmora::SceneBounds& bounds = scene->Bounds();
        const QVector3D low(bounds.MinX, bounds.MinY, bounds.MinZ);
        const QVector3D high(bounds.MaxX, bounds.MaxY, bounds.MaxZ);
        // The first bounds replace the inside-out start; merging with it would pull the box
        // towards the points 1 and -1.
        box.Min = any ? QVector3D(std::min(box.Min.x(), low.x()), std::min(box.Min.y(), low.y()),
                                  std::min(box.Min.z(), low.z()))
                      : low;
        box.Max = any ? QVector3D(std::max(box.Max.x(), high.x()), std::max(box.Max.y(), high.y()),
                                  std::max(box.Max.z(), high.z()))
                      : high;
        any = true;
    }
    return box;
}

std::pair<float, float> ToolpathGLView::ColourRange() const {
    // The changes in Z belong to the output and are read even while it is hidden; without an
    // output the range is 0 to 0.
    if (Options_.Colours == ToolpathColourMode::ByDeltaZ) {
        const auto& output = Scenes_[static_cast<std::size_t>(SceneRole::Output)];
        return output != nullptr ? std::pair{output->MinDeltaZ(), output->MaxDeltaZ()}
                                 : std::pair{0.0F, 0.0F};
    }
    // Heights follow what is shown, so hiding one scene can shift the colours of the other. The
    // surface's heights do not count.
    const ToolpathCamera::Box box = ShownBox();
    return box.Min.z() <= box.Max.z() ? std::pair{box.Min.z(), box.Max.z()} : std::pair{0.0F, 0.0F};
}

// Adds up both shown scenes: two that would each be drawn in full may together pass the limit, and
// hiding one can bring the full detail back.
SceneDetail ToolpathGLView::StillDetail() const {
    std::size_t drawn = 0;
    for (const SceneRole role : {SceneRole::Source, SceneRole::Output}) {
        if (ShownScene(role) != nullptr) {
            drawn += ShownScene(role)->Vertices().size();
        }
    }
    return drawn > kFullDetailVertices ? SceneDetail::Still : SceneDetail::Full;
}

// Needs the context current. Both paintGL and PickAt call it, since a pick may come after a scene
// is set but before the next paint.
void ToolpathGLView::UploadPending() {
    for (std::size_t index = 0; index < 2; ++index) {
        if (Pending_[index]) {
            // A null scene is handed on as well, so that a removed scene reaches its buffers like
            // a new one.
            Buffers_[index].Upload(*Gl_, Scenes_[index]);
            Pending_[index] = false;
        }
    }
    if (SurfacePending_) {
        Surface_.Upload(*Gl_, SurfaceMesh_.get());
        SurfacePending_ = false;
    }
}

// Draws the same vertices for the picture and for a pick; only the program and its uniforms
// differ. A pick must use the same camera, or its pixels would not match what the user sees.
void ToolpathGLView::DrawScenes(bool picking, SceneDetail detail) {
    QOpenGLShaderProgram& program = picking ? Shaders_.Picks() : Shaders_.Paths();
    const PathUniforms& uniforms = picking ? Shaders_.PickUniform() : Shaders_.PathUniform();
    program.bind();
    program.setUniformValue(uniforms.ViewProjection, Camera_.ViewProjection());
    program.setUniformValue(uniforms.SkipRapids, 0);
    if (!picking) {
        const auto [low, high] = ColourRange();
        // The shader receives the enumerator's number, ByZ 0, ByDeltaZ 1, ByKind 2, so reordering
        // the enum changes what it is told.
        program.setUniformValue(uniforms.ColourMode, static_cast<int>(Options_.Colours));
        program.setUniformValue(uniforms.Range, low, high);
        // Uniforms keep their values between draws, so each one this pass depends on is set again
        // here.
        program.setUniformValue(uniforms.Highlight, 0);
    }
    const bool both = ShownScene(SceneRole::Source) != nullptr && ShownScene(SceneRole::Output) != nullptr;
    // Source first, output second: with the depth test passing equal depths, the output wins where
    // both follow the same path.
    for (const SceneRole role : {SceneRole::Source, SceneRole::Output}) {
        if (ShownScene(role) == nullptr) {
            continue;
        }
        const SceneBuffers& buffers = Buffers_[static_cast<std::size_t>(role)];
        if (picking) {
            // Marks which scene a pixel came from; PickAt finds it again as the top bit of the
            // value it reads.
            program.setUniformValue(uniforms.SceneBit, role == SceneRole::Output ? 1 : 0);
        } else {
            // The source fades only beside a visible output; alone it keeps its full colours.
            const bool dimmed = both && role == SceneRole::Source;
            program.setUniformValue(uniforms.Mix, dimmed ? toolpathcolours::kDimmedSourceMix : 0.0F);
            program.setUniformValue(uniforms.Ticks, HasTicks_[static_cast<std::size_t>(role)] ? 1 : 0);
        }
        Gl_->glLineWidth(1.0F);
        buffers.Draw(*Gl_, detail);
        // Cuts a little wider than the rapids, where the extra pass is cheap enough: never while
        // the view moves, when software renderers spend a frame's time filling pixels.
        if (!picking && !Moving_ && LineWidthMax_ >= 2.0F &&
            buffers.DrawnVertices(detail) <= kWidePassVertices) {
            Gl_->glLineWidth(2.0F);
            // The second pass goes over the thin lines at the same depth, which passes because the
            // test is less-or-equal. The switch goes back to 0 for the next scene's rapids.
            program.setUniformValue(uniforms.SkipRapids, 1);
            buffers.Draw(*Gl_, detail);
            program.setUniformValue(uniforms.SkipRapids, 0);
            Gl_->glLineWidth(1.0F);
        }
    }
    program.release();
}

void ToolpathGLView::DrawHighlight() {
    if (!Highlight_ || ShownScene(Highlight_->Role) == nullptr) {
        return;
    }
    const SceneBuffers& buffers = Buffers_[static_cast<std::size_t>(Highlight_->Role)];
    // Taken from the buffers, so the vertex range belongs to the very scene whose vertices are
    // drawn.
    const velmora::ToolpathScene& scene = *buffers.Scene();
    // The range runs from the start of the first line's vertices to the end of the last line's,
    // and takes in every line between.
    const std::uint32_t first = scene.VerticesOfLine(Highlight_->First).first;
    const std::uint32_t last = scene.VerticesOfLine(Highlight_->Last).second;
    QOpenGLShaderProgram& program = Shaders_.Paths();
    const PathUniforms& uniforms = Shaders_.PathUniform();
    program.bind();
    program.setUniformValue(uniforms.ViewProjection, Camera_.ViewProjection());
    program.setUniformValue(uniforms.Highlight, 1);
    program.setUniformValue(uniforms.SkipRapids, 0);
    // Over everything, so that a selected move is never hidden behind another.
    Gl_->glDisable(GL_DEPTH_TEST);
    // Width, point size and depth test belong to the whole context, so they are put back below for
    // whatever draws next.
    Gl_->glLineWidth(std::min(3.0F, LineWidthMax_));
    Gl_->glPointSize(5.0F);
    buffers.DrawRange(*Gl_, first, last);
    Gl_->glLineWidth(1.0F);
    Gl_->glPointSize(1.0F);
    Gl_->glEnable(GL_DEPTH_TEST);
    // Left at 1, the next use of this program would draw in the highlight colour; DrawScenes
    // clears it as well.
    program.setUniformValue(uniforms.Highlight, 0);
    program.release();
}

void ToolpathGLView::DrawAxes() {
    // X red, Y green, Z blue from the origin, a fifth of the box's largest side long.
    const ToolpathCamera::Box box = ShownBox();
    const QVector3D size = box.Max - box.Min;
    // A box of 100 x 50 x 10 gives axes 20 units long. The floor of 0.001 keeps a single point
    // from giving no length, and an empty box gets axes of 1 unit.
    const float length =
        box.Min.x() <= box.Max.x() ? std::max({size.x(), size.y(), size.z(), 1e-3F}) * 0.2F : 1.0F;
    // Six vertices of seven floats, position then colour with alpha, in the layout the surface
    // uses, so that the plain program can draw both. Each row is one axis: origin, then tip.
    const std::array<float, 42> axes = {
        0, 0, 0, 1,    0.2F, 0.2F, 1, length, 0,      0,      1,    0.2F, 0.2F, 1,  // X
        0, 0, 0, 0.2F, 1,    0.2F, 1, 0,      length, 0,      0.2F, 1,    0.2F, 1,  // Y
        0, 0, 0, 0.3F, 0.5F, 1,    1, 0,      0,      length, 0.3F, 0.5F, 1,    1,  // Z
    };
    // Made once with room but no data; the vertices are written on each draw, because the length
    // follows the box shown.
    if (AxesVao_ == 0) {
        Gl_->glGenVertexArrays(1, &AxesVao_);
        Gl_->glGenBuffers(1, &AxesBuffer_);
        Gl_->glBindVertexArray(AxesVao_);
        Gl_->glBindBuffer(GL_ARRAY_BUFFER, AxesBuffer_);
        Gl_->glBufferData(GL_ARRAY_BUFFER, sizeof(axes), nullptr, GL_DYNAMIC_DRAW);
        constexpr GLsizei stride = 7 * sizeof(float);
        Gl_->glEnableVertexAttribArray(0);
        Gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        Gl_->glEnableVertexAttribArray(1);
        Gl_->glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    Gl_->glBindVertexArray(AxesVao_);
    Gl_->glBindBuffer(GL_ARRAY_BUFFER, AxesBuffer_);
    Gl_->glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(axes), axes.data());
    Shaders_.Plain().bind();
    Shaders_.Plain().setUniformValue(Shaders_.PlainViewProjection(), Camera_.ViewProjection());
    Gl_->glLineWidth(std::min(2.0F, LineWidthMax_));
    // Six vertices taken in pairs make the three axes.
    Gl_->glDrawArrays(GL_LINES, 0, 6);
    Gl_->glLineWidth(1.0F);
    Shaders_.Plain().release();
    Gl_->glBindVertexArray(0);
}

// Qt calls this with the context current and the widget's framebuffer bound. Uploads come first,
// then the picture, then the overlay over it.
void ToolpathGLView::paintGL() {
    if (!Usable_) {
        return;
    }
    UploadPending();
    const qreal ratio = devicePixelRatioF();
    // Widget pixels to device pixels: 801 at a ratio of 1.5 is 1201.5 and rounds to 1202.
    const QSize size(static_cast<int>(std::lround(width() * ratio)),
                     static_cast<int>(std::lround(height() * ratio)));
    // While the view moves it is drawn at half the resolution and scaled up: a software renderer
    // spends most of a frame filling the pixels of the lines, and a moving picture needs no more.
    const QSize reduced(std::max(1, size.width() / 2), std::max(1, size.height() / 2));
    if (Moving_) {
        // Kept from frame to frame and made again only when the size differs, so a drag does not
        // allocate on each frame.
        if (MovingTarget_ == nullptr || MovingTarget_->size() != reduced) {
            MovingTarget_ =
                std::make_unique<QOpenGLFramebufferObject>(reduced, QOpenGLFramebufferObject::Depth);
        }
        MovingTarget_->bind();
        Gl_->glViewport(0, 0, reduced.width(), reduced.height());
    } else {
        Gl_->glViewport(0, 0, size.width(), size.height());
    }
    DrawPicture(Moving_ ? SceneDetail::Moving : StillDetail());
    if (Moving_) {
        Gl_->glBindFramebuffer(GL_READ_FRAMEBUFFER, MovingTarget_->handle());
        // The widget draws into a framebuffer of its own, not number 0, so the blit has to ask for
        // its handle.
        Gl_->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
        // Copies colour alone: the overlay needs no depth. Linear filtering smooths the
        // enlargement to full size.
        Gl_->glBlitFramebuffer(0, 0, reduced.width(), reduced.height(), 0, 0, size.width(), size.height(),
                               GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // The overlay is painted on the widget at full resolution, so its text stays sharp even
        // while the paths are coarse.
        Gl_->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        Gl_->glViewport(0, 0, size.width(), size.height());
    }
    PaintOverlay();
}

// Sets all the state it relies on, since the overlay's QPainter and a pick leave the context
// changed. Opaque paths and axes come first, then the translucent surface, and the highlight last
// so that nothing covers it.
void ToolpathGLView::DrawPicture(SceneDetail detail) {
    const QVector3D& background = toolpathcolours::kBackground;
    Gl_->glClearColor(background.x(), background.y(), background.z(), 1.0F);
    Gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Gl_->glDisable(GL_BLEND);
    Gl_->glDisable(GL_SCISSOR_TEST);
    Gl_->glDisable(GL_CULL_FACE);
    Gl_->glEnable(GL_DEPTH_TEST);
    Gl_->glDepthFunc(GL_LEQUAL);
    DrawScenes(false, detail);
    DrawAxes();
    if (Options_.ShowSurface) {
        // Translucent over the paths, so that both show where they meet.
        Gl_->glEnable(GL_BLEND);
        Gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The surface is tested against the depth of the paths but writes none, so its own faces
        // and grid lines do not cut each other out.
        Gl_->glDepthMask(GL_FALSE);
        Shaders_.Plain().bind();
        Shaders_.Plain().setUniformValue(Shaders_.PlainViewProjection(), Camera_.ViewProjection());
        Surface_.Draw(*Gl_);
        Shaders_.Plain().release();
        // Must be on again before the next frame: glClear leaves the depth buffer untouched while
        // depth writes are off.
        Gl_->glDepthMask(GL_TRUE);
        Gl_->glDisable(GL_BLEND);
    }
    DrawHighlight();
}

void ToolpathGLView::PaintOverlay() {
    // QPainter's engine takes the state it finds; ours must not reach it.
    Gl_->glDisable(GL_DEPTH_TEST);
    Gl_->glBindVertexArray(0);
    // Raw OpenGL ends here: no buffer, vertex array or program of ours stays bound when the
    // painter begins.
    Gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
    Gl_->glUseProgram(0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont small = font();
    small.setPointSize(8);
    painter.setFont(small);
    const auto [low, high] = ColourRange();
    // Takes the same range the shader was given, so the legend's numbers agree with the colours
    // drawn.
    toolpathoverlay::PaintLegend(painter, rect(), Options_.Colours, low, high);
    // Units per pixel and the rectangle are both in widget pixels, so the bar needs no correction
    // on dense screens.
    toolpathoverlay::PaintScaleBar(painter, rect(), Camera_.UnitsPerPixel());
}

// Draws each move's number as its colour off screen, reads a small square around the cursor and
// takes the nearest move found. An unusable view or a pixel outside it gives no hit.
std::optional<SceneHit> ToolpathGLView::PickAt(const QPoint& pixel) {
    if (!Usable_ || !isValid() || !rect().contains(pixel)) {
        return std::nullopt;
    }
    // Picks come from mouse and timer events, outside paintGL, where nothing has made the context
    // current.
    makeCurrent();
    UploadPending();
    const qreal ratio = devicePixelRatioF();
    const QSize size(static_cast<int>(std::lround(width() * ratio)),
                     static_cast<int>(std::lround(height() * ratio)));
    // Always at full device resolution, even while the picture on screen is drawn at half.
    if (PickTarget_ == nullptr || PickTarget_->size() != size) {
        PickTarget_ = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
    }
    const int x = static_cast<int>(std::lround(pixel.x() * ratio));
    // OpenGL counts rows from the bottom: in a view 100 pixels high, the top row 0 becomes 99.
    const int y = size.height() - 1 - static_cast<int>(std::lround(pixel.y() * ratio));
    // Four pixels either side of the cursor and the cursor's own: 9 x 9.
    constexpr int side = 2 * kPickRadius + 1;
    PickTarget_->bind();
    Gl_->glViewport(0, 0, size.width(), size.height());
    Gl_->glEnable(GL_SCISSOR_TEST);
    // Limits clearing and drawing to the square that is read, while the viewport stays whole so
    // that the projection is the one on screen.
    Gl_->glScissor(x - kPickRadius, y - kPickRadius, side, side);
    // Zero in all four bytes means no move at that pixel.
    Gl_->glClearColor(0.0F, 0.0F, 0.0F, 0.0F);
    Gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Blending or dithering would alter the bytes and turn one move's number into another's.
    Gl_->glDisable(GL_BLEND);
    Gl_->glDisable(GL_DITHER);
    Gl_->glEnable(GL_DEPTH_TEST);
    Gl_->glDepthFunc(GL_LEQUAL);
    // Up to a few million vertices every move is drawn as it is; beyond, the 2-micrometre list,
    // and the move is found among those its chord stands for (RefinePick).
    const SceneDetail detail = PickDetail();
    DrawScenes(true, detail);
    std::array<std::uint32_t, side * side> ids{};
    Gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The pixels have to be fetched before the target is released and the context let go; the
    // search below runs in memory alone.
    Gl_->glReadPixels(x - kPickRadius, y - kPickRadius, side, side, GL_RGBA, GL_UNSIGNED_BYTE, ids.data());
    Gl_->glDisable(GL_SCISSOR_TEST);
    PickTarget_->release();
    doneCurrent();

    std::optional<SceneHit> hit;
    std::uint32_t hitDrawn = 0;
    // Distances are squared, and the farthest corner has 4 * 4 + 4 * 4 = 32, so any move found
    // beats the starting 81.
    int nearest = side * side;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const std::uint32_t id = ids[static_cast<std::size_t>(row * side + column)];
            const int distance =
                (row - kPickRadius) * (row - kPickRadius) + (column - kPickRadius) * (column - kPickRadius);
            // Bytes R, G, B, A in memory are the id's bytes from the lowest up on any machine.
            const std::uint32_t value =
                static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(&id)[0]) |
                static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(&id)[1]) << 8 |
                static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(&id)[2]) << 16 |
                static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(&id)[3]) << 24;
            // Among equal distances the first one read stays, and rows are read from the bottom
            // up.
            if (value == 0 || distance >= nearest) {
                continue;
            }
            // The top bit names the scene and the rest is the drawn vertex plus one, which keeps 0
            // free for nothing: 0x80000005 is vertex 4 of the output.
            const SceneRole role = (value & 0x80000000U) != 0 ? SceneRole::Output : SceneRole::Source;
            const std::uint32_t drawn = (value & 0x7FFFFFFFU) - 1;
            // The number counts within the list drawn at this detail, so it has to be mapped back
            // with the same detail to reach the scene's own vertex.
            const std::optional<std::uint32_t> vertex =
                Buffers_[static_cast<std::size_t>(role)].Origin(detail, drawn);
            if (ShownScene(role) == nullptr || !vertex) {
                continue;
            }
            nearest = distance;
            hit = SceneHit{role, *vertex, 0};
            hitDrawn = drawn;
        }
    }
    if (hit) {
        const SceneBuffers& buffers = Buffers_[static_cast<std::size_t>(hit->Role)];
        // Refines once, for the winning pixel only, rather than for each candidate in the square.
        if (const std::optional<std::uint32_t> before = buffers.OriginBefore(detail, hitDrawn)) {
            hit->Vertex = RefinePick(*buffers.Scene(), *before, hit->Vertex, pixel);
        }
        // Looked up last, because refining may have moved the hit to a vertex of another line.
        hit->Line = buffers.Scene()->LineOfVertex(hit->Vertex);
    }
    return hit;
}

// Counts like StillDetail but against a limit of its own, so a pick may use more detail than the
// picture on screen.
SceneDetail ToolpathGLView::PickDetail() const {
    std::size_t drawn = 0;
    for (const SceneRole role : {SceneRole::Source, SceneRole::Output}) {
        if (ShownScene(role) != nullptr) {
            drawn += ShownScene(role)->Vertices().size();
        }
    }
    return drawn > FullPickLimit_ ? SceneDetail::Still : SceneDetail::Full;
}

std::uint32_t ToolpathGLView::RefinePick(const velmora::ToolpathScene& scene, std::uint32_t before,
                                         std::uint32_t vertex, const QPoint& pixel) const {
    // The moves between two kept vertices lie within 2 micrometres of their chord: the one nearest
    // the cursor on screen is the one clicked.
    const std::vector<velmora::SceneVertex>& vertices = scene.Vertices();
    const auto at = [&](std::uint32_t index) {
        const velmora::SceneVertex& v = vertices[index];
        return Camera_.Project(QVector3D(v.X, v.Y, v.Z));
    };
    const QPointF cursor(pixel);
    std::uint32_t best = vertex;
    double bestDistance = std::numeric_limits<double>::max();
    QPointF end = at(before);
    // A move is known by the vertex it ends at, so the search starts after `before` and includes
    // `vertex`. Each end becomes the next start, which saves projecting a point twice.
    for (std::uint32_t index = before + 1; index <= vertex && index < vertices.size(); ++index) {
        const QPointF start = end;
        end = at(index);
        const QPointF along = end - start;
        const double length = QPointF::dotProduct(along, along);
        // How far along the move the nearest point lies, held to its ends: from (0, 0) to (10, 0)
        // with the cursor at (4, 3), t is 0.4 and the squared distance 9. A move seen end on has
        // no length and counts as its end point.
        const double t =
            length > 0.0 ? std::clamp(QPointF::dotProduct(cursor - start, along) / length, 0.0, 1.0) : 1.0;
        const QPointF nearest = start + t * along;
        const double distance = QPointF::dotProduct(cursor - nearest, cursor - nearest);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

// For movements without a button release, such as the wheel: each step starts the wait for the
// sharp picture again.
void ToolpathGLView::AfterMove() {
    SetMoving(true);
    StillTimer_->start();
    update();
}

void ToolpathGLView::mousePressEvent(QMouseEvent* event) {
    // A tooltip must not appear in the middle of a click or drag.
    HoverTimer_->stop();
    PressPosition_ = event->position().toPoint();
    LastPosition_ = PressPosition_;
    // The button pressed last decides what a drag does.
    DragButton_ = event->button();
    Dragged_ = false;
    setFocus(Qt::MouseFocusReason);
}

void ToolpathGLView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const QPointF delta = position - LastPosition_;
    // Updated even within the click slop, so the view does not jump by those pixels when the drag
    // begins.
    LastPosition_ = position;
    if (DragButton_ == Qt::NoButton) {
        HoverTimer_->start();
        return;
    }
    // A shift of 1 right and 1 down is 2 and still a click; 2 and 1 make 3 and start a drag. Once
    // started, it stays a drag even if the mouse comes back.
    if (!Dragged_ && (position - PressPosition_).manhattanLength() < kClickSlop) {
        return;
    }
    Dragged_ = true;
    // The left button turns the part; any other one pans.
    if (DragButton_ == Qt::LeftButton) {
        Camera_.Orbit(delta);
    } else {
        Camera_.Pan(delta);
    }
    // Holding the button still keeps the moving picture; only the release starts the wait for the
    // sharp one.
    StillTimer_->stop();
    SetMoving(true);
    update();
}

void ToolpathGLView::mouseReleaseEvent(QMouseEvent* event) {
    // Worked out first, since the lines below clear the state it depends on.
    const bool click = !Dragged_ && event->button() == Qt::LeftButton && DragButton_ == Qt::LeftButton;
    DragButton_ = Qt::NoButton;
    if (Dragged_) {
        StillTimer_->start();
    }
    Dragged_ = false;
    // A pick renders the scenes again, so it is skipped when nobody listens.
    if (click && LinePicked) {
        if (const std::optional<SceneHit> hit = PickAt(event->position().toPoint())) {
            LinePicked(*hit);
        }
    }
}

// Qt sends this in place of the second press, so no drag button is set and the release that
// follows does not pick the line again.
void ToolpathGLView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (const std::optional<SceneHit> hit = PickAt(position)) {
        // PickAt returns hits only from shown scenes, so this pointer is not null.
        const velmora::SceneVertex& vertex = ShownScene(hit->Role)->Vertices()[hit->Vertex];
        Camera_.CentreOn(QVector3D(vertex.X, vertex.Y, vertex.Z));
    } else {
        // Over empty space the point under the cursor is taken on the plane through the target, so
        // the depth of the view is kept.
        Camera_.CentreOn(Camera_.Unproject(position));
    }
    update();
}

void ToolpathGLView::wheelEvent(QWheelEvent* event) {
    // Qt gives 120 for one notch of a common wheel. Finer wheels send parts of it: 60 is half a
    // notch and zooms by about 1.095; a negative value zooms out.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        // A purely sideways scroll is left for the parent widget.
        event->ignore();
        return;
    }
    Camera_.ZoomAt(event->position(), std::pow(kWheelZoom, notches));
    AfterMove();
}

void ToolpathGLView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_7:
        case Qt::Key_T:
            ShowPreset(CameraPreset::Top);
            break;
        case Qt::Key_1:
        case Qt::Key_F:
            ShowPreset(CameraPreset::Front);
            break;
        case Qt::Key_3:
        case Qt::Key_R:
            ShowPreset(CameraPreset::Right);
            break;
        case Qt::Key_0:
        case Qt::Key_I:
            ShowPreset(CameraPreset::Iso);
            break;
        case Qt::Key_Home:
        case Qt::Key_A:
            FitView();
            break;
        default:
            // Keys not used here go to the base class, so that shortcuts and navigation in the
            // window around it keep working.
            QOpenGLWidget::keyPressEvent(event);
            break;
    }
}

void ToolpathGLView::leaveEvent(QEvent* event) {
    // The hover callback relies on this: a timer still running would pick at a place the mouse has
    // left.
    HoverTimer_->stop();
    QOpenGLWidget::leaveEvent(event);
}
