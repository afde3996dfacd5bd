#pragma once
// Draws toolpath scenes (scene/ToolpathScene.h) into any QPainter: the window's view where there
// is no OpenGL, and the picture command's renderer.
//
// In: the scenes to show (a source, its warped output, or both with the source dimmed), the
// surface mesh, a top or iso view and a colouring, and a viewport in pixels. The content is fitted
// into the plot area (the viewport less a strip at the top for the numbers and one at the right
// for the legend), the same scale along both axes; in the top view X runs right and Y up. Cuts
// and arc steps are coloured by Z or by the warp's change in Z (a legend gives the numbers), 2
// pixels wide; rapids are thin, dashed and grey; unticked moves are dimmed; moves kept as
// written are marked with small squares; a highlighted line is drawn again, bright and wide. The
// surface is a height-coloured translucent grid under the path. Axes sit in the corner, the
// origin is marked where it lies in the view, and the top view has a scale bar. A scene that is
// not the whole program says so; so does a drawing simplified past its full detail. Qt Gui only:
// no widget, no OpenGL.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>

#include "scene/SurfaceMesh.h"
#include "scene/ToolpathScene.h"

class QPainter;

namespace velmora {

enum class SceneViewKind { Top, Iso };
enum class SceneColouring { ByZ, ByDeltaZ };

// What a drawing shows. The pointers are not owned; null: not shown.
struct ScenePicture {
    const ToolpathScene* Source = nullptr;
    const ToolpathScene* Output = nullptr;
    const SurfaceMesh* Surface = nullptr;
    SceneViewKind View = SceneViewKind::Top;
    SceneColouring Colouring = SceneColouring::ByZ;
    // A line drawn again over everything: of the output when it is shown, else of the source.
    std::optional<std::uint32_t> HighlightLine;
    QString Note;  // a line of its own under the numbers, e.g. that a scene is being built
};

class ScenePainter {
  public:
    explicit ScenePainter(const ScenePicture& picture);

    void Paint(QPainter& painter, const QRect& viewport) const;

    // Where the content is fitted within a viewport.
    static QRect PlotRect(const QRect& viewport);
    // Where a point of the scenes lands in the viewport.
    QPointF Project(double x, double y, double z, const QRect& viewport) const;
    // The vertex of `scene` drawn nearest to a pixel, within `radius` pixels.
    std::optional<std::uint32_t> VertexAt(const ToolpathScene& scene, QPointF pixel, const QRect& viewport,
                                          double radius) const;

    static QColor BackgroundColour() { return {250, 250, 248}; }
    // The colour scales, t from 0 (lowest) to 1 (highest): heights run blue, cyan, green, yellow,
    // red; changes in Z run blue below zero, grey at zero (t = 0.5), red above. Another view
    // colours with the same stops, so that both read alike.
    static QColor HeightColour(double t);
    static QColor ChangeColour(double t);
    // The range the colours span: the scenes' (and the surface's) Z, or the output's change in Z
    // made symmetric about zero.
    float ColourLow() const { return ColourLow_; }
    float ColourHigh() const { return ColourHigh_; }

    // The parts of a drawing that do not depend on the view's camera, for a view that draws the
    // path itself: the legend in the right strip and the numbers in the top strip.
    void PaintLegend(QPainter& painter, const QRect& viewport) const;
    void PaintNumbers(QPainter& painter, const QRect& viewport) const;

  private:
    struct Fit {
        double Scale = 1.0;
        double OffsetX = 0.0;
        double OffsetY = 0.0;
    };
    QPointF Raw(double x, double y, double z) const;
    Fit FitTo(const QRect& plot) const;
    void PaintSurface(QPainter& painter, const Fit& fit) const;
    void PaintScene(QPainter& painter, const Fit& fit, const ToolpathScene& scene, bool dimmed) const;
    void PaintHighlight(QPainter& painter, const Fit& fit) const;
    void PaintAxes(QPainter& painter, const QRect& viewport, const Fit& fit) const;
    QPointF Map(const Fit& fit, double x, double y, double z) const;
    const ToolpathScene* Main() const;  // the scene whose numbers the view gives

    ScenePicture Picture_;
    float ColourLow_ = 0.0F;  // the range the colours span
    float ColourHigh_ = 1.0F;
    bool ByDeltaZ_ = false;
};

}  // namespace velmora
