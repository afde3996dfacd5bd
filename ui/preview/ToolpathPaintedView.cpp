// ToolpathPaintedView: a top view painted with QPainter.

#include "ui/preview/ToolpathPaintedView.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

#include "scene/ToolpathScene.h"
#include "ui/preview/ToolpathColours.h"

ToolpathPaintedView::ToolpathPaintedView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolpathPaintedView"));
    setMinimumSize(120, 120);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolpathPaintedView::SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene) {
    Scenes_[static_cast<std::size_t>(role)] = std::move(scene);
    update();
}

void ToolpathPaintedView::SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface) {
    Surface_ = std::move(surface);
    update();
}

void ToolpathPaintedView::SetOptions(const ToolpathViewOptions& options) {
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

void ToolpathPaintedView::ShowPreset(CameraPreset) {
    update();
}

void ToolpathPaintedView::FitView() {
    update();
}

void ToolpathPaintedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toolpathcolours::ToColor(toolpathcolours::kBackground));
    velmora::SceneBounds box;
    for (const auto& scene : Scenes_) {
        if (scene == nullptr || scene->Bounds().Empty) {
            continue;
        }
        const velmora::SceneBounds& bounds = scene->Bounds();
        box.MinX = box.Empty ? bounds.MinX : std::min(box.MinX, bounds.MinX);
        box.MinY = box.Empty ? bounds.MinY : std::min(box.MinY, bounds.MinY);
        box.MaxX = box.Empty ? bounds.MaxX : std::max(box.MaxX, bounds.MaxX);
        box.MaxY = box.Empty ? bounds.MaxY : std::max(box.MaxY, bounds.MaxY);
        box.Empty = false;
    }
    if (box.Empty) {
        return;
    }
    const double scale = 0.9 * std::min(width() / std::max(1e-6, double(box.MaxX - box.MinX)),
                                        height() / std::max(1e-6, double(box.MaxY - box.MinY)));
    const QPointF centre((box.MinX + box.MaxX) / 2.0, (box.MinY + box.MaxY) / 2.0);
    const auto map = [&](const velmora::SceneVertex& vertex) {
        return QPointF(width() / 2.0 + (vertex.X - centre.x()) * scale,
                       height() / 2.0 - (vertex.Y - centre.y()) * scale);
    };
    painter.setPen(toolpathcolours::ToColor(toolpathcolours::kCut));
    for (const auto& scene : Scenes_) {
        if (scene == nullptr) {
            continue;
        }
        const auto& vertices = scene->Vertices();
        for (std::size_t i = 1; i < vertices.size(); ++i) {
            if ((vertices[i].LineAndKind & velmora::kScenePolylineStartBit) == 0) {
                painter.drawLine(map(vertices[i - 1]), map(vertices[i]));
            }
        }
    }
}
