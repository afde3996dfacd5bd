/*
 * Paints a picture of the toolpath scenes and the surface mesh with QPainter, from above or in an
 * oblique view. The constructor settles one colour range, which the surface, the paths and the
 * legend share. Paint then computes one fit of the contents to the plot area and passes it to each
 * layer, from the surface at the bottom to the texts on top. Raw projects a point, FitTo finds
 * scale and offset, and Map joins the two. Project and VertexAt repeat the same fit, so their
 * pixels agree with the painting as long as they are given the same viewport.
 */
#include "ui/preview/ScenePainter.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene/SceneSimplify.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

constexpr int kColourBins = 64;  // segments are drawn in batches of one colour
constexpr int kTopStrip = 46;    // the numbers
constexpr int kRightStrip = 92;  // the legend
constexpr int kMargin = 14;
constexpr int kBottomStrip = 60;  // the axes and the scale bar
constexpr double kCos30 = 0.86602540378443865;
constexpr double kSin30 = 0.5;

const QColor kRapidColour(120, 120, 130);
const QColor kKeptColour(200, 0, 170);
const QColor kHighlightColour(255, 190, 0);
const QColor kUnknownColour(150, 150, 150);
const QColor kTextColour(40, 40, 48);

}  // namespace

QColor ScenePainter::HeightColour(double t) {
    static const std::array<std::array<double, 3>, 5> stops = {
        {{40, 80, 200}, {0, 170, 210}, {40, 175, 70}, {235, 200, 30}, {215, 50, 40}}};
    t = std::clamp(std::isfinite(t) ? t : 0.5, 0.0, 1.0) * 4.0;
    // The cap at 3 keeps at + 1 inside the table: t = 1 scales to 4 and becomes the last pair with
    // f = 1.
    const auto at = std::min(static_cast<std::size_t>(t), std::size_t{3});
    const double f = t - static_cast<double>(at);
    const auto mix = [&](std::size_t c) {
        return static_cast<int>(std::lround(stops[at][c] + f * (stops[at + 1][c] - stops[at][c])));
    };
    return {mix(0), mix(1), mix(2)};
}

// Below zero blue, zero grey, above zero red: the change in Z reads at a glance.
QColor ScenePainter::ChangeColour(double t) {
    t = std::clamp(std::isfinite(t) ? t : 0.5, 0.0, 1.0);
    // The distance from the middle, 0 at t = 0.5 and 1 at either end. At t = 0.25 it is 0.5,
    // halfway from grey to blue.
    const double away = std::fabs(t - 0.5) * 2.0;
    const std::array<double, 3> grey = {175, 175, 180};
    const std::array<double, 3> end =
        t < 0.5 ? std::array<double, 3>{30, 70, 215} : std::array<double, 3>{220, 40, 30};
    const auto mix = [&](std::size_t c) {
        return static_cast<int>(std::lround(grey[c] + away * (end[c] - grey[c])));
    };
    return {mix(0), mix(1), mix(2)};
}

namespace {

QString Number(double value, int decimals) {
    return QString::fromStdString(FormatFixed(value, decimals));
}

QString UnitsName(LengthUnits units) {
    return units == LengthUnits::Inches ? QStringLiteral("in") : QStringLiteral("mm");
}

// One ten-thousandth of an inch is 0.00254 mm, so the two units are shown with a similar fineness.
int Decimals(LengthUnits units) {
    return units == LengthUnits::Inches ? 4 : 3;
}

// Unticked moves and a dimmed scene fade.
int Alpha(bool ticked, bool dimmed) {
    if (dimmed) {
        return ticked ? 80 : 45;
    }
    return ticked ? 255 : 110;
}

// Grid lines at most every `step` points, the last line always drawn.
std::vector<int> GridLines(int points, int step) {
    // For 10 points and a step of 4 the lines are 0, 4, 8 and 9. The loop stops short of the last
    // point, so that it is not listed twice.
    std::vector<int> lines;
    for (int k = 0; k < points - 1; k += step) {
        lines.push_back(k);
    }
    lines.push_back(points - 1);
    return lines;
}

}  // namespace

ScenePainter::ScenePainter(const ScenePicture& picture) : Picture_(picture) {
    // Colouring by the change in Z needs an output; without one the picture falls back to
    // colouring by height.
    ByDeltaZ_ = picture.Colouring == SceneColouring::ByDeltaZ && picture.Output != nullptr;
    if (ByDeltaZ_) {
        // The range is symmetrical so that no change lands at t = 0.5, where ChangeColour is grey.
        // Changes from -0.02 to 0.05 give a range of -0.05 to 0.05. The small floor keeps the
        // range from being empty when nothing changes.
        const float reach =
            std::max({std::fabs(picture.Output->MinDeltaZ()), std::fabs(picture.Output->MaxDeltaZ()), 1e-6F});
        ColourLow_ = -reach;
        ColourHigh_ = reach;
        return;
    }
    // Until something has been counted, the first bounds replace the range instead of widening it,
    // so the members' starting values never mix in.
    bool any = false;
    for (const ToolpathScene* scene : {picture.Source, picture.Output}) {
        if (scene == nullptr || scene->Bounds().Empty) {
            continue;
        }
        ColourLow_ = any ? std::min(ColourLow_, scene->Bounds().MinZ) : scene->Bounds().MinZ;
        ColourHigh_ = any ? std::max(ColourHigh_, scene->Bounds().MaxZ) : scene->Bounds().MaxZ;
        any = true;
    }
    if (picture.Surface != nullptr && !picture.Surface->Z.empty()) {
        ColourLow_ = any ? std::min(ColourLow_, picture.Surface->MinZ) : picture.Surface->MinZ;
        ColourHigh_ = any ? std::max(ColourHigh_, picture.Surface->MaxZ) : picture.Surface->MaxZ;
    }
    // A flat picture would leave a span of zero, and the painting divides by it. All heights at -2
    // give the range -2 to -1.
    if (!(ColourHigh_ > ColourLow_)) {
        ColourHigh_ = ColourLow_ + 1.0F;
    }
}

// The scene that the highlight, the legend, the numbers and the scale bar's units refer to: the
// output where there is one, otherwise the source, which may be null.
const ToolpathScene* ScenePainter::Main() const {
    return Picture_.Output != nullptr ? Picture_.Output : Picture_.Source;
}

// The part of the viewport left for the path. A viewport of 800 by 600 leaves 694 by 494.
QRect ScenePainter::PlotRect(const QRect& viewport) {
    return viewport.adjusted(kMargin, kTopStrip, -kRightStrip, -kBottomStrip);
}

// Projects a point to plane coordinates before scaling, with y growing downwards as on the screen.
// The top view drops Z. In the other view one unit of X goes 0.866 right and 0.5 down, one of Y
// 0.866 right and 0.5 up, and one of Z straight up by 1.
QPointF ScenePainter::Raw(double x, double y, double z) const {
    if (Picture_.View == SceneViewKind::Top) {
        return {x, -y};
    }
    // Seen from X+, Y-, Z+ looking back at the origin, X and Y at 30 degrees below the horizontal.
    return {(x + y) * kCos30, -((y - x) * kSin30 + z)};
}

// Finds the scale and offsets that centre everything shown in the plot. The projection is linear,
// so the extremes of a box lie at its corners, and eight points for each scene or surface do
// instead of every vertex.
ScenePainter::Fit ScenePainter::FitTo(const QRect& plot) const {
    double minU = std::numeric_limits<double>::infinity();
    double maxU = -minU;
    double minV = minU;
    double maxV = -minU;
    const auto add = [&](double x, double y, double z) {
        const QPointF p = Raw(x, y, z);
        minU = std::min(minU, p.x());
        maxU = std::max(maxU, p.x());
        minV = std::min(minV, p.y());
        maxV = std::max(maxV, p.y());
    };
    const auto addBox = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
        for (const double x : {x0, x1}) {
            for (const double y : {y0, y1}) {
                for (const double z : {z0, z1}) {
                    add(x, y, z);
                }
            }
        }
    };
    for (const ToolpathScene* scene : {Picture_.Source, Picture_.Output}) {
        if (scene != nullptr && !scene->Bounds().Empty) {
            const SceneBounds& b = scene->Bounds();
            addBox(b.MinX, b.MinY, b.MinZ, b.MaxX, b.MaxY, b.MaxZ);
        }
    }
    if (Picture_.Surface != nullptr && !Picture_.Surface->Z.empty()) {
        const SurfaceMesh& s = *Picture_.Surface;
        addBox(s.MinX, s.MinY, s.MinZ, s.MaxX, s.MaxY, s.MaxZ);
    }
    // Nothing was added, so minU is still infinite. A unit square stands in, which gives an empty
    // picture a usable scale and lets the axes be drawn.
    if (!std::isfinite(minU)) {
        addBox(0, 0, 0, 1, 1, 0);
    }
    // The floor avoids a division by zero when the contents have no extent in one direction, such
    // as a single line along X seen from the top.
    const double width = std::max(maxU - minU, 1e-9);
    const double height = std::max(maxV - minV, 1e-9);
    Fit fit;
    // The smaller ratio fits both directions without distortion. A square extent of 100 in a plot
    // of 694 by 494 gets min(6.94, 4.94) = 4.94.
    fit.Scale = std::min(plot.width() / width, plot.height() / height);
    // A viewport smaller than its margins has a plot of zero or negative size, which would shrink
    // the picture to a point or mirror it.
    if (!std::isfinite(fit.Scale) || fit.Scale <= 0.0) {
        fit.Scale = 1.0;
    }
    // Moves the least coordinate to the plot's edge and then adds half of the unused width. In the
    // example above 200 pixels are spare, so the path starts 100 pixels in.
    fit.OffsetX = plot.left() + (plot.width() - width * fit.Scale) / 2.0 - minU * fit.Scale;
    fit.OffsetY = plot.top() + (plot.height() - height * fit.Scale) / 2.0 - minV * fit.Scale;
    return fit;
}

QPointF ScenePainter::Map(const Fit& fit, double x, double y, double z) const {
    const QPointF p = Raw(x, y, z);
    return {fit.OffsetX + p.x() * fit.Scale, fit.OffsetY + p.y() * fit.Scale};
}

QPointF ScenePainter::Project(double x, double y, double z, const QRect& viewport) const {
    return Map(FitTo(PlotRect(viewport)), x, y, z);
}

// Later layers cover earlier ones, so the order matters: the output lies over the source, the
// highlight over both, and the labels over everything. Saving and restoring returns the caller's
// clip, pen and brush.
void ScenePainter::Paint(QPainter& painter, const QRect& viewport) const {
    painter.save();
    painter.setClipRect(viewport);
    painter.fillRect(viewport, BackgroundColour());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const Fit fit = FitTo(PlotRect(viewport));
    PaintSurface(painter, fit);
    // The source fades only when an output is drawn over it; alone it has full strength.
    const bool both = Picture_.Source != nullptr && Picture_.Output != nullptr;
    if (Picture_.Source != nullptr) {
        PaintScene(painter, fit, *Picture_.Source, both);
    }
    if (Picture_.Output != nullptr) {
        PaintScene(painter, fit, *Picture_.Output, false);
    }
    PaintHighlight(painter, fit);
    PaintAxes(painter, viewport, fit);
    PaintLegend(painter, viewport);
    PaintNumbers(painter, viewport);
    painter.restore();
}

void ScenePainter::PaintSurface(QPainter& painter, const Fit& fit) const {
    if (Picture_.Surface == nullptr || Picture_.Surface->Z.empty()) {
        return;
    }
    const SurfaceMesh& mesh = *Picture_.Surface;
    const double low = ColourLow_;
    const double span = static_cast<double>(ColourHigh_) - ColourLow_;
    // At most about 32 lines a side keep the grid legible over the path.
    const int step = std::max(1, std::max(mesh.Columns, mesh.Rows) / 32);
    const std::vector<int> columns = GridLines(mesh.Columns, step);
    const std::vector<int> rows = GridLines(mesh.Rows, step);
    const auto draw = [&](int c0, int r0, int c1, int r1) {
        const float z0 = mesh.ZAt(c0, r0);
        const float z1 = mesh.ZAt(c1, r1);
        // A grid point without a height leaves a gap: the pieces that touch it are not drawn.
        if (std::isnan(z0) || std::isnan(z1)) {
            return;
        }
        // On the path's own scale, so that the legend reads for both; plain under the change in Z.
        QColor colour = ByDeltaZ_ ? QColor(90, 100, 150)
                                  : HeightColour((0.5 * (static_cast<double>(z0) + z1) - low) / span);
        colour.setAlpha(ByDeltaZ_ ? 70 : 110);
        painter.setPen(QPen(colour, 1.0));
        painter.drawLine(Map(fit, mesh.XAt(c0), mesh.YAt(r0), z0), Map(fit, mesh.XAt(c1), mesh.YAt(r1), z1));
    };
    // Each grid line in short pieces, so that it follows the surface between its grid points.
    for (const int r : rows) {
        for (int c = 0; c + 1 < mesh.Columns; ++c) {
            draw(c, r, c + 1, r);
        }
    }
    for (const int c : columns) {
        for (int r = 0; r + 1 < mesh.Rows; ++r) {
            draw(c, r, c, r + 1);
        }
    }
}

// Sorts the segments into batches by colour and tick first and then draws each batch with one pen,
// which saves a pen change for each segment. It also fixes the order: rapids lowest, cuts over
// them, the marks of kept moves on top.
void ScenePainter::PaintScene(QPainter& painter, const Fit& fit, const ToolpathScene& scene,
                              bool dimmed) const {
    const std::vector<SceneVertex>& vertices = scene.Vertices();
    if (vertices.empty()) {
        return;
    }
    // Batches: a colour bin and a tick for cuts, a tick for rapids.
    std::vector<std::vector<QLineF>> cuts(2 * (kColourBins + 1));
    std::array<std::vector<QLineF>, 2> rapids;
    std::vector<QRectF> kept;
    const double span = static_cast<double>(ColourHigh_) - ColourLow_;
    // Only the output carries changes in Z, and it is told from the source by its address.
    const bool byChange = ByDeltaZ_ && &scene == Picture_.Output;
    // A vertex describes the move that arrives at it, so the tick, the kind and the change in Z
    // come from b, while a only gives the starting point.
    const auto addSegment = [&](std::uint32_t a, std::uint32_t b) {
        const SceneVertex& from = vertices[a];
        const SceneVertex& to = vertices[b];
        const QLineF line(Map(fit, from.X, from.Y, from.Z), Map(fit, to.X, to.Y, to.Z));
        const std::size_t ticked = (to.LineAndKind & kSceneTickedBit) != 0U ? 1 : 0;
        const SceneMoveKind kind = scene.KindOfVertex(b);
        if (kind == SceneMoveKind::Rapid) {
            rapids[ticked].push_back(line);
            return;
        }
        // By height, a cut takes the colour of its middle, so a sloping move has one colour along
        // its whole length.
        double value = (static_cast<double>(from.Z) + to.Z) / 2.0;
        if (byChange) {
            value = to.DeltaZ;
        } else if (ByDeltaZ_) {
            value = 0.0;  // the source changes nothing
        }
        int bin = kColourBins;  // unknown
        if (std::isfinite(value)) {
            // Rounds to the nearest bin. In a range of 0 to 10 a value of 2.5 gives 0.25 * 63 +
            // 0.5 = 16.25, so bin 16. The clamp catches values outside the range, and values that
            // are not finite stay in the extra bin because converting them to int is undefined.
            bin = std::clamp(static_cast<int>((value - ColourLow_) / span * (kColourBins - 1) + 0.5), 0,
                             kColourBins - 1);
        }
        // Each bin has two neighbouring lists, unticked at the even place and ticked at the odd
        // one. Bin 16 uses lists 32 and 33, the unknown bin 128 and 129.
        cuts[static_cast<std::size_t>(bin) * 2 + ticked].push_back(line);
    };
    const auto addMark = [&](std::uint32_t v) {
        if (scene.KindOfVertex(v) == SceneMoveKind::Kept) {
            const QPointF at = Map(fit, vertices[v].X, vertices[v].Y, vertices[v].Z);
            kept.emplace_back(at.x() - 3.0, at.y() - 3.0, 6.0, 6.0);
        }
    };
    // The simplified list is used where the scene has one, since it has fewer segments to paint;
    // otherwise every vertex is drawn.
    const std::vector<std::uint32_t>& strips = scene.Indices(SceneDetail::Still);
    if (!strips.empty()) {
        for (std::size_t k = 0; k < strips.size(); ++k) {
            if (strips[k] == kSceneRestart) {
                continue;
            }
            addMark(strips[k]);
            // No segment crosses a restart, so separate runs stay unconnected. A vertex alone
            // between two restarts can still get its mark.
            if (k > 0 && strips[k - 1] != kSceneRestart) {
                addSegment(strips[k - 1], strips[k]);
            }
        }
    } else {
        for (std::uint32_t v = 0; v < vertices.size(); ++v) {
            addMark(v);
            // A vertex that starts a polyline has no move from the one before it. The test of v
            // also keeps v - 1 from wrapping around at zero.
            if ((vertices[v].LineAndKind & kScenePolylineStartBit) == 0U && v > 0) {
                addSegment(v - 1, v);
            }
        }
    }
    // Unticked moves are drawn first, so that ticked ones lie over them where they cross.
    for (std::size_t ticked = 0; ticked < 2; ++ticked) {
        QColor colour = kRapidColour;
        colour.setAlpha(Alpha(ticked == 1, dimmed));
        QPen pen(colour, 1.0, Qt::DashLine);
        // A cosmetic pen keeps its width in pixels whatever transform the painter has.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLines(rapids[ticked].data(), static_cast<int>(rapids[ticked].size()));
    }
    for (std::size_t bin = 0; bin <= static_cast<std::size_t>(kColourBins); ++bin) {
        for (std::size_t ticked = 0; ticked < 2; ++ticked) {
            const std::vector<QLineF>& lines = cuts[bin * 2 + ticked];
            if (lines.empty()) {
                continue;
            }
            // Turns the bin back into a place on the colour scale: bin 0 is 0 and bin 63 is 1. The
            // extra bin would lie beyond 1, so its colour is chosen before t is used.
            const double t = static_cast<double>(bin) / (kColourBins - 1);
            QColor colour = bin == static_cast<std::size_t>(kColourBins) ? kUnknownColour
                            : ByDeltaZ_                                  ? ChangeColour(t)
                                                                         : HeightColour(t);
            colour.setAlpha(Alpha(ticked == 1, dimmed));
            QPen pen(colour, dimmed ? 1.2 : 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
    }
    if (!kept.empty()) {
        QColor colour = kKeptColour;
        colour.setAlpha(dimmed ? 90 : 230);
        painter.setPen(QPen(colour, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRects(kept.data(), static_cast<int>(kept.size()));
    }
}

// Draws the main scene's chosen line again as one wide stroke, with a dot where its last move
// ends.
void ScenePainter::PaintHighlight(QPainter& painter, const Fit& fit) const {
    const ToolpathScene* scene = Main();
    if (!Picture_.HighlightLine || scene == nullptr) {
        return;
    }
    const auto [first, last] = scene->VerticesOfLine(*Picture_.HighlightLine);
    // A line without vertices has nothing to show. Returning here also means that path has at
    // least one point for back() below.
    if (first == last) {
        return;
    }
    const std::vector<SceneVertex>& vertices = scene->Vertices();
    // The line's first move comes from the vertex before it, unless the line opens a polyline.
    const std::uint32_t from =
        first > 0 && (vertices[first].LineAndKind & kScenePolylineStartBit) == 0U ? first - 1 : first;
    QPolygonF path;
    for (std::uint32_t v = from; v < last; ++v) {
        path << Map(fit, vertices[v].X, vertices[v].Y, vertices[v].Z);
    }
    painter.setPen(QPen(kHighlightColour, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(path);
    painter.setBrush(kHighlightColour);
    painter.drawEllipse(path.back(), 3.0, 3.0);
}

void ScenePainter::PaintAxes(QPainter& painter, const QRect& viewport, const Fit& fit) const {
    // A tripod in the bottom left corner gives the directions; a cross marks the origin.
    const QPointF corner(viewport.left() + 28.0, viewport.bottom() - 22.0);
    const QPointF o = Raw(0, 0, 0);
    const std::array<std::pair<std::array<double, 3>, QColor>, 3> axes = {{
        {{1, 0, 0}, QColor(210, 40, 40)},
        {{0, 1, 0}, QColor(30, 150, 50)},
        {{0, 0, 1}, QColor(40, 70, 210)},
    }};
    const std::array<const char*, 3> names = {"X", "Y", "Z"};
    for (std::size_t a = 0; a < axes.size(); ++a) {
        const auto& [direction, colour] = axes[a];
        const QPointF p = Raw(direction[0], direction[1], direction[2]) - o;
        const double length = std::hypot(p.x(), p.y());
        if (length < 1e-9) {
            continue;  // Z seen end on from the top
        }
        // Each axis is brought to 15 pixels whatever its projected length, and its letter stands 7
        // pixels beyond the tip.
        const QPointF tip = corner + p / length * 15.0;
        painter.setPen(QPen(colour, 2.0));
        painter.drawLine(corner, tip);
        painter.drawText(tip + p / length * 7.0 + QPointF(-3.0, 4.0), QString::fromLatin1(names[a]));
    }
    const QPointF origin = Map(fit, 0, 0, 0);
    // The fit follows the contents, so the origin may lie far outside the plot, and then it gets
    // no cross.
    if (PlotRect(viewport).contains(origin.toPoint())) {
        painter.setPen(QPen(kTextColour, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(origin, 4.0, 4.0);
        painter.drawLine(origin - QPointF(4, 0), origin + QPointF(4, 0));
        painter.drawLine(origin - QPointF(0, 4), origin + QPointF(0, 4));
    }
    // A scale bar holds only in the top view. In the other one the scale depends on the direction:
    // the diagonals (1, 1, 0) and (1, -1, 0) are equally long but project to 1.73 and 1.
    if (Picture_.View != SceneViewKind::Top) {
        return;
    }
    // A scale bar of 1, 2 or 5 times a power of ten, about a fifth of the plot wide.
    const double target = PlotRect(viewport).width() / 5.0 / fit.Scale;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    double length = power;
    // The largest multiple that fits wins, as they are tried in rising order. A plot 694 wide at
    // scale 4.94 has a target of 28.1, so the power is 10 and the bar is 20 units or 98.8 pixels
    // long. The factor 10 matters only when the logarithm is rounded down just below a whole
    // power.
    for (const double m : {2.0, 5.0, 10.0}) {
        if (m * power <= target) {
            length = m * power;
        }
    }
    const double pixels = length * fit.Scale;
    const QPointF left(viewport.left() + 70.0, viewport.bottom() - 20.0);
    painter.setPen(QPen(kTextColour, 1.5));
    painter.drawLine(left, left + QPointF(pixels, 0));
    painter.drawLine(left + QPointF(0, -4), left + QPointF(0, 4));
    painter.drawLine(left + QPointF(pixels, -4), left + QPointF(pixels, 4));
    const ToolpathScene* scene = Main();
    const LengthUnits units = scene != nullptr ? scene->Units() : LengthUnits::Millimetres;
    // Below 1 the power of ten gives the number of decimals: a bar of 0.2 has power 0.1 and needs
    // one.
    const int decimals = length >= 1.0 ? 0 : static_cast<int>(std::lround(-std::log10(power)));
    painter.drawText(left + QPointF(pixels + 8.0, 5.0),
                     Number(length, decimals) + QLatin1Char(' ') + UnitsName(units));
}

// Draws the colour scale with its values for the main scene's units, then samples of the rapid and
// kept marks. Without a scene there are no units to label, so a surface alone gets no legend.
void ScenePainter::PaintLegend(QPainter& painter, const QRect& viewport) const {
    const ToolpathScene* scene = Main();
    if (scene == nullptr) {
        return;
    }
    const QRect bar(viewport.right() - kRightStrip + 16, viewport.top() + kTopStrip + 18, 16,
                    std::max(40, viewport.height() - kTopStrip - 90));
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    // Nine stops reproduce both scales: the five colours of HeightColour fall on every second stop
    // and the grey of ChangeColour on the middle one, with straight blends between them.
    for (int k = 0; k <= 8; ++k) {
        const double t = k / 8.0;
        gradient.setColorAt(t, ByDeltaZ_ ? ChangeColour(t) : HeightColour(t));
    }
    painter.setPen(QPen(kTextColour, 1.0));
    painter.fillRect(bar, gradient);
    painter.drawRect(bar);
    const int decimals = Decimals(scene->Units());
    // The title ends at the viewport's edge, however long it is.
    const QString title =
        (ByDeltaZ_ ? QStringLiteral("Z change ") : QStringLiteral("Z ")) + UnitsName(scene->Units());
    const double titleWidth = QFontMetrics(painter.font()).horizontalAdvance(title);
    painter.drawText(
        QPointF(std::min<double>(bar.left() - 6, viewport.right() - 4 - titleWidth), bar.top() - 8), title);
    for (int k = 0; k <= 4; ++k) {
        const double t = k / 4.0;
        // Five evenly spaced values, the lowest at the bottom. A range of -0.05 to 0.05 is
        // labelled at -0.05, -0.025, 0, 0.025 and 0.05.
        const double value = ColourLow_ + t * (static_cast<double>(ColourHigh_) - ColourLow_);
        const double y = bar.bottom() - t * bar.height();
        painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
        painter.drawText(QPointF(bar.right() + 7, y + 4), Number(value, decimals));
    }
    // What the other marks mean.
    const double y = bar.bottom() + 20.0;
    QPen rapid(kRapidColour, 1.0, Qt::DashLine);
    painter.setPen(rapid);
    painter.drawLine(QPointF(bar.left(), y), QPointF(bar.left() + 16, y));
    painter.setPen(QPen(kTextColour, 1.0));
    painter.drawText(QPointF(bar.left() + 22, y + 4), QStringLiteral("rapid"));
    painter.setPen(QPen(kKeptColour, 1.2));
    painter.drawRect(QRectF(bar.left() + 5, y + 13, 6, 6));
    painter.setPen(QPen(kTextColour, 1.0));
    painter.drawText(QPointF(bar.left() + 22, y + 20), QStringLiteral("kept"));
}

// Writes up to two lines at the top: the extent of the main scene, and the notes on what is shown
// only in part or simplified, for source and output alike.
void ScenePainter::PaintNumbers(QPainter& painter, const QRect& viewport) const {
    const ToolpathScene* scene = Main();
    QStringList lines;
    if (scene != nullptr && !scene->Bounds().Empty) {
        const SceneBounds& b = scene->Bounds();
        const int d = Decimals(scene->Units());
        const QString units = UnitsName(scene->Units());
        QString extent = QStringLiteral("X %1 to %2   Y %3 to %4   ")
                             .arg(Number(b.MinX, d), Number(b.MaxX, d), Number(b.MinY, d), Number(b.MaxY, d));
        extent += (Picture_.Output != nullptr ? QStringLiteral("output Z %1 to %2 %3")
                                              : QStringLiteral("Z %1 to %2 %3"))
                      .arg(Number(b.MinZ, d), Number(b.MaxZ, d), units);
        lines << extent;
    }
    QStringList notes;
    for (const ToolpathScene* shown : {Picture_.Source, Picture_.Output}) {
        if (shown == nullptr) {
            continue;
        }
        const QString which = shown == Picture_.Output ? QStringLiteral("output") : QStringLiteral("source");
        // A refusal comes before a stop, so a scene with both gets just the more precise message.
        if (shown->Refusal()) {
            notes << QStringLiteral("The %1 is shown only up to %2")
                         .arg(which, QString::fromStdString(shown->Refusal()->Message));
        } else if (shown->Stopped()) {
            notes << QStringLiteral("The %1 is shown only in part: its reading was stopped").arg(which);
        }
        // The tolerance is mentioned only when the list is shorter than the scene's vertices. Its
        // restart marks count towards its length.
        if (!shown->Indices(SceneDetail::Still).empty() &&
            shown->Indices(SceneDetail::Still).size() < shown->Vertices().size()) {
            notes << QStringLiteral("%1 drawn within %2 %3")
                         .arg(which, Number(SimplifyTolerance(SceneDetail::Still, shown->Units()), 4),
                              UnitsName(shown->Units()));
        }
    }
    // The picture's own note goes first, because a line that is too long is cut at its right end.
    if (!Picture_.Note.isEmpty()) {
        notes.prepend(Picture_.Note);
    }
    if (!notes.isEmpty()) {
        lines << notes.join(QStringLiteral("; "));
    }
    painter.setPen(kTextColour);
    const QFontMetrics metrics(painter.font());
    // Text is placed by its baseline, so the ascent is added to keep the first line below the
    // viewport's top edge.
    double y = viewport.top() + 8.0 + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(viewport.left() + kMargin, y),
                         metrics.elidedText(line, Qt::ElideRight, viewport.width() - 2 * kMargin));
        y += metrics.height() + 2.0;
    }
}

// Finds the vertex painted nearest to a pixel, or none within the radius. It tries every vertex of
// the given scene, so its time grows with the scene, and it considers vertices only, not the lines
// between them.
std::optional<std::uint32_t> ScenePainter::VertexAt(const ToolpathScene& scene, QPointF pixel,
                                                    const QRect& viewport, double radius) const {
    const Fit fit = FitTo(PlotRect(viewport));
    std::optional<std::uint32_t> nearest;
    double best = radius * radius;
    const std::vector<SceneVertex>& vertices = scene.Vertices();
    for (std::uint32_t v = 0; v < vertices.size(); ++v) {
        const QPointF at = Map(fit, vertices[v].X, vertices[v].Y, vertices[v].Z) - pixel;
        const double distance = at.x() * at.x() + at.y() * at.y();
        // Squared distances spare the square root. Starting from the squared radius rejects
        // vertices farther away, and one exactly at the radius still counts. On a tie the later
        // vertex wins, as with a straight plunge seen from the top, where both ends share a pixel.
        if (distance <= best) {
            best = distance;
            nearest = v;
        }
    }
    return nearest;
}

}  // namespace velmora
