/*
 * Works out a height map's figures from its points and puts them into text. The computation passes
 * over the points three times: for the means, for the sums about the means that give the plane,
 * and for the distances from that plane, each pass needing the results of the one before. The
 * glitches come last, because their limit is taken from the median of those distances. The text is
 * made from the finished figures alone.
 */
#include "heightmap/MapStatistics.h"

#include <algorithm>
#include <cmath>

#include "util/MathConstants.h"
#include "util/NumberFormat.h"

namespace velmora {

MapStatistics ComputeMapStatistics(const std::vector<ProbePoint>& points, const MapSurface& surface) {
    MapStatistics stats;
    stats.Points = points.size();
    stats.Layout = surface.Layout();
    stats.Extent = surface.Extent();
    // Without points there is no points[0] to start from and n would be a zero divisor; layout and
    // extent are already set, the other figures stay 0.
    if (points.empty()) {
        return stats;
    }
    const long double n = static_cast<long double>(points.size());
    long double sx = 0.0L;
    long double sy = 0.0L;
    long double sz = 0.0L;
    stats.ZMin = points[0].Z;
    stats.ZMax = points[0].Z;
    for (const ProbePoint& p : points) {
        sx += p.X;
        sy += p.Y;
        sz += p.Z;
        stats.ZMin = std::min(stats.ZMin, p.Z);
        stats.ZMax = std::max(stats.ZMax, p.Z);
    }
    const long double mx = sx / n;
    const long double my = sy / n;
    const long double mz = sz / n;
    // Sums about the centroid: the normal equations of z = mz + b (x - mx) + c (y - my).
    long double sxx = 0.0L;
    long double sxy = 0.0L;
    long double syy = 0.0L;
    long double sxz = 0.0L;
    long double syz = 0.0L;
    long double szz = 0.0L;
    for (const ProbePoint& p : points) {
        const long double dx = p.X - mx;
        const long double dy = p.Y - my;
        const long double dz = p.Z - mz;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
        sxz += dx * dz;
        syz += dy * dz;
        szz += dz * dz;
    }
    const long double det = sxx * syy - sxy * sxy;
    long double b = 0.0L;
    long double c = 0.0L;
    // Points on one line in X-Y, say all at X 5, give det 0 and no single plane; the slopes then
    // stay 0 and the plane lies level at the mean height.
    if (det > 0.0L) {
        // Cramer's rule. Heights 0 at X 0 and 1 at X 10, each at Y 0 and Y 10, give sxx = syy =
        // 100, sxy = 0, sxz = 10 and syz = 0, so b = 0.1 and c = 0.
        b = (sxz * syy - syz * sxy) / det;
        c = (syz * sxx - sxz * sxy) / det;
    }
    stats.ZMean = static_cast<double>(mz);
    stats.ZRms = static_cast<double>(std::sqrt(szz / n));
    stats.PlaneSlopeX = static_cast<double>(b);
    stats.PlaneSlopeY = static_cast<double>(c);
    // The steepest slope is the length of (b, c): 0.03 and 0.04 give 0.05, a tilt of about 2.86
    // degrees.
    stats.TiltDegrees = static_cast<double>(std::atan(std::hypot(b, c)) * 180.0L / kPi);

    std::vector<long double> residuals;
    residuals.reserve(points.size());
    long double sumSquares = 0.0L;
    for (const ProbePoint& p : points) {
        const long double r = std::fabs(p.Z - (mz + b * (p.X - mx) + c * (p.Y - my)));
        residuals.push_back(r);
        sumSquares += r * r;
        stats.ResidualMax = std::max(stats.ResidualMax, static_cast<double>(r));
    }
    stats.ResidualRms = static_cast<double>(std::sqrt(sumSquares / n));
    // nth_element reorders what it works on, while residuals must stay in step with points for the
    // line lookup below, hence the copy. With an even count the upper of the two middle values is
    // taken: the third smallest of four.
    std::vector<long double> sorted = residuals;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                     sorted.end());
    const long double median = sorted[sorted.size() / 2];
    // Residuals of rounding size are never glitches, however small the median.
    const long double floor = 1e-9L * std::max(1.0L, static_cast<long double>(stats.ZMax - stats.ZMin));
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Both limits must be passed. With a median of 0.01 a residual of 0.06 is listed and one
        // of 0.04 is not; when the median is 0, the floor alone decides.
        if (residuals[k] > 5.0L * median && residuals[k] > floor) {
            stats.GlitchLines.push_back(points[k].Line);
        }
    }
    std::sort(stats.GlitchLines.begin(), stats.GlitchLines.end());
    return stats;
}

std::vector<std::string> DescribeMapStatistics(const MapStatistics& s, const std::string& unitName) {
    // Adds the unit after the number; where several numbers share a unit, the earlier ones use
    // AppendFixed directly so that it is written once.
    const auto length = [&unitName](std::string& text, double value, int decimals) {
        AppendFixed(text, value, decimals);
        text += ' ';
        text += unitName;
    };
    std::vector<std::string> lines;
    std::string text = "Points: ";
    AppendInt(text, static_cast<std::int64_t>(s.Points));
    text += ", " + s.Layout;
    lines.push_back(text);

    text = "Extent: X ";
    AppendFixed(text, s.Extent.MinX, 3);
    text += " to ";
    length(text, s.Extent.MaxX, 3);
    text += ", Y ";
    AppendFixed(text, s.Extent.MinY, 3);
    text += " to ";
    length(text, s.Extent.MaxY, 3);
    lines.push_back(text);

    text = "Z: min ";
    AppendFixed(text, s.ZMin, 4);
    text += ", max ";
    AppendFixed(text, s.ZMax, 4);
    text += ", mean ";
    AppendFixed(text, s.ZMean, 4);
    text += ", RMS about the mean ";
    length(text, s.ZRms, 4);
    lines.push_back(text);

    text = "Plane: tilt ";
    AppendFixed(text, s.TiltDegrees, 4);
    text += " degrees, ";
    // A slope is height per unit of length, so 0.002 becomes 0.2 per 100 units.
    AppendFixed(text, s.PlaneSlopeX * 100.0, 4);
    text += " along X and ";
    AppendFixed(text, s.PlaneSlopeY * 100.0, 4);
    text += " along Y per 100 " + unitName;
    lines.push_back(text);

    text = "Residuals from the plane: RMS ";
    AppendFixed(text, s.ResidualRms, 4);
    text += ", max ";
    length(text, s.ResidualMax, 4);
    lines.push_back(text);

    text = "Glitches, residual above 5x the median: ";
    if (s.GlitchLines.empty()) {
        text += "none";
    } else {
        text += s.GlitchLines.size() == 1 ? "line " : "lines ";
        for (std::size_t k = 0; k < s.GlitchLines.size(); ++k) {
            if (k > 0) {
                text += ", ";
            }
            AppendInt(text, s.GlitchLines[k]);
        }
    }
    lines.push_back(text);
    return lines;
}

}  // namespace velmora
