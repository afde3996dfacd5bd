// Golden folders: a program, the arguments of a warp, and the bytes velmora-cli must write.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/ProgramFile.h"
#include "support/RunProcess.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> GoldenCases() {
    std::vector<std::string> cases;
    for (const auto& entry : fs::directory_iterator(VELMORA_GOLDEN_DIR)) {
        if (entry.is_directory()) {
            cases.push_back(entry.path().filename().string());
        }
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The first line that differs, for a readable failure on large outputs.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    const auto want = SplitLines(expected);
    const auto got = SplitLines(actual);
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        if (want[i] != got[i]) {
            return "line " + std::to_string(i + 1) + ": expected \"" + want[i] + "\", got \"" + got[i] + "\"";
        }
    }
    return "expected " + std::to_string(want.size()) + " lines, got " + std::to_string(got.size());
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, WarpWritesTheExpectedBytes) {
    const std::string folder = std::string(VELMORA_GOLDEN_DIR) + "/" + GetParam();
    std::vector<std::string> arguments = {"warp", "input.ngc"};
    for (const std::string& line : SplitLines(ReadFileBytes(folder + "/args"))) {
        if (!line.empty()) {
            arguments.push_back(line);
        }
    }
    const test::ProcessResult result = test::RunProcess(VELMORA_CLI, arguments, folder);
    // A folder may expect a refusal: its exit status, then no output.
    const int status =
        fs::exists(folder + "/expected.status") ? std::stoi(ReadFileBytes(folder + "/expected.status")) : 0;
    ASSERT_EQ(result.ExitStatus, status) << result.Err;
    const std::string expected =
        ReplaceAll(ReadFileBytes(folder + "/expected.ngc"), "@INPUT@", folder + "/input.ngc");
    EXPECT_TRUE(result.Out == expected) << FirstDifference(expected, result.Out);
    if (fs::exists(folder + "/expected.stderr")) {
        EXPECT_EQ(result.Err, ReadFileBytes(folder + "/expected.stderr"));
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenTest, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& testCase) { return testCase.param; });

}  // namespace
}  // namespace velmora
