#include "engine/WarpEngine.h"

#include <cmath>

#include "engine/ArcInterpolator.h"
#include "engine/LinearInterpolator.h"
#include "engine/RunHeader.h"
#include "engine/Skew.h"
#include "gcode/LineCodec.h"
#include "util/NumberFormat.h"

namespace velmora {
namespace {

constexpr int kFirstLineNumber = 10;        // raised by 2 before each use: the first is 12
constexpr int kLinesPerProgressReport = 1000;  // reports come after 999 source lines

const char* const kLinearMoveLabel = "< Linear move >";
const char* const kCWArcLabel = "< CW Arc >";
const char* const kCCWArcLabel = "< CCW Arc >";
const char* const kNotWarpedLabel = "<Z Over Warp Threshold : NotWarped>";

// The state of one run: what the segments, passes and lines share while the run lasts.
class WarpRun {
public:
    WarpRun(WarpEngine& engine, StepBuffers& steps, const std::vector<std::string>& sourceLines,
            const SegmentTable& segments, const std::vector<bool>& selected,
            const ModelRegistry& model, const ProgressCallback& progress)
        : Engine_(engine),
          Settings_(engine.Settings),
          Steps_(steps),
          SourceLines_(sourceLines),
          Segments_(segments),
          Selected_(selected),
          Model_(model),
          Progress_(progress),
          Context_{Settings_.XYAccuracy, Settings_.WarpThreshold, model},
          SkewActive_(Settings_.SkewActive()),
          MultiPass_(Settings_.MultiPass()) {}

    WarpResult Execute() {
        AppendRunHeader(Result_.Output, Model_.GetModelInfo(), Settings_);
        Result_.MinWarpedZ = 1000.0L;
        LinesTotal_ = CountLinesToRead();
        for (std::size_t number = 1; number <= Segments_.size() && !Result_.Aborted; ++number) {
            if (Segments_[number - 1].Valid) {
                RunSegmentPasses(number);
            }
        }
        return std::move(Result_);
    }

private:
    int RoughingPasses() const { return static_cast<int>(std::trunc(Settings_.Passes)); }
    bool FinishingPassDue() const {
        return Settings_.Passes - std::trunc(Settings_.Passes) > 0.005L;
    }

    // An estimate of the source lines the run reads, for the progress fraction.
    double CountLinesToRead() const {
        const int passes = RoughingPasses() + (FinishingPassDue() ? 1 : 0);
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
        bool finishingPassDue = FinishingPassDue();
        EmitComment("( *** New Segment Start ********* )");
        const int roughingPasses = RoughingPasses();
        for (PassIndex_ = 1; PassIndex_ <= roughingPasses; ++PassIndex_) {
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
            WarpSegment(number);
        }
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
            ParseGCodeLine(text, Line_);
            ++LinesSinceProgress_;
            ++LinesRead_;
            if (WarpLine(text, selected)) {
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

    // Treats the parsed line; gives true when the line was handed to an interpolator.
    bool WarpLine(std::string_view text, bool selected) {
        ParsedLine& line = Line_;
        const bool isMove = line.XInUse || line.YInUse || line.ZInUse;
        if (!line.XInUse) {
            line.X = Engine_.LastX;
        }
        if (!line.YInUse) {
            line.Y = Engine_.LastY;
        }
        if (!line.ZInUse) {
            line.Z = Engine_.LastZ;
        }
        if (!isMove) {
            PassAlong();
            return false;
        }

        const long double lastX = Engine_.LastX;
        const long double lastY = Engine_.LastY;
        const long double lastZ = Engine_.LastZ;
        const bool reachesThreshold =
            line.Z <= Settings_.WarpThreshold || lastZ <= Settings_.WarpThreshold;
        const bool arc = line.GInUse && (line.G == 2 || line.G == 3);
        const bool clockwise = line.G == 2;
        bool interpolated = false;
        int count = 0;
        const char* label = kNotWarpedLabel;

        if (arc && (reachesThreshold || SkewActive_)) {
            // Above the threshold an arc is still cut into steps while skewing: a sheared circle
            // is no arc any more. Such steps keep their helical depth and do not count as moves.
            const bool warpable = reachesThreshold && selected;
            auto* const interpolate = clockwise ? &WarpCWArc : &WarpCCWArc;
            count = interpolate(Steps_, Context_, warpable, lastX, lastY, lastZ, line.X, line.Y, line.Z,
                                line.I, line.J, PassScale_);
            line.G = 1;
            line.IInUse = false;
            line.JInUse = false;
            // Both coordinates change along an arc, so every step names both.
            line.XInUse = true;
            line.YInUse = true;
            if (reachesThreshold) {
                label = clockwise ? kCWArcLabel : kCCWArcLabel;
                interpolated = true;
            }
        } else if (reachesThreshold) {
            count = WarpLinearMove(Steps_, Context_, selected, lastX, lastY, lastZ, line.X, line.Y,
                                   line.Z, PassScale_);
            label = kLinearMoveLabel;
            interpolated = true;
        } else {
            Steps_.StepX[1] = line.X;
            Steps_.StepY[1] = line.Y;
            Steps_.StepZ[1] = line.Z;
            count = 1;
        }

        line.ZInUse = true;
        MoveComment_ = "( ";
        MoveComment_ += text;
        MoveComment_ += " in ";
        AppendInt(MoveComment_, count);
        MoveComment_ += " steps ";
        MoveComment_ += label;
        MoveComment_ += " )";
        EmitComment(MoveComment_);

        Engine_.LastX = static_cast<double>(line.X);
        Engine_.LastY = static_cast<double>(line.Y);
        Engine_.LastZ = static_cast<double>(line.Z);

        for (int s = 1; s <= count; ++s) {
            RenumberCounter_ += 2;
            line.N = RenumberCounter_;
            line.X = Steps_.StepX[s];
            line.Y = Steps_.StepY[s];
            line.Z = Steps_.StepZ[s];
            if (line.Z < Result_.MinWarpedZ) {
                Result_.MinWarpedZ = line.Z;
            }
            // The skew comes after the depth: the model sees the unskewed position.
            if (SkewActive_) {
                SkewParsedLine(line, Settings_.SkewSine);
            }
            EmitLine();
            line.FInUse = false;  // the feed is written on the first step only
        }
        return interpolated;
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

    WarpEngine& Engine_;
    const RunSettings& Settings_;
    StepBuffers& Steps_;
    const std::vector<std::string>& SourceLines_;
    const SegmentTable& Segments_;
    const std::vector<bool>& Selected_;
    const ModelRegistry& Model_;
    const ProgressCallback& Progress_;
    const InterpolationContext Context_;
    const bool SkewActive_;
    const bool MultiPass_;

    WarpResult Result_;
    ParsedLine Line_;          // one record reused for every line
    std::string MoveComment_;  // the latest move comment of the current pass
    int RenumberCounter_ = kFirstLineNumber;
    int LinesSinceProgress_ = 1;
    int PassIndex_ = 1;
    long double PassScale_ = 1.0L;
    double LinesRead_ = 0.0;
    double LinesTotal_ = 0.0;
};

}  // namespace

WarpResult WarpEngine::Run(const std::vector<std::string>& sourceLines, const SegmentTable& segments,
                           const std::vector<bool>& selected, const ModelRegistry& model,
                           const ProgressCallback& progress) {
    return WarpRun(*this, Steps_, sourceLines, segments, selected, model, progress).Execute();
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
