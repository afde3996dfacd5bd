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

class GoldenTest : public ::testing::TestWithParam<std::string> {
  protected:
    std::string Folder() const { return std::string(VELMORA_GOLDEN_DIR) + "/" + GetParam(); }
    std::vector<std::string> Arguments() const {
        std::vector<std::string> arguments = {"warp", "input.ngc"};
        for (const std::string& line : SplitLines(ReadFileBytes(Folder() + "/args"))) {
            if (!line.empty()) {
                arguments.push_back(line);
            }
        }
        return arguments;
    }
    // A folder may expect a refusal: its exit status, then no output.
    int ExpectedStatus() const {
        const std::string file = Folder() + "/expected.status";
        return fs::exists(file) ? std::stoi(ReadFileBytes(file)) : 0;
    }
    std::string ExpectedOutput() const {
        return ReplaceAll(ReadFileBytes(Folder() + "/expected.ngc"), "@INPUT@", Folder() + "/input.ngc");
    }
    void ExpectStandardError(const test::ProcessResult& result) const {
        if (fs::exists(Folder() + "/expected.stderr")) {
            EXPECT_EQ(result.Err, ReadFileBytes(Folder() + "/expected.stderr"));
        }
    }
};

TEST_P(GoldenTest, WarpWritesTheExpectedBytes) {
    const test::ProcessResult result = test::RunProcess(VELMORA_CLI, Arguments(), Folder());
    ASSERT_EQ(result.ExitStatus, ExpectedStatus()) << result.Err;
    const std::string expected = ExpectedOutput();
    EXPECT_TRUE(result.Out == expected) << FirstDifference(expected, result.Out);
    ExpectStandardError(result);
}

// A warp into a file reads the program once, checking it as it goes, where standard output has it
// checked first: the same bytes, the same warnings and refusals, and no file for a refused program.
TEST_P(GoldenTest, WarpIntoAFileWritesTheSameBytesAndSaysTheSame) {
    const test::TemporaryFolder temporary;
    const std::string output = temporary.File("out.ngc");
    std::vector<std::string> arguments = Arguments();
    arguments.insert(arguments.end(), {"-o", output});
    const test::ProcessResult result = test::RunProcess(VELMORA_CLI, arguments, Folder());
    ASSERT_EQ(result.ExitStatus, ExpectedStatus()) << result.Err;
    ExpectStandardError(result);
    if (ExpectedStatus() != 0) {
        EXPECT_FALSE(fs::exists(output));
        return;
    }
    const std::string expected = ExpectedOutput();
    const std::string written = ReadFileBytes(output);
    EXPECT_TRUE(written == expected) << FirstDifference(expected, written);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenTest, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& testCase) { return testCase.param; });

}  // namespace
}  // namespace velmora
