// Fuzz target: the number readers and writers of util/NumberFormat.h.
//
// The whole input is text for the three readers; its first bytes also make an extended-precision
// value (10 bytes: a 64-bit mantissa, a 16-bit exponent and its sign), a number of decimals and a
// 64-bit integer for the writers. Properties:
// - a decimal or integer that reads is finite, and writes to text that reads back to a value that
//   writes to the same text (with 4 decimals, as coordinates are, and with the input's decimals);
// - a whole number that ReadGCodeInteger reads, ReadGCodeDecimal reads to the same value;
// - where ReadGCodeDecimal and ReadFieldNumber both read a finite number, it is the same one;
// - written text has the form "-ddd.dddd": a sign only in front of a non-zero digit, no leading
//   zero, exactly the decimals asked for; INF, -INF and NAN for what is not finite;
// - AppendInt writes what std::to_string writes, and ReadGCodeInteger reads it back within 32 bits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "util/NumberFormat.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool WellFormed(std::string_view text, int decimals) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
        if (text.find_first_of("123456789") == std::string_view::npos) {
            return false;  // a value that rounds to zero shows no sign
        }
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) {
        return false;
    }
    for (const char c : whole) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    if (decimals == 0) {
        return point == std::string_view::npos;
    }
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (point == std::string_view::npos || fraction.size() != static_cast<std::size_t>(decimals)) {
        return false;
    }
    for (const char c : fraction) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// The largest number of 18 significant digits that long double holds. A value closer to the largest
// long double is written rounded up beyond it, and that text no longer reads.
constexpr long double kLargestWrittenThatReads = 1.18973149535723176e4932L;

// Written, read back and written again: the same text, which the field reader reads alike.
void CheckRoundTrip(long double value, int decimals) {
    const std::string written = velmora::FormatFixed(value, decimals);
    if (std::isnan(value)) {
        FUZZ_REQUIRE(written == "NAN");
        return;
    }
    if (std::isinf(value)) {
        FUZZ_REQUIRE(written == (value < 0 ? "-INF" : "INF"));
        return;
    }
    FUZZ_REQUIRE(WellFormed(written, decimals));
    long double readBack = 0.0L;
    if (!velmora::ReadGCodeDecimal(written, readBack)) {
        FUZZ_REQUIRE(std::fabs(value) > kLargestWrittenThatReads);
        return;
    }
    FUZZ_REQUIRE(velmora::FormatFixed(readBack, decimals) == written);
    long double fieldValue = 0.0L;
    FUZZ_REQUIRE(velmora::ReadFieldNumber(written, fieldValue));
    FUZZ_REQUIRE(fieldValue == readBack);
}

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    long double decimal = 0.0L;
    const bool decimalRead = velmora::ReadGCodeDecimal(text, decimal);
    if (decimalRead) {
        FUZZ_REQUIRE(std::isfinite(decimal));
        CheckRoundTrip(decimal, 4);
    }
    std::int32_t integer = 0;
    if (velmora::ReadGCodeInteger(text, integer)) {
        FUZZ_REQUIRE(decimalRead && decimal == static_cast<long double>(integer));
        std::string written;
        velmora::AppendInt(written, integer);
        std::int32_t readBack = 0;
        FUZZ_REQUIRE(velmora::ReadGCodeInteger(written, readBack) && readBack == integer);
    }
    long double field = 0.0L;
    if (velmora::ReadFieldNumber(text, field)) {
        FUZZ_REQUIRE(!std::isnan(field));
        if (std::isfinite(field)) {
            CheckRoundTrip(field, 4);
            if (decimalRead) {
                FUZZ_REQUIRE(field == decimal);
            }
        }
    }

    // Values from the first bytes: every finite extended value is some mantissa times a power of two.
    const std::uint8_t* bytes = data;
    std::size_t left = size;
    const auto mantissa = Take<std::uint64_t>(bytes, left);
    const auto exponent = Take<std::int16_t>(bytes, left);
    const auto options = Take<std::uint8_t>(bytes, left);
    const auto wide = Take<std::int64_t>(bytes, left);
    long double value = std::ldexp(static_cast<long double>(mantissa), exponent);
    if (options & 0x80) {
        value = -value;
    }
    const int decimals = (options & 0x7f) % 19;
    CheckRoundTrip(value, 4);
    CheckRoundTrip(value, decimals);
    CheckRoundTrip(std::numeric_limits<long double>::quiet_NaN(), decimals);

    std::string written;
    velmora::AppendInt(written, wide);
    FUZZ_REQUIRE(written == std::to_string(wide));
    std::int32_t readBack = 0;
    const bool fits =
        wide >= std::numeric_limits<std::int32_t>::min() && wide <= std::numeric_limits<std::int32_t>::max();
    FUZZ_REQUIRE(velmora::ReadGCodeInteger(written, readBack) == fits);
    FUZZ_REQUIRE(!fits || readBack == wide);
    return 0;
}
