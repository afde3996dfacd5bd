#pragma once
// ToolpathPaintedView: the toolpath as a painted top view, where there is no OpenGL (the offscreen
// platform, remote desktops, broken drivers). It draws the same scenes with the same options as the
// OpenGL view, with ScenePainter, and always from above: the presets only fit the view again, and
// it picks nothing. Painting a scene of millions of moves takes a while, but only on a change.

#include <QWidget>
#include <array>
#include <memory>

#include "ui/preview/ToolpathDisplay.h"

class ToolpathPaintedView : public QWidget, public ToolpathDisplay {
    Q_OBJECT

  public:
    explicit ToolpathPaintedView(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    void SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene) override;
    void SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface) override;
    void SetOptions(const ToolpathViewOptions& options) override;
    void SetHighlight(std::optional<SceneLines> lines) override;
    void ShowPreset(CameraPreset preset) override;
    void FitView() override;
    bool UsesOpenGL() const override { return false; }
    QString DetailNote() const override { return {}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<std::shared_ptr<const velmora::ToolpathScene>, 2> Scenes_;
    std::shared_ptr<const velmora::SurfaceMesh> Surface_;
    ToolpathViewOptions Options_;
    std::optional<SceneLines> Highlight_;
};
