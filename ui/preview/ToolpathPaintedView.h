#pragma once
// ToolpathPaintedView: the toolpath as a painted view, where there is no OpenGL (the offscreen
// platform, remote desktops, broken drivers). It draws the same scenes with ScenePainter: from
// above, or the iso view for the Front, Right and Iso presets; always fitted (Fit does nothing
// more), coloured by Z where the OpenGL view would colour by kind, and with the highlight's first
// line. A click picks the move nearest the cursor (the output's where it is shown). Painting a
// scene of millions of moves takes a while, but only on a change.

#include <QWidget>
#include <array>
#include <memory>

#include "ui/preview/ScenePainter.h"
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
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    velmora::ScenePicture Picture() const;

    std::array<std::shared_ptr<const velmora::ToolpathScene>, 2> Scenes_;
    std::shared_ptr<const velmora::SurfaceMesh> Surface_;
    ToolpathViewOptions Options_;
    std::optional<SceneLines> Highlight_;
    bool Iso_ = false;
};
