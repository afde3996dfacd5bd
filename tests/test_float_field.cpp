// The value rules of a numeric field: format, range, reading a typed text, holding a value.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "util/FloatField.h"

namespace velmora {
namespace {

// The fields the program has, by their rules.
const FloatFieldRules kParameter{3, 0.0f, 0.0f};  // model parameters: no range
const FloatFieldRules kAccuracy{3, 0.001f, 1.0f};
const FloatFieldRules kThreshold{3, -100.0f, 100.0f};
const FloatFieldRules kPasses{1, 1.0f, 100.0f};
const FloatFieldRules kSkew{3, -45.0f, 45.0f};

TEST(DecimalsOfFormat, ReadsTheFixedFormatsOnly) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"%.3f", 3},
        {"%.1f", 1},
        {"%1.1f", 1},
        {"%10.4f", 4},
        {"%0.3f", 3},
        {"%.0f", 0},
        {"%.18f", 18},
        {"%.19f", std::nullopt},
        {"%.100f", std::nullopt},
        {"%f", std::nullopt},
        {"%.f", std::nullopt},
        {"%3f", std::nullopt},
        {"%.3d", std::nullopt},
        {"%.3F", std::nullopt},
        {"%.3e", std::nullopt},
        {"%.3fx", std::nullopt},
        {"x%.3f", std::nullopt},
        {"%-.3f", std::nullopt},
        {"%+.3f", std::nullopt},
        {"%..3f", std::nullopt},
        {"%.3.f", std::nullopt},
        {"%.a3f", std::nullopt},
        {"%", std::nullopt},
        {"", std::nullopt},
        {".3f", std::nullopt},
    };
    for (const auto& [format, expected] : cases) {
        SCOPED_TRACE(std::string("format \"") + format + "\"");
        EXPECT_EQ(DecimalsOfFormat(format), expected);
    }
}

TEST(ClampToRange, ClampsOnlyWhenTheBoundsDiffer) {
    struct Case {
        FloatFieldRules rules;
        float value;
        float expected;
    };
    const Case cases[] = {
        {kParameter, 1e6f, 1e6f},  // equal bounds: no range at all
        {kParameter, -1e30f, -1e30f},
        {{3, 5.0f, 5.0f}, 1.0f, 1.0f},
        {{3, 5.0f, 5.0f}, 9.0f, 9.0f},
        {kSkew, -50.0f, -45.0f},
        {kSkew, 50.0f, 45.0f},
        {kSkew, 10.0f, 10.0f},
        {kSkew, -45.0f, -45.0f},
        {kSkew, 45.0f, 45.0f},
        {kAccuracy, 0.0f, 0.001f},
        {kAccuracy, 0.0005f, 0.001f},
        {kAccuracy, 5.0f, 1.0f},
        {kPasses, 0.0f, 1.0f},
        {kPasses, std::numeric_limits<float>::infinity(), 100.0f},
        {kPasses, -std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "range " << c.rules.MinValue << ".." << c.rules.MaxValue << " value " << c.value);
        EXPECT_EQ(ClampToRange(c.value, c.rules), c.expected);
    }
}

// Reading a field's text, one text after another, as the field sees them.
TEST(ReadFieldValue, KeepsTheLastGoodValueUnclamped) {
    struct Step {
        const char* text;
        float expected;
        float lastGoodAfter;
    };
    const Step steps[] = {
        {"0.25", 0.25f, 0.25f},  {"5", 1.0f, 5.0f},  // clamped, but remembered as typed
        {"abc", 5.0f, 5.0f},                         // not a number: the last good value, not clamped
        {"", 5.0f, 5.0f},                            // an empty text too
        {"0.5 ", 5.0f, 5.0f},                        // and a trailing blank
        {"1e50", 0.001f, 5.0f},  // too large for a float: the lower bound, nothing remembered
        {"-1e39", 0.001f, 5.0f}, {"1e99999", 0.001f, 5.0f}, {"  0.0004", 0.001f, 0.0004f},
        {"-3", 0.001f, -3.0f},   {"e5", -3.0f, -3.0f},      {"2.5E-1", 0.25f, 0.25f},
    };
    float lastGood = 0.0f;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("text \"") + step.text + "\"");
        EXPECT_EQ(ReadFieldValue(step.text, kAccuracy, lastGood), step.expected);
        EXPECT_EQ(lastGood, step.lastGoodAfter);
    }
}

TEST(ReadFieldValue, TooLargeForAFloatMeansBeyondItsLargestValue) {
    // The largest float is 3.40282347e38; a number rounds to infinity from half a unit above it,
    // 3.40282357e38. Below that it still reads, as the largest float.
    const float largest = std::numeric_limits<float>::max();
    float lastGood = 0.0f;
    EXPECT_EQ(ReadFieldValue("3.4028235e38", kParameter, lastGood), largest);
    EXPECT_EQ(lastGood, largest);
    EXPECT_EQ(ReadFieldValue("-3.4028235e38", kParameter, lastGood), -largest);
    EXPECT_EQ(ReadFieldValue("340282346638528859811704183484516925440", kParameter, lastGood), largest);
    lastGood = 7.0f;
    EXPECT_EQ(ReadFieldValue("3.4028236e38", kParameter, lastGood), 0.0f);
    EXPECT_EQ(ReadFieldValue("-3.4028236e38", kSkew, lastGood), -45.0f);
    EXPECT_EQ(ReadFieldValue("3.4028236e38", kPasses, lastGood), 1.0f);
    EXPECT_EQ(lastGood, 7.0f);
}

TEST(ReadFieldValue, NumbersTooSmallForAFloatReadAsZero) {
    float lastGood = 7.0f;
    EXPECT_EQ(ReadFieldValue("1e-50", kParameter, lastGood), 0.0f);
    EXPECT_EQ(lastGood, 0.0f);
    // Even when too small for the extended range: zero, not the lower bound of a "too large".
    lastGood = 7.0f;
    EXPECT_EQ(ReadFieldValue("0." + std::string(5000, '0') + "1", kSkew, lastGood), 0.0f);
    EXPECT_EQ(lastGood, 0.0f);
    EXPECT_EQ(HoldAsField("-0." + std::string(5000, '0') + "1", kThreshold), 0.0f);
}

TEST(FormatFieldValue, ShowsTheClampedValueInTheFieldsFormat) {
    struct Case {
        FloatFieldRules rules;
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {kParameter, 1e6f, "1000000.000"}, {kParameter, -2.5f, "-2.500"},   {kParameter, -0.0001f, "0.000"},
        {kParameter, 0.0005f, "0.001"},  // the float is a hair above 0.0005; halves go up anyway
        {kAccuracy, 5.0f, "1.000"},        {kAccuracy, 0.0f, "0.001"},      {kPasses, 2.5f, "2.5"},
        {kPasses, 0.25f, "1.0"},           {{1, 0.0f, 0.0f}, 0.25f, "0.3"}, {{1, 0.0f, 0.0f}, -0.25f, "-0.3"},
        {{0, 0.0f, 0.0f}, 2.5f, "3"},      {kSkew, -90.0f, "-45.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << c.value);
        EXPECT_EQ(FormatFieldValue(c.value, c.rules), c.expected);
    }
}

// A typed text, then the field left: read, shown, read back.
TEST(HoldAsField, GivesWhatTheFieldHoldsAfterTheUserLeavesIt) {
    struct Case {
        FloatFieldRules rules;
        const char* text;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {kAccuracy, "5", 1.0f},
        {kAccuracy, "0.0004", 0.001f},
        {kAccuracy, "0.01", 0.01f},
        {kAccuracy, "0.0126", 0.013f},
        {kAccuracy, "0.0125", 0.013f},
        {kAccuracy, "1e50", 0.001f},  // too large: the lower bound
        {kAccuracy, "abc", std::nullopt},
        {kAccuracy, "", std::nullopt},
        {kAccuracy, "0.01 ", std::nullopt},
        {kSkew, "-2.5", -2.5f},
        {kSkew, "100", 45.0f},
        {kSkew, "  -1e2", -45.0f},
        {kThreshold, "-0.0004", 0.0f},
        {kPasses, "2.26", 2.3f},
        {kPasses, "2.25", 2.3f},
        {kPasses, "0", 1.0f},
        {kParameter, "1e6", 1000000.0f},
        {kParameter, "0.00049", 0.0f},
        {kParameter, "-0.0004", 0.0f},
        {kParameter, "1.23456", 1.235f},
        {kParameter, "12.3456e1", 123.456f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(HoldAsField(c.text, c.rules), c.expected);
    }
}

// A value set by the program, held as the field holds it.
TEST(HoldValueAsField, GivesWhatTheFieldHoldsAfterTheProgramSetsIt) {
    struct Case {
        FloatFieldRules rules;
        long double value;
        float expected;
    };
    const Case cases[] = {
        {kAccuracy, 0.01L, 0.01f},        {kAccuracy, 0.0125L, 0.013f},
        {kAccuracy, 7.0L, 1.0f},          {kSkew, 2.5L, 2.5f},
        {kSkew, -60.0L, -45.0f},          {{1, 0.0f, 0.0f}, 0.25L, 0.3f},
        {{1, 0.0f, 0.0f}, -0.25L, -0.3f}, {kParameter, 1.0L / 3.0L, 0.333f},
        {kParameter, -0.0001L, 0.0f},     {kParameter, 1e6L, 1e6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << static_cast<double>(c.value));
        EXPECT_EQ(HoldValueAsField(c.value, c.rules), c.expected);
    }
}

// What a field holds is a fixed point: holding it again changes nothing.
TEST(HoldAsField, HoldingTwiceChangesNothing) {
    const FloatFieldRules allRules[] = {kParameter, kAccuracy, kThreshold, kPasses, kSkew};
    const char* texts[] = {"0",       "1",         "-1",    "0.0004", "0.0125",  "2.25",
                           "33.3333", "-44.99951", "99.95", "1e3",    "-7.77777"};
    for (const FloatFieldRules& rules : allRules) {
        for (const char* text : texts) {
            SCOPED_TRACE(::testing::Message() << "text " << text << " range " << rules.MinValue);
            const std::optional<float> held = HoldAsField(text, rules);
            ASSERT_TRUE(held.has_value());
            EXPECT_EQ(HoldValueAsField(*held, rules), *held);
            EXPECT_EQ(HoldAsField(FormatFieldValue(*held, rules), rules), held);
        }
    }
}

}  // namespace
}  // namespace velmora
