/*
 * Writes a random G-code program by keeping track of a machine as it goes. ProgramWriter draws the
 * style of the text once, then writes segments made of weighted random blocks; the blocks turn
 * moves into words, hand them to Emit and record where the tool now stands. The state held at the
 * end of the class (position, known axes, motion, plane, distance mode) decides which words a line
 * needs and which may be left out, so it has to change together with the lines. The draws share
 * one seeded stream: adding, dropping or moving one changes what follows for a given seed.
 */
#include "RandomProgram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "DecimalGrid.h"
#include "RandomArc.h"
#include "SeededRandom.h"
#include "gcode/ModalState.h"
#include "util/NumberFormat.h"

namespace velmora::test {
namespace {

// MotionWord gives no word for None and Cycle: after G80 there is no motion to carry on, and
// WriteCycle writes G81 or G83 itself.
enum class Motion { None, Rapid, Linear, Clockwise, CounterClockwise, Cycle };
// RandomArcForm casts an index from 0 to 2 to this type, so the order has to match its table of
// feature flags.
enum class ArcForm { Centre, Radius, WholeCircle };

constexpr char kAxisLetters[3] = {'X', 'Y', 'Z'};
constexpr char kOffsetLetters[3] = {'I', 'J', 'K'};

// One writer makes one program, since Write hands its lines away. MotionWord and the Set functions
// change the modal state as they give a word, so that word has to reach Emit or the state and the
// text part ways.
class ProgramWriter {
  public:
    // Keeps references to the options, which have to outlive the writer.
    explicit ProgramWriter(const RandomProgramOptions& options)
        : Options_(options), Features_(options.Features), Random_(options.Seed) {
        Decimals_ = static_cast<int>(Random_.Whole(3, 5));
        Numbered_ = Random_.Chance(0.2L);
        Compact_ = Random_.Chance(0.05L);
        DropLeadingZero_ = Random_.Chance(0.25L);
        TwoDigitCodes_ = Random_.Chance(0.2L);
        // On the thousandth grid, so that 3 decimals, the fewest a program uses, write it exactly.
        SafeZ_ = Rounded(options.SafeZ, 3);
    }

    // Adds segments until the drawn target is reached, and at least one. No block starts once
    // lastStart lines are written: 176 with the default MaxLines of 200, 16 with the smallest
    // limit of 40.
    std::vector<std::string> Write() {
        const std::size_t most = std::max<std::size_t>(Options_.MaxLines, 40);
        const std::size_t least = std::min(Options_.MinLines, most);
        const std::size_t target = static_cast<std::size_t>(
            Random_.Whole(static_cast<std::int64_t>(least), static_cast<std::int64_t>(most)));
        // A block takes at most about 16 lines and a segment's end 3: room is kept for both.
        const std::size_t lastStart = most > 24 ? most - 24 : 0;
        if (Random_.Chance(0.1L)) {
            Lines_.push_back("%");
        }
        for (int segment = 1; Lines_.size() < target || segment == 1; ++segment) {
            OpenSegment(segment);
            const int blocks = static_cast<int>(Random_.Whole(1, 4));
            for (int b = 0; b < blocks && Lines_.size() < lastStart; ++b) {
                WriteBlock();
            }
            while (Lines_.size() < least && Lines_.size() < lastStart) {
                WriteBlock();
            }
            CloseSegment();
            // With a target above lastStart, the loop would otherwise go on opening segments that
            // have no block in them.
            if (Lines_.size() >= lastStart) {
                break;
            }
        }
        if (Random_.Chance(0.5L)) {
            Emit({"M5"});
            Emit({"M30"});
        }
        // Lines_ is a member, so a plain return would copy it.
        return std::move(Lines_);
    }

  private:
    // --- Numbers ---

    // Most numbers take the program's decimals; some take 3, 4 or 5 of their own.
    int NumberDecimals() { return Random_.Chance(0.75L) ? Decimals_ : static_cast<int>(Random_.Whole(3, 5)); }

    // A value from lo to hi on the grid of `decimals`, its last digit mostly not 0.
    Fixed RandomFixed(long double lo, long double hi, int decimals) {
        const Fixed step = GridStep(decimals);
        // n counts grid steps. Rounding the lower bound up and the upper one down keeps n * step
        // within lo to hi: with 3 decimals, -2.5 to -0.05 gives n from -2500 to -50. The range has
        // to hold at least one grid point.
        const Fixed first = static_cast<Fixed>(std::ceil(lo * kFixedUnit / static_cast<long double>(step)));
        const Fixed last = static_cast<Fixed>(std::floor(hi * kFixedUnit / static_cast<long double>(step)));
        Fixed n = Random_.Whole(first, last);
        // n = -1200 (-1.2) mostly becomes -1199 (-1.199). The test against last keeps the extra
        // step inside the range.
        if (n % 10 == 0 && n < last && Random_.Chance(0.9L)) {
            ++n;
        }
        return n * step;
    }

    // A value finer than the program's decimals gets as many as it needs, so that the text names
    // the same point as Position_: half of 3.333 is written 1.6665 even in a program of 3
    // decimals.
    std::string Text(Fixed value) {
        std::string text = FormatFixed(Real(value), std::max(Decimals_, DecimalsNeeded(value)));
        if (DropLeadingZero_) {
            const std::size_t zero = text[0] == '-' ? 1 : 0;
            // Matches a lone zero before the point: 0.25 becomes .25 and -0.5 becomes -.5, while
            // 10.5 keeps its zero.
            if (text.compare(zero, 2, "0.") == 0) {
                text.erase(zero, 1);
            }
        }
        return text;
    }

    std::string Word(char letter, Fixed value) { return letter + Text(value); }

    // --- Lines ---

    void Emit(std::vector<std::string> words) {
        std::string line;
        // Numbers run N10, N20 and so on. The % line and the segment comments go straight into
        // Lines_ and take none.
        if (Numbered_) {
            LineNumber_ += 10;
            line = "N";
            AppendInt(line, LineNumber_);
        }
        for (const std::string& word : words) {
            // MotionWord gives an empty word for a motion left out; it must not leave a stray
            // space.
            if (word.empty()) {
                continue;
            }
            if (!line.empty() && !Compact_) {
                line += ' ';
            }
            line += word;
        }
        if (Random_.Chance(0.03L)) {
            line += " ; note";
        }
        Lines_.push_back(line);
    }

    // Codes from 10 up read the same in both styles, so callers may write those as plain text.
    std::string Code(int code) {
        std::string text = "G";
        if (TwoDigitCodes_ && code < 10) {
            text += '0';
        }
        AppendInt(text, code);
        return text;
    }

    // The motion word a move needs, or none when the machine is in that motion already and the
    // program leaves it out.
    std::string MotionWord(Motion wanted) {
        // With G1 in force, a further cut is written G1 X7 or just X7, half and half. The draw
        // comes last, so it is made only where the word may be dropped. A cycle in force matches
        // no straight move or arc, so the word that ends it is always written.
        const bool modal = Features_.ModalMotion && wanted == Motion_ && wanted != Motion::None &&
                           wanted != Motion::Cycle && Random_.Chance(0.5L);
        Motion_ = wanted;
        if (modal) {
            return "";
        }
        switch (wanted) {
            case Motion::Rapid:
                return Code(0);
            case Motion::Linear:
                return Code(1);
            case Motion::Clockwise:
                return Code(2);
            case Motion::CounterClockwise:
                return Code(3);
            default:
                return "";
        }
    }

    // The word that takes an axis to `to`: absolute, or as an increment in G91.
    std::string AxisWord(int axis, Fixed to) {
        // With the tool at 2.5, a target of 4 gives 1.5 in G91 and 4 in G90. Position_ has to hold
        // the old place still, and in G91 the axis has to be known, or the increment would start
        // from a stale value.
        return Word(kAxisLetters[axis], Incremental_ ? to - Position_[axis] : to);
    }

    void MoveTo(int axis, Fixed to) {
        Position_[axis] = to;
        Known_[axis] = true;
    }

    bool AllKnown() const { return Known_[0] && Known_[1] && Known_[2]; }

    // A straight move naming the given axes; feed on the first cut of a run.
    void Straight(Motion motion, const std::array<bool, 3>& named, const std::array<Fixed, 3>& to) {
        std::vector<std::string> words{MotionWord(motion)};
        for (int a = 0; a < 3; ++a) {
            if (named[a]) {
                words.push_back(AxisWord(a, to[a]));
            }
        }
        // About three cuts in ten carry a feed, from F50 to F1500 in steps of 50, wherever they
        // stand in a run.
        if (motion == Motion::Linear && Random_.Chance(0.3L)) {
            std::string feed = "F";
            AppendInt(feed, Random_.Whole(1, 30) * 50);
            words.push_back(feed);
        }
        Emit(std::move(words));
        // Comes after the words are built, since increments count from the old position. An axis
        // not named keeps its place, whatever `to` holds for it.
        for (int a = 0; a < 3; ++a) {
            if (named[a]) {
                MoveTo(a, to[a]);
            }
        }
        // In G91 the words give a distance and not a place, so a pending need for absolute X and Y
        // stays.
        if (named[kAxisX] && named[kAxisY] && !Incremental_) {
            NeedXY_ = false;
        }
    }

    // The zeros for X and Y are not read, as those axes are not named.
    void StraightZ(Motion motion, Fixed z) { Straight(motion, {false, false, true}, {0, 0, z}); }

    void StraightXY(Motion motion, Fixed x, Fixed y) { Straight(motion, {true, true, false}, {x, y, 0}); }

    // Serves for Y as well as for X.
    Fixed RandomX() { return RandomFixed(-25.0L, 25.0L, NumberDecimals()); }

    // --- Modal words ---

    void SetIncremental(bool incremental, std::vector<std::string>& words) {
        if (incremental != Incremental_) {
            words.push_back(incremental ? Code(91) : Code(90));
            // Incremental_ still holds the old mode here, so this is the way back from G91 to G90.
            if (Incremental_) {
                NeedXY_ = true;  // a later pass may have come here another way: absolute X, Y first
            }
            Incremental_ = incremental;
        }
    }

    void SetPlane(ArcPlane plane, std::vector<std::string>& words) {
        if (plane != Plane_) {
            words.push_back(plane == ArcPlane::XY ? Code(17) : plane == ArcPlane::ZX ? Code(18) : Code(19));
            Plane_ = plane;
        }
    }

    void SetAbsoluteCentres(bool absolute, std::vector<std::string>& words) {
        // G90.1 and G91.1 govern I, J and K alone, apart from G90 and G91.
        if (absolute != AbsoluteCentres_) {
            words.push_back(absolute ? "G90.1" : "G91.1");
            AbsoluteCentres_ = absolute;
        }
    }

    // Modal words on a line of their own.
    template <typename Set, typename Value>
    void ModalLine(Set set, Value value) {
        // `set` points to one of the Set members above. It adds no word when the machine is in
        // that mode already, and then no line is written.
        std::vector<std::string> words;
        (this->*set)(value, words);
        if (!words.empty()) {
            Emit(std::move(words));
        }
    }

    // --- Segments ---

    void OpenSegment(int number) {
        static const char* const kNames[] = {"Pocket", "Profile", "Engrave", "Contour", "Drill", "Facing"};
        std::string comment = "(";
        comment += kNames[Random_.Whole(0, 5)];
        comment += ' ';
        AppendInt(comment, number);
        comment += Random_.Chance(0.5L) ? ")" : " - roughing )";
        Lines_.push_back(comment);
        if (number == 1) {
            WritePreamble();
        }
        // The segment's first move: straight, up to the safe height.
        StraightZ(Random_.Chance(0.8L) ? Motion::Rapid : Motion::Linear, SafeZ_);
    }

    void WritePreamble() {
        ProgramUnits units = Options_.Units;
        if (units == ProgramUnits::Random) {
            // 1 to 3 are the enumerators after Random. Unstated writes no units word; the choice
            // affects that word alone and does not scale the numbers.
            units = static_cast<ProgramUnits>(Random_.Whole(1, 3));
        }
        std::vector<std::string> words;
        if (units == ProgramUnits::Millimetres) {
            words.push_back("G21");
        } else if (units == ProgramUnits::Inches) {
            words.push_back("G20");
        }
        if (Random_.Chance(0.5L)) {
            words.insert(words.end(), {Code(90), "G17", "G40", "G49", "G80", "G94"});
            // G80 ends any motion mode, so the next move has to write its own word.
            Motion_ = Motion::None;
        }
        if (!words.empty()) {
            Emit(std::move(words));
        }
    }

    void CloseSegment() {
        StraightZ(Random_.Chance(0.7L) ? Motion::Rapid : Motion::Linear, SafeZ_);
        // Now and then an arc at the safe height, so that the next segment starts in arc mode.
        if (Features_.Arcs && AllKnown() && (Incremental_ || !NeedXY_) && Random_.Chance(0.15L)) {
            // An arc in G18 or G19 would leave the safe height, where the segment has to end.
            ModalLine(&ProgramWriter::SetPlane, ArcPlane::XY);
            WriteArc(ArcForm::Centre, false);
        }
    }

    // --- Blocks: each starts and ends with every axis known ---

    void WriteBlock() {
        if (!AllKnown()) {
            Position();  // the program's first move over X and Y
        }
        // The kinds of block, weighted: a cut, a ramp, arcs, an incremental stretch, a cycle, a
        // machine move, a tool change.
        const bool enabled[] = {true,
                                Features_.Ramps,
                                Features_.Arcs || Features_.RadiusArcs || Features_.WholeCircles,
                                Features_.Incremental,
                                Features_.CannedCycles,
                                Features_.MachineMoves,
                                Features_.ToolChanges};
        // With every kind on, the weights add up to 19. A pick of 8 passes the cut (8 - 4 = 4) and
        // the ramp (4 - 3 = 1) and falls in the arcs (1 < 5). A kind that is off adds nothing to
        // the total and takes nothing from the pick, so the others keep their proportions.
        constexpr int kWeights[] = {4, 3, 5, 3, 2, 1, 1};
        int total = 0;
        for (std::size_t k = 0; k < std::size(enabled); ++k) {
            total += enabled[k] ? kWeights[k] : 0;
        }
        int pick = static_cast<int>(Random_.Whole(0, total - 1));
        int chosen = 0;  // the cut, always enabled, should the weights not add up
        for (std::size_t k = 0; k < std::size(enabled); ++k) {
            if (enabled[k] && pick < kWeights[k]) {
                chosen = static_cast<int>(k);
                break;
            }
            pick -= enabled[k] ? kWeights[k] : 0;
        }
        switch (chosen) {
            case 1:
                WriteRamp();
                break;
            case 2:
                WriteArcs();
                break;
            case 3:
                WriteIncremental();
                break;
            case 4:
                WriteCycle();
                break;
            case 5:
                WriteMachineMove();
                break;
            case 6:
                WriteToolChange();
                break;
            default:
                WriteCut();
                break;
        }
    }

    // Over to a new place at the current height, naming X and Y.
    void Position() { StraightXY(Motion::Rapid, RandomX(), RandomX()); }

    // Ends at depth: the heights here, ramps included, stay between -2.5 and -0.05, so the next
    // block starts below Z0.
    void WriteCut() {
        Position();
        StraightZ(Motion::Linear, RandomFixed(-2.5L, -0.05L, NumberDecimals()));
        const int moves = static_cast<int>(Random_.Whole(2, 6));
        for (int k = 0; k < moves; ++k) {
            const bool ramp = Random_.Chance(0.25L);
            const Fixed z = ramp ? RandomFixed(-2.5L, -0.05L, NumberDecimals()) : Position_[kAxisZ];
            // A Y that is drawn but not named has no effect, as Straight leaves that axis where it
            // was.
            Straight(Motion::Linear, {true, Random_.Chance(0.85L), ramp}, {RandomX(), RandomX(), z});
        }
    }

    // Straight moves down across the threshold and up again: G1 Z-1, G1 X10 Z1...
    void WriteRamp() {
        Position();
        StraightZ(Motion::Linear, RandomFixed(-1.5L, -0.05L, NumberDecimals()));
        const int crossings = static_cast<int>(Random_.Whole(1, 3));
        // k = 0 and 2 go up and k = 1 goes down, so one or three crossings end above Z0 and two
        // end below it. The ranges leave out the heights within 0.05 of zero, so that each move
        // does cross.
        for (int k = 0; k < crossings; ++k) {
            const bool up = k % 2 == 0;
            const Fixed z = up ? RandomFixed(0.05L, 1.5L, NumberDecimals())
                               : RandomFixed(-1.5L, -0.05L, NumberDecimals());
            Straight(Motion::Linear, {true, Random_.Chance(0.6L), true}, {RandomX(), RandomX(), z});
        }
    }

    // Draws again until it hits a form that is on, which makes those forms equally likely. With
    // all three off it would not end, so callers check that first.
    ArcForm RandomArcForm() {
        const bool forms[] = {Features_.Arcs, Features_.RadiusArcs, Features_.WholeCircles};
        for (;;) {
            const int k = static_cast<int>(Random_.Whole(0, 2));
            if (forms[k]) {
                return static_cast<ArcForm>(k);
            }
        }
    }

    void WriteArcs() {
        const ArcPlane plane = Features_.OtherPlanes && Random_.Chance(0.35L)
                                   ? (Random_.Chance(0.5L) ? ArcPlane::ZX : ArcPlane::YZ)
                                   : ArcPlane::XY;
        Position();
        StraightZ(Motion::Linear, RandomFixed(-2.0L, -0.05L, NumberDecimals()));
        // WriteIncremental goes back to G91.1 before it turns G91 on; with this test, no arc is
        // written with absolute centres in G91.
        if (Features_.AbsoluteCentres && !Incremental_ && Random_.Chance(0.25L)) {
            ModalLine(&ProgramWriter::SetAbsoluteCentres, true);
        }
        ModalLine(&ProgramWriter::SetPlane, plane);
        const int arcs = static_cast<int>(Random_.Whole(1, 4));
        for (int k = 0; k < arcs; ++k) {
            WriteArc(RandomArcForm(), Features_.Helices && Random_.Chance(0.3L));
        }
        // Where G90.1 is kept, later arc blocks run in it too, until one of them or an incremental
        // stretch ends it.
        if (AbsoluteCentres_ && Random_.Chance(0.6L)) {
            ModalLine(&ProgramWriter::SetAbsoluteCentres, false);
        }
    }

    // A G91 stretch of straight moves and arcs; G90 comes back, or runs on into what follows.
    void WriteIncremental() {
        std::vector<std::string> words;
        SetAbsoluteCentres(false, words);  // an absolute centre would not move with the tool
        SetIncremental(true, words);
        if (!words.empty()) {
            Emit(std::move(words));
        }
        const int moves = static_cast<int>(Random_.Whole(2, 5));
        for (int k = 0; k < moves; ++k) {
            if ((Features_.Arcs || Features_.RadiusArcs || Features_.WholeCircles) && Random_.Chance(0.4L)) {
                WriteArc(RandomArcForm(), Features_.Helices && Random_.Chance(0.3L));
            } else {
                const Fixed step = RandomFixed(-10.0L, 10.0L, NumberDecimals());
                const Fixed z =
                    Random_.Chance(0.3L) ? RandomFixed(-2.5L, 1.5L, NumberDecimals()) : Position_[kAxisZ];
                // X goes by `step` and Y the other way by half of it, which may need one decimal
                // more. `z` is a target height like the other two values; AxisWord makes the
                // increments.
                Straight(Motion::Linear, {true, Random_.Chance(0.7L), z != Position_[kAxisZ]},
                         {Position_[kAxisX] + step, Position_[kAxisY] - step / 2, z});
            }
        }
        // The way back sets NeedXY_, so an arc that follows in G90 first gets a move naming X and
        // Y.
        if (Random_.Chance(0.7L)) {
            ModalLine(&ProgramWriter::SetIncremental, false);
        }
    }

    // A run of holes: G98/G99 G81/G83 with Z and R on the first, more holes as axis words alone.
    void WriteCycle() {
        std::vector<std::string> words;
        // The holes are written as plain targets and not through AxisWord, so G90 has to be in
        // force.
        SetIncremental(false, words);
        SetPlane(ArcPlane::XY, words);
        if (!words.empty()) {
            Emit(std::move(words));
        }
        // Gives G98 another height to go back to. SafeZ has to be 1 or more for the range to hold
        // a value.
        if (Random_.Chance(0.5L)) {
            StraightZ(Motion::Rapid, RandomFixed(1.0L, Real(SafeZ_), 3));
        }
        const bool peck = Random_.Chance(0.4L);
        const bool toR = Random_.Chance(0.5L);
        // The highest bottom is -0.1 and the lowest retract 0.3, so R stays above Z even when a
        // later hole changes just one of them.
        Fixed bottom = RandomFixed(-3.0L, -0.1L, NumberDecimals());
        Fixed retract = RandomFixed(0.3L, 2.5L, NumberDecimals());
        const Fixed startZ = Position_[kAxisZ];
        const int holes = static_cast<int>(Random_.Whole(1, 5));
        for (int k = 0; k < holes; ++k) {
            words.clear();
            if (k == 0) {
                // A change of mode has to be written; the mode in force is repeated half the time.
                if (toR != RetractToR_ || Random_.Chance(0.5L)) {
                    words.push_back(toR ? "G99" : "G98");
                }
                words.push_back(peck ? "G83" : "G81");
                Motion_ = Motion::Cycle;
            }
            const Fixed x = RandomX();
            const Fixed y = RandomX();
            words.push_back(Word('X', x));
            // Here and for Z and R below, a value that differs from the last hole's has to be
            // written, while one the machine holds already is repeated at random.
            if (k == 0 || y != Position_[kAxisY] || Random_.Chance(0.7L)) {
                words.push_back(Word('Y', y));
            }
            if (k > 0 && Random_.Chance(0.25L)) {
                bottom = RandomFixed(-3.0L, -0.1L, NumberDecimals());
            }
            if (k > 0 && Random_.Chance(0.2L)) {
                retract = RandomFixed(0.3L, 2.5L, NumberDecimals());
            }
            if (k == 0 || bottom != CycleZ_ || Random_.Chance(0.2L)) {
                words.push_back(Word('Z', bottom));
            }
            if (k == 0 || retract != CycleR_ || Random_.Chance(0.2L)) {
                words.push_back(Word('R', retract));
            }
            if (k == 0 && peck) {
                // Appended, not `"Q" + Text(...)`: GCC 12 at -O3 takes that for an overlapping copy.
                std::string peckWord = "Q";
                peckWord += Text(RandomFixed(0.2L, 1.0L, 3));
                words.push_back(std::move(peckWord));
            }
            if (k == 0) {
                words.push_back("F100");
            }
            Emit(std::move(words));
            CycleZ_ = bottom;
            CycleR_ = retract;
            RetractToR_ = toR;
            Position_[kAxisX] = x;
            Position_[kAxisY] = y;
            // From a start at 5 with R at 1.2, G99 leaves the tool at 1.2 and G98 at 5. From a
            // start at -1.5, below R, both leave it at 1.2.
            Position_[kAxisZ] = toR ? retract : std::max(startZ, retract);
        }
        // The first hole named both X and Y, in G90.
        NeedXY_ = false;
        if (Random_.Chance(0.8L)) {
            Emit({"G80"});
            Motion_ = Motion::None;
        } else {
            // Ends the cycle without G80: MotionWord does not leave out G0 after a cycle.
            StraightZ(Motion::Rapid, SafeZ_);
        }
    }

    // Homing, machine coordinates or a coordinate offset, and the moves that find the work again.
    void WriteMachineMove() {
        // Axes are about to become unknown, and an increment cannot be worked out from an unknown
        // place.
        ModalLine(&ProgramWriter::SetIncremental, false);
        switch (Random_.Whole(0, 2)) {
            case 0:
                if (Random_.Chance(0.5L)) {
                    Emit({"G28"});
                } else {
                    // Written past SetIncremental, as the two lines cancel out and Incremental_
                    // stays false.
                    Emit({Code(91), "G28", "Z0"});
                    Emit({Code(90)});
                }
                // X and Y count as lost too, even when the line homes Z alone.
                Known_ = {false, false, false};
                break;
            case 1:
                Emit({"G53", Code(0), "Z0"});
                // G53 holds for its own line, but the G0 on it stays in force.
                Motion_ = Motion::Rapid;
                Known_[kAxisZ] = false;
                break;
            default:
                Emit({"G92", Word('X', RandomX()), Word('Y', RandomX())});
                Known_[kAxisX] = Known_[kAxisY] = false;
                if (Random_.Chance(0.5L)) {
                    StraightXY(Motion::Rapid, RandomX(), RandomX());
                    Emit({"G92.1"});
                    // Dropping the offset shifts the coordinates again, so the move just written
                    // no longer tells where the tool is.
                    Known_ = {false, false, false};
                }
                break;
        }
        NeedXY_ = NeedXY_ || !Known_[kAxisX] || !Known_[kAxisY];
        // Z comes back before the move over X and Y or after it, so that both orders turn up.
        // Either way all three axes are known at the end, as the next block expects.
        if (!Known_[kAxisZ] && Random_.Chance(0.5L)) {
            StraightZ(Motion::Rapid, SafeZ_);
        }
        if (!Known_[kAxisX] || !Known_[kAxisY] || Random_.Chance(0.3L)) {
            StraightXY(Motion::Rapid, RandomX(), RandomX());
        }
        if (!Known_[kAxisZ]) {
            StraightZ(Motion::Rapid, SafeZ_);
        }
    }

    void WriteToolChange() {
        ModalLine(&ProgramWriter::SetIncremental, false);
        // Up with the old tool first; the same height is written again at the end because the new
        // length makes the old Z stale.
        StraightZ(Motion::Rapid, SafeZ_);
        const std::int64_t tool = Random_.Whole(1, 9);
        std::string t = "T";
        AppendInt(t, tool);
        std::string h = "H";
        AppendInt(h, tool);
        Emit({t, "M6"});
        Emit({"G43", h});
        Known_[kAxisZ] = false;  // Z now names the new tool's tip
        if (Random_.Chance(0.5L)) {
            Emit({"M3", "S12000"});
        }
        StraightZ(Motion::Rapid, SafeZ_);
    }

    // --- Arcs ---

    // One arc in the current plane from where the tool is (support/RandomArc.h), with a helix's
    // axis across moving now and then.
    void WriteArc(ArcForm form, bool helix) {
        // An arc is worked out from Position_, so in G90 a pending need for X and Y is settled
        // first. In G91 its words are increments, and the shape is the same wherever it starts.
        if (NeedXY_ && !Incremental_) {
            Position();
        }
        const PlaneAxes axes = AxesOf(Plane_);
        const int decimals = NumberDecimals();
        const bool clockwise = Random_.Chance(0.5L);
        ArcShape arc;
        bool haveArc = false;
        // After 100 spoiled draws the arc is given up: no line is written for it and the modal
        // state stays as it was.
        for (int attempt = 0; attempt < 100 && !haveArc; ++attempt) {
            haveArc = form == ArcForm::Radius ? DrawRadiusArc(Random_, Position_, Plane_, decimals, arc)
                                              : DrawCentreArc(Random_, Position_, Plane_, decimals,
                                                              form == ArcForm::WholeCircle, arc);
        }
        if (!haveArc) {
            return;
        }
        std::array<Fixed, 3>& end = arc.End;
        const std::array<Fixed, 3>& offset = arc.Offset;
        if (helix) {
            end[axes.W] = Position_[axes.W] + RandomFixed(-1.5L, 1.5L, decimals);
        }

        // Asked for only once an arc is drawn, because MotionWord changes Motion_ at once.
        std::vector<std::string> words{MotionWord(clockwise ? Motion::Clockwise : Motion::CounterClockwise)};
        const bool whole = form == ArcForm::WholeCircle;
        // A whole circle names no end (G2 J1), only the axis across (a helix), the plane's axes as
        // they stand, or all three; other arcs may leave out a word that does not change.
        const int wholeWords = static_cast<int>(Random_.Whole(helix ? 1 : 0, 3));
        // For a whole circle without a helix, 0 and 1 name no axis, 2 the plane's two and 3 all
        // three. With a helix, 1 names the axis across alone, 2 and 3 all three. In other arcs an
        // axis that changes is always named.
        for (const int a : {kAxisX, kAxisY, kAxisZ}) {
            const bool inPlane = a != axes.W;
            bool named = false;
            if (whole) {
                named = inPlane ? wholeWords >= 2 : (helix || wholeWords == 3);
            } else {
                named = end[a] != Position_[a] || (inPlane && Random_.Chance(0.5L)) || Random_.Chance(0.1L);
            }
            if (named) {
                words.push_back(AxisWord(a, end[a]));
            }
        }
        if (form == ArcForm::Radius) {
            // A negative R asks for the way round that is more than half a circle.
            words.push_back(Word('R', Random_.Chance(0.3L) ? -arc.Radius : arc.Radius));
        } else {
            for (const int a : {axes.U, axes.V}) {
                // From X10 with the centre 3 to the left, G91.1 gives I-3 and G90.1 gives I7. A
                // zero offset may go unwritten in G91.1, but in G90.1 zero is a place like any
                // other, so both words are written.
                const Fixed value = AbsoluteCentres_ ? Position_[a] + offset[a] : offset[a];
                if (AbsoluteCentres_ || offset[a] != 0 || Random_.Chance(0.3L)) {
                    words.push_back(Word(kOffsetLetters[a], value));
                }
            }
            if (!AbsoluteCentres_ && offset[axes.U] == 0 && offset[axes.V] == 0) {
                return;  // cannot happen: the radius is at least 0.3
            }
        }
        Emit(std::move(words));
        // The rounded end, as written, so that the next line starts where the machine stands and
        // no error builds up.
        Position_ = end;
    }

    const RandomProgramOptions& Options_;
    const RandomProgramFeatures& Features_;
    SeededRandom Random_;
    std::vector<std::string> Lines_;

    // How the program writes.
    int Decimals_ = 4;
    bool Numbered_ = false;
    bool Compact_ = false;
    bool DropLeadingZero_ = false;
    bool TwoDigitCodes_ = false;
    std::int64_t LineNumber_ = 0;
    Fixed SafeZ_ = 0;

    // What the machine holds after the lines so far.
    std::array<Fixed, 3> Position_{};
    // Where false, the axis's value in Position_ is stale and must not feed an increment or an
    // arc.
    std::array<bool, 3> Known_{};
    bool NeedXY_ = true;  // the next arc in G90 needs a move that names X and Y first
    Motion Motion_ = Motion::None;
    ArcPlane Plane_ = ArcPlane::XY;
    bool Incremental_ = false;
    bool AbsoluteCentres_ = false;
    bool RetractToR_ = false;
    // Z and R of the hole before, read from the second hole of a run on, so that a new run does
    // not depend on an old one.
    Fixed CycleZ_ = 0;
    Fixed CycleR_ = 0;
};

}  // namespace

std::vector<std::string> MakeRandomProgram(const RandomProgramOptions& options) {
    return ProgramWriter(options).Write();
}

}  // namespace velmora::test
