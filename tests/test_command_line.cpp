// Looking a key up in the command-line parameters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "util/CommandLine.h"

namespace velmora {
namespace {

struct LookupCase {
    std::vector<std::string> parameters;
    std::string key;
    bool caseSensitive;
    std::string expected;
};

void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << "key \"" << c.key << "\"" << (c.caseSensitive ? " (case-sensitive)" : "") << " in";
    for (const std::string& parameter : c.parameters) {
        *out << " \"" << parameter << "\"";
    }
}

class GetCommandLineValueTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(GetCommandLineValueTest, GivesTheRestOfTheFirstParameterThatHoldsTheKey) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(GetCommandLineValue(c.key, c.caseSensitive, c.parameters), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, GetCommandLineValueTest,
    ::testing::Values(
        // The key anywhere in a parameter, in any case.
        LookupCase{{"skew=2.5"}, "skew=", false, "2.5"}, LookupCase{{"SKEW=2.5"}, "skew=", false, "2.5"},
        LookupCase{{"-Skew=2.5"}, "skew=", false, "2.5"}, LookupCase{{"--skew=-2.5"}, "skew=", false, "-2.5"},
        LookupCase{{"skew=1"}, "SkEw=", false, "1"}, LookupCase{{"preskew=9post"}, "skew=", false, "9POST"},
        // The first parameter that holds the key wins, even with an empty value.
        LookupCase{{"a=skew=1", "skew=2"}, "skew=", false, "1"},
        LookupCase{{"other", "skew=2"}, "skew=", false, "2"},
        LookupCase{{"skew=", "skew=5"}, "skew=", false, ""}, LookupCase{{"skew=2=3"}, "skew=", false, "2=3"},
        // The value comes back upper-cased unless the lookup is case-sensitive; only ASCII
        // letters change.
        LookupCase{{"skew=abc"}, "skew=", false, "ABC"}, LookupCase{{"skew=1e-3"}, "skew=", false, "1E-3"},
        LookupCase{{"skew=\xe9t\xc3\xa9"}, "skew=", false, "\xe9T\xc3\xa9"},
        LookupCase{{"skew=abc"}, "skew=", true, "abc"}, LookupCase{{"SKEW=2"}, "skew=", true, ""},
        LookupCase{{"Skew=2", "skew=3"}, "skew=", true, "3"},
        // Nothing found.
        LookupCase{{}, "skew=", false, ""}, LookupCase{{"skewer"}, "skew=", false, ""},
        LookupCase{{"skew"}, "skew=", false, ""}, LookupCase{{"sk ew=1"}, "skew=", false, ""},
        // An empty key matches nothing, not even the start of the first parameter.
        LookupCase{{"skew=2"}, "", false, ""}, LookupCase{{"skew=2"}, "", true, ""},
        LookupCase{{""}, "", false, ""}));

}  // namespace
}  // namespace velmora
