#pragma once
// ToolpathPreview: the window's toolpath panel: a toolbar (what to show, the colour mode, the
// surface, the view presets and Fit), the drawing, and a status line.
//
// The drawing is the OpenGL view where an OpenGL 3.3 core context can be made, and otherwise a
// painted top view (ToolpathPaintedView): on the offscreen platform, where no such context can be
// created, or when the OpenGL view itself finds its context unusable, in which case it is replaced
// while the window runs. Nothing here ever fails for want of OpenGL.
//
// The status line says "Building the toolpath..." while a scene is built, which scenes are partial
// (stopped, or refused at a line) so that a part of a program never passes for the whole, when the
// drawing is simplified, and otherwise the shown extent in X, Y and Z and the output's Z range.
// Lines are 0-based indices into the program's lines; the hover tooltip counts from 1, as the
// text views' line numbers do.

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "ui/preview/ToolpathDisplay.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

class ToolpathPreview : public QWidget {
    Q_OBJECT

  public:
    explicit ToolpathPreview(QWidget* parent = nullptr);
    ~ToolpathPreview() override;

    // A new scene for the source or the output (null: none). Ends its "building" state.
    void SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene);
    std::shared_ptr<const velmora::ToolpathScene> Scene(SceneRole role) const;
    // While true the status line says that scene is being built.
    void SetBuilding(SceneRole role, bool building);
    void SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface);
    std::shared_ptr<const velmora::SurfaceMesh> Surface() const { return Surface_; }
    void SetHighlight(std::optional<SceneLines> lines);
    std::optional<SceneLines> Highlight() const { return Highlight_; }
    // True while a scene is being built.
    bool Building() const { return Building_[0] || Building_[1]; }

    ToolpathDisplay& Display() { return *Display_; }
    bool UsesOpenGL() const { return Display_->UsesOpenGL(); }
    QString StatusText() const;
    ToolpathViewOptions Options() const;

    // True when an OpenGL 3.3 core context can be made here (asked once, then remembered).
    static bool OpenGLAvailable();

  signals:
    // A click on a move picked this line.
    void LinePicked(SceneRole role, quint32 line);

  private:
    void BuildToolbar(QVBoxLayout* layout);
    void UseDisplay(std::unique_ptr<ToolpathDisplay> display);
    void FallBack(const QString& reason);
    void ApplyOptions();
    void ShowStatus();
    void ShowHover(const QPoint& globalPosition, std::optional<SceneHit> hit);

    std::unique_ptr<ToolpathDisplay> Display_;
    QVBoxLayout* Layout_ = nullptr;
    QComboBox* ShowChoice_ = nullptr;
    QComboBox* ColourChoice_ = nullptr;
    QCheckBox* SurfaceCheck_ = nullptr;
    QLabel* Status_ = nullptr;
    QString FallbackReason_;
    std::array<std::shared_ptr<const velmora::ToolpathScene>, 2> Scenes_;
    std::array<bool, 2> Building_{false, false};
    std::shared_ptr<const velmora::SurfaceMesh> Surface_;
    std::optional<SceneLines> Highlight_;
};
