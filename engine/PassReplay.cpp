#include "engine/PassReplay.h"

#include "engine/Threshold.h"
#include "gcode/LineCodec.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

constexpr std::size_t kLinesBetweenStopRequests = 4096;

bool IsMove(const LineReading& reading) {
    return reading.Kind == LineKind::Straight || reading.Kind == LineKind::Arc ||
           reading.Kind == LineKind::CycleHole || reading.Kind == LineKind::KeptMove;
}

bool SamePosition(const AxisPosition& a, const AxisPosition& b) {
    return a.Known == b.Known && a.Value == b.Value;
}

class ReplayCheck {
  public:
    ReplayCheck(ProgramLines lines, const SegmentTable& segments, const std::array<bool, 3>& axesSet,
                const RunSettings& settings, const CheckStopRequest& stopRequested)
        : Lines_(lines),
          Segments_(segments),
          Settings_(settings),
          StopRequested_(stopRequested),
          Reader_(axesSet) {}

    std::optional<ProgramRefusal> Run() {
        for (std::size_t number = 1; number <= Segments_.size() && !Refusal_ && !Stopped_; ++number) {
            const CodeSegment& segment = Segments_[number - 1];
            if (segment.Valid && segment.LastLine >= segment.FirstLine) {
                CheckSegment(number, segment);
            }
        }
        return Stopped_ ? std::nullopt : Refusal_;
    }

  private:
    void CheckSegment(std::size_t number, const CodeSegment& segment) {
        const int roughing = Settings_.RoughingPasses();
        const int passes = roughing + (Settings_.FinishingPassDue() ? 1 : 0);
        const ModalState modes = Reader_.State();
        const PassReading first = ReadPass(segment, 1, number);
        if (Refusal_ || !first.Reaches || passes < 2) {
            return;  // the run gives such a segment one pass only
        }
        if (first.OriginLine >= 0) {
            Refuse(first.OriginLine,
                   "passes replay segment " + Number(number) +
                       " from where the last pass ended, and this line changes where coordinates lie "
                       "(G10, G92, G52, a work coordinate system, a tool length or a tool change); warp "
                       "that segment with one pass");
            return;
        }
        // A pass that starts where the previous one started reads the same way: it ends where
        // that one ended and reaches the threshold as it did.
        AxisPosition previousStart = first.Start;
        for (int pass = 2; pass <= passes && !Refusal_ && !Stopped_; ++pass) {
            const ProgramReader passEnd = Reader_;
            Reader_.ResumeWithModes(modes);
            const AxisPosition start = Reader_.State().Position;
            if (SamePosition(start, previousStart)) {
                Reader_ = passEnd;  // and so would every pass after it
                break;
            }
            previousStart = start;
            const PassReading reading = ReadPass(segment, pass, number);
            if (!reading.Reaches && pass <= roughing) {
                break;  // no roughing pass after one that reached nothing, and no finishing pass
            }
        }
    }

    struct PassReading {
        AxisPosition Start;
        bool Reaches = false;
        std::int32_t OriginLine = -1;  // the first line that changes where coordinates lie
    };

    PassReading ReadPass(const CodeSegment& segment, int pass, std::size_t number) {
        PassReading result;
        result.Start = Reader_.State().Position;
        bool firstMoveSeen = pass == 1;
        for (std::int32_t c = segment.FirstLine; c <= segment.LastLine; ++c) {
            if (StopRequested_ && ++LinesRead_ % kLinesBetweenStopRequests == 0 && StopRequested_()) {
                Stopped_ = true;
                return result;
            }
            const std::string_view text = LineAt(c);
            ParseGCodeLine(text, Line_);
            const LineReading reading = Reader_.Read(Line_);
            const bool incremental = Reader_.State().Incremental;  // the line's own G90/G91 counts
            if (reading.Kind == LineKind::Refused) {
                // The program check read every line once, in order; a refusal here comes from the
                // other start that passes give a line.
                Refuse(c, "in pass " + Number(pass) + " over segment " + Number(number) +
                              ", read from where the passes before it leave the machine: " + reading.Problem);
                return result;
            }
            if (reading.ChangesOrigin && result.OriginLine < 0) {
                result.OriginLine = c;
            }
            if (!IsMove(reading)) {
                continue;
            }
            if (!firstMoveSeen) {
                firstMoveSeen = true;
                if (!StartsAPassSafely(reading)) {
                    Refuse(c, "pass " + Number(pass) + " over segment " + Number(number) +
                                  " starts where the last pass ended, and this first move is not a straight "
                                  "move above the threshold from there; warp that segment with one pass");
                    return result;
                }
            }
            result.Reaches =
                result.Reaches || MoveReachesThreshold(reading, Settings_.WarpThreshold, incremental);
        }
        return result;
    }

    // Straight, and above the threshold at both ends. Its start may be one the program has not
    // said (after a machine move: such a move is written as one line to its end, as always), or
    // below the threshold when the move only rises straight up from there: the tool leaves the
    // cut the way it came, touching nothing new.
    bool StartsAPassSafely(const LineReading& reading) const {
        const long double threshold = Settings_.WarpThreshold;
        const AxisPosition& start = reading.Start;
        const bool endAbove =
            reading.TargetKnown[kAxisZ] && !AtOrBelowThreshold(reading.Target[kAxisZ], threshold);
        const bool startAbove = !start.Known[kAxisZ] || !AtOrBelowThreshold(start.Value[kAxisZ], threshold);
        const bool straightUp = start.AllKnown() && reading.EndsKnown() &&
                                static_cast<double>(reading.Target[kAxisX]) == start.Value[kAxisX] &&
                                static_cast<double>(reading.Target[kAxisY]) == start.Value[kAxisY] &&
                                reading.Target[kAxisZ] > start.Value[kAxisZ];
        return reading.Kind == LineKind::Straight && endAbove && (startAbove || straightUp);
    }

    std::string_view LineAt(std::int32_t c) const {
        const bool inText = c >= 0 && static_cast<std::size_t>(c) < Lines_.size();
        return inText ? Lines_[static_cast<std::size_t>(c)] : std::string_view();
    }

    void Refuse(std::int32_t c, std::string reason) {
        Refusal_ = ProgramRefusal{c, std::string(LineAt(c)), std::move(reason)};
    }

    static std::string Number(std::size_t value) {
        std::string text;
        AppendInt(text, static_cast<std::int64_t>(value));
        return text;
    }

    const ProgramLines Lines_;
    const SegmentTable& Segments_;
    const RunSettings& Settings_;
    const CheckStopRequest& StopRequested_;
    ProgramReader Reader_;
    ParsedLine Line_;
    std::optional<ProgramRefusal> Refusal_;
    std::size_t LinesRead_ = 0;
    bool Stopped_ = false;
};

}  // namespace

std::optional<ProgramRefusal> CheckPassReplay(ProgramLines lines, const SegmentTable& segments,
                                              const std::array<bool, 3>& axesSet, const RunSettings& settings,
                                              const CheckStopRequest& stopRequested) {
    if (settings.RoughingPasses() + (settings.FinishingPassDue() ? 1 : 0) < 2) {
        return std::nullopt;
    }
    return ReplayCheck(lines, segments, axesSet, settings, stopRequested).Run();
}

}  // namespace velmora
