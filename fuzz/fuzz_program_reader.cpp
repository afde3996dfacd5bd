// Fuzz target: the program reader and the program check on any bytes taken as a program.
//
// The input is split into lines as a program file is. Every line is read with the modal reader,
// past refused lines too (each reading must still make sense on its own); then the check runs
// over the scanned segments and over one segment holding every line. Properties:
// - a reading is refused exactly when it says why; its motion word, when it has one, is a G word
//   of the line; an arc runs in an arc mode and turns the way that mode does, a cycle hole in a
//   cycle mode, a straight move in no mode, G0 or G1; a line with no motion names no axis;
// - after a reading that is not refused, the reader's position is the reading's target;
// - every position the reader knows is a finite 64-bit number;
// - until the first refused line, an axis the program never sets stays known at 0;
// - the check stops at the first refused line, names it with its text and a reason, and its
//   counts add up; its report, summary and refusal message can be written.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/ProgramFile.h"
#include "fuzz/FuzzCheck.h"
#include "gcode/LineCodec.h"
#include "gcode/ProgramCheck.h"
#include "gcode/ProgramReader.h"
#include "gcode/SegmentScan.h"

namespace {

using namespace velmora;

void CheckReading(const ParsedLine& line, const LineReading& reading, const ProgramReader& reader) {
    FUZZ_REQUIRE((reading.Kind == LineKind::Refused) == !reading.Problem.empty());
    FUZZ_REQUIRE(reading.MotionWord == -1 ||
                 (reading.MotionWord >= 0 &&
                  static_cast<std::size_t>(reading.MotionWord) < line.Letters.size() &&
                  line.Letters[static_cast<std::size_t>(reading.MotionWord)] == 'G'));
    const MotionMode motion = reading.Motion;
    switch (reading.Kind) {
        case LineKind::Arc:
            FUZZ_REQUIRE(motion == MotionMode::Clockwise || motion == MotionMode::CounterClockwise);
            FUZZ_REQUIRE(reading.Clockwise == (motion == MotionMode::Clockwise));
            break;
        case LineKind::CycleHole:
            FUZZ_REQUIRE(motion == MotionMode::Cycle);
            break;
        case LineKind::Straight:
            FUZZ_REQUIRE(motion == MotionMode::None || motion == MotionMode::Rapid ||
                         motion == MotionMode::Linear);
            break;
        case LineKind::NoMotion:
            FUZZ_REQUIRE(!reading.Named[0] && !reading.Named[1] && !reading.Named[2]);
            break;
        default:
            break;
    }
    const AxisPosition& position = reader.State().Position;
    for (int a = 0; a < 3; ++a) {
        FUZZ_REQUIRE(!position.Known[a] || std::isfinite(position.Value[a]));
        if (reading.Kind != LineKind::Refused) {
            FUZZ_REQUIRE(position.Known[a] == reading.TargetKnown[a]);
            FUZZ_REQUIRE(!position.Known[a] || position.Value[a] == static_cast<double>(reading.Target[a]));
        }
    }
}

void CheckReport(const ProgramCheckReport& report, const std::vector<std::string>& lines,
                 const SegmentTable& segments) {
    std::size_t segmentLines = 0;
    for (const CodeSegment& segment : segments) {
        segmentLines += static_cast<std::size_t>(segment.LastLine - segment.FirstLine + 1);
    }
    FUZZ_REQUIRE(report.Segments == segments.size());
    FUZZ_REQUIRE(report.Lines <= segmentLines);
    FUZZ_REQUIRE(report.CanWarp() == !report.Refusal.has_value());
    if (report.Refusal) {
        const ProgramRefusal& refusal = *report.Refusal;
        FUZZ_REQUIRE(!refusal.Reason.empty());
        FUZZ_REQUIRE(refusal.Line >= 0 && static_cast<std::size_t>(refusal.Line) < lines.size());
        FUZZ_REQUIRE(refusal.LineText == lines[static_cast<std::size_t>(refusal.Line)]);
        FUZZ_REQUIRE(!refusal.Message().empty());
    } else {
        FUZZ_REQUIRE(report.Lines == segmentLines);
    }
    FUZZ_REQUIRE(report.Moves >= report.StraightMoves + report.ArcsIJ + report.ArcsR + report.ArcsOtherPlane +
                                     report.CycleHoles);
    for (const ConstructUse& use : report.Constructs) {
        FUZZ_REQUIRE(use.Count > 0);
        FUZZ_REQUIRE(use.FirstLines.size() == std::min(use.Count, kLinesShownPerConstruct));
        for (std::size_t k = 1; k < use.FirstLines.size(); ++k) {
            FUZZ_REQUIRE(use.FirstLines[k - 1] < use.FirstLines[k]);
        }
        FUZZ_REQUIRE(!DescribeConstructUse(use).empty());
    }
    FUZZ_REQUIRE(!FormatCheckReport(report).empty());
    FUZZ_REQUIRE(!CheckSummary(report).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    const std::array<bool, 3> axesSet = AxesSetByProgram(views);

    ProgramReader reader(axesSet);
    ParsedLine line;
    std::int64_t firstRefused = -1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        ParseGCodeLine(lines[k], line);
        const LineReading reading = reader.Read(line);
        CheckReading(line, reading, reader);
        if (reading.Kind == LineKind::Refused && firstRefused < 0) {
            firstRefused = static_cast<std::int64_t>(k);
        }
        if (firstRefused < 0) {
            for (int a = 0; a < 3; ++a) {
                FUZZ_REQUIRE(axesSet[a] ||
                             (reader.State().Position.Known[a] && reader.State().Position.Value[a] == 0.0));
            }
        }
    }

    const SegmentTable scanned = ScanSegments(lines);
    CheckReport(CheckProgram(lines, scanned), lines, scanned);

    if (!lines.empty()) {
        CodeSegment whole;
        whole.Valid = true;
        whole.FirstLine = 0;
        whole.LastLine = static_cast<std::int32_t>(lines.size() - 1);
        whole.FirstLineText = lines.front();
        const SegmentTable all{whole};
        const ProgramCheckReport report = CheckProgram(lines, all);
        CheckReport(report, lines, all);
        FUZZ_REQUIRE(report.Refusal ? report.Refusal->Line == firstRefused : firstRefused < 0);
    }
    return 0;
}
