#include "engine/WarpEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "engine/ArcInterpolator.h"
#include "engine/ClearanceCheck.h"
#include "engine/LinearInterpolator.h"
#include "engine/PassReplay.h"
#include "engine/RunHeader.h"
#include "engine/Skew.h"
#include "engine/StepWorkers.h"
#include "engine/Threshold.h"
#include "gcode/LineCodec.h"
#include "gcode/ProgramReader.h"
#include "heightmap/HeightMapHeader.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

constexpr int kFirstLineNumber = 10;           // raised by 2 before each use: the first is 12
constexpr int kLinesPerProgressReport = 1000;  // reports come after 999 source lines

const char* const kLinearMoveLabel = "< Linear move >";
const char* const kCWArcLabel = "< CW Arc >";
const char* const kCCWArcLabel = "< CCW Arc >";
const char* const kNotWarpedLabel = "<Z Over Warp Threshold : NotWarped>";
const char* const kCycleHoleLabel = "< Canned cycle hole >";
const char* const kUnknownStartLabel = "<Start Position Unknown : NotWarped>";
const char* const kKeptLabel = "<Kept As Written : NotWarped>";

// Removes every word of these letters from the line.
void EraseWords(ParsedLine& line, std::string_view letters) {
    for (std::size_t k = line.Letters.size(); k-- > 0;) {
        if (letters.find(line.Letters[k]) != std::string_view::npos) {
            line.Letters.erase(k, 1);
            line.WordText.Erase(k);
        }
    }
}

// Gives word k a new value, keeping the blanks that followed the old one.
void RewriteWordValue(ParsedLine& line, std::size_t k, const std::string& value) {
    const std::string_view word = line.WordText[k];
    const std::size_t blanks = word.find_last_not_of(" \t");
    std::string text = value;
    text += blanks == std::string_view::npos ? word : word.substr(blanks + 1);
    line.WordText.Replace(k, text);
}

// Where a new word goes: before the first word with one of these letters, else before a `;`
// comment (everything after it is comment, so a word there would never be read), else at the end.
std::size_t NewWordPosition(const ParsedLine& line, const char* before) {
    std::size_t at = line.Letters.find_first_of(before);
    if (at == std::string::npos) {
        at = line.Letters.find(';');
    }
    return at == std::string::npos ? line.Letters.size() : at;
}

// Gives the line's first word of this letter the text `value`, or adds such a word before the
// line's comments.
void SetWord(ParsedLine& line, char letter, const std::string& value) {
    const std::size_t at = line.Letters.find(letter);
    if (at != std::string::npos) {
        RewriteWordValue(line, at, value);
        return;
    }
    std::size_t before = line.Letters.find_first_of("(;");
    if (before == std::string::npos) {
        before = line.Letters.size();
    }
    InsertWord(line, before, letter, value);
}

// The step length: the accuracy, and with a height map at most half its smallest cell, so that
// however the interpolators round their step counts no step passes a whole cell.
long double StepLength(const RunSettings& settings, const ModelRegistry& model) {
    const HeightMap* map = model.AttachedHeightMap();
    // Never below the accuracy's own floor: a map with cells under 2 microns is no map to follow.
    return map == nullptr ? settings.XYAccuracy
                          : std::max(0.001L, std::min(settings.XYAccuracy, map->MaxStepLength() / 2.0L));
}

// A warped point beyond what the height map's outside policy allows.
struct LeavesHeightMap {
    long double X = 0.0L;
    long double Y = 0.0L;
};

// An arc that must stay one line, whose end written to four decimals would make a whole circle of
// a part of one, or a part of a whole circle.
struct ArcTurnsOtherwise {
    bool WholeInSource = false;
};

// The state of one run: what the segments, passes and lines share while the run lasts.
class WarpRun {
  public:
    WarpRun(const RunSettings& settings, StepBuffers& steps, ProgramLines sourceLines,
            const SegmentTable& segments, const std::vector<bool>& selected, const ModelRegistry& model,
            const ProgressCallback& progress, bool warpAgainWithMap, StepWorkers& workers)
        : Settings_(settings),
          Steps_(steps),
          SourceLines_(sourceLines),
          Segments_(segments),
          Selected_(selected),
          Model_(model),
          Progress_(progress),
          Context_{StepLength(settings, model), Settings_.WarpThreshold, model, &workers, &ArcTurns_},
          Map_(model.AttachedHeightMap()),
          WarpAgainWithMap_(warpAgainWithMap),
          SkewActive_(Settings_.SkewActive()),
          MultiPass_(Settings_.MultiPass()),
          Clearance_(Context_) {}

    // check: the program's check when the caller has made it already. checkWhileRunning: see
    // WarpEngine::CheckWhileRunning; it has no effect where the check is given.
    WarpResult Execute(const OutputSink& sink, const CheckStopRequest& stopRequested,
                       std::optional<ProgramCheckReport> check, bool checkWhileRunning) {
        const bool onePass = Settings_.RoughingPasses() + (Settings_.FinishingPassDue() ? 1 : 0) < 2;
        if (!check && checkWhileRunning && onePass) {
            return ExecuteCheckingWhileRunning(sink, stopRequested);
        }
        // The whole program is read once before anything is written: a program the reader cannot
        // follow is refused with its first such line, and gives no output at all.
        Result_.Check = check ? std::move(*check) : CheckProgram(SourceLines_, Segments_, stopRequested);
        if (Result_.Check.Stopped) {
            Result_.Aborted = true;
            return std::move(Result_);
        }
        if (!Result_.Check.CanWarp()) {
            return std::move(Result_);
        }
        // Passes replay segments from where the last pass ended: what cannot be replayed soundly
        // is refused here too, before anything is written.
        if (std::optional<ProgramRefusal> refusal =
                CheckPassReplay(SourceLines_, Segments_, Result_.Check.AxesSet, Settings_, stopRequested)) {
            Result_.Check.Refusal = std::move(refusal);
            return std::move(Result_);
        }
        // A map applied twice doubles every correction.
        if (Map_ != nullptr && !WarpAgainWithMap_) {
            const std::int32_t recorded = FindHeightMapHeader(SourceLines_);
            if (recorded >= 0) {
                Result_.Check.Refusal = ProgramRefusal{
                    recorded, std::string(SourceLines_[static_cast<std::size_t>(recorded)]),
                    "this program was warped with a height map already; warp it again only on purpose"};
                return std::move(Result_);
            }
        }
        if (stopRequested && stopRequested()) {
            Result_.Aborted = true;
            return std::move(Result_);
        }
        Write(sink, stopRequested);
        return std::move(Result_);
    }

  private:
    struct ProgramRefused {};

    // One pass reads every line of the valid segments once, in the check's order: the run's own
    // readings make the check as they come, and a refused line ends the run there.
    WarpResult ExecuteCheckingWhileRunning(const OutputSink& sink, const CheckStopRequest& stopRequested) {
        Result_.Check = StartProgramCheck(SourceLines_, Segments_);
        Tally_.emplace(Result_.Check);
        try {
            Write(sink, stopRequested);
        } catch (const ProgramRefused&) {
            Tally_->Finish();
            Tally_.reset();
            WarpResult refused;
            refused.Check = std::move(Result_.Check);
            return refused;
        }
        Tally_->Finish();
        Tally_.reset();
        Result_.Check.Stopped = Result_.Aborted;  // the lines after an abort were never read
        return std::move(Result_);
    }

    // Writes the output into Result_, which the callers hand on: the check's tally keeps to it
    // until the end.
    void Write(const OutputSink& sink, const CheckStopRequest& stopRequested) {
        Reader_.emplace(Result_.Check.AxesSet);
        // A stop is also asked for at every piece handed to the sink, so that one line cut into
        // millions of steps cannot hold an abort off: the run ends after the last whole line.
        struct RunStopped {};
        if (sink && stopRequested) {
            Result_.Output.Sink = [&sink, &stopRequested](std::string_view piece) {
                sink(piece);
                if (stopRequested()) {
                    throw RunStopped{};
                }
            };
        } else {
            Result_.Output.Sink = sink;
        }
        for (int a = 0; a < 3; ++a) {
            WrittenKnown_[a] = Reader_->State().Position.Known[a];
        }
        AppendRunHeader(Result_.Output, Model_.GetModelInfo(), Settings_);
        if (Map_ != nullptr) {
            for (const std::string& line : HeightMapHeaderLines(*Map_)) {
                Result_.Output.AddLine(line);
            }
        }
        Result_.MinWarpedZ = 1000.0L;
        LinesTotal_ = CountLinesToRead();
        try {
            for (std::size_t number = 1; number <= Segments_.size() && !Result_.Aborted; ++number) {
                if (Segments_[number - 1].Valid) {
                    RunSegmentPasses(number);
                }
            }
        } catch (const RunStopped&) {
            Result_.Aborted = true;
        } catch (const LeavesHeightMap& outside) {
            std::string reason = "it takes the tool to X";
            AppendFixed(reason, outside.X, 4);
            reason += " Y";
            AppendFixed(reason, outside.Y, 4);
            RefuseAtLine(reason + ", outside the height map: " + Map_->OutsideText());
            return;
        } catch (const ArcTurnsOtherwise& arc) {
            RefuseAtLine(arc.WholeInSource
                             ? "this whole circle must stay one line, and written to four decimals it would "
                               "not end where the tool stands, which makes it a part of a circle"
                             : "this arc must stay one line, and written to four decimals it would end where "
                               "the tool stands, which makes it a whole circle");
            return;
        }
        Result_.Map.Applied = Map_ != nullptr;
        Result_.Output.Sink = sink;  // what is left goes out whether or not a stop came
        Result_.EndPosition = Reader_->State().Position;
        Result_.Clearance = Clearance_.Report();
        Result_.Output.Finish();
        Result_.Output.Sink = nullptr;
    }

    // A refusal the run finds at the line it reads: no output and no map report.
    void RefuseAtLine(std::string reason) {
        Result_.Check.Refusal =
            ProgramRefusal{LineIndex_, std::string(SourceLine(LineIndex_)), std::move(reason)};
        Result_.Output = OutputProgram{};
        Result_.Map = MapReport{};
    }

    // An estimate of the source lines the run reads, for the progress fraction.
    double CountLinesToRead() const {
        const int passes = Settings_.RoughingPasses() + (Settings_.FinishingPassDue() ? 1 : 0);
        double lines = 0.0;
        for (const CodeSegment& segment : Segments_) {
            if (segment.Valid && segment.LastLine >= segment.FirstLine) {
                lines += static_cast<double>(segment.LastLine - segment.FirstLine + 1) * passes;
            }
        }
        return lines;
    }

    void Emit(std::string_view text) { Result_.Output.AddLine(text); }
    void EmitComment(std::string_view text) {
        if (Settings_.VerboseComments) {
            Emit(text);
        }
    }

    void RunSegmentPasses(std::size_t number) {
        bool finishingPassDue = Settings_.FinishingPassDue();
        EmitComment("( *** New Segment Start ********* )");
        const int roughingPasses = Settings_.RoughingPasses();
        const ModalState segmentModes = Reader_->State();
        for (PassIndex_ = 1; PassIndex_ <= roughingPasses; ++PassIndex_) {
            if (PassIndex_ > 1) {
                ResumeSegmentModes(segmentModes);
            }
            PassScale_ = PassIndex_ / Settings_.Passes;
            if (Settings_.VerboseComments && MultiPass_) {
                std::string comment = "( Roughing Pass ";
                AppendInt(comment, PassIndex_);
                comment += " of ";
                AppendFixed(comment, Settings_.Passes, 1);
                comment += " Z Scale=";
                AppendFixed(comment, PassScale_, 3);
                comment += " )";
                Emit(comment);
            }
            const int moves = WarpSegment(number);
            if (Result_.Aborted) {
                return;
            }
            if (moves == 0) {
                // Nothing of the segment reaches the surface: passes over it would only repeat it.
                finishingPassDue = false;
                break;
            }
        }
        if (finishingPassDue) {
            PassIndex_ = roughingPasses + 1;
            PassScale_ = 1.0L;
            EmitComment("( Finishing Pass )");
            ResumeSegmentModes(segmentModes);
            WarpSegment(number);
        }
    }

    // A later pass reads the segment with the modes it started with, from where the last pass
    // ended. The machine running the output has the modes the last pass left it in: those that
    // differ are set back on a line of their own (the motion mode is written on the moves that
    // need it, as always).
    void ResumeSegmentModes(const ModalState& modes) {
        const ModalState& now = Reader_->State();
        std::string words;
        auto add = [&words](std::string_view word) {
            words += words.empty() ? "" : " ";
            words += word;
        };
        if (now.Incremental != modes.Incremental) {
            add(modes.Incremental ? "G91" : "G90");
        }
        if (now.Plane != modes.Plane) {
            add(modes.Plane == ArcPlane::XY ? "G17" : modes.Plane == ArcPlane::ZX ? "G18" : "G19");
        }
        if (now.AbsoluteArcCentre != modes.AbsoluteArcCentre) {
            add(modes.AbsoluteArcCentre ? "G90.1" : "G91.1");
        }
        if (now.RetractToR != modes.RetractToR) {
            add(modes.RetractToR ? "G99" : "G98");
        }
        if (!words.empty()) {
            EmitComment("( The segment's modes set again for this pass )");
            Emit(words);
        }
        Reader_->ResumeWithModes(modes);
    }

    std::string_view SourceLine(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= SourceLines_.size()) {
            return {};  // the table may point past the end of an edited text
        }
        return SourceLines_[static_cast<std::size_t>(index)];
    }

    // One pass over the lines of a segment; gives the number of moves handed to an interpolator.
    int WarpSegment(std::size_t number) {
        const CodeSegment& segment = Segments_[number - 1];
        if (!segment.Valid) {
            return 0;
        }
        const bool selected = number - 1 < Selected_.size() && Selected_[number - 1];
        int interpolatedMoves = 0;
        MoveComment_.clear();
        if (segment.LastLine < segment.FirstLine) {
            return 0;
        }
        for (std::int32_t c = segment.FirstLine; c <= segment.LastLine; ++c) {
            const std::string_view text = SourceLine(c);
            LineIndex_ = c;
            ParseGCodeLine(text, Line_);
            ++LinesSinceProgress_;
            ++LinesRead_;
            const LineReading reading = Reader_->Read(Line_);
            if (Tally_ && !Tally_->Take(c, text, Line_, reading, Reader_->State().Units)) {
                throw ProgramRefused{};
            }
            if (WarpLine(text, selected, reading)) {
                ++interpolatedMoves;
            }
            if (LinesSinceProgress_ >= kLinesPerProgressReport) {
                LinesSinceProgress_ = 1;
                if (ReportProgress(c)) {
                    Result_.Aborted = true;
                    break;
                }
            }
        }
        return interpolatedMoves;
    }

    bool ReportProgress(std::int32_t lineIndex) {
        if (!Progress_) {
            return false;
        }
        RunProgress progress;
        progress.PassIndex = PassIndex_;
        progress.LineIndex = lineIndex;
        progress.MoveComment = MoveComment_;
        progress.Fraction = LinesTotal_ > 0.0 ? std::min(1.0, LinesRead_ / LinesTotal_) : 1.0;
        return Progress_(progress);
    }

    // Treats the parsed line as the reader has read it; gives true when the line was handed to
    // an interpolator.
    bool WarpLine(std::string_view text, bool selected, const LineReading& reading) {
        switch (reading.Kind) {
            case LineKind::NoMotion:
                PassAlong();
                if (reading.MotionWord >= 0) {
                    OutputMotion_ = reading.Motion;
                }
                ForgetUnknownAxes();  // a new coordinate system or tool length moves nothing but Z's meaning
                return false;
            case LineKind::MachineMove:
            case LineKind::Refused:  // never reached: the check refuses the program first
                PassVerbatim(text);
                if (reading.MotionWord >= 0) {
                    OutputMotion_ = reading.Motion;
                }
                ForgetUnknownAxes();
                return false;
            default:
                break;
        }
        bool interpolated = false;
        if (WrittenAsOneLine(reading)) {
            interpolated = WriteAsOneLine(text, selected, reading);
        } else if (reading.Kind == LineKind::CycleHole) {
            interpolated = WriteHole(text, selected, reading);
        } else {
            interpolated = WriteSteps(text, selected, reading);
        }
        ForgetUnknownAxes();
        return interpolated;
    }

    // A straight move or an arc from a known start: cut into warped steps, or one line above the
    // threshold.
    bool WriteSteps(std::string_view text, bool selected, const LineReading& reading) {
        ParsedLine& line = Line_;
        const long double lastX = reading.Start.Value[kAxisX];
        const long double lastY = reading.Start.Value[kAxisY];
        const long double lastZ = reading.Start.Value[kAxisZ];
        const long double targetX = reading.Target[kAxisX];
        const long double targetY = reading.Target[kAxisY];
        const long double targetZ = reading.Target[kAxisZ];
        const bool arc = reading.Kind == LineKind::Arc;
        const bool reachesThreshold =
            MoveReachesThreshold(reading, Settings_.WarpThreshold, Reader_->State().Incremental);
        bool interpolated = false;
        int count = 0;
        const char* label = kNotWarpedLabel;

        // An arc written as an arc must start where the output has left the tool: an earlier arc
        // whose end lay off its circle, or a rounding, may have left it a hair from where the
        // source says, and from there the same words make another arc (a whole circle a tiny
        // one). It must also be a whole circle in the output exactly where it is one in the
        // source. Such an arc is cut into steps instead.
        if (arc && (reachesThreshold || SkewActive_ || !OutputStandsAt(reading) ||
                    !OutputTurnsAsSource(reading, false))) {
            return WriteArcSteps(text, selected, reading, reachesThreshold);
        }
        if (reachesThreshold && !arc) {
            count = WarpLinearMove(Steps_, Context_, selected, lastX, lastY, lastZ, targetX, targetY, targetZ,
                                   PassScale_);
            label = kLinearMoveLabel;
            interpolated = true;
        } else {
            Steps_.StepX[1] = targetX;
            Steps_.StepY[1] = targetY;
            Steps_.StepZ[1] = targetZ;
            count = 1;
        }
        SetMotion(line, reading, reading.Motion);
        // What is not warped as a whole is checked against the surface, point by point.
        if (arc || !(selected && AtOrBelowThreshold(targetZ, Settings_.WarpThreshold))) {
            Clearance_.AddMove(reading, PassScale_, LineIndex_, text);
        }
        if (interpolated) {
            TakeCutSteps(1, count);
        }
        line.ZInUse = true;
        WriteMoveComment(text, count, label);
        EmitSteps(1, count);
        return interpolated;
    }

    // An arc cut into straight steps. Its steps are written as they are computed, in order, while
    // the step threads compute the later ones.
    bool WriteArcSteps(std::string_view text, bool selected, const LineReading& reading,
                       bool reachesThreshold) {
        ParsedLine& line = Line_;
        // Above the threshold an arc is still cut into steps while skewing: a sheared circle is no
        // arc any more. Such steps keep their own depth and do not count as moves.
        const bool warpable = reachesThreshold && selected;
        ArcMove move;
        move.Plane = reading.Plane;
        move.Clockwise = reading.Clockwise;
        move.Start = {reading.Start.Value[kAxisX], reading.Start.Value[kAxisY], reading.Start.Value[kAxisZ]};
        move.Target = {reading.Target[kAxisX], reading.Target[kAxisY], reading.Target[kAxisZ]};
        move.CentreOffset = reading.Centre;
        move.WholeTurn = reading.WholeCircle;
        SetMotion(line, reading, MotionMode::Linear);
        // A whole circle may name no coordinate; its steps need a place to write theirs.
        if (line.Letters.find_first_of("XYZ") == std::string::npos) {
            InsertWord(line, NewWordPosition(line, "IJKR"), 'X', "");
        }
        // The steps are straight moves: no centre or radius word may stay on them.
        EraseWords(line, "IJKR");
        line.IInUse = false;
        line.JInUse = false;
        // Both axes of the plane change along an arc, so every step names both.
        line.XInUse = line.XInUse || reading.Plane != ArcPlane::YZ;
        line.YInUse = line.YInUse || reading.Plane != ArcPlane::ZX;
        const char* const label =
            reachesThreshold ? (reading.Clockwise ? kCWArcLabel : kCCWArcLabel) : kNotWarpedLabel;
        line.ZInUse = true;
        if (Map_ != nullptr) {
            // A height map is asked for the steps, then along the arc, then at each warped step,
            // in that order: a triangulated one may give a point on an edge its last bit from the
            // triangle it was last asked about.
            const int count = WarpArcMove(Steps_, Context_, warpable, move, PassScale_);
            Clearance_.AddMove(reading, PassScale_, LineIndex_, text);
            TakeCutSteps(1, count);
            WriteMoveComment(text, count, label);
            EmitSteps(1, count);
            return reachesThreshold;
        }

        struct Receiver final : ArcStepReceiver {
            WarpRun& Run;
            std::string_view Text;
            const char* Label;
            Receiver(WarpRun& run, std::string_view text, const char* label)
                : Run(run), Text(text), Label(label) {}
            void Begin(int count) override { Run.WriteMoveComment(Text, count, Label); }
            void Steps(int from, int to) override {
                Run.TakeCutSteps(from, to);
                Run.EmitSteps(from, to);
            }
        } receiver(*this, text, label);
        WarpArcMove(Steps_, Context_, warpable, move, PassScale_, receiver);
        // What is not warped as a whole is checked against the surface, point by point. The check
        // keeps its own figures apart from the cuts', so it may come after them.
        Clearance_.AddMove(reading, PassScale_, LineIndex_, text);
        return reachesThreshold;
    }

    // The cuts of steps from..to of a move cut into steps: counted for the clearance, and noted
    // against the height map where warped.
    void TakeCutSteps(int from, int to) {
        Clearance_.AddCuts(Steps_, from, to);
        for (int s = from; s <= to; ++s) {
            if (Steps_.StepWarped[s]) {
                NoteMapPoint(Steps_.StepX[s], Steps_.StepY[s], Steps_.StepZ[s]);
            }
        }
    }

    // Writes steps from..to of the buffers as move lines; the feed goes on the first step only.
    void EmitSteps(int from, int to) {
        ParsedLine& line = Line_;
        for (int s = from; s <= to; ++s) {
            // Copied as bytes: an extended-precision copy through the FPU costs several times more.
            std::memcpy(&line.X, &Steps_.StepX[s], sizeof line.X);
            std::memcpy(&line.Y, &Steps_.StepY[s], sizeof line.Y);
            std::memcpy(&line.Z, &Steps_.StepZ[s], sizeof line.Z);
            EmitMoveLine(true, true);
            line.FInUse = false;
        }
    }

    // One hole of a canned cycle: its bottom and its retract level warped as points at the hole.
    bool WriteHole(std::string_view text, bool selected, const LineReading& reading) {
        ParsedLine& line = Line_;
        const long double x = reading.Target[kAxisX];
        const long double y = reading.Target[kAxisY];
        const long double threshold = Settings_.WarpThreshold;
        const long double bottom = selected && AtOrBelowThreshold(reading.HoleZ, threshold)
                                       ? Model_.EvaluateModel(x, y, reading.HoleZ) * PassScale_
                                       : reading.HoleZ;
        const long double retract = selected && AtOrBelowThreshold(reading.HoleR, threshold)
                                        ? Model_.EvaluateModel(x, y, reading.HoleR) * PassScale_
                                        : reading.HoleR;
        if (selected && AtOrBelowThreshold(reading.HoleZ, threshold)) {
            NoteMapPoint(x, y, bottom);
        }
        if (selected && AtOrBelowThreshold(reading.HoleR, threshold)) {
            NoteMapPoint(x, y, retract);
        }
        const bool cycleStarts = OutputMotion_ != MotionMode::Cycle;
        SetMotion(line, reading, reading.Motion);
        // The machine keeps Z and R from hole to hole: every hole says its own.
        SetWord(line, 'R', FormatFixed(retract, 4));
        line.Z = bottom;
        line.ZInUse = true;
        line.X = x;
        line.Y = y;
        Clearance_.AddMove(reading, PassScale_, LineIndex_, text);
        if (selected && AtOrBelowThreshold(reading.HoleZ, threshold)) {
            Clearance_.AddCut(bottom);
        }
        WriteMoveComment(text, 1, kCycleHoleLabel);
        if (cycleStarts) {
            OutputCycleStartZ_ = Written_[kAxisZ];
            OutputCycleStartZKnown_ = WrittenKnown_[kAxisZ];
        }
        EmitMoveLine(true, true);
        // The cycle leaves the tool at the retract level as written: R (G99), or the level where
        // the cycles began when that is higher (G98). Increments that follow count from there.
        const long double writtenR = RoundedAsWritten(retract);
        if (Reader_->State().RetractToR) {
            Written_[kAxisZ] = writtenR;
            WrittenKnown_[kAxisZ] = true;
        } else {
            Written_[kAxisZ] = std::max(writtenR, OutputCycleStartZ_);
            WrittenKnown_[kAxisZ] = OutputCycleStartZKnown_;
        }
        return AtOrBelowThreshold(reading.HoleZ, threshold);
    }

    // A move that stays one line: from a position the program has not set, or with words that must
    // not be repeated on every step. Its end point is warped only when all three axes are known
    // there; it gains only a Z word, and only where Z is known.
    // Gives true when its end lies at or below the threshold where the surface is known, so that
    // its segment counts as reaching the surface.
    bool WriteAsOneLine(std::string_view text, bool selected, const LineReading& reading) {
        ParsedLine& line = Line_;
        const bool incremental = Reader_->State().Incremental;
        const char* label = reading.Kind == LineKind::KeptMove ? kKeptLabel : kUnknownStartLabel;
        SetMotion(line, reading, reading.Motion);
        const bool warpable = MoveReachesThreshold(reading, Settings_.WarpThreshold, incremental);
        bool warped = false;
        if (!incremental) {
            if (reading.TargetKnown[kAxisZ] && reading.Kind != LineKind::CycleHole) {
                line.Z = reading.Target[kAxisZ];
                line.ZInUse = true;
                if (warpable && selected) {
                    line.Z = Model_.EvaluateModel(reading.Target[kAxisX], reading.Target[kAxisY],
                                                  reading.Target[kAxisZ]) *
                             PassScale_;
                    Clearance_.AddCut(line.Z);
                    NoteMapPoint(reading.Target[kAxisX], reading.Target[kAxisY], line.Z);
                    warped = true;
                }
            }
            line.X = reading.Target[kAxisX];
            line.Y = reading.Target[kAxisY];
        }
        if (!warped) {
            Clearance_.AddMove(reading, PassScale_, LineIndex_, text);
        }
        // A sheared end point needs both X and Y; an arc stays the arc it was written as, so it
        // must be a whole circle in the output exactly where it is one in the source.
        const bool arc =
            reading.Motion == MotionMode::Clockwise || reading.Motion == MotionMode::CounterClockwise;
        if (arc && reading.StartsKnown() && !OutputTurnsAsSource(reading, true)) {
            throw ArcTurnsOtherwise{reading.WholeCircle};
        }
        WriteMoveComment(text, 1, label);
        const bool skewable =
            !incremental && !arc && reading.TargetKnown[kAxisX] && reading.TargetKnown[kAxisY];
        EmitMoveLine(skewable, !incremental);
        return warpable;
    }

    // Writes the line's motion word when the output's modal motion differs from the one this line
    // needs: arcs cut into steps leave the machine in G1 where the program still counts on its arc.
    void SetMotion(ParsedLine& line, const LineReading& reading, MotionMode wanted) {
        if (wanted == MotionMode::None) {
            return;
        }
        const int code = wanted == MotionMode::Rapid              ? 0
                         : wanted == MotionMode::Linear           ? 1
                         : wanted == MotionMode::Clockwise        ? 2
                         : wanted == MotionMode::CounterClockwise ? 3
                                                                  : Reader_->State().CycleCode;
        if (reading.MotionWord >= 0) {
            const std::size_t at = static_cast<std::size_t>(reading.MotionWord);
            if (wanted != reading.Motion) {
                if (line.GInUse && line.Letters.find('G') == at) {
                    line.G = code;
                } else {
                    std::string value;
                    AppendInt(value, code);
                    RewriteWordValue(line, at, value);
                }
            }
        } else if (wanted != OutputMotion_) {
            const std::size_t at = NewWordPosition(line, "XYZ");
            std::string codeText;
            AppendInt(codeText, code);
            InsertWord(line, at, 'G', codeText);
            if (line.Letters.find('G') == at) {
                line.G = code;
                line.GInUse = true;
            }
        }
        OutputMotion_ = wanted;
    }

    // A point the surface has warped: with a height map it must lie where the map's outside
    // policy allows, and its correction and depth count towards the run's report.
    void NoteMapPoint(long double x, long double y, long double z) {
        if (Map_ == nullptr) {
            return;
        }
        if (!Map_->Covers(x, y)) {
            throw LeavesHeightMap{x, y};
        }
        const long double correction = Map_->Correction(x, y);
        MapReport& report = Result_.Map;
        if (report.Points == 0) {
            report.LowestCorrection = report.HighestCorrection = correction;
            report.LowestWarpedZ = report.HighestWarpedZ = z;
        }
        ++report.Points;
        report.LowestCorrection = std::min(report.LowestCorrection, correction);
        report.HighestCorrection = std::max(report.HighestCorrection, correction);
        report.LowestWarpedZ = std::min(report.LowestWarpedZ, z);
        report.HighestWarpedZ = std::max(report.HighestWarpedZ, z);
    }

    void WriteMoveComment(std::string_view text, int count, const char* label) {
        if (!Settings_.VerboseComments && !Progress_) {
            return;  // neither written nor reported: not worth making for every line
        }
        MoveComment_ = "( ";
        // The source line is shown inside our comment: its own parentheses must not end it.
        MoveComment_ += CommentSafeText(text);
        MoveComment_ += " in ";
        AppendInt(MoveComment_, count);
        MoveComment_ += " steps ";
        MoveComment_ += label;
        MoveComment_ += " )";
        EmitComment(MoveComment_);
    }

    // Writes the move line as the record holds it in absolute coordinates: renumbered, skewed
    // (after the depth, so the model sees the unskewed position) and, in incremental mode, turned
    // into increments from where the output has taken the machine.
    void EmitMoveLine(bool skew, bool absoluteValues) {
        ParsedLine& line = Line_;
        RenumberCounter_ += 2;
        line.N = RenumberCounter_;
        if (line.ZInUse && line.Z < Result_.MinWarpedZ) {
            Result_.MinWarpedZ = line.Z;
        }
        if (SkewActive_ && skew) {
            SkewParsedLine(line, Settings_.SkewSine);
        }
        const bool incremental = Reader_->State().Incremental;
        long double* values[3] = {&line.X, &line.Y, &line.Z};
        const bool inUse[3] = {line.XInUse, line.YInUse, line.ZInUse};
        for (int a = 0; a < 3; ++a) {
            if (!inUse[a]) {
                continue;
            }
            if (incremental && absoluteValues) {
                // Increments between rounded absolute positions, so that rounding cannot add up.
                const long double written = RoundedAsWritten(*values[a]);
                const long double base = RoundedAsWritten(WrittenKnown_[a] ? Written_[a] : LastStart_[a]);
                *values[a] = written - base;
                Written_[a] = written;
                WrittenKnown_[a] = true;
            } else if (!incremental && absoluteValues) {
                std::memcpy(&Written_[a], values[a], sizeof Written_[a]);
                WrittenKnown_[a] = true;
            }
        }
        EmitLine();
    }

    // The output has left the tool where the line starts, in the two axes of its plane, to the
    // four decimals written.
    bool OutputStandsAt(const LineReading& reading) const {
        const PlaneAxes axes = AxesOf(reading.Plane);
        for (const int a : {axes.U, axes.V}) {
            if (WrittenKnown_[a] &&
                RoundedAsWritten(Written_[a]) != RoundedAsWritten(reading.Start.Value[a])) {
                return false;
            }
        }
        return true;
    }

    // A machine reads an arc whose written end is where it stands as a whole circle. Written to
    // four decimals, the end of a tiny arc can land on its start, and the end of a whole circle can
    // land a hair from where an earlier arc's last step, computed on its circle, left the tool
    // (the modal start is held in double precision, the end in extended). So an arc stays an arc
    // only where its written end is where the output stands exactly when its source end, as
    // written, is its start. An arc cut into one step writes its target and always names Z; an arc
    // kept as one line writes the line's values for the axes it names, increments in G91.
    bool OutputTurnsAsSource(const LineReading& reading, bool keptLine) const {
        const PlaneAxes axes = AxesOf(reading.Plane);
        const bool incremental = keptLine && Reader_->State().Incremental;
        const std::array<bool, 3> named = {Line_.XInUse, Line_.YInUse, Line_.ZInUse || !keptLine};
        const std::array<long double, 3> values = {Line_.X, Line_.Y, Line_.Z};
        bool endsWhereItStands = true;
        for (const int a : {axes.U, axes.V}) {
            const long double stands = WrittenKnown_[a] ? Written_[a] : reading.Start.Value[a];
            const long double end = keptLine ? values[a] : reading.Target[a];
            const bool moves = incremental ? RoundedAsWritten(end) != 0.0L
                                           : RoundedAsWritten(end) != RoundedAsWritten(stands);
            if (named[a] && moves) {
                endsWhereItStands = false;
            }
        }
        return endsWhereItStands == reading.WholeCircle;
    }

    // Axes the reader no longer knows are not known in the output either.
    void ForgetUnknownAxes() {
        const AxisPosition& position = Reader_->State().Position;
        for (int a = 0; a < 3; ++a) {
            if (!position.Known[a]) {
                WrittenKnown_[a] = false;
            }
            LastStart_[a] = position.Value[a];
        }
    }

    static long double RoundedAsWritten(long double value) {
        long double rounded = value;
        ReadGCodeDecimal(FormatFixed(value, 4), rounded);
        return rounded;
    }

    void PassVerbatim(std::string_view text) {
        EmitComment("( Passed along unchanged: moves the machine its own way )");
        Emit(text);
    }

    void PassAlong() {
        ParsedLine& line = Line_;
        if (line.NInUse) {
            RenumberCounter_ += 2;
            line.N = RenumberCounter_;
        }
        if (SkewActive_) {
            SkewParsedLine(line, Settings_.SkewSine);
        }
        if (line.NInUse) {
            EmitComment(SkewActive_ ? "( Passed along with only skew+renumbering )"
                                    : "( Passed along with renumbering )");
        } else {
            EmitComment(SkewActive_ ? "( Passed along with only skewing )"
                                    : "( Passed along with no changes )");
        }
        EmitLine();
    }

    // The rebuilt line goes straight into the output: this runs for every step.
    void EmitLine() {
        AppendRebuiltLine(Line_, Result_.Output.Text);
        Result_.Output.EndLine();
    }

    const RunSettings& Settings_;
    StepBuffers& Steps_;
    const ProgramLines SourceLines_;
    const SegmentTable& Segments_;
    const std::vector<bool>& Selected_;
    const ModelRegistry& Model_;
    const ProgressCallback& Progress_;
    ArcTurnCache ArcTurns_;  // before Context_, which points at it
    const InterpolationContext Context_;
    const HeightMap* const Map_;  // the registry's height map, or null
    const bool WarpAgainWithMap_;
    const bool SkewActive_;
    const bool MultiPass_;

    WarpResult Result_;
    ParsedLine Line_;                             // one record reused for every line
    std::optional<ProgramReader> Reader_;         // the source's modal state as the run reads it
    std::optional<ProgramCheckTally> Tally_;      // the check, when the run makes it as it reads
    MotionMode OutputMotion_ = MotionMode::None;  // the motion mode the output has left the machine in
    std::array<long double, 3> Written_{};        // where the output has taken each axis (skewed X)
    std::array<bool, 3> WrittenKnown_{};
    std::array<long double, 3> LastStart_{};  // the source position before the current line
    long double OutputCycleStartZ_ = 0.0L;    // the output's Z where the current run of holes began
    bool OutputCycleStartZKnown_ = false;
    std::string MoveComment_;  // the latest move comment of the current pass
    // 64-bit: a long run with many passes hands out more than 2^31 line numbers.
    std::int64_t RenumberCounter_ = kFirstLineNumber;
    int LinesSinceProgress_ = 1;
    int PassIndex_ = 1;
    long double PassScale_ = 1.0L;
    double LinesRead_ = 0.0;
    double LinesTotal_ = 0.0;
    ClearanceCheck Clearance_;    // sees every move the run leaves at its own depth
    std::int32_t LineIndex_ = 0;  // the source line being read
};

}  // namespace

int WarpEngine::StepThreadsFor(const ModelRegistry& model) const {
    const HeightMap* map = model.AttachedHeightMap();
    // A triangulation's answer on a shared edge may differ in its last bit with the triangle the
    // walk comes from, which depends on the thread's previous query: one thread keeps it the same.
    if (map != nullptr && map->Surface().AnswersDependOnQueryOrder()) {
        return 1;
    }
    if (Threads > 0) {
        return Threads;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxDefaultStepThreads));
}

WarpResult WarpEngine::Run(ProgramLines sourceLines, const SegmentTable& segments,
                           const std::vector<bool>& selected, const ModelRegistry& model,
                           const ProgressCallback& progress) {
    StepWorkers workers(StepThreadsFor(model));
    const HeightMap* map = model.AttachedHeightMap();
    if (map == nullptr) {
        return WarpRun(Settings, Steps_, sourceLines, segments, selected, model, progress, false, workers)
            .Execute(Sink, StopRequested, std::nullopt, CheckWhileRunning);
    }
    // The map is converted into the program's units, which only the check of the program knows;
    // the run then takes that check rather than making it again.
    ProgramCheckReport check = CheckProgram(sourceLines, segments, StopRequested);
    ModelRegistry converted = model;
    converted.AttachHeightMap(map->ForProgramUnits(check.Units));
    return WarpRun(Settings, Steps_, sourceLines, segments, selected, converted, progress, WarpAgainWithMap,
                   workers)
        .Execute(Sink, StopRequested, std::move(check), false);
}

std::string MapReportText(const MapReport& report) {
    std::string text = "Height map corrections from ";
    AppendFixed(text, report.LowestCorrection, 4);
    text += " to ";
    AppendFixed(text, report.HighestCorrection, 4);
    text += "; warped Z from ";
    AppendFixed(text, report.LowestWarpedZ, 4);
    text += " to ";
    AppendFixed(text, report.HighestWarpedZ, 4);
    return text;
}

std::string ProgressStatusText(const RunProgress& progress) {
    std::string text = "Pass : ";
    AppendInt(text, progress.PassIndex);
    text += " Processing Source Line : ";
    AppendInt(text, progress.LineIndex);
    text += " : ";
    text += progress.MoveComment;
    return text;
}

}  // namespace velmora
