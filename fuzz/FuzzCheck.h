#pragma once
// The property check of the fuzz targets: a condition that does not hold stops the run with the
// condition's text and place on standard error, and libFuzzer saves the input that broke it.
// (A plain function would not do: the optimiser merges its aborts, and the report would not say
// which property failed.)

#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

[[noreturn]] inline void PropertyFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
    std::abort();
}

}  // namespace velmora::fuzz

#define FUZZ_REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : ::velmora::fuzz::PropertyFailed(#condition, __FILE__, __LINE__))
