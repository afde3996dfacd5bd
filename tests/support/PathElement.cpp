/*
 * Works out where one piece of a toolpath lies and which stretches of it pass near a given X-Y
 * point. ShapeArc must fill in an arc's circle, start angle and signed sweep before the other
 * functions are used on it, since they read those fields and not the target's angle. At turns a
 * parameter t into a point; CloseRanges goes the other way, from a point to ranges of t, and
 * LevelOrClimbing judges Z over such a range. XYDistance finds the nearest place, whether or not
 * it is within a tolerance.
 */
#include "PathElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "util/MathConstants.h"

namespace velmora::test {
namespace {

// A fall in Z smaller than this, over a whole element, is rounding: the element is level.
constexpr long double kLevel = 1e-9L;

// Adds the parameter ranges over which an arc's angle lies in [from, to] (radians, any turn).
void AddAngleRange(const PathElement& e, long double from, long double to, std::vector<Interval>& out) {
    // The sweep is the divisor below, so an arc with no turn adds no range.
    if (std::fabs(e.Sweep) < 1e-15L) {
        return;
    }
    // The start angle lies within half a turn of 0 and the sweep is at most a whole turn, so three
    // turns either way cover every match. One window can match twice: on a whole circle from angle
    // 0, the window -0.1 to 0.1 gives t from 0 to 0.016 and from 0.984 to 1.
    for (int turn = -3; turn <= 3; ++turn) {
        const long double a = (from + turn * kTwoPi - e.StartAngle) / e.Sweep;
        const long double b = (to + turn * kTwoPi - e.StartAngle) / e.Sweep;
        // A clockwise sweep is negative and swaps a and b, hence the min and max before clipping
        // to the arc.
        const long double lo = std::max(std::min(a, b), 0.0L);
        const long double hi = std::min(std::max(a, b), 1.0L);
        if (lo <= hi) {
            out.emplace_back(lo, hi);
        }
    }
}

}  // namespace

Point3 PathElement::At(long double t) const {
    // Points and holes keep this value whatever t is.
    Point3 p = End;
    if (Kind == ElementKind::Straight) {
        for (int a = 0; a < 3; ++a) {
            p[a] = Start[a] + t * (End[a] - Start[a]);
        }
    } else if (Kind == ElementKind::Arc) {
        // In the plane the arc stays on its start's circle, so At(1) can differ from End by
        // EndGap; across the plane it reaches End.
        const long double angle = StartAngle + t * Sweep;
        p[U] = CentreU + Radius * std::cos(angle);
        p[V] = CentreV + Radius * std::sin(angle);
        p[W] = Start[W] + t * (End[W] - Start[W]);
    }
    return p;
}

bool PathElement::LevelOrClimbing(const Interval& range) const {
    switch (Kind) {
        case ElementKind::Point:
            return true;
        case ElementKind::Hole:
            return false;
        case ElementKind::Straight:
            // The slope is constant, so the range does not matter.
            return End[kAxisZ] - Start[kAxisZ] >= -kLevel;
        case ElementKind::Arc:
            break;
    }
    if (W == kAxisZ) {
        return End[kAxisZ] - Start[kAxisZ] >= -kLevel;
    }
    // Z is one of the plane's axes: its rate along the arc, sampled over the range.
    constexpr int kSamples = 9;
    // Both ends of the range are sampled, so a range that climbs over a crest and ends on the fall
    // is refused. The sign of Sweep makes the rate follow the direction of travel.
    for (int k = 0; k < kSamples; ++k) {
        const long double t = range.first + (range.second - range.first) * k / (kSamples - 1);
        const long double angle = StartAngle + t * Sweep;
        const long double rate =
            Sweep * Radius * (U == kAxisZ ? -std::sin(angle) : std::cos(angle));  // dZ / dt
        if (rate < -kLevel) {
            return false;
        }
    }
    return true;
}

long double ShapeArc(const LineReading& reading, PathElement& e) {
    const PlaneAxes axes = AxesOf(reading.Plane);
    e.Kind = ElementKind::Arc;
    e.U = axes.U;
    e.V = axes.V;
    e.W = axes.W;
    const long double offsetU = reading.Centre[e.U];
    const long double offsetV = reading.Centre[e.V];
    e.CentreU = e.Start[e.U] + offsetU;
    e.CentreV = e.Start[e.V] + offsetV;
    e.Radius = std::hypot(offsetU, offsetV);
    // The offsets lead from the start to the centre; negated, they lead from the centre to the
    // start.
    e.StartAngle = std::atan2(-offsetV, -offsetU);
    const long double endAngle = std::atan2(e.End[e.V] - e.CentreV, e.End[e.U] - e.CentreU);
    long double travel =
        std::fmod(reading.Clockwise ? e.StartAngle - endAngle : endAngle - e.StartAngle, kTwoPi);
    // fmod keeps the sign of its dividend, so a negative travel needs one turn added. Clockwise
    // from 0 to 90 degrees gives -90, then 270, and a sweep of -270.
    if (travel <= 0.0L || reading.WholeCircle) {
        travel = reading.WholeCircle ? kTwoPi : travel + kTwoPi;
    }
    e.Sweep = reading.Clockwise ? -travel : travel;
    e.EndGap = std::fabs(std::hypot(e.End[e.U] - e.CentreU, e.End[e.V] - e.CentreV) - e.Radius);
    return e.EndGap;
}

void CloseRanges(const PathElement& e, long double x, long double y, long double tol,
                 std::vector<Interval>& out) {
    // An out left empty tells the caller that the element does not come near the point.
    out.clear();
    if (e.Kind == ElementKind::Point || e.Kind == ElementKind::Hole) {
        if (std::hypot(x - e.End[kAxisX], y - e.End[kAxisY]) <= tol) {
            out.emplace_back(1.0L, 1.0L);
        }
        return;
    }
    if (e.Kind == ElementKind::Straight) {
        const long double dx = e.End[kAxisX] - e.Start[kAxisX];
        const long double dy = e.End[kAxisY] - e.Start[kAxisY];
        const long double px = x - e.Start[kAxisX];
        const long double py = y - e.Start[kAxisY];
        const long double length = std::hypot(dx, dy);
        // Returning here also keeps a zero length, as in a plain plunge, out of the divisions
        // below.
        if (length <= tol) {  // one place in X and Y: every depth of the piece is there
            if (std::hypot(px, py) <= tol + length) {
                out.emplace_back(0.0L, 1.0L);
            }
            return;
        }
        // The cross product over the length is the signed distance from the endless line; along is
        // the foot of the perpendicular as a parameter. For a move from (0, 0) to (10, 0), the
        // point (4, 0.3) and tol 0.5, across is -0.3, along 0.4 and half 0.04, so t runs from 0.36
        // to 0.44.
        const long double across = (px * dy - py * dx) / length;
        if (std::fabs(across) > tol) {
            return;
        }
        const long double along = (px * dx + py * dy) / (length * length);
        const long double half = std::sqrt(tol * tol - across * across) / length;
        if (along - half <= 1.0L && along + half >= 0.0L) {
            out.emplace_back(std::max(along - half, 0.0L), std::min(along + half, 1.0L));
        }
        return;
    }
    const long double r = e.Radius;
    if (e.W == kAxisZ) {  // an X-Y arc: the angles whose points lie within tol of (x, y)
        const long double d = std::hypot(x - e.CentreU, y - e.CentreV);
        if (std::fabs(d - r) > tol) {
            return;
        }
        // So near the centre the angle means little and the divisor below may be 0, so the whole
        // arc counts as close.
        if (r <= tol || d <= tol) {
            out.emplace_back(0.0L, 1.0L);
            return;
        }
        const long double angle = std::atan2(y - e.CentreV, x - e.CentreU);
        // The law of cosines gives the half angle: with r and d both 5 and tol 0.1 it is about
        // 0.02 radians. The clamp keeps rounding from pushing the ratio outside what acos accepts.
        const long double half =
            std::acos(std::clamp((r * r + d * d - tol * tol) / (2.0L * r * d), -1.0L, 1.0L));
        AddAngleRange(e, angle - half, angle + half, out);
        return;
    }
    // A Z-X arc puts X at V = centre + r sin(angle), a Y-Z arc Y at U = centre + r cos(angle); the
    // other of X and Y is the axis across the plane, moving evenly.
    const bool sine = e.W == kAxisY;
    const long double offset = sine ? x - e.CentreV : y - e.CentreU;
    const long double across = sine ? y : x;
    std::vector<Interval> angles;
    if (r <= tol) {
        if (std::fabs(offset) <= r + tol) {
            angles.emplace_back(0.0L, 1.0L);
        }
    } else {
        // The limits keep asin and acos in their domain. A point beyond the circle's reach leaves
        // lo above hi: r 2, offset 2.5 and tol 0.1 give 2.4 / 2 = 1.2 against 1.
        const long double lo = std::max((offset - tol) / r, -1.0L);
        const long double hi = std::min((offset + tol) / r, 1.0L);
        if (lo > hi) {
            return;
        }
        // Each sine or cosine is reached at two angles, so two windows are added. Mirroring swaps
        // the bounds, and acos falls as its argument grows, so hi comes first there.
        if (sine) {
            AddAngleRange(e, std::asin(lo), std::asin(hi), angles);
            AddAngleRange(e, kPi - std::asin(hi), kPi - std::asin(lo), angles);
        } else {
            AddAngleRange(e, std::acos(hi), std::acos(lo), angles);
            AddAngleRange(e, -std::acos(lo), -std::acos(hi), angles);
        }
    }
    const long double w0 = e.Start[e.W];
    const long double dw = e.End[e.W] - w0;
    Interval acrossRange{0.0L, 1.0L};
    // With no travel across the plane, either every t fits or none does, and dividing by dw would
    // fail.
    if (std::fabs(dw) <= 1e-12L) {
        if (std::fabs(across - w0) > tol) {
            return;
        }
    } else {
        const long double a = (across - w0 - tol) / dw;
        const long double b = (across - w0 + tol) / dw;
        acrossRange = {std::min(a, b), std::max(a, b)};
    }
    for (const Interval& range : angles) {
        // Both coordinates must be close at the same t, so only the overlap counts.
        const long double lo = std::max(range.first, acrossRange.first);
        const long double hi = std::min(range.second, acrossRange.second);
        if (lo <= hi) {
            out.emplace_back(lo, hi);
        }
    }
}

long double XYDistance(const PathElement& e, long double x, long double y, long double best,
                       long double& closest) {
    auto distanceAt = [&](long double t) {
        const Point3 p = e.At(t);
        return std::hypot(p[kAxisX] - x, p[kAxisY] - y);
    };
    // This stands for points, holes and straight moves with no X-Y length.
    closest = 1.0L;
    if (e.Kind == ElementKind::Straight) {
        const long double dx = e.End[kAxisX] - e.Start[kAxisX];
        const long double dy = e.End[kAxisY] - e.Start[kAxisY];
        const long double length2 = dx * dx + dy * dy;
        if (length2 > 0.0L) {
            closest =
                std::clamp(((x - e.Start[kAxisX]) * dx + (y - e.Start[kAxisY]) * dy) / length2, 0.0L, 1.0L);
        }
    } else if (e.Kind == ElementKind::Arc && e.W == kAxisZ) {
        // An X-Y arc comes nearest where it crosses the point's angle from the centre, or else at an end.
        const long double gap = std::fabs(std::hypot(x - e.CentreU, y - e.CentreV) - e.Radius);
        // No point of the circle is nearer than gap, so the arc cannot beat best; closest then
        // means nothing.
        if (gap > best) {
            return std::numeric_limits<long double>::infinity();
        }
        const long double angle = std::atan2(y - e.CentreV, x - e.CentreU);
        for (int turn = -3; turn <= 3 && std::fabs(e.Sweep) > 0.0L; ++turn) {
            const long double t = (angle + turn * kTwoPi - e.StartAngle) / e.Sweep;
            if (t >= 0.0L && t <= 1.0L) {
                closest = t;
                return gap;
            }
        }
        // The arc does not cover the point's angle, so one of its ends is nearest.
        const long double atStart = distanceAt(0.0L);
        const long double atEnd = distanceAt(1.0L);
        closest = atStart < atEnd ? 0.0L : 1.0L;
        return std::min(atStart, atEnd);
    } else if (e.Kind == ElementKind::Arc) {
        constexpr int kSamples = 512;
        // The loop stops short of t = 1, so the end is measured here first.
        long double nearest = distanceAt(closest);
        for (int k = 0; k < kSamples; ++k) {
            const long double t = static_cast<long double>(k) / kSamples;
            const long double distance = distanceAt(t);
            if (distance < nearest) {
                nearest = distance;
                closest = t;
            }
        }
        return nearest;
    }
    return distanceAt(closest);
}

}  // namespace velmora::test
