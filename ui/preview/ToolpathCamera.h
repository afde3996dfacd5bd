#pragma once
// ToolpathCamera: where the toolpath view looks from, as a CAD user moves it.
//
// An orthographic camera turned about a target point: yaw about the program's Z axis, then pitch
// about the screen's horizontal axis (pitch 0 looks straight down, -90 looks along +Y). Distances
// are in program units; the zoom is held as program units per pixel, so the scale bar and picking
// need no projection inverse. Pixels count from the viewport's top left corner, as Qt's do.
//
// Orbit takes pixels dragged, Pan keeps the point under the mouse under it, ZoomAt keeps the point
// under the cursor where it is. Fit frames a box in the current direction. Nothing is refused: an
// empty box fits a 1-unit box at the origin, a zero viewport counts as 1 x 1 pixel.

#include <QMatrix4x4>
#include <QPointF>
#include <QVector3D>

enum class CameraPreset { Top, Front, Right, Iso };

class ToolpathCamera {
  public:
    struct Box {
        QVector3D Min;
        QVector3D Max;
    };

    void SetViewport(int width, int height);
    int Width() const { return Width_; }
    int Height() const { return Height_; }

    void SetPreset(CameraPreset preset);
    // Frames the box in the current direction with a margin, and keeps the depth range deep enough
    // for it.
    void Fit(const Box& box);
    void Orbit(QPointF pixels);
    void Pan(QPointF pixels);
    // Zooms in by factor (above 1 zooms in), keeping the point under the pixel in place.
    void ZoomAt(QPointF pixel, double factor);
    void CentreOn(const QVector3D& point);

    // World to clip space, for the shaders.
    QMatrix4x4 ViewProjection() const;
    // World point to the pixel it shows at.
    QPointF Project(const QVector3D& point) const;
    // The point under the pixel on the plane through the target that faces the screen.
    QVector3D Unproject(QPointF pixel) const;
    // The direction from the target towards the viewer.
    QVector3D TowardsViewer() const;
    double UnitsPerPixel() const { return UnitsPerPixel_; }
    QVector3D Target() const { return Target_; }
    float Yaw() const { return Yaw_; }
    float Pitch() const { return Pitch_; }

  private:
    QMatrix4x4 Rotation() const;

    int Width_ = 1;
    int Height_ = 1;
    QVector3D Target_;
    float Yaw_ = 0.0F;    // degrees
    float Pitch_ = 0.0F;  // degrees, 0 (from above) to -180 (from below)
    double UnitsPerPixel_ = 0.1;
    float Depth_ = 1000.0F;  // half the depth range, around the target
    QVector3D FitCentre_;    // the centre of the box last fitted
};
