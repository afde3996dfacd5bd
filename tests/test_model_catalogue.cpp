// The nine warp models' surfaces: values at chosen points, the clamps of the prepare steps, and the
// bounds every shape keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "models/ModelCatalogue.h"
#include "models/ModelRegistry.h"
#include "util/MathConstants.h"

namespace velmora {
namespace {

using ParamChanges = std::vector<std::pair<int, long double>>;  // parameter index, value

// A registry with the named model current and prepared from its defaults with some values changed.
class PreparedModel {
  public:
    PreparedModel(const std::string& name, const ParamChanges& changes) {
        const int slot = Registry.FindModel(name);
        EXPECT_GE(slot, 0) << name;
        Registry.SelectModel(static_cast<std::uint8_t>(slot));
        TModelInfo info = Registry.GetModelInfo();
        for (const auto& [index, value] : changes) {
            info.Params[static_cast<std::size_t>(index)] = value;
        }
        Registry.PrepareModel(info);
    }

    long double operator()(long double x, long double y, long double z) const {
        return Registry.EvaluateModel(x, y, z);
    }

    ModelRegistry Registry;
};

std::string Describe(const ParamChanges& changes) {
    std::string text;
    for (const auto& [index, value] : changes) {
        text += " P" + std::to_string(index) + "=" + std::to_string(static_cast<double>(value));
    }
    return text.empty() ? " defaults" : text;
}

// ---- Values at chosen points, compared after rounding to six decimals. ----

struct PointCase {
    std::string Model;
    ParamChanges Changes;
    long double X, Y, Z;
    double Expected;
};

std::ostream& operator<<(std::ostream& out, const PointCase& c) {
    return out << c.Model << Describe(c.Changes) << " at (" << static_cast<double>(c.X) << ", "
               << static_cast<double>(c.Y) << ", " << static_cast<double>(c.Z) << ")";
}

class ModelValueTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(ModelValueTest, RoundsToTheExpectedSixDecimals) {
    const PointCase& c = GetParam();
    const PreparedModel model(c.Model, c.Changes);
    const long double actual = model(c.X, c.Y, c.Z);
    EXPECT_EQ(std::llround(actual * 1e6L), std::llround(c.Expected * 1e6))
        << "actual " << static_cast<double>(actual);
}

const ParamChanges kDefaults{};
const ParamChanges kNegativeDZ{{5, -1.0L}};

INSTANTIATE_TEST_SUITE_P(
    Catalogue, ModelValueTest,
    ::testing::Values(PointCase{"Scale & Shift", {{0, 2.0L}, {1, -0.1L}}, 0, 0, -0.5L, -1.1},
                      PointCase{"Scale & Shift", {{0, 2.0L}, {1, -0.1L}}, 123.25L, -56.5L, -0.5L, -1.1},
                      PointCase{"Scale & Shift", {{0, 2.0L}, {1, -0.1L}}, -1e4L, 3, -0.5L, -1.1},

                      PointCase{"Elliptical Roundover", kDefaults, 0, 0, 0, 0},
                      PointCase{"Elliptical Roundover", kDefaults, 2.5L, 0, 0, -0.292893},
                      PointCase{"Elliptical Roundover", kDefaults, 0, 3.5L, 0, -0.292893},
                      PointCase{"Elliptical Roundover", kDefaults, 2, 2, 0, -0.246210},
                      PointCase{"Elliptical Roundover", kDefaults, 5, 0, 0, -1},
                      PointCase{"Elliptical Roundover", kDefaults, 2.5L, 0, -0.5L, -0.792893},
                      PointCase{"Elliptical Roundover", {{6, 2.0L}}, 2.5L, 0, 0, -0.5},
                      PointCase{"Elliptical Roundover", kNegativeDZ, 0, 0, 0, -1},
                      PointCase{"Elliptical Roundover", kNegativeDZ, 2.5L, 0, 0, -0.707107},
                      PointCase{"Elliptical Roundover", kNegativeDZ, 5, 0, 0, 0},

                      PointCase{"Elliptical Edgeover", kDefaults, 2.5L, 0, 0, -0.5},
                      PointCase{"Elliptical Edgeover", kDefaults, 0, 2.25L, 0, -0.25},
                      PointCase{"Elliptical Edgeover", kDefaults, 3.5L, 0, 0, -1},
                      PointCase{"Elliptical Edgeover", kNegativeDZ, 0, 0, 0, -1},
                      PointCase{"Elliptical Edgeover", kNegativeDZ, 2.5L, 0, 0, -0.5},
                      PointCase{"Elliptical Edgeover", kNegativeDZ, 3.5L, 0, 0, 0},

                      PointCase{"Elliptical Frame", kDefaults, 0, 0, 0, -1},
                      PointCase{"Elliptical Frame", kDefaults, 2.25L, 0, 0, -0.292893},
                      PointCase{"Elliptical Frame", kDefaults, 2.5L, 0, 0, 0},
                      PointCase{"Elliptical Frame", kDefaults, 5, 0, 0, -1},
                      PointCase{"Elliptical Frame", {{6, 3.0L}}, 2.25L, 0, 0, -0.646447},
                      PointCase{"Elliptical Frame", kNegativeDZ, 0, 0, 0, 0},
                      PointCase{"Elliptical Frame", kNegativeDZ, 2.25L, 0, 0, -0.707107},
                      PointCase{"Elliptical Frame", kNegativeDZ, 2.5L, 0, 0, -1},

                      PointCase{"Elliptical Dome", kDefaults, 0, 0, 0, 0},
                      PointCase{"Elliptical Dome", kDefaults, 2.5L, 0, 0, -0.292893},
                      PointCase{"Elliptical Dome", kDefaults, 4, 0, 0, -0.690983},
                      PointCase{"Elliptical Dome", kDefaults, 3, 4, 0, -1},  // on the rim
                      PointCase{"Elliptical Dome", kDefaults, 6, 0, 0, -1},
                      PointCase{"Elliptical Dome", kDefaults, 0, 0, -0.5L, -0.5},
                      PointCase{"Elliptical Dome", {{4, -1.0L}}, 0, 0, 0, -1},
                      PointCase{"Elliptical Dome", {{4, -1.0L}}, 4, 0, 0, -0.309017},
                      PointCase{"Elliptical Dome", {{4, -1.0L}}, 6, 0, -0.5L, -0.5},
                      // Beyond twice a radius the cosine is positive again; those rings stay outside.
                      PointCase{"Elliptical Dome", kDefaults, 21, 0, 0, -1},
                      PointCase{"Elliptical Dome", kDefaults, 0, -21, 0, -1},

                      PointCase{"Plane 1", kDefaults, -1, -0.5L, 0, -0.75},
                      PointCase{"Plane 1", kDefaults, -2, -2, 0, -1},
                      PointCase{"Plane 1", kDefaults, 1, 0, 0, 0},
                      PointCase{"Plane 1", kDefaults, -1, -0.5L, -0.25L, -1},
                      PointCase{"Plane 1", {{0, 1.0L}, {1, 1.0L}, {2, -0.25L}}, 1, 1, 0, -0.25},

                      PointCase{"Rectangular Roundover", kDefaults, 2.5L, 0, 0, -0.292893},
                      PointCase{"Rectangular Roundover", kDefaults, 2.5L, 3.75L, 0, -0.617317},
                      PointCase{"Rectangular Roundover", kDefaults, 3, 0, 0, -1},
                      PointCase{"Rectangular Roundover", {{2, -2.0L}}, 0.5L, 0, 0, -0.291783},
                      PointCase{"Rectangular Roundover", kNegativeDZ, 2.5L, 0, 0, -0.707107},

                      PointCase{"Rectangular Edgeover", kDefaults, 2.5L, 2.25L, 0, -0.5},
                      PointCase{"Rectangular Edgeover", kDefaults, 3, 3, 0, -1},
                      PointCase{"Rectangular Edgeover", kNegativeDZ, 2.25L, 0, 0, -0.75},

                      PointCase{"Rectangular Frame", kDefaults, 2.5L, 0, 0, 0},
                      PointCase{"Rectangular Frame", kDefaults, 2.5L, 3.75L, 0, -0.292893},
                      PointCase{"Rectangular Frame", kDefaults, 5, 0, 0, -1},
                      PointCase{"Rectangular Frame", kNegativeDZ, 0, 0, 0, 0},
                      // Centres other than the origin move the whole shape.
                      PointCase{"Rectangular Frame", {{0, 10.0L}, {1, -20.0L}}, 12.5L, -20, 0, 0},
                      PointCase{"Elliptical Roundover", {{0, -3.0L}, {1, 4.0L}}, -0.5L, 4, 0, -0.292893}));

// ---- Clamps: values outside the safe ranges give the same surface as the nearest safe value. ----

struct ClampCase {
    std::string Model;
    ParamChanges Entered;
    ParamChanges Equivalent;
    bool SameSurface;  // false for controls showing that the probe points do tell the two apart
    double Tolerance = 0.0;
};

std::ostream& operator<<(std::ostream& out, const ClampCase& c) {
    return out << c.Model << Describe(c.Entered) << (c.SameSurface ? " == " : " != ")
               << Describe(c.Equivalent);
}

// Points on a grid of 1/16 (so the default inner edges are hit exactly), plus fine steps across
// the default bands and around the centre, where the smallest sizes and borders show.
std::vector<std::pair<long double, long double>> ProbePoints() {
    std::vector<std::pair<long double, long double>> points;
    for (int i = -112; i <= 112; i += 1) {
        for (int j = -112; j <= 112; j += 1) {
            points.emplace_back(i / 16.0L, j / 16.0L);
        }
    }
    for (int k = -8; k <= 80; ++k) {
        const long double offset = k * 0.00025L;
        for (const long double edge : {0.0L, 0.001L, 2.0L, 3.0L}) {
            points.emplace_back(edge + offset, 0.0L);
            points.emplace_back(edge + offset, 0.5L);
            points.emplace_back(0.0L, edge + offset);
            points.emplace_back(0.5L, edge + offset);
        }
    }
    for (int k = 0; k <= 40; ++k) {
        points.emplace_back(k * 0.01L, k * 0.005L);
    }
    return points;
}

class ModelClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ModelClampTest, EnteredValueBehavesAsItsClampedValue) {
    const ClampCase& c = GetParam();
    const PreparedModel entered(c.Model, c.Entered);
    const PreparedModel equivalent(c.Model, c.Equivalent);
    int differing = 0;
    for (const auto& [x, y] : ProbePoints()) {
        const long double a = entered(x, y, -0.25L);
        const long double b = equivalent(x, y, -0.25L);
        if (c.SameSurface) {
            ASSERT_LE(std::fabs(a - b), c.Tolerance)
                << static_cast<double>(a) << " vs " << static_cast<double>(b) << " at ("
                << static_cast<double>(x) << ", " << static_cast<double>(y) << ")";
        } else if (a != b) {
            ++differing;
        }
    }
    if (!c.SameSurface) {
        EXPECT_GT(differing, 0);
    }
}

std::vector<ClampCase> ClampCases() {
    std::vector<ClampCase> cases = {
        {"Elliptical Roundover", {{2, -2.0L}}, {{2, 2.0L}}, true},
        {"Elliptical Roundover", {{3, -3.0L}, {4, -1.0L}}, {{3, 3.0L}, {4, 1.0L}}, true},
        {"Elliptical Edgeover", {{2, -0.5L}}, {{2, 0.5L}}, true},
        // A centre 10000 to the left puts the inner edge of the largest ellipse at the probe points.
        {"Elliptical Frame", {{0, -10000.0L}, {2, 20000.0L}}, {{0, -10000.0L}, {2, 10000.0L}}, true},
        {"Elliptical Frame", {{0, -10000.0L}, {2, 20000.0L}}, {{0, -10000.0L}, {2, 9999.0L}}, false},
        {"Rectangular Edgeover", {{3, -2.0L}}, {{3, 2.0L}}, true},
        {"Rectangular Frame", {{2, -2.0L}}, {{2, 2.0L}}, true},
        // The rectangular roundover alone takes no magnitude: negative sizes become the floor.
        {"Rectangular Roundover", {{2, -2.0L}}, {{2, 0.001L}}, true},
        {"Rectangular Roundover", {{3, -3.0L}}, {{3, 0.001L}}, true},
        {"Rectangular Roundover", {{4, -1.0L}}, {{4, 0.001L}}, true},
        {"Rectangular Roundover", {{2, -2.0L}}, {{2, 2.0L}}, false},
        // N: 0.1 .. 50, except 0.1 .. 100 for the rectangular roundover.
        {"Rectangular Roundover", {{6, 60.0L}}, {{6, 50.0L}}, false},
        {"Rectangular Roundover", {{6, 150.0L}}, {{6, 100.0L}}, true},
        {"Rectangular Roundover", {{6, 0.0L}}, {{6, 0.1L}}, true},
        {"Elliptical Dome", {{5, 0.0L}}, {{5, 0.1L}}, true},
        {"Elliptical Dome", {{5, 60.0L}}, {{5, 50.0L}}, true},
        {"Elliptical Dome", {{5, 60.0L}}, {{5, 40.0L}}, false},
        // Dome radii: magnitudes, never below 0.1. The floor is the extended 0.1, which an
        // entered 0.1 is not once the common clamp has rounded it to double, hence the tolerance.
        {"Elliptical Dome", {{2, 0.05L}}, {{2, 0.1L}}, true, 1e-15},
        {"Elliptical Dome", {{3, -0.05L}}, {{3, 0.1L}}, true, 1e-15},
        {"Elliptical Dome", {{2, 0.05L}, {3, -0.05L}}, {{2, 0.0L}, {3, 0.09L}}, true},
        {"Elliptical Dome", {{2, -3.0L}}, {{2, 3.0L}}, true},
        {"Elliptical Dome", {{2, 0.05L}}, {{2, 0.2L}}, false},
        // The plane's depth limit is a magnitude.
        {"Plane 1", {{5, -1.0L}}, {{5, 1.0L}}, true},
        {"Plane 1", {{5, -1.0L}}, {{5, 0.5L}}, false},
    };
    // The common border and exponent clamps, for every shape model that has them.
    for (const char* model : {"Elliptical Roundover", "Elliptical Edgeover", "Elliptical Frame",
                              "Rectangular Roundover", "Rectangular Edgeover", "Rectangular Frame"}) {
        cases.push_back({model, {{4, 0.0L}}, {{4, 0.001L}}, true});
        cases.push_back({model, {{4, 0.0L}}, {{4, 0.002L}}, false});
    }
    for (const char* model : {"Elliptical Roundover", "Elliptical Frame", "Rectangular Frame"}) {
        cases.push_back({model, {{6, 0.0L}}, {{6, 0.1L}}, true});
        cases.push_back({model, {{6, 60.0L}}, {{6, 50.0L}}, true});
        cases.push_back({model, {{6, 60.0L}}, {{6, 40.0L}}, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ModelClampTest, ::testing::ValuesIn(ClampCases()));

// ---- Bounds: no model but "Scale & Shift" raises a point, none lowers it by more than |dZ|. ----

struct BoundCase {
    std::string Model;
    int DZIndex;
};

std::ostream& operator<<(std::ostream& out, const BoundCase& c) {
    return out << c.Model;
}

class ModelBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ModelBoundTest, StaysBetweenZAndZMinusDZ) {
    const BoundCase& c = GetParam();
    std::mt19937_64 random(424242);
    std::uniform_real_distribution<double> size(-6.0, 6.0);
    std::uniform_real_distribution<double> exponent(0.0, 8.0);
    std::uniform_real_distribution<double> coordinate(-12.0, 12.0);
    for (int trial = 0; trial < 100; ++trial) {
        ParamChanges changes;
        for (int k = 0; k <= 6; ++k) {
            changes.emplace_back(k, size(random));
        }
        changes.emplace_back(c.Model == "Elliptical Dome" ? 5 : 6, exponent(random));
        const PreparedModel model(c.Model, changes);
        const long double dZ = std::fabs(changes[static_cast<std::size_t>(c.DZIndex)].second);
        SCOPED_TRACE(Describe(changes));
        for (int point = 0; point < 100; ++point) {
            const long double x = coordinate(random);
            const long double y = coordinate(random);
            const long double z = coordinate(random);
            const long double warped = model(x, y, z);
            ASSERT_LE(warped, z) << "at (" << static_cast<double>(x) << ", " << static_cast<double>(y) << ")";
            ASSERT_GE(warped, z - dZ)
                << "at (" << static_cast<double>(x) << ", " << static_cast<double>(y) << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ModelBoundTest,
                         ::testing::Values(BoundCase{"Elliptical Roundover", 5},
                                           BoundCase{"Elliptical Edgeover", 5},
                                           BoundCase{"Elliptical Dome", 4}, BoundCase{"Elliptical Frame", 5},
                                           BoundCase{"Plane 1", 5}, BoundCase{"Rectangular Roundover", 5},
                                           BoundCase{"Rectangular Edgeover", 5},
                                           BoundCase{"Rectangular Frame", 5}));

// The profiles meet: along a ray through the band each shape model is continuous, both for a
// positive and a negative dZ (a wrong sign or branch shows as a jump of about dZ).
TEST(ShapeProfileTest, ContinuousAcrossTheBand) {
    for (const char* name : {"Elliptical Roundover", "Elliptical Edgeover", "Elliptical Frame",
                             "Rectangular Roundover", "Rectangular Edgeover", "Rectangular Frame"}) {
        for (const long double dZ : {1.0L, -1.0L}) {
            SCOPED_TRACE(::testing::Message() << name << " dZ " << static_cast<double>(dZ));
            const PreparedModel model(name, {{5, dZ}});
            long double previous = model(0, 0, 0);
            for (int step = 1; step <= 6000; ++step) {
                const long double x = step * 0.001L;
                const long double value = model(x, 0.3L * x, 0);
                ASSERT_NEAR(static_cast<double>(value), static_cast<double>(previous), 0.01) << "x " << x;
                previous = value;
            }
        }
    }
}

// The dome as its formula reads, with the cosine taken at every point inside twice the radii.
// Its radii and exponent pass through the clamps, which hold them as doubles.
long double DomeByItsFormula(long double x, long double y, long double z, long double cx, long double cy,
                             long double enteredRx, long double enteredRy, long double dZ,
                             long double enteredN) {
    const long double rx = static_cast<double>(enteredRx);
    const long double ry = static_cast<double>(enteredRy);
    const long double n = static_cast<double>(enteredN);
    const long double u = std::fabs(x - cx);
    const long double v = std::fabs(y - cy);
    const long double ux = u * ((kPi / 2.0L) / rx);
    const long double vy = v * ((kPi / 2.0L) / ry);
    if (u > 2.0L * rx || v > 2.0L * ry) {
        return dZ < 0.0L ? z : z - dZ;
    }
    const long double c = std::cos(std::sqrt(ux * ux + vy * vy));
    if (c <= 0.0L) {
        return dZ < 0.0L ? z : z - dZ;
    }
    const long double p = n == 1.0L ? c : std::pow(c, n);
    return dZ < 0.0L ? z + dZ * p : z - (1.0L - p) * dZ;
}

// Beyond its rim the dome skips the cosine; every point, on the rim to the last bit and around
// it, takes the depth the cosine gives.
TEST(EllipticalDomeTest, TheRimAndBeyondGiveTheFormulasDepthToTheBit) {
    struct Dome {
        long double cx, cy, rx, ry, dZ, n;
    };
    const Dome domes[] = {
        {50.0L, 50.0L, 60.0L, 60.0L, 5.0L, 1.0L},
        {0.0L, 0.0L, 0.1L, 0.3L, -2.0L, 1.7L},
        {-12.5L, 3.25L, 25.4L, 7.0L, 1.5L, 0.5L},
    };
    std::mt19937_64 random(17);
    for (const Dome& d : domes) {
        const PreparedModel dome("Elliptical Dome",
                                 {{0, d.cx}, {1, d.cy}, {2, d.rx}, {3, d.ry}, {4, d.dZ}, {5, d.n}});
        std::vector<std::pair<long double, long double>> points;
        // Along rays, at fractions of the rim from well inside to twice the radii, and at the long
        // doubles next to the rim itself.
        for (int ray = 0; ray < 16; ++ray) {
            const long double a = ray * kPi / 8.0L + 0.01L;
            for (int k = 0; k <= 400; ++k) {
                const long double f = 0.9L + k * 0.003L;
                points.emplace_back(d.cx + f * d.rx * std::cos(a), d.cy + f * d.ry * std::sin(a));
            }
            long double f = 1.0L;
            for (int k = 0; k < 64; ++k) {
                points.emplace_back(d.cx + f * d.rx * std::cos(a), d.cy + f * d.ry * std::sin(a));
                points.emplace_back(d.cx + d.rx * std::cos(a) / f, d.cy + d.ry * std::sin(a) / f);
                f = std::nextafter(f, 2.0L);
            }
        }
        // On the axes, where the angle is the radius' own quarter turn.
        for (const long double f : {1.0L, std::nextafter(1.0L, 0.0L), std::nextafter(1.0L, 2.0L)}) {
            points.emplace_back(d.cx + f * d.rx, d.cy);
            points.emplace_back(d.cx, d.cy - f * d.ry);
        }
        std::uniform_real_distribution<double> spread(-2.2, 2.2);
        for (int k = 0; k < 20000; ++k) {
            points.emplace_back(d.cx + spread(random) * d.rx, d.cy + spread(random) * d.ry);
        }
        for (const auto& [x, y] : points) {
            for (const long double z : {0.0L, -1.25L}) {
                const long double expected = DomeByItsFormula(x, y, z, d.cx, d.cy, d.rx, d.ry, d.dZ, d.n);
                const long double got = dome(x, y, z);
                ASSERT_EQ(got, expected) << "x " << static_cast<double>(x) << " y " << static_cast<double>(y);
            }
        }
    }
}

// What the dome relies on: from π/2 in extended precision to π·√2 the library's cosine is negative.
TEST(EllipticalDomeTest, TheCosineIsNegativeFromTheRimToTwiceTheRadii) {
    long double angle = kPi / 2.0L;
    for (int k = 0; k < 100000; ++k) {
        ASSERT_LT(std::cos(angle), 0.0L) << k << " steps above π/2";
        angle = std::nextafter(angle, 4.0L);
    }
    for (long double a = 1.5708L; a <= kPi * std::sqrt(2.0L); a += 0.0001L) {
        ASSERT_LT(std::cos(a), 0.0L) << static_cast<double>(a);
    }
    EXPECT_GT(std::cos(std::nextafter(kPi / 2.0L, 0.0L)), 0.0L);
}

}  // namespace
}  // namespace velmora
