#include "engine/ArcTurnCache.h"

#include <cmath>
#include <functional>

namespace velmora {

bool ArcTurnKey::operator==(const ArcTurnKey& other) const {
    // NaN equals nothing, so an arc of NaN angles is never found: it is computed every time.
    return StartAngle == other.StartAngle && StepAngle == other.StepAngle &&
           std::signbit(StartAngle) == std::signbit(other.StartAngle) &&
           std::signbit(StepAngle) == std::signbit(other.StepAngle) && Clockwise == other.Clockwise &&
           Steps == other.Steps;
}

namespace {

// The library's hash of a long double converts it to an integer, which NaN and infinity cannot
// be; they all go to one slot, where their keys never match anyway.
std::size_t HashOf(long double value) {
    return std::isfinite(value) ? std::hash<long double>{}(value) : 0;
}

}  // namespace

std::size_t ArcTurnCache::SlotOf(const ArcTurnKey& key) {
    std::size_t h = HashOf(key.StartAngle);
    h = h * 31 + HashOf(key.StepAngle);
    h = h * 31 + static_cast<std::size_t>(key.Steps) * 2 + (key.Clockwise ? 1 : 0);
    return h % kSlots;
}

const ArcTurn* ArcTurnCache::Find(const ArcTurnKey& key) const {
    const Slot* slot = Slots_[SlotOf(key)].get();
    return slot != nullptr && slot->Kept && slot->Turn.Key == key ? &slot->Turn : nullptr;
}

ArcTurn* ArcTurnCache::Claim(const ArcTurnKey& key) {
    std::unique_ptr<Slot>& slot = Slots_[SlotOf(key)];
    if (slot == nullptr) {
        slot = std::make_unique<Slot>();
    }
    if (!(slot->Noted == key)) {
        slot->Noted = key;
        return nullptr;
    }
    slot->Kept = false;
    slot->Turn.Key = key;
    const auto size = static_cast<std::size_t>(key.Steps > 0 ? key.Steps + 1 : 1);
    slot->Turn.Cos.resize(size);
    slot->Turn.Sin.resize(size);
    return &slot->Turn;
}

void ArcTurnCache::Keep(const ArcTurn& turn) {
    Slot* slot = Slots_[SlotOf(turn.Key)].get();
    if (slot != nullptr && &slot->Turn == &turn) {
        slot->Kept = true;
    }
}

}  // namespace velmora
