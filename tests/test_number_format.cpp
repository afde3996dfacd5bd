// The one number writer and the three readers of G-code text, fields and the command line.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "util/NumberFormat.h"
#include "util/ShortFixed.h"

namespace velmora {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

// ---------------------------------------------------------------------------------------------
// An independent reference for "%.Nf": a decimal string is rounded at the N-th decimal with halves
// going away from zero, working on the digits alone.

// Rounds the decimal "intPart.fracPart" (no sign, digits only) at `decimals` and writes it with
// the sign unless the result is zero.
std::string RoundDecimalString(bool negative, std::string intPart, std::string fracPart, int decimals) {
    const auto wanted = static_cast<std::size_t>(decimals);
    if (fracPart.size() < wanted + 1) {
        fracPart.append(wanted + 1 - fracPart.size(), '0');
    }
    const bool roundUp = fracPart[wanted] >= '5';
    std::string kept = (intPart.empty() ? std::string("0") : intPart) + fracPart.substr(0, wanted);
    if (roundUp) {
        std::size_t i = kept.size();
        for (;;) {
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                break;
            }
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    std::string whole = kept.substr(0, kept.size() - wanted);
    const std::string fraction = kept.substr(kept.size() - wanted);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    std::string text = (negative && !zero) ? "-" : "";
    text += whole;
    if (decimals > 0) {
        text += '.';
        text += fraction;
    }
    return text;
}

// The reference for a binary value: its 18 significant digits (from the standard library's exact
// conversion), laid out as a plain decimal, then RoundDecimalString.
std::string ReferenceFixed(long double value, int decimals) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 17);
    const std::string sci(buffer, result.ptr);
    const std::size_t e = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string intPart;
    std::string fracPart;
    if (exponent >= 0) {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() < intDigits) {
            digits.append(intDigits - digits.size(), '0');
        }
        intPart = digits.substr(0, intDigits);
        fracPart = digits.substr(intDigits);
    } else {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return RoundDecimalString(std::signbit(value), intPart, fracPart, decimals);
}

// ---------------------------------------------------------------------------------------------
// AppendFixed / FormatFixed

struct FixedCase {
    long double value;
    int decimals;
    const char* expected;
};

TEST(FormatFixed, WritesTheMachinistsFixedPoint) {
    const FixedCase cases[] = {
        // Decimal halves go away from zero, after the 18-digit step.
        {0.12345L, 4, "0.1235"},
        {-0.12345L, 4, "-0.1235"},
        {0.12345, 4, "0.1235"},  // the double just above 0.12345
        {2.5L, 0, "3"},
        {-2.5L, 0, "-3"},
        {0.5L, 0, "1"},
        {1.5L, 0, "2"},
        {12.5L, 0, "13"},
        {0.4L, 0, "0"},
        {0.6L, 0, "1"},
        {100.0L, 0, "100"},
        {0.25L, 1, "0.3"},
        {0.35L, 1, "0.4"},
        {1.005L, 2, "1.01"},
        {2.675L, 2, "2.68"},
        {0.00005L, 4, "0.0001"},
        {-0.00005L, 4, "-0.0001"},
        {0.000049999L, 4, "0.0000"},
        {0.12344999999L, 4, "0.1234"},
        // Carries through every digit.
        {9.99995L, 4, "10.0000"},
        {-9.99995L, 4, "-10.0000"},
        {0.99995L, 4, "1.0000"},
        {999999.99995L, 4, "1000000.0000"},
        {9.5L, 0, "10"},
        // Zero after rounding has no sign.
        {-0.00001L, 4, "0.0000"},
        {-0.0L, 4, "0.0000"},
        {-0.0L, 0, "0"},
        {-0.4L, 0, "0"},
        {-0.000049L, 4, "0.0000"},
        {-0.499999999999999998L, 0, "0"},  // within a hair of a half: taken the exact way
        {-0.499999999999999998e-4L, 4, "0.0000"},
        {0.499999999999999998L, 0, "0"},
        {-0.499999999999999999999L, 0, "-1"},  // 0.500000000000000000 to 18 digits
        {0.0L, 2, "0.00"},
        // Tiny values.
        {1e-30L, 4, "0.0000"},
        {-1e-30L, 4, "0.0000"},
        {std::numeric_limits<long double>::denorm_min(), 4, "0.0000"},
        {-std::numeric_limits<long double>::denorm_min(), 0, "0"},
        {std::numeric_limits<long double>::min(), 6, "0.000000"},
        // Ordinary coordinates.
        {4.5743L, 4, "4.5743"},
        {5.165L, 4, "5.1650"},
        {-0.2937L, 4, "-0.2937"},
        {1.0L, 4, "1.0000"},
        {-123.456L, 3, "-123.456"},
        {1000000.0L, 3, "1000000.000"},
        {7.0L, 0, "7"},
        // Large values: 18 significant digits, then zeros.
        {1e20L, 4, "100000000000000000000.0000"},
        {1e20L, 0, "100000000000000000000"},
        {-1e20L, 1, "-100000000000000000000.0"},
        {123456789012345678901234.0L, 0, "123456789012345679000000"},
        {999999999999999999.0L, 0, "999999999999999999"},
        {9999999999999999999.0L, 0, "10000000000000000000"},
        {1e18L, 0, "1000000000000000000"},
        {123456789.123456789L, 4, "123456789.1235"},
        // The most decimals there are.
        {0.5L, 18, "0.500000000000000000"},
        {1.0L / 3.0L, 18, "0.333333333333333333"},
        {2.0L / 3.0L, 18, "0.666666666666666667"},
        {-2.0L / 3.0L, 6, "-0.666667"},
        // Not numbers.
        {kInf, 4, "INF"},
        {-kInf, 4, "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), 4, "NAN"},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "value " << static_cast<double>(c.value) << " decimals " << c.decimals);
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected);
    }
}

TEST(FormatFixed, TakesEighteenSignificantDigitsBeforeRounding) {
    // 0.12345 has its 18th significant digit at 1e-18: binary values within half of that of
    // 0.12345, on either side, count as 0.12345 exactly and round up. One step of a long double
    // near 0.12 is 2^-67 (about 7e-21), so ten steps stay well inside.
    long double below = 0.12345L;
    long double above = 0.12345L;
    for (int step = 0; step < 10; ++step) {
        below = std::nextafter(below, 0.0L);
        above = std::nextafter(above, 1.0L);
    }
    EXPECT_EQ(FormatFixed(below, 4), "0.1235");
    EXPECT_EQ(FormatFixed(above, 4), "0.1235");
    EXPECT_EQ(FormatFixed(-below, 4), "-0.1235");
    // 1e-18 below is 0.123449999999999999 to 18 digits: it rounds down.
    EXPECT_EQ(FormatFixed(0.12345L - 1e-18L, 4), "0.1234");
    EXPECT_EQ(FormatFixed(-(0.12345L - 1e-18L), 4), "-0.1234");

    // The same at a whole-number half.
    long double justBelowHalf = 2.5L;
    for (int step = 0; step < 10; ++step) {
        justBelowHalf = std::nextafter(justBelowHalf, 0.0L);
    }
    EXPECT_EQ(FormatFixed(justBelowHalf, 0), "3");
    EXPECT_EQ(FormatFixed(2.5L - 1e-16L, 0), "2");
}

TEST(FormatFixed, LargestValueKeepsEighteenDigits) {
    const std::string text = FormatFixed(std::numeric_limits<long double>::max(), 0);
    ASSERT_EQ(text.size(), 4933u);  // 1.18973149535723176502e4932
    EXPECT_EQ(text.substr(0, 18), "118973149535723177");
    EXPECT_EQ(text.find_first_not_of('0', 18), std::string::npos);
    EXPECT_EQ(FormatFixed(-std::numeric_limits<long double>::max(), 2).substr(0, 4), "-118");
}

TEST(FormatFixed, AppendFixedAddsToWhatIsThere) {
    std::string text = "X";
    AppendFixed(text, 1.0L, 4);
    AppendFixed(text, -2.0L, 0);
    text += 'F';
    AppendFixed(text, -0.0001L, 3);
    EXPECT_EQ(text, "X1.0000-2F0.000");
}

// Decimal texts of at most 18 significant digits come back exactly when read into a long double
// and taken to 18 digits, so the rounded text can be computed from the text itself. This is how
// the program meets most values: coordinates read from a line and written again.
TEST(FormatFixed, MatchesDecimalRoundingOfShortDecimalTexts) {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> lengthOf(0, 9);
    std::uniform_int_distribution<int> decimalsOf(0, 6);
    for (int round = 0; round < 100000; ++round) {
        std::string intPart;
        std::string fracPart;
        const int intLength = lengthOf(random);
        const int fracLength = lengthOf(random);
        for (int i = 0; i < intLength; ++i) {
            intPart += static_cast<char>('0' + digit(random));
        }
        for (int i = 0; i < fracLength; ++i) {
            fracPart += static_cast<char>('0' + digit(random));
        }
        // Many texts end in a 5 just behind the kept decimals: the ties the rule is about.
        const int decimals = decimalsOf(random);
        if (round % 2 == 0 && fracLength > decimals) {
            fracPart.resize(static_cast<std::size_t>(decimals) + 1);
            fracPart.back() = '5';
        }
        const bool negative = round % 3 == 0;
        const std::string text =
            (negative ? "-" : "") + (intPart.empty() ? "0" : intPart) + "." + fracPart + "0";
        long double value = 0.0L;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
        ASSERT_EQ(parsed.ec, std::errc());
        SCOPED_TRACE(text + " at " + std::to_string(decimals));
        ASSERT_EQ(FormatFixed(value, decimals), RoundDecimalString(negative, intPart, fracPart, decimals));
    }
}

// Random binary values of all magnitudes against the digit reference: guards the fast path,
// which never looks at the 18 digits.
TEST(FormatFixed, MatchesReferenceOnRandomValues) {
    std::mt19937_64 random(77);
    std::uniform_int_distribution<int> exponentOf(-40, 66);
    std::uniform_int_distribution<int> decimalsOf(0, 6);
    std::uniform_int_distribution<int> stepsOf(-3, 3);
    std::uniform_int_distribution<std::uint64_t> wholeOf(0, 1'000'000'000'000ULL);
    const long double pow10[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L};
    for (int round = 0; round < 150000; ++round) {
        const int decimals = decimalsOf(random);
        long double value = 0.0L;
        switch (round % 3) {
            case 0: {  // any mantissa at any scale
                const long double mantissa = static_cast<long double>(random() | (1ULL << 63)) * 0x1p-64L;
                value = std::ldexp(mantissa, exponentOf(random));
                break;
            }
            case 1: {  // a few steps away from a decimal half
                value = (static_cast<long double>(wholeOf(random)) + 0.5L) / pow10[decimals];
                for (int steps = stepsOf(random); steps != 0; steps += steps > 0 ? -1 : 1) {
                    value = std::nextafter(value, steps > 0 ? kInf : 0.0L);
                }
                break;
            }
            default: {  // a double or a float, as model parameters and fields give them
                const long double mantissa = static_cast<long double>(random() | (1ULL << 63)) * 0x1p-64L;
                const long double wide = std::ldexp(mantissa, exponentOf(random) / 2);
                value = round % 2 == 0 ? static_cast<long double>(static_cast<double>(wide))
                                       : static_cast<long double>(static_cast<float>(wide));
                break;
            }
        }
        if (round % 5 == 0) {
            value = -value;
        }
        SCOPED_TRACE(::testing::Message() << "round " << round << " decimals " << decimals);
        ASSERT_EQ(FormatFixed(value, decimals), ReferenceFixed(value, decimals));
    }
}

// The integer writer against the other one, value by value: where it takes a value it must write
// the very bytes, and where it leaves one it must leave the text as it was.
std::string ShortOrMark(long double value, int decimals) {
    std::string text = "#";
    if (!AppendShortFixed(text, value, decimals)) {
        return text == "#" ? "left" : "left, but wrote " + text;
    }
    return text.substr(1);
}

std::string AnyValue(long double value, int decimals) {
    std::string text;
    AppendFixedAnyValue(text, value, decimals);
    return text;
}

TEST(AppendShortFixed, WritesWhatTheOtherWriterWrites) {
    struct Case {
        long double value;
        int decimals;
        bool taken;  // whether the integer writer takes the value
    };
    const long double max = std::numeric_limits<long double>::max();
    const Case cases[] = {
        {4.5743L, 4, true},
        {-0.2937L, 4, true},
        {5.165L, 4, true},
        {1200.0L, 0, true},
        {-0.0L, 4, true},
        {0.0L, 0, true},
        {-0.00001L, 4, true},
        {9.99996L, 4, true},
        // Either side of 1, where the writer's arithmetic changes width.
        {1.0L, 4, true},
        {0.99996L, 4, true},
        {-1.99996L, 4, true},
        {0.5L, 0, false},
        {1e-3L, 18, true},
        {123456789012.3456L, 4, true},
        {std::numeric_limits<long double>::denorm_min(), 4, true},
        {-1e-30L, 18, true},
        {999999999999.99L, 4, true},
        // Scaled past 2^55 the 18 digits reach the last decimal: every fraction is near a half.
        {0.1L, 18, false},
        {99999999999999.0L, 4, false},
        {1e15L, 4, false},
        {max, 0, false},
        {-max, 4, false},
        {kInf, 4, false},
        {-kInf, 0, false},
        {std::numeric_limits<long double>::quiet_NaN(), 4, false},
        {0.12345L, 4, false},  // a decimal half: the 18 digits decide
        {2.5L, 0, false},
        {-0.00005L, 4, false},
        {1.0L, 19, false},
        {1.0L, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "value " << static_cast<double>(c.value) << " decimals " << c.decimals);
        const std::string written = ShortOrMark(c.value, c.decimals);
        if (c.taken) {
            EXPECT_EQ(written, AnyValue(c.value, c.decimals));
        } else {
            EXPECT_EQ(written, "left");
        }
    }
}

TEST(AppendShortFixed, MatchesTheOtherWriterOnRandomValues) {
    std::mt19937_64 random(4099);
    std::uniform_int_distribution<int> exponentOf(-80, 70);
    std::uniform_int_distribution<int> decimalsOf(0, 18);
    std::uniform_int_distribution<int> stepsOf(-40, 40);
    std::uniform_int_distribution<std::uint64_t> wholeOf(0, 100'000'000'000'000ULL);
    long double pow10[19] = {1.0L};
    for (int k = 1; k < 19; ++k) {
        pow10[k] = pow10[k - 1] * 10.0L;
    }
    std::size_t taken = 0;
    std::size_t left = 0;
    for (int round = 0; round < 400000; ++round) {
        // Mostly the decimals G-code is written with; now and then any.
        const int decimals = round % 4 == 0 ? decimalsOf(random) : round % 5;
        long double value = 0.0L;
        switch (round % 4) {
            case 0: {  // any significand at any scale
                const long double significand = static_cast<long double>(random() | (1ULL << 63)) * 0x1p-64L;
                value = std::ldexp(significand, exponentOf(random));
                break;
            }
            case 1: {  // a decimal half and the values a few steps beside it
                value = (static_cast<long double>(wholeOf(random)) + 0.5L) / pow10[decimals];
                for (int steps = stepsOf(random); steps != 0; steps += steps > 0 ? -1 : 1) {
                    value = std::nextafter(value, steps > 0 ? kInf : 0.0L);
                }
                break;
            }
            case 2: {  // a coordinate as read from a line, or a step between two
                const long double read = static_cast<long double>(wholeOf(random) % 100'000'000) / 10000.0L;
                value = round % 8 == 2 ? read : read * (static_cast<long double>(random() % 1000) / 997.0L);
                break;
            }
            default: {  // a double, as model parameters give them
                const long double significand = static_cast<long double>(random() | (1ULL << 63)) * 0x1p-64L;
                value = static_cast<long double>(
                    static_cast<double>(std::ldexp(significand, exponentOf(random) / 3)));
                break;
            }
        }
        if (round % 3 == 0) {
            value = -value;
        }
        const std::string written = ShortOrMark(value, decimals);
        if (written == "left") {
            ++left;
            continue;
        }
        ++taken;
        SCOPED_TRACE(::testing::Message() << "round " << round << " decimals " << decimals);
        ASSERT_EQ(written, AnyValue(value, decimals));
    }
    // Both ways are walked: values near a half are left, ordinary ones taken.
    EXPECT_GT(taken, 0U);
    EXPECT_GT(left, 0U);
}

TEST(AppendInt, WritesPlainDecimalIntegers) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {-5, "-5"},
        {82120, "82120"},
        {2147483647, "2147483647"},
        {-2147483648LL, "-2147483648"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& [value, expected] : cases) {
        std::string text = "N";
        AppendInt(text, value);
        EXPECT_EQ(text, std::string("N") + expected);
    }
}

// ---------------------------------------------------------------------------------------------
// ReadGCodeDecimal

struct DecimalCase {
    std::string text;
    bool converts;
    long double expected;
};

TEST(ReadGCodeDecimal, FollowsTheCoordinateGrammar) {
    const DecimalCase cases[] = {
        {"5.", true, 5.0L},
        {".5", true, 0.5L},
        {".", true, 0.0L},
        {"-.", true, -0.0L},
        {"+.", true, 0.0L},
        {"-.5", true, -0.5L},
        {"+1.25", true, 1.25L},
        {"-0", true, -0.0L},
        {"007", true, 7.0L},
        {"4.5743", true, 4.5743L},
        {"-0.2937", true, -0.2937L},
        {"100.0", true, 100.0L},
        {"0.0001", true, 0.0001L},
        {"123456789.123456789", true, 123456789.123456789L},
        // 19 digits still fit one 64-bit integer; 20 take the longer way.
        {"9999999999999999999", true, 9999999999999999999.0L},
        {"-.9999999999999999999", true, -0.9999999999999999999L},
        {"99999999999999999999", true, 99999999999999999999.0L},
        {"1234567890.1234567891", true, 1234567890.1234567891L},
        {"1" + std::string(4932, '0'), true, 1e4932L},      // just inside the range
        {"0." + std::string(5000, '0') + "1", true, 0.0L},  // too small to tell from zero
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"1.2.3", false, 0},
        {"..", false, 0},
        {"1 2", false, 0},
        {"1;", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1e5", false, 0},
        {"1E5", false, 0},
        {"0x10", false, 0},
        {"1,5", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"--1", false, 0},
        {"+-1", false, 0},
        {"1-", false, 0},
        {"2" + std::string(4932, '0'), false, 0},  // beyond the range
        {std::string(5000, '5'), false, 0},
        {"-" + std::string(5000, '9') + ".5", false, 0},
    };
    for (const DecimalCase& c : cases) {
        SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\" of " + std::to_string(c.text.size()));
        long double value = 42.0L;
        ASSERT_EQ(ReadGCodeDecimal(c.text, value), c.converts);
        if (c.converts) {
            EXPECT_EQ(value, c.expected);
            EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
        } else {
            EXPECT_EQ(value, 42.0L) << "a text that does not convert leaves the value alone";
        }
    }
}

// Every decimal text reads as the nearest long double, as the standard library's exact
// conversion gives it, whether the short way or the long way is taken.
TEST(ReadGCodeDecimal, RoundsCorrectlyLikeFromChars) {
    std::mt19937_64 random(4242);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> lengthOf(0, 30);
    std::uniform_int_distribution<int> mantissaLengthOf(1, 19);
    std::uniform_int_distribution<int> shiftOf(-40, 40);
    for (int round = 0; round < 200000; ++round) {
        std::string text = round % 4 == 0 ? "-" : (round % 4 == 1 ? "+" : "");
        if (round % 2 == 0) {
            // Any digits on either side of the point.
            const int intLength = lengthOf(random);
            const int fracLength = lengthOf(random);
            for (int i = 0; i < intLength; ++i) {
                text += static_cast<char>('0' + digit(random));
            }
            if (fracLength > 0 || intLength == 0) {
                text += '.';
            }
            for (int i = 0; i < fracLength; ++i) {
                text += static_cast<char>('0' + digit(random));
            }
        } else {
            // A few significant digits times a power of ten: the short way's territory.
            std::string mantissa(1, static_cast<char>('1' + digit(random) % 9));
            for (int i = mantissaLengthOf(random); i > 1; --i) {
                mantissa += static_cast<char>('0' + digit(random));
            }
            const int shift = shiftOf(random);
            if (shift >= 0) {
                text += mantissa + std::string(static_cast<std::size_t>(shift), '0');
                if (shift % 3 == 0) {
                    text += ".00";
                }
            } else {
                const auto fractionDigits = static_cast<std::size_t>(-shift);
                if (mantissa.size() <= fractionDigits) {
                    mantissa.insert(0, fractionDigits - mantissa.size() + 1, '0');
                }
                mantissa.insert(mantissa.size() - fractionDigits, ".");
                text += mantissa;
            }
        }
        const std::size_t skip = text[0] == '+' ? 1 : 0;  // from_chars takes no '+'
        std::string reference = text.substr(skip);
        if (reference == "." || reference == "-.") {
            reference.insert(reference.size() - 1, "0");
        }
        long double expected = 0.0L;
        const auto parsed = std::from_chars(reference.data(), reference.data() + reference.size(), expected);
        ASSERT_EQ(parsed.ec, std::errc()) << reference;
        long double value = 0.0L;
        SCOPED_TRACE(text);
        ASSERT_TRUE(ReadGCodeDecimal(text, value));
        ASSERT_EQ(value, expected);
    }
}

// ---------------------------------------------------------------------------------------------
// ReadGCodeInteger

TEST(ReadGCodeInteger, ReadsThirtyTwoBitIntegers) {
    struct Case {
        const char* text;
        bool converts;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"01", true, 1},
        {"+5", true, 5},
        {"-5", true, -5},
        {"-0", true, 0},
        {"82120", true, 82120},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"000000000000000000000000000001", true, 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"1.0", false, 0},
        {"1.", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1e3", false, 0},
        {"38.2", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        std::int32_t value = 42;
        ASSERT_EQ(ReadGCodeInteger(c.text, value), c.converts);
        EXPECT_EQ(value, c.converts ? c.expected : 42);
    }
}

// ---------------------------------------------------------------------------------------------
// ReadFieldNumber

TEST(ReadFieldNumber, FollowsTheFieldGrammar) {
    const DecimalCase cases[] = {
        {"1.5", true, 1.5L},    {"  1.5", true, 1.5L},    {"-2.5", true, -2.5L},  {"  -2.5", true, -2.5L},
        {"+3", true, 3.0L},     {"5.", true, 5.0L},       {".5", true, 0.5L},     {"1e50", true, 1e50L},
        {"1E-3", true, 0.001L}, {"2.5e+2", true, 250.0L}, {"-.5e1", true, -5.0L}, {"0.0001", true, 0.0001L},
        {"1.5 ", false, 0},     {"\t1", false, 0},        {"1\t", false, 0},      {".", false, 0},
        {"", false, 0},         {" ", false, 0},          {"+", false, 0},        {"-", false, 0},
        {"e5", false, 0},       {".e5", false, 0},        {"1e", false, 0},       {"1e+", false, 0},
        {"1e5.5", false, 0},    {"1e 5", false, 0},       {"1.2.3", false, 0},    {"1,5", false, 0},
        {"0x1p3", false, 0},    {"inf", false, 0},        {"nan", false, 0},      {"- 1", false, 0},
        {"--1", false, 0},      {"abc", false, 0},
    };
    for (const DecimalCase& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        long double value = 42.0L;
        ASSERT_EQ(ReadFieldNumber(c.text, value), c.converts);
        EXPECT_EQ(value, c.converts ? c.expected : 42.0L);
    }
}

// Out of long double's range a number reads as infinity when it is too large and as zero when
// it is too small; which one depends on the whole number, not on the sign of its exponent.
TEST(ReadFieldNumber, NumbersBeyondTheRangeReadAsInfinityOrZero) {
    const std::string zeros(5000, '0');
    const DecimalCase cases[] = {
        {"1e99999", true, kInf},
        {"-1e99999", true, -kInf},
        {"1e-99999", true, 0.0L},
        {"-1e-99999", true, -0.0L},
        {"1e99999999999999999999999999", true, kInf},
        {"1e-99999999999999999999999999", true, 0.0L},
        {"1" + zeros, true, kInf},
        {"0." + zeros + "1", true, 0.0L},
        {"-0." + zeros + "1", true, -0.0L},
        {"1" + zeros + "e-10", true, kInf},
        {"0." + zeros + "1e-10", true, 0.0L},
        {"0." + zeros + "1e99999", true, kInf},
        {"1" + zeros + "e-99999", true, 0.0L},
        {"1" + zeros + "e-4990", true, 1e10L},
        {"0." + zeros + "1e5001", true, 1.0L},
    };
    for (const DecimalCase& c : cases) {
        SCOPED_TRACE("text \"" + c.text.substr(0, 20) + "...\" of " + std::to_string(c.text.size()));
        long double value = 42.0L;
        ASSERT_TRUE(ReadFieldNumber(c.text, value));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(std::signbit(value), std::signbit(c.expected));
    }
}

TEST(ReadFieldNumber, RoundsCorrectlyLikeFromChars) {
    std::mt19937_64 random(99);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> lengthOf(0, 22);
    std::uniform_int_distribution<int> exponentOf(-60, 60);
    for (int round = 0; round < 50000; ++round) {
        std::string number;
        const int intLength = lengthOf(random);
        const int fracLength = intLength == 0 ? 1 + lengthOf(random) : lengthOf(random);
        for (int i = 0; i < intLength; ++i) {
            number += static_cast<char>('0' + digit(random));
        }
        if (fracLength > 0) {
            number += '.';
        }
        for (int i = 0; i < fracLength; ++i) {
            number += static_cast<char>('0' + digit(random));
        }
        if (round % 2 == 0) {
            number += (round % 4 == 0 ? "e" : "E") + std::to_string(exponentOf(random));
        }
        long double expected = 0.0L;
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), expected);
        ASSERT_EQ(parsed.ec, std::errc()) << number;
        const bool negative = round % 3 == 0;
        const std::string text =
            std::string(static_cast<std::size_t>(round % 3), ' ') + (negative ? "-" : "") + number;
        SCOPED_TRACE("\"" + text + "\"");
        long double value = 0.0L;
        ASSERT_TRUE(ReadFieldNumber(text, value));
        ASSERT_EQ(value, negative ? -expected : expected);
    }
}

// What is written reads back as the same text: the reader and the writer agree.
TEST(NumberFormat, WrittenCoordinatesReadBackToTheSameText) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    for (int round = 0; round < 20000; ++round) {
        const long double value = static_cast<long double>(coordinate(random));
        const std::string text = FormatFixed(value, 4);
        long double back = 0.0L;
        ASSERT_TRUE(ReadGCodeDecimal(text, back)) << text;
        ASSERT_EQ(FormatFixed(back, 4), text);
        ASSERT_LE(std::fabs(back - value), 0.00005L + 1e-12L) << text;
    }
}

// Under a locale whose decimal separator is not a point, nothing changes. Runs where such a
// locale is installed.
TEST(NumberFormat, IgnoresTheLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ps_AF.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        GTEST_SKIP() << "no locale with another decimal separator is installed";
    }
    SCOPED_TRACE(chosen);
    const std::string fixed[] = {FormatFixed(0.12345L, 4), FormatFixed(1e20L, 2), FormatFixed(-9.99995L, 4),
                                 FormatFixed(2.5L, 0)};
    long double decimal = 0.0L;
    long double longDecimal = 0.0L;
    long double field = 0.0L;
    const bool decimalRead = ReadGCodeDecimal("1.5", decimal);
    const bool longRead = ReadGCodeDecimal("0." + std::string(40, '0') + "15", longDecimal);
    const bool fieldRead = ReadFieldNumber(" 1.5e3", field);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_EQ(fixed[0], "0.1235");
    EXPECT_EQ(fixed[1], "100000000000000000000.00");
    EXPECT_EQ(fixed[2], "-10.0000");
    EXPECT_EQ(fixed[3], "3");
    EXPECT_TRUE(decimalRead);
    EXPECT_EQ(decimal, 1.5L);
    EXPECT_TRUE(longRead);
    EXPECT_EQ(longDecimal, 1.5e-41L);
    EXPECT_TRUE(fieldRead);
    EXPECT_EQ(field, 1500.0L);
}

}  // namespace
}  // namespace velmora
