/*
 * Reads the lines of a program's valid segments in table order, adds up what they hold and turns
 * the result into text for people. CheckProgram first finds which axes the program sets, then
 * passes each line through one reader whose modal state carries over from line to line, and hands
 * every reading to a tally that fills the report. The first refused line or a stop request ends
 * the check early, but the constructs met so far are still added. A caller with a reader of its
 * own uses StartProgramCheck and the tally instead. The formatting functions work from the
 * finished report alone.
 */
#include "gcode/ProgramCheck.h"

#include <bit>
#include <cmath>
#include <utility>

#include "gcode/LineCodec.h"
#include "util/MathConstants.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

constexpr std::size_t kShownLineLength = 80;

// The X-Y length of a feed move: along the arc for an arc in the X-Y plane, the chord otherwise;
// none for rapids and for moves that start or end where the program has not said.
std::optional<double> FeedLength(const LineReading& reading) {
    const bool feed = reading.Motion == MotionMode::Linear || reading.Motion == MotionMode::Clockwise ||
                      reading.Motion == MotionMode::CounterClockwise;
    if (!feed || (reading.Kind != LineKind::Straight && reading.Kind != LineKind::Arc) ||
        !reading.Start.Known[0] || !reading.Start.Known[1] || !reading.TargetKnown[0] ||
        !reading.TargetKnown[1]) {
        return std::nullopt;
    }
    const double x0 = reading.Start.Value[0];
    const double y0 = reading.Start.Value[1];
    const double x1 = static_cast<double>(reading.Target[0]);
    const double y1 = static_cast<double>(reading.Target[1]);
    if (reading.Kind == LineKind::Arc && reading.Plane == ArcPlane::XY) {
        // The reader gives the centre from the start.
        const double cx = x0 + static_cast<double>(reading.Centre[0]);
        const double cy = y0 + static_cast<double>(reading.Centre[1]);
        // The radius comes from the start point alone, so an end point slightly off the circle
        // changes only the angle, not the radius.
        const double radius = std::hypot(x0 - cx, y0 - cy);
        // The difference is the counter-clockwise angle from start to end. From (1, 0) to (0, 1)
        // about (0, 0) it is pi/2, a length of 1.571. Clockwise, the sign flips to -pi/2 and the
        // loop below adds a turn, giving 3 pi/2 and 4.712.
        double sweep = std::atan2(y1 - cy, x1 - cx) - std::atan2(y0 - cy, x0 - cx);
        if (reading.Clockwise) {
            sweep = -sweep;
        }
        constexpr double kTurn = static_cast<double>(kTwoPi);
        // Two atan2 results differ by at most one turn either way, so this runs twice at most. A
        // sweep of exactly zero becomes a full turn.
        while (sweep <= 0.0) {
            sweep += kTurn;
        }
        if (!reading.WholeCircle && sweep > kTurn) {
            sweep -= kTurn;
        }
        return radius * (reading.WholeCircle ? kTurn : sweep);
    }
    return std::hypot(x1 - x0, y1 - y0);
}

std::string_view UnitsName(LengthUnits units) {
    switch (units) {
        case LengthUnits::Millimetres:
            return "millimetres (G21)";
        case LengthUnits::Inches:
            return "inches (G20)";
        case LengthUnits::NotSet:
            break;
    }
    return "not set by the program (the machine's own)";
}

void AppendCount(std::string& out, std::size_t count) {
    AppendInt(out, static_cast<std::int64_t>(count));
}

}  // namespace

// A line of exactly 80 characters is shown whole; one of 81 becomes its first 80 and three dots,
// 83 in all.
std::string ShownLine(std::string_view text) {
    std::string shown(text.substr(0, kShownLineLength));
    if (text.size() > kShownLineLength) {
        shown += "...";
    }
    return shown;
}

// LineText is kept in full and cut only here. The full stop is added here too, so a Reason is
// written without one.
std::string ProgramRefusal::Message() const {
    std::string message = "line ";
    AppendInt(message, Line);
    message += " (";
    message += ShownLine(LineText);
    message += "): ";
    message += Reason;
    message += '.';
    return message;
}

ProgramCheckTally::ProgramCheckTally(ProgramCheckReport& report) : Report_(report) {}

// Lines must come in program order, since the first lines noted for a construct are simply the
// first ones handed in. A refused line counts in Lines but adds no move or construct.
bool ProgramCheckTally::Take(std::int32_t lineIndex, std::string_view text, const ParsedLine& line,
                             const LineReading& reading, LengthUnits units) {
    ProgramCheckReport& report = Report_;
    ++report.Lines;
    if (reading.Kind == LineKind::Refused) {
        report.Refusal = ProgramRefusal{lineIndex, std::string(text), reading.Problem};
        return false;
    }
    // Only the constructs the line holds are visited: most lines hold one or none.
    static_assert(kConstructCount <= 64, "the constructs of a line fit one 64-bit word");
    // Clearing the lowest set bit each time visits the constructs in ascending order: 10100 in
    // binary gives 2, then 4. The bit number serves both as index into Uses_ and as the Construct
    // value, so the two must stay in step.
    for (std::uint64_t held = reading.Constructs.to_ullong(); held != 0; held &= held - 1) {
        const auto c = static_cast<std::size_t>(std::countr_zero(held));
        ConstructUse& use = Uses_[c];
        use.Kind = static_cast<Construct>(c);
        ++use.Count;
        if (use.FirstLines.size() < kLinesShownPerConstruct) {
            use.FirstLines.push_back(lineIndex);
        }
    }
    switch (reading.Kind) {
        case LineKind::Straight:
            ++report.StraightMoves;
            break;
        case LineKind::Arc:
            // The plane is tested first, so a G18 or G19 arc written with R counts here and not
            // under ArcsR; each arc falls in exactly one of the three counts.
            if (reading.Plane != ArcPlane::XY) {
                ++report.ArcsOtherPlane;
            } else if (line.Letters.find('R') != std::string::npos) {
                ++report.ArcsR;
            } else {
                ++report.ArcsIJ;
            }
            break;
        case LineKind::CycleHole:
            ++report.CycleHoles;
            break;
        default:
            break;
    }
    // A KeptMove counts in the total but has no count of its own, so Moves can exceed the sum of
    // the kinds listed beside it.
    if (reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc ||
        reading.Kind == LineKind::CycleHole || reading.Kind == LineKind::KeptMove) {
        ++report.Moves;
    }
    if (report.Units == LengthUnits::NotSet) {
        report.Units = units;
    }
    return true;
}

// Call it once, after the last Take: a second call would append the same constructs again. Walking
// Uses_ by index gives the report its fixed order.
void ProgramCheckTally::Finish() {
    for (const ConstructUse& use : Uses_) {
        if (use.Count > 0) {
            Report_.Constructs.push_back(use);
        }
    }
}

// Feeds stays empty here, unlike in CheckProgram, so it cannot be indexed by segment.
ProgramCheckReport StartProgramCheck(ProgramLines lines, const SegmentTable& segments) {
    ProgramCheckReport report;
    report.ProgramLines = lines.empty() ? 0 : lines.size() - 1;
    for (const CodeSegment& segment : segments) {
        report.Segments += segment.Valid ? 1 : 0;
    }
    report.AxesSet = AxesSetByProgram(lines, segments);
    return report;
}

ProgramCheckReport CheckProgram(ProgramLines lines, const SegmentTable& segments,
                                const CheckStopRequest& stopRequested) {
    // Often enough that a stop is answered within a few milliseconds, rarely enough to cost nothing.
    constexpr std::size_t kLinesBetweenStopRequests = 4096;
    ProgramCheckReport report;
    report.ProgramLines = lines.empty() ? 0 : lines.size() - 1;
    // Invalid segments get an entry too, left at zero, so that an index into Feeds is the same
    // index into the segment table.
    report.Feeds.assign(segments.size(), SegmentFeed{});
    for (const CodeSegment& segment : segments) {
        report.Segments += segment.Valid ? 1 : 0;
    }
    // A stop once asked for holds for the rest of the check, whichever of its two readings sees it.
    bool stopped = false;
    // The captures are references, so the copy that AxesSetByProgram receives as a std::function
    // still sets this same flag.
    const auto stop = [&stopped, &stopRequested] {
        stopped = stopped || (stopRequested && stopRequested());
        return stopped;
    };
    report.AxesSet = AxesSetByProgram(lines, segments, stop);

    // The lines the warp reads: those of the valid segments, in table order, each once.
    ProgramCheckTally tally(report);
    // The reader takes an axis the program never sets as known from the start, so the axes must be
    // found before it is made.
    ProgramReader reader(report.AxesSet);
    ParsedLine line;
    std::size_t k = 0;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const CodeSegment& segment = segments[s];
        if (!segment.Valid) {
            continue;
        }
        for (std::int32_t c = segment.FirstLine; c <= segment.LastLine; ++c, ++k) {
            // The flag is tested first, so a stop during the axes pass ends the check at its first
            // line. Otherwise the question is put at k = 0, 4096, 8192 and so on, counted across
            // segments.
            if (stopped || (k % kLinesBetweenStopRequests == 0 && stop())) {
                report.Stopped = true;
                tally.Finish();
                return report;
            }
            // A segment may reach past the text; such lines read as empty, just as
            // AxesSetByProgram reads them.
            const bool inText = c >= 0 && static_cast<std::size_t>(c) < lines.size();
            const std::string_view text = inText ? lines[static_cast<std::size_t>(c)] : std::string_view();
            ParseGCodeLine(text, line);
            const LineReading reading = reader.Read(line);
            // This tests whether there is a length, not whether it is above zero: a feed straight
            // down in Z gives 0.0 and still counts as a move.
            if (const std::optional<double> length = FeedLength(reading)) {
                report.Feeds[s].Length += *length;
                ++report.Feeds[s].Moves;
            }
            if (!tally.Take(c, text, line, reading, reader.State().Units)) {
                tally.Finish();
                return report;
            }
        }
    }
    tally.Finish();
    return report;
}

std::string FormatCheckReport(const ProgramCheckReport& report, std::string_view lineEnd) {
    std::string out;
    auto line = [&out, lineEnd](std::string_view text) {
        out += text;
        out += lineEnd;
    };
    // The file's own count: the lines read stop at a refusal and leave out unscanned lines, which
    // no user counts by.
    std::string text = "Lines: ";
    AppendCount(text, report.ProgramLines);
    if (report.Refusal) {
        text += " (read up to line ";
        AppendInt(text, report.Refusal->Line);
        text += ", which is refused)";
    }
    line(text);
    text = "Segments: ";
    AppendCount(text, report.Segments);
    line(text);
    text = "Moves: ";
    AppendCount(text, report.Moves);
    text += " (straight ";
    AppendCount(text, report.StraightMoves);
    text += ", arcs with I/J ";
    AppendCount(text, report.ArcsIJ);
    text += ", arcs with R ";
    AppendCount(text, report.ArcsR);
    text += ", arcs in G18/G19 ";
    AppendCount(text, report.ArcsOtherPlane);
    text += ", cycle holes ";
    AppendCount(text, report.CycleHoles);
    text += ')';
    line(text);
    text = "Units: ";
    text += UnitsName(report.Units);
    text += "; accuracy, threshold and model parameters are taken in these units";
    line(text);
    if (!report.Constructs.empty()) {
        line("Constructs:");
    }
    for (const ConstructUse& use : report.Constructs) {
        line("  " + DescribeConstructUse(use));
    }
    if (report.Refusal) {
        line("Refused: " + report.Refusal->Message());
    } else {
        line("Result: the program can be warped");
    }
    return out;
}

std::string DescribeConstructUse(const ConstructUse& use) {
    std::string text(ConstructName(use.Kind));
    text += ": ";
    AppendCount(text, use.Count);
    text += ", ";
    text += ConstructTreatment(use.Kind);
    text += "; line";
    text += use.FirstLines.size() > 1 ? "s " : " ";
    for (std::size_t k = 0; k < use.FirstLines.size(); ++k) {
        if (k > 0) {
            text += ", ";
        }
        AppendInt(text, use.FirstLines[k]);
    }
    if (use.Count > use.FirstLines.size()) {
        text += ", ...";
    }
    return text;
}

std::string CheckSummary(const ProgramCheckReport& report) {
    // After a refusal the counts cover only the lines up to it, so the refusal is given alone.
    if (report.Refusal) {
        return "Velmora cannot warp this program: " + report.Refusal->Message();
    }
    std::string text = "Program check: ";
    AppendCount(text, report.Moves);
    text += " moves, ";
    AppendCount(text, report.ArcsIJ + report.ArcsR + report.ArcsOtherPlane);
    text += " arcs, units ";
    text += report.Units == LengthUnits::Inches        ? "inches"
            : report.Units == LengthUnits::Millimetres ? "millimetres"
                                                       : "not set";
    std::size_t passedThrough = 0;
    for (const ConstructUse& use : report.Constructs) {
        if (!IsWarped(use.Kind)) {
            passedThrough += use.Count;
        }
    }
    if (passedThrough > 0) {
        text += "; ";
        AppendCount(text, passedThrough);
        text += " lines kept or passed through as written (see the check report)";
    }
    return text;
}

}  // namespace velmora
