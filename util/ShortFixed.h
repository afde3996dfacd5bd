#pragma once
// The writer AppendFixed (util/NumberFormat.h) takes first, for the values G-code holds; it writes
// the same bytes as AppendFixedAnyValue for every value it takes. Inline, so that the value comes
// to it as the caller holds it.
//
// AppendShortFixed works in integer arithmetic on the bits of an 80-bit long double, with no C
// library call: it takes finite values whose scaled magnitude (|value| times 10^decimals) stays
// under 10^18, with 0 to 18 decimals, and leaves out only those within a hair (2^-56 of the
// scaled value) of a decimal half, where the 18-digit step decides: past 2^55 scaled, every one.
// It gives false, with out untouched, for every value it leaves to the other writer (all of them
// where long double is not the 80-bit format).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace velmora {

// AppendFixed without this writer: every value, through long double arithmetic and, near a
// decimal half, the 18 digits. Apart, so that the two writers can be held against each other.
void AppendFixedAnyValue(std::string& out, long double value, int decimals);

// The room ShortFixedText needs before `end`.
inline constexpr std::size_t kShortFixedRoom = 24;

#if defined(__SIZEOF_INT128__)

// AppendShortFixed's text written into the kShortFixedRoom bytes that end at `end`: gives where it
// starts, or null, with nothing written, for a value it leaves to the other writer. For writers
// that gather a whole line before they append it.
inline char* ShortFixedText(char* end, const long double& value, int decimals) {
    if constexpr (std::numeric_limits<long double>::digits != 64 ||
                  std::numeric_limits<long double>::max_exponent != 16384 || sizeof(long double) < 10 ||
                  sizeof(long double) > 16) {
        return nullptr;
    } else {
        __extension__ typedef unsigned __int128 Wide;  // GCC and clang have it on 64-bit targets
        // Static: a table that is not would be built on the stack at every call.
        static constexpr std::array<std::uint64_t, 19> kPow10 = [] {
            std::array<std::uint64_t, 19> powers{};
            powers[0] = 1;
            for (std::size_t k = 1; k < powers.size(); ++k) {
                powers[k] = powers[k - 1] * 10;
            }
            return powers;
        }();
        if (decimals < 0 || decimals > 18) {
            return nullptr;
        }
        // The 80-bit format: a 64-bit significand with its integer bit shown, then the sign and a
        // 15-bit exponent biased by 16383 (0 for zero and subnormals, all ones for INF and NAN).
        unsigned char bytes[16] = {};
        std::memcpy(bytes, &value, sizeof value);
        std::uint64_t significand = 0;
        std::uint16_t signAndExponent = 0;
        std::memcpy(&significand, bytes, 8);
        std::memcpy(&signAndExponent, bytes + 8, 2);
        const bool negative = (signAndExponent & 0x8000U) != 0;
        const int biased = signAndExponent & 0x7fff;
        if (biased == 0x7fff || (biased != 0 && (significand >> 63) == 0)) {
            return nullptr;  // not a finite number in the form arithmetic makes
        }
        // |value| = significand * 2^-shift.
        const int shift = 16383 + 63 - (biased == 0 ? 1 : biased);
        if (shift <= 0) {
            return nullptr;  // 2^63 or more
        }
        // scaled = product * 2^-shift exactly: below 2^64 * 10^18 < 2^124, so the product fits.
        const Wide product = static_cast<Wide>(significand) * kPow10[static_cast<std::size_t>(decimals)];
        std::uint64_t whole = 0;
        bool roundUp = false;
        if (shift < 64) {
            // A value of 1 or more, as most coordinates are: the fraction and the half fit 64
            // bits, so only the product and the guard need the wide type. The same test as below.
            const Wide wholeWide = product >> shift;
            if (wholeWide >= kPow10[18]) {
                return nullptr;
            }
            whole = static_cast<std::uint64_t>(wholeWide);
            const std::uint64_t fraction =
                static_cast<std::uint64_t>(product) & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            const Wide guard = (product >> 56) + 1;
            const std::uint64_t distance = fraction > half ? fraction - half : half - fraction;
            if (distance <= guard) {
                return nullptr;
            }
            roundUp = fraction > half;
        } else if (shift < 128) {
            const Wide wholeWide = product >> shift;
            if (wholeWide >= kPow10[18]) {
                return nullptr;
            }
            whole = static_cast<std::uint64_t>(wholeWide);
            const Wide fraction = product - (wholeWide << shift);
            const Wide half = static_cast<Wide>(1) << (shift - 1);
            // AppendFixed rounds the value's 18 significant digits, which lie within 5e-18 of it
            // relative: only a fraction nearer a half than that can round the other way. The guard
            // is 2^-56 (above 1.3e-17) of the scaled value, in units of 2^-shift, plus one.
            const Wide guard = (product >> 56) + 1;
            const Wide distance = fraction > half ? fraction - half : half - fraction;
            if (distance <= guard) {
                return nullptr;
            }
            roundUp = fraction > half;
        }  // else |value| < 2^-64: even times 10^18 far under a half, it writes as zero
        whole += roundUp ? 1 : 0;

        // Two digits at a time from a table: half the divisions of one digit at a time.
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        char* p = end;
        std::uint64_t digits = whole;
        int fractionLeft = decimals;
        for (; fractionLeft >= 2; fractionLeft -= 2) {
            const std::size_t pair = static_cast<std::size_t>(digits % 100) * 2;
            digits /= 100;
            p -= 2;
            p[0] = kPairs[pair];
            p[1] = kPairs[pair + 1];
        }
        if (fractionLeft == 1) {
            *--p = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
        if (decimals > 0) {
            *--p = '.';
        }
        while (digits >= 100) {
            const std::size_t pair = static_cast<std::size_t>(digits % 100) * 2;
            digits /= 100;
            p -= 2;
            p[0] = kPairs[pair];
            p[1] = kPairs[pair + 1];
        }
        if (digits >= 10) {
            p -= 2;
            p[0] = kPairs[digits * 2];
            p[1] = kPairs[digits * 2 + 1];
        } else {
            *--p = static_cast<char>('0' + digits);
        }
        if (negative && whole != 0) {
            *--p = '-';  // a value that rounds to zero never shows a sign
        }
        return p;
    }
}

#else

inline char* ShortFixedText(char*, const long double&, int) {
    return nullptr;
}

#endif

inline bool AppendShortFixed(std::string& out, long double value, int decimals) {
    char buffer[kShortFixedRoom];
    char* const end = buffer + sizeof buffer;
    const char* const text = ShortFixedText(end, value, decimals);
    if (text == nullptr) {
        return false;
    }
    out.append(text, static_cast<std::size_t>(end - text));
    return true;
}

}  // namespace velmora
