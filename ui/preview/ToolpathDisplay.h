#pragma once
// ToolpathDisplay: what the toolpath panel asks of a drawing of the toolpath, whichever draws it:
// the OpenGL view or the painted fallback where there is no OpenGL.
//
// A display holds up to two scenes (the source program and the warped output) and a surface mesh,
// shared and never changed while held, and draws what the options say. Lines are the scene's
// 0-based source line indices. Callbacks run on the window's thread; an unset callback is skipped.
// A display that cannot pick or move its camera ignores those calls: nothing is refused.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ui/preview/ToolpathCamera.h"

class QPoint;
class QWidget;

namespace velmora {
class ToolpathScene;
struct SurfaceMesh;
}  // namespace velmora

enum class SceneRole { Source = 0, Output = 1 };

enum class ToolpathColourMode { ByZ, ByDeltaZ, ByKind };

struct ToolpathViewOptions {
    bool ShowSource = true;
    bool ShowOutput = true;
    ToolpathColourMode Colours = ToolpathColourMode::ByZ;
    bool ShowSurface = true;
    friend bool operator==(const ToolpathViewOptions&, const ToolpathViewOptions&) = default;
};

// The lines first .. last (inclusive) of one scene.
struct SceneLines {
    SceneRole Role = SceneRole::Source;
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
    friend bool operator==(const SceneLines&, const SceneLines&) = default;
};

// A vertex found under the cursor.
struct SceneHit {
    SceneRole Role = SceneRole::Source;
    std::uint32_t Vertex = 0;
    std::uint32_t Line = 0;
};

class ToolpathDisplay {
  public:
    virtual ~ToolpathDisplay() = default;
    virtual QWidget* Widget() = 0;

    virtual void SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene) = 0;
    virtual void SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface) = 0;
    virtual void SetOptions(const ToolpathViewOptions& options) = 0;
    // Draws these lines' moves again in the highlight colour; none clears it.
    virtual void SetHighlight(std::optional<SceneLines> lines) = 0;
    virtual void ShowPreset(CameraPreset preset) = 0;
    // Frames what is shown.
    virtual void FitView() = 0;
    // True where the display draws with OpenGL.
    virtual bool UsesOpenGL() const = 0;
    // Why the display draws as it does, for the status line: the level of detail, empty when all is
    // drawn in full.
    virtual QString DetailNote() const = 0;

    // A click picked a move.
    std::function<void(const SceneHit& hit)> LinePicked;
    // The mouse rests over a move (global position for a tooltip), or over none (no hit).
    std::function<void(const QPoint& globalPosition, std::optional<SceneHit> hit)> Hovered;
    // The OpenGL view found no usable context: the panel puts a fallback in its place.
    std::function<void(const QString& reason)> Failed;
};
