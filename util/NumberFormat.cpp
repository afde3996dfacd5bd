#include "util/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "util/ShortFixed.h"

namespace velmora {
namespace {

// Powers of ten that long double holds exactly: 10^27 = 2^27 * 5^27 and 5^27 < 2^64.
constexpr int kMaxExactPow10 = 27;
constexpr long double kPow10L[kMaxExactPow10 + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int kSignificantDigits = 18;

void AppendUnsigned(std::string& out, std::uint64_t value) {
    char buffer[20];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(p, end);
}

// Writes the digits of q (the rounded magnitude times 10^decimals) with the point in place.
void AppendDigitString(std::string& out, bool negative, std::string_view q, int decimals) {
    const std::size_t firstNonZero = q.find_first_not_of('0');
    if (firstNonZero == std::string_view::npos) {
        negative = false;  // a value that rounds to zero never shows a sign
    } else {
        q.remove_prefix(std::min(firstNonZero, q.size() - static_cast<std::size_t>(decimals) - 1));
    }
    if (negative) {
        out += '-';
    }
    const std::size_t wholeDigits = q.size() - static_cast<std::size_t>(decimals);
    out.append(q.substr(0, wholeDigits));
    if (decimals > 0) {
        out += '.';
        out.append(q.substr(wholeDigits));
    }
}

// Exact path: the 18 significant digits of the value, then the decimal rounding on those digits.
void AppendFixedExact(std::string& out, bool negative, long double magnitude, int decimals) {
    char sci[64];
    const auto result = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific,
                                      kSignificantDigits - 1);
    // sci holds "d.ddddddddddddddddde+XX": one digit, the point, 17 digits, the exponent.
    std::string digits;
    digits.reserve(kSignificantDigits);
    digits.push_back(sci[0]);
    digits.append(sci + 2, kSignificantDigits - 1);
    int exponent = 0;
    const char* exponentText = sci + 1 + kSignificantDigits + 1;  // behind the 'e'
    if (*exponentText == '+') {
        ++exponentText;
    }
    std::from_chars(exponentText, result.ptr, exponent);

    // Digit i stands for 10^(exponent - i); the ones at or above 10^-decimals are kept.
    const int keep = exponent + decimals + 1;
    std::string q;
    if (keep <= 0) {
        // One char rather than a literal: GCC 12 at -O3 takes `q = "1"` for an overlapping copy.
        q.assign(1, (keep == 0 && digits[0] >= '5') ? '1' : '0');
    } else if (keep >= kSignificantDigits) {
        q = digits;
        q.append(static_cast<std::size_t>(keep - kSignificantDigits), '0');
    } else {
        q = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {  // halves go away from zero
            std::size_t i = q.size();
            while (i > 0 && q[i - 1] == '9') {
                q[--i] = '0';
            }
            if (i == 0) {
                q.insert(q.begin(), '1');
            } else {
                ++q[i - 1];
            }
        }
    }
    if (q.size() < static_cast<std::size_t>(decimals) + 1) {
        q.insert(0, static_cast<std::size_t>(decimals) + 1 - q.size(), '0');
    }
    AppendDigitString(out, negative, q, decimals);
}

}  // namespace

void AppendFixed(std::string& out, long double value, int decimals) {
    // Nearly every coordinate, feed and offset takes the integer writer; the rest, the other.
    if (!AppendShortFixed(out, value, decimals)) {
        AppendFixedAnyValue(out, value, decimals);
    }
}

void AppendFixedAnyValue(std::string& out, long double value, int decimals) {
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    const bool negative = std::signbit(value);
    const long double magnitude = std::fabs(value);
    if (decimals <= kSignificantDigits) {
        const long double scaled = magnitude * kPow10L[decimals];
        if (scaled < 1e18L) {
            // Fast path. The product errs by at most one unit in 2^64 and the 18-digit step moves
            // the value by at most 5e-18 of itself, so only a fraction within that distance of
            // one half can round differently: those few go the exact way. The nearest integer
            // (lrint, without switching the rounding mode) and the exact remainder decide.
            const std::int64_t nearest = std::llrint(scaled);
            const long double remainder = scaled - static_cast<long double>(nearest);
            const long double guard = scaled * 1e-17L;
            if (std::fabs(std::fabs(remainder) - 0.5L) > guard) {
                std::uint64_t digits = static_cast<std::uint64_t>(nearest);
                char buffer[24];
                char* const end = buffer + sizeof buffer;
                char* p = end;
                for (int i = 0; i < decimals; ++i) {
                    *--p = static_cast<char>('0' + digits % 10);
                    digits /= 10;
                }
                if (decimals > 0) {
                    *--p = '.';
                }
                do {
                    *--p = static_cast<char>('0' + digits % 10);
                    digits /= 10;
                } while (digits != 0);
                if (negative && nearest != 0) {
                    *--p = '-';
                }
                out.append(p, end);
                return;
            }
        }
    }
    AppendFixedExact(out, negative, magnitude, decimals);
}

std::string FormatFixed(long double value, int decimals) {
    std::string text;
    AppendFixed(text, value, decimals);
    return text;
}

void AppendInt(std::string& out, std::int64_t value) {
    if (value < 0) {
        out += '-';
        AppendUnsigned(out, static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value));
    } else {
        AppendUnsigned(out, static_cast<std::uint64_t>(value));
    }
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads an optional '+' or '-' at i; gives true for '-'.
bool TakeSign(std::string_view text, std::size_t& i) {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        return text[i++] == '-';
    }
    return false;
}

// The digits of a decimal number: the whole part, and behind a point the fraction.
struct DecimalDigits {
    std::string_view Whole;
    std::string_view Fraction;
    bool Point = false;
};

std::string_view TakeDigits(std::string_view text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    return text.substr(start, i - start);
}

// Reads digits, optionally followed by a point and more digits, from i.
DecimalDigits TakeDecimalDigits(std::string_view text, std::size_t& i) {
    DecimalDigits digits;
    digits.Whole = TakeDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits.Point = true;
        digits.Fraction = TakeDigits(text, i);
    }
    return digits;
}

// Past an optional sign at p: where the digits start, and whether the sign was a minus.
const char* AfterSign(const char* p, const char* end, bool& negative) {
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        return p + 1;
    }
    return p;
}

// Nearly every number in a program: an optional sign, digits, perhaps a point and more digits,
// 19 digits at most in all, read in one pass over the bytes. They fit one 64-bit integer and the
// power of ten is exact, so one division gives the correctly rounded value, the same ConvertDigits
// gives. False for any other text, which the general path reads.
bool ReadShortDecimal(std::string_view text, long double& value) {
    const char* const end = text.data() + text.size();
    bool negative = false;
    const char* p = AfterSign(text.data(), end, negative);
    const char* const wholeStart = p;
    std::uint64_t digits = 0;
    // A byte below '0' wraps to a large digit: one comparison tells a digit.
    for (unsigned d = 0; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
        digits = digits * 10 + d;
    }
    std::size_t count = static_cast<std::size_t>(p - wholeStart);
    std::size_t fraction = 0;
    if (p != end && *p == '.') {
        const char* const first = ++p;
        for (unsigned d = 0; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
            digits = digits * 10 + d;
        }
        fraction = static_cast<std::size_t>(p - first);
        count += fraction;
    }
    if (p != end || count == 0 || count > 19) {
        return false;
    }
    const long double magnitude = fraction == 0 ? static_cast<long double>(digits)
                                                : static_cast<long double>(digits) / kPow10L[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Converts the digit string intDigits.fracDigits (no sign) to long double, correctly rounded.
// Up to 19 significant digits and a power of ten that long double holds exactly, one multiply or
// divide of two exact values gives the correctly rounded result; anything longer goes through the
// standard library's conversion.
bool ConvertDigits(std::string_view intDigits, std::string_view fracDigits, long double& value) {
    std::uint64_t mantissa = 0;
    int significant = 0;
    int exponent = -static_cast<int>(fracDigits.size());
    int trailingZeros = 0;
    bool fits = true;
    auto take = [&](char c) {
        if (mantissa == 0 && c == '0') {
            return;
        }
        if (c == '0') {
            ++trailingZeros;  // held back: only matters if a non-zero digit follows
            return;
        }
        if (significant + trailingZeros + 1 > 19) {
            fits = false;
            return;
        }
        for (; trailingZeros > 0; --trailingZeros) {
            mantissa *= 10;
            ++significant;
        }
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        ++significant;
    };
    for (char c : intDigits) {
        take(c);
    }
    for (char c : fracDigits) {
        take(c);
    }
    if (fits) {
        // Zeros still held back after the last non-zero digit are trailing: they raise the exponent.
        exponent += trailingZeros;
        if (mantissa == 0) {
            value = 0.0L;
            return true;
        }
        if (exponent >= 0 && exponent <= kMaxExactPow10) {
            value = static_cast<long double>(mantissa) * kPow10L[exponent];
            return true;
        }
        if (exponent < 0 && -exponent <= kMaxExactPow10) {
            value = static_cast<long double>(mantissa) / kPow10L[-exponent];
            return true;
        }
    }
    // Built in one go: GCC 12 at -O3 takes a later `text = "0"` for an overlapping copy.
    std::string text(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fracDigits.empty()) {
        text += '.';
        text.append(fracDigits);
    }
    long double converted = 0.0L;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), converted);
    if (result.ec == std::errc::result_out_of_range) {
        if (intDigits.find_first_not_of('0') != std::string_view::npos) {
            return false;  // beyond the range of long double
        }
        converted = 0.0L;  // too small to tell from zero
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = converted;
    return true;
}

// The numbers ReadShortDecimal leaves: more digits, or none. Apart, so that the common path
// saves no registers for this one.
[[gnu::noinline]] bool ReadLongDecimal(std::string_view text, long double& value) {
    std::size_t i = 0;
    const bool negative = TakeSign(text, i);
    const DecimalDigits digits = TakeDecimalDigits(text, i);
    if (i != text.size() || (digits.Whole.empty() && !digits.Point)) {
        return false;
    }
    long double magnitude = 0.0L;
    if (!ConvertDigits(digits.Whole, digits.Fraction, magnitude)) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

bool ReadGCodeDecimal(std::string_view text, long double& value) {
    return ReadShortDecimal(text, value) || ReadLongDecimal(text, value);
}

bool ReadGCodeInteger(std::string_view text, std::int32_t& value) {
    const char* const end = text.data() + text.size();
    bool negative = false;
    const char* p = AfterSign(text.data(), end, negative);
    if (p == end) {
        return false;
    }
    std::int64_t magnitude = 0;
    for (; p != end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9) {
            return false;
        }
        magnitude = magnitude * 10 + d;
        if (magnitude > 2147483648LL) {
            return false;
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

bool ReadFieldNumber(std::string_view text, long double& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    const bool negative = TakeSign(text, i);
    const std::size_t numberStart = i;
    const DecimalDigits digits = TakeDecimalDigits(text, i);
    const std::string_view intDigits = digits.Whole;
    const std::string_view fracDigits = digits.Fraction;
    if (intDigits.empty() && fracDigits.empty()) {
        return false;
    }
    // Saturated far beyond any exponent long double can reach, and beyond any text length, so
    // that it still tells overflow from underflow below.
    constexpr std::int64_t kExponentCap = 1'000'000'000'000'000LL;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        const bool negativeExponent = TakeSign(text, i);
        const std::size_t exponentStart = i;
        while (i < text.size() && IsDigit(text[i])) {
            if (exponent < kExponentCap) {
                exponent = exponent * 10 + (text[i] - '0');
            }
            ++i;
        }
        if (i == exponentStart) {
            return false;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (i != text.size()) {
        return false;
    }
    long double magnitude = 0.0L;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when out of range. The power of ten of the leading
        // non-zero digit tells overflow from underflow: the exponent's sign alone does not
        // ("0.000...1" underflows with no exponent, "1000...0e-10" can still overflow).
        std::int64_t leading = 0;
        const std::size_t intNonZero = intDigits.find_first_not_of('0');
        if (intNonZero != std::string_view::npos) {
            leading = static_cast<std::int64_t>(intDigits.size() - intNonZero) - 1;
        } else {
            const std::size_t fracNonZero = fracDigits.find_first_not_of('0');
            leading =
                fracNonZero == std::string_view::npos ? -1 : -static_cast<std::int64_t>(fracNonZero) - 1;
        }
        magnitude = leading + exponent >= 0 ? std::numeric_limits<long double>::infinity() : 0.0L;
    } else if (result.ec != std::errc() || result.ptr != last) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace velmora
