// ToolpathPaintedView: the scenes drawn with ScenePainter, and picks by the nearest drawn vertex.

#include "ui/preview/ToolpathPaintedView.h"

#include <QMouseEvent>
#include <QPainter>

#include "scene/ToolpathScene.h"
#include "ui/preview/ScenePainter.h"

namespace {

// A click picks a move whose vertex lies this close, in pixels.
constexpr double kPickRadius = 6.0;

}  // namespace

ToolpathPaintedView::ToolpathPaintedView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolpathPaintedView"));
    setMinimumSize(120, 120);
    // Qt does not clear the widget before a paint with this attribute, so paintEvent has to cover
    // the whole rect itself; its fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolpathPaintedView::SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene) {
    // The role's value is the index here, and Picture reads slot 0 as the source and slot 1 as the
    // output, so SceneRole must keep those values.
    Scenes_[static_cast<std::size_t>(role)] = std::move(scene);
    update();
}

void ToolpathPaintedView::SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface) {
    Surface_ = std::move(surface);
    update();
}

void ToolpathPaintedView::SetOptions(const ToolpathViewOptions& options) {
    // Equal options end here without a repaint, since each repaint walks the scenes again.
    if (Options_ == options) {
        return;
    }
    Options_ = options;
    update();
}

void ToolpathPaintedView::SetHighlight(std::optional<SceneLines> lines) {
    if (Highlight_ == lines) {
        return;
    }
    Highlight_ = lines;
    update();
}

void ToolpathPaintedView::ShowPreset(CameraPreset preset) {
    Iso_ = preset != CameraPreset::Top;
    update();
}

void ToolpathPaintedView::FitView() {
    update();
}

// Painting and picking both start from this, so a click is tested against the same scenes and view
// that were drawn. The picture borrows raw pointers from the shared_ptr members; use it up within
// one event handler and don't keep it past a SetScene or SetSurface.
velmora::ScenePicture ToolpathPaintedView::Picture() const {
    velmora::ScenePicture picture;
    picture.Source = Options_.ShowSource ? Scenes_[0].get() : nullptr;
    picture.Output = Options_.ShowOutput ? Scenes_[1].get() : nullptr;
    picture.Surface = Options_.ShowSurface ? Surface_.get() : nullptr;
    picture.View = Iso_ ? velmora::SceneViewKind::Iso : velmora::SceneViewKind::Top;
    picture.Colouring = Options_.Colours == ToolpathColourMode::ByDeltaZ ? velmora::SceneColouring::ByDeltaZ
                                                                         : velmora::SceneColouring::ByZ;
    // The painter highlights in the output where it is shown, else in the source.
    const SceneRole highlighted = picture.Output != nullptr ? SceneRole::Output : SceneRole::Source;
    // A highlight for the other role is left out: with the output shown, lines highlighted in the
    // source mark nothing here.
    if (Highlight_ && Highlight_->Role == highlighted) {
        picture.HighlightLine = Highlight_->First;
    }
    return picture;
}

void ToolpathPaintedView::paintEvent(QPaintEvent*) {
    const velmora::ScenePicture picture = Picture();
    QPainter painter(this);
    painter.fillRect(rect(), velmora::ScenePainter::BackgroundColour());
    velmora::ScenePainter(picture).Paint(painter, rect());
}

void ToolpathPaintedView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !LinePicked) {
        return;
    }
    const velmora::ScenePicture picture = Picture();
    const velmora::ScenePainter painter(picture);
    // The order decides, not the distance: an output vertex 5 pixels away wins over a source
    // vertex 1 pixel away. The source is tried only when no output vertex lies within kPickRadius.
    for (const SceneRole role : {SceneRole::Output, SceneRole::Source}) {
        const velmora::ToolpathScene* scene = role == SceneRole::Output ? picture.Output : picture.Source;
        if (scene == nullptr) {
            continue;
        }
        if (const auto vertex = painter.VertexAt(*scene, event->position(), rect(), kPickRadius)) {
            LinePicked(SceneHit{role, *vertex, scene->LineOfVertex(*vertex)});
            return;
        }
    }
}
