#pragma once
// The toolpath view's colours, shared by the OpenGL shaders, the legend and the tests that look at
// the drawn pixels. Components are 0 to 1.
//
// Cuts take the height ramp (blue at the low end of the range, through cyan, green and yellow, to
// red at the high end) by Z or by the warp's change in Z. Rapids are pale and thin beside them;
// moves kept as written are magenta; a highlighted line is white. Unticked segments mix halfway
// into the background, the source mixes further into it while the output is shown beside it.

#include <QColor>
#include <QVector3D>
#include <algorithm>
#include <cmath>

namespace toolpathcolours {

inline const QVector3D kBackground(0.11F, 0.12F, 0.14F);
inline const QVector3D kRapid(0.62F, 0.62F, 0.66F);
inline const QVector3D kCut(0.25F, 0.85F, 0.35F);     // cuts, when coloured by kind
inline const QVector3D kArcStep(0.25F, 0.65F, 1.0F);  // arc steps, when coloured by kind
inline const QVector3D kKept(1.0F, 0.2F, 1.0F);
inline const QVector3D kUnknownDelta(0.55F, 0.55F, 0.55F);  // a change in Z that is not known
inline const QVector3D kHighlight(1.0F, 1.0F, 1.0F);
// How far into the background unticked moves and the dimmed source go.
inline constexpr float kUntickedMix = 0.5F;
inline constexpr float kDimmedSourceMix = 0.6F;

// The height ramp at t (0 to 1, clamped); the shader computes the same.
inline QVector3D Ramp(float t) {
    t = std::clamp(t, 0.0F, 1.0F);
    const auto band = [t](float centre) {
        return std::clamp(1.5F - std::abs(4.0F * t - centre), 0.0F, 1.0F);
    };
    return {band(3.0F), band(2.0F), band(1.0F)};
}

inline QColor ToColor(const QVector3D& colour, float alpha = 1.0F) {
    return QColor::fromRgbF(colour.x(), colour.y(), colour.z(), alpha);
}

}  // namespace toolpathcolours
