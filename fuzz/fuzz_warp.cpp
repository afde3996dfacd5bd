// Fuzz target: the whole warp of a small program with settings taken from the input.
//
// The first bytes choose the model slot (0 to 8, with its default parameters), the accuracy
// (0.05 to 1: coarse, so that a run stays fast), the threshold (-16 to 16), the passes (1 to 3 in
// tenths), the skew angle (-45 to 45 degrees, or none), verbose comments and the segments' ticks.
// The rest is the program, at most 2 KB and 200 lines. Every move is cut into at most about two
// thousand steps, so a run cannot last long however far it goes. Properties:
// - a program the check refuses gives no output at all;
// - otherwise every output line ends with CR LF, the line count is right, nothing is aborted, and
//   no number written is infinite or NaN: the output holds no "NAN" or "INF" unless the program
//   itself holds such text (a comment or a word passed through).

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RunSettings.h"
#include "engine/WarpEngine.h"
#include "files/ProgramFile.h"
#include "fuzz/FuzzCheck.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"

namespace {

using namespace velmora;

constexpr std::size_t kSettingBytes = 8;
constexpr std::size_t kMaxProgramBytes = 2048;
constexpr std::size_t kMaxProgramLines = 200;

bool HoldsNonFiniteText(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("NAN") != std::string::npos || upper.find("INF") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSettingBytes || size - kSettingBytes > kMaxProgramBytes) {
        return -1;  // not a program of the size this target warps: kept out of the corpus
    }
    const std::string_view program(reinterpret_cast<const char*>(data + kSettingBytes), size - kSettingBytes);
    const std::vector<std::string> lines = SplitLines(program);
    if (lines.size() > kMaxProgramLines) {
        return -1;
    }

    static ModelRegistry registry;
    registry.SelectModel(static_cast<std::uint8_t>(data[0] % kModelCount));
    registry.PrepareModel(registry.GetModelInfo());
    const float accuracy = 0.05f + 0.95f * static_cast<float>(data[1]) / 255.0f;
    const float threshold = static_cast<float>(static_cast<int>(data[2]) - 128) / 8.0f;
    const float passes = 1.0f + static_cast<float>(data[3] % 21) / 10.0f;
    const float skew =
        (data[4] & 1) ? 0.0f : static_cast<float>(static_cast<int>(data[4]) - 128) * 45.0f / 128.0f;
    const bool verbose = (data[5] & 1) != 0;
    const std::uint16_t tickBits = static_cast<std::uint16_t>(data[6] | (data[7] << 8));

    const SegmentTable segments = ScanSegments(lines);
    std::vector<bool> ticks(segments.size());
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        ticks[k] = ((tickBits >> (k % 16)) & 1) != 0;
    }

    WarpEngine engine;
    engine.Settings = RunSettings::FromFields(accuracy, threshold, passes, skew, verbose);
    const WarpResult result = engine.Run(lines, segments, ticks, registry);

    FUZZ_REQUIRE(!result.Aborted);
    if (result.Check.Refusal) {
        FUZZ_REQUIRE(result.Output.Text.empty() && result.Output.LineCount == 0);
        return 0;
    }
    const std::string& text = result.Output.Text;
    std::size_t lineEnds = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lineEnds;
    }
    FUZZ_REQUIRE(lineEnds == result.Output.LineCount);
    FUZZ_REQUIRE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    FUZZ_REQUIRE(std::isfinite(result.MinWarpedZ));
    if (!HoldsNonFiniteText(program)) {
        FUZZ_REQUIRE(text.find("NAN") == std::string::npos && text.find("INF") == std::string::npos);
    }
    return 0;
}
