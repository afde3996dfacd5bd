// The two ramps that measure where a point lies between an inner and an outer shape.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "models/Ramps.h"

namespace velmora {
namespace {

struct RampCase {
    double DX, DY;
    double InnerX, InnerY, OuterX, OuterY;
    double Expected;
};

// Rectangles 2 x 3 inside 3 x 4 (half sizes); every expected value is exact in binary.
const std::vector<RampCase> kRectangularCases = {
    {0.0, 0.0, 2, 3, 3, 4, 0.0},     // centre
    {2.0, 0.0, 2, 3, 3, 4, 0.0},     // on the inner edge
    {-2.0, -3.0, 2, 3, 3, 4, 0.0},   // inner corner, signs dropped
    {2.5, 0.0, 2, 3, 3, 4, 0.5},     // band, X side
    {0.0, -3.5, 2, 3, 3, 4, 0.5},    // band, Y side
    {2.5, 3.75, 2, 3, 3, 4, 0.75},   // corner region: the larger fraction (ry) wins
    {2.75, 3.25, 2, 3, 3, 4, 0.75},  // corner region: the larger fraction (rx) wins
    {2.5, 3.5, 2, 3, 3, 4, 0.5},     // corner region, rx equal to ry
    {1.0, 3.25, 2, 3, 3, 4, 0.25},   // inside in X, band in Y
    {2.25, 1.0, 2, 3, 3, 4, 0.25},   // band in X, inside in Y
    {3.0, 0.0, 2, 3, 3, 4, 1.0},     // on the outer edge
    {0.0, 4.0, 2, 3, 3, 4, 1.0},     // on the outer edge
    {2.5, 4.0, 2, 3, 3, 4, 1.0},     // band in X but on the outer edge in Y
    {-10.0, 10.0, 2, 3, 3, 4, 1.0},  // far outside
};

TEST(RectangularRampTest, TableOfPoints) {
    for (const RampCase& c : kRectangularCases) {
        SCOPED_TRACE(::testing::Message() << "DX " << c.DX << " DY " << c.DY);
        EXPECT_EQ(RectangularRamp(c.DX, c.DY, c.InnerX, c.InnerY, c.OuterX, c.OuterY), c.Expected);
    }
}

// Whatever the sizes, the ramp is exactly 0 all along the inner rectangle and exactly 1 all along
// the outer one, so the profiles meet the flat parts without a seam.
TEST(RectangularRampTest, ExactlyZeroOnInnerAndOneOnOuterRectangle) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> size(0.001, 50.0);
    std::uniform_real_distribution<double> border(0.001, 5.0);
    std::uniform_real_distribution<double> along(-1.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial) {
        const double innerX = size(random);
        const double innerY = size(random);
        const double width = border(random);
        const double outerX = innerX + width;
        const double outerY = innerY + width;
        const double s = along(random);
        SCOPED_TRACE(::testing::Message() << "inner " << innerX << " x " << innerY << " border " << width);
        EXPECT_EQ(RectangularRamp(innerX, s * innerY, innerX, innerY, outerX, outerY), 0.0);
        EXPECT_EQ(RectangularRamp(s * innerX, -innerY, innerX, innerY, outerX, outerY), 0.0);
        EXPECT_EQ(RectangularRamp(-outerX, s * outerY, innerX, innerY, outerX, outerY), 1.0);
        EXPECT_EQ(RectangularRamp(s * outerX, outerY, innerX, innerY, outerX, outerY), 1.0);
    }
}

// Ellipses with semi-axes 2 x 3 inside 3 x 4.
const std::vector<RampCase> kEllipticalCases = {
    {0.0, 0.0, 2, 3, 3, 4, 0.0},    // centre
    {0.0, 3.0, 2, 3, 3, 4, 0.0},    // on the Y axis: inner ellipse
    {0.0, -3.5, 2, 3, 3, 4, 0.5},   // on the Y axis: middle of the band
    {0.0, 3.25, 2, 3, 3, 4, 0.25},  // on the Y axis
    {0.0, 4.0, 2, 3, 3, 4, 1.0},    // on the Y axis: outer ellipse
    {0.0, 9.0, 2, 3, 3, 4, 1.0},    // on the Y axis, beyond
    {2.5, 0.0, 2, 3, 3, 4, 0.5},    // on the X axis the ray is the semi-axis itself
    {-2.0, 0.0, 2, 3, 3, 4, 0.0},   // on the X axis: inner ellipse
    {3.0, 0.0, 2, 3, 3, 4, 1.0},    // on the X axis: outer ellipse
    {1.0, 1.0, 2, 3, 3, 4, 0.0},    // well inside
    {5.0, 5.0, 2, 3, 3, 4, 1.0},    // well outside
};

TEST(EllipticalRampTest, TableOfPoints) {
    for (const RampCase& c : kEllipticalCases) {
        SCOPED_TRACE(::testing::Message() << "DX " << c.DX << " DY " << c.DY);
        EXPECT_EQ(EllipticalRamp(c.DX, c.DY, c.InnerX, c.InnerY, c.OuterX, c.OuterY), c.Expected);
    }
}

// Along the diagonal the fraction is measured along the ray, not across the band: from where the
// ray meets x²/4 + y²/9 = 1 (distance 6√2/√13) to where it meets x²/9 + y²/16 = 1 (12√2/5).
TEST(EllipticalRampTest, SlantedRayIsMeasuredAlongTheRay) {
    const double d1 = 6.0 * std::sqrt(2.0) / std::sqrt(13.0);
    const double d2 = 12.0 * std::sqrt(2.0) / 5.0;
    const double expected = (2.0 * std::sqrt(2.0) - d1) / (d2 - d1);
    EXPECT_NEAR(EllipticalRamp(2.0, 2.0, 2, 3, 3, 4), expected, 1e-15);
    EXPECT_NEAR(EllipticalRamp(-2.0, 2.0, 2, 3, 3, 4), 0.456447, 5e-7);
}

// Off the Y axis the ellipses are met to within rounding, and the ramp never leaves 0 .. 1 and never
// falls while moving outwards along a ray.
TEST(EllipticalRampTest, RaysFromTheCentre) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> size(0.001, 50.0);
    std::uniform_real_distribution<double> border(0.001, 5.0);
    std::uniform_real_distribution<double> angle(0.01, 1.56);
    for (int trial = 0; trial < 500; ++trial) {
        const double innerX = size(random);
        const double innerY = size(random);
        const double width = border(random);
        const double outerX = innerX + width;
        const double outerY = innerY + width;
        const double theta = angle(random);
        SCOPED_TRACE(::testing::Message()
                     << "inner " << innerX << " x " << innerY << " border " << width << " angle " << theta);

        const double onInner = EllipticalRamp(innerX * std::cos(theta), innerY * std::sin(theta), innerX,
                                              innerY, outerX, outerY);
        const double onOuter = EllipticalRamp(outerX * std::cos(theta), outerY * std::sin(theta), innerX,
                                              innerY, outerX, outerY);
        EXPECT_NEAR(onInner, 0.0, 1e-9);
        EXPECT_NEAR(onOuter, 1.0, 1e-9);

        const double reach = 1.5 * std::hypot(outerX, outerY);
        double previous = 0.0;
        for (int step = 0; step <= 200; ++step) {
            const double distance = reach * step / 200.0;
            const double value = EllipticalRamp(distance * std::cos(theta), -distance * std::sin(theta),
                                                innerX, innerY, outerX, outerY);
            ASSERT_GE(value, 0.0);
            ASSERT_LE(value, 1.0);
            ASSERT_GE(value, previous - 1e-12) << "step " << step;
            previous = value;
        }
        EXPECT_EQ(previous, 1.0);
    }
}

}  // namespace
}  // namespace velmora
