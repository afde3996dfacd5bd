// ToolpathCamera: an orthographic orbit camera; see the header for its conventions.

#include "ui/preview/ToolpathCamera.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Degrees turned per pixel dragged: a drag across a 700-pixel view turns the part about once.
constexpr float kDegreesPerPixel = 0.5F;
// The share of the view a fitted box takes.
constexpr double kFitShare = 0.9;
// Fit and ZoomAt both clamp to these limits; the lower one keeps the scale above zero, which
// Project divides by.
constexpr double kMinUnitsPerPixel = 1e-6;
constexpr double kMaxUnitsPerPixel = 1e6;
// Pitch of an isometric view: the cube's diagonal points at the viewer.
constexpr float kIsoPitch = -54.7356F;

}  // namespace

void ToolpathCamera::SetViewport(int width, int height) {
    Width_ = std::max(width, 1);
    Height_ = std::max(height, 1);
}

// Sets the angles only. Target and zoom stay, so a caller that wants the part framed from the new
// side calls Fit afterwards.
void ToolpathCamera::SetPreset(CameraPreset preset) {
    switch (preset) {
        case CameraPreset::Top:
            Yaw_ = 0.0F;
            Pitch_ = 0.0F;
            break;
        case CameraPreset::Front:
            Yaw_ = 0.0F;
            Pitch_ = -90.0F;
            break;
        case CameraPreset::Right:
            Yaw_ = -90.0F;
            Pitch_ = -90.0F;
            break;
        case CameraPreset::Iso:
            Yaw_ = -45.0F;
            Pitch_ = kIsoPitch;
            break;
    }
}

// Qt multiplies each turn on the right, so a point is yawed first and pitched second. As a pure
// rotation its transpose is its inverse, which Pan, Unproject and TowardsViewer use.
QMatrix4x4 ToolpathCamera::Rotation() const {
    QMatrix4x4 rotation;
    rotation.rotate(Pitch_, 1.0F, 0.0F, 0.0F);
    rotation.rotate(Yaw_, 0.0F, 0.0F, 1.0F);
    return rotation;
}

void ToolpathCamera::Fit(const Box& box) {
    QVector3D low = box.Min;
    QVector3D high = box.Max;
    // Written as a negation so that a NaN bound counts as empty, as does a minimum above its
    // maximum.
    if (!(low.x() <= high.x() && low.y() <= high.y() && low.z() <= high.z())) {
        low = QVector3D(-0.5F, -0.5F, -0.5F);
        high = QVector3D(0.5F, 0.5F, 0.5F);
    }
    Target_ = (low + high) * 0.5F;
    FitCentre_ = Target_;
    const QMatrix4x4 rotation = Rotation();
    float halfWidth = 0.0F;
    float halfHeight = 0.0F;
    // Bits 0, 1 and 2 choose the high side in X, Y and Z: corner 5 is high X, low Y, high Z. All
    // eight are turned, since any of them may be outermost on screen.
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D point((corner & 1) ? high.x() : low.x(), (corner & 2) ? high.y() : low.y(),
                              (corner & 4) ? high.z() : low.z());
        const QVector3D eye = rotation.map(point - Target_);
        halfWidth = std::max(halfWidth, std::abs(eye.x()));
        halfHeight = std::max(halfHeight, std::abs(eye.y()));
    }
    // The tighter direction decides: a box 90 units across in 1000 pixels needs 90 / (0.9 * 1000)
    // = 0.1 units per pixel.
    const double across =
        std::max(2.0 * halfWidth / (kFitShare * Width_), 2.0 * halfHeight / (kFitShare * Height_));
    // A box with no extent on screen, such as a single point, gets a view one unit wide.
    UnitsPerPixel_ = std::clamp(across > 0.0 ? across : 1.0 / Width_, kMinUnitsPerPixel, kMaxUnitsPerPixel);
    Depth_ = std::max(2.0F * (high - low).length(), 1.0F);
}

void ToolpathCamera::Orbit(QPointF pixels) {
    // Yaw wraps round, while pitch stops at straight down and straight up: 180 pixels turn the
    // part by 90 degrees.
    Yaw_ = std::fmod(Yaw_ + static_cast<float>(pixels.x()) * kDegreesPerPixel, 360.0F);
    Pitch_ = std::clamp(Pitch_ + static_cast<float>(pixels.y()) * kDegreesPerPixel, -180.0F, 0.0F);
}

void ToolpathCamera::Pan(QPointF pixels) {
    // Pixels count downwards and eye space upwards, hence the minus on Y. The target moves against
    // the drag so that the picture moves with it.
    const QVector3D eyeShift(static_cast<float>(pixels.x() * UnitsPerPixel_),
                             static_cast<float>(-pixels.y() * UnitsPerPixel_), 0.0F);
    Target_ -= Rotation().transposed().map(eyeShift);
}

void ToolpathCamera::ZoomAt(QPointF pixel, double factor) {
    // Zero, negative and NaN factors leave the view as it is.
    if (!(factor > 0.0)) {
        return;
    }
    // Clamped before the target moves: at a zoom limit the ratio below is 1 and the view does not
    // creep.
    const double newUnits = std::clamp(UnitsPerPixel_ / factor, kMinUnitsPerPixel, kMaxUnitsPerPixel);
    const QVector3D anchor = Unproject(pixel);
    // Factor 2 halves the units per pixel and puts the target halfway to the anchor. The anchor
    // must be taken at the old scale.
    Target_ = anchor + (Target_ - anchor) * static_cast<float>(newUnits / UnitsPerPixel_);
    UnitsPerPixel_ = newUnits;
}

void ToolpathCamera::CentreOn(const QVector3D& point) {
    Target_ = point;
}

QMatrix4x4 ToolpathCamera::ViewProjection() const {
    const auto halfWidth = static_cast<float>(0.5 * Width_ * UnitsPerPixel_);
    const auto halfHeight = static_cast<float>(0.5 * Height_ * UnitsPerPixel_);
    // The depth range reaches as far behind the target as before it, and grows as the target moves
    // away from the fitted box, so that no orbit or pan ever clips the part.
    const float depth = Depth_ + (Target_ - FitCentre_).length();
    QMatrix4x4 projection;
    projection.ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, -depth, depth);
    QMatrix4x4 view = Rotation();
    view.translate(-Target_);
    return projection * view;
}

QPointF ToolpathCamera::Project(const QVector3D& point) const {
    // At 800 pixels wide and 0.1 units per pixel, a point 10 units right of the target lands at
    // 400 + 100 = 500.
    const QVector3D eye = Rotation().map(point - Target_);
    return {0.5 * Width_ + eye.x() / UnitsPerPixel_, 0.5 * Height_ - eye.y() / UnitsPerPixel_};
}

// Undoes Project for points level with the target; the depth of others is lost in Project and
// cannot be recovered here.
QVector3D ToolpathCamera::Unproject(QPointF pixel) const {
    const QVector3D eye(static_cast<float>((pixel.x() - 0.5 * Width_) * UnitsPerPixel_),
                        static_cast<float>((0.5 * Height_ - pixel.y()) * UnitsPerPixel_), 0.0F);
    return Target_ + Rotation().transposed().map(eye);
}

QVector3D ToolpathCamera::TowardsViewer() const {
    return Rotation().transposed().map(QVector3D(0.0F, 0.0F, 1.0F));
}
