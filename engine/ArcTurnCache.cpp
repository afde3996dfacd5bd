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

std::size_t ArcTurnCache::SlotOf(const ArcTurnKey& key) {
    const std::hash<long double> hash;
    std::size_t h = hash(key.StartAngle);
    h = h * 31 + hash(key.StepAngle);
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
