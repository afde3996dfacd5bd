#pragma once
// The cosines and sines of the angles recent arcs' steps turned through, kept for the arcs after.
//
// Step j of an arc lies at the angle a0 + j·δ (a0 - j·δ clockwise), whatever the arc's centre,
// radius or depth. Arcs with the same start angle, step angle, direction and step count therefore
// turn through the very same angles: the holes of a pattern, a contour cut again at each depth, the
// turns of a helix. Their cosines and sines are found here instead of computed again; a found value
// is the one the same computation gave before, to the bit.
//
// A run keeps up to kSlots tables, each in the slot its key hashes to. An arc whose key is new to
// its slot is only noted there: programs whose arcs never repeat pay no more than that. The next
// arc with that key fills the slot's table, in place of whatever table was there, and the arcs
// after it find the table. A table is found only once Keep has been called for it: an arc stopped
// part-way (a failed write, an abort) leaves no table behind. One thread at a time calls Find,
// Claim and Keep; while an arc is cut, several may write its table's distinct entries.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

struct ArcTurnKey {
    long double StartAngle = 0.0L;
    long double StepAngle = 0.0L;
    bool Clockwise = false;
    int Steps = 0;

    // Equal values and equal signs: -0 and +0 give sines of opposite sign.
    bool operator==(const ArcTurnKey& other) const;
};

// The cosine and sine of step j's angle at Cos[j] and Sin[j], j = 1 .. Key.Steps.
struct ArcTurn {
    ArcTurnKey Key;
    std::vector<long double> Cos;
    std::vector<long double> Sin;
};

class ArcTurnCache {
  public:
    static constexpr std::size_t kSlots = 64;

    // The kept table of this key, or null.
    const ArcTurn* Find(const ArcTurnKey& key) const;
    // For an arc with this key and no kept table: null where the key is new to its slot (it is
    // noted), else a table sized for its steps for the caller to fill, not found until kept.
    ArcTurn* Claim(const ArcTurnKey& key);
    // The claimed table is complete: later arcs with its key find it.
    void Keep(const ArcTurn& turn);

  private:
    struct Slot {
        ArcTurnKey Noted;  // the last key met in the slot
        ArcTurn Turn;
        bool Kept = false;
    };
    static std::size_t SlotOf(const ArcTurnKey& key);

    std::array<std::unique_ptr<Slot>, kSlots> Slots_;
};

}  // namespace velmora
