/*
 * Keeps one record and one surface per slot, both addressed by the same index, with CurrentModel_
 * choosing the pair that GetModelInfo, PrepareModel and EvaluateModel work on. Construction fills
 * the records only; a surface receives its values when PrepareModel hands them over. Evaluation
 * dispatches on the type of the slot's surface and then applies the attached map.
 */
#include "models/ModelRegistry.h"

#include <variant>

namespace velmora {

namespace {

bool IsSlot(int slot) {
    return slot >= 0 && slot < kModelCount;
}

}  // namespace

ModelRegistry::ModelRegistry() {
    for (int slot = 0; slot < kModelCount; ++slot) {
        const TCatalogueEntry& entry = CatalogueEntry(slot);
        TLabelSet labels;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            labels[k] = std::string(entry.Labels[k]);
        }
        RegisterModelNames(slot, std::string(entry.Name), labels);
        RegisterModelDefaults(slot, entry.Defaults);
    }
}

void ModelRegistry::SelectModel(std::uint8_t index) {
    // The index is unsigned, so this one test keeps CurrentModel_ inside the table, which the
    // unchecked indexing in the other methods relies on.
    if (index < kModelCount) {
        CurrentModel_ = index;
    }
}

TModelInfo ModelRegistry::GetModelInfo() const {
    return Slot(CurrentModel_);
}

void ModelRegistry::PrepareModel(const TModelInfo& info) {
    const auto slot = static_cast<std::size_t>(CurrentModel_);
    // The record is stored unclamped; only the surface's own copy is clamped.
    ModelTable_[slot] = info;
    std::visit([this, slot](auto& surface) { surface.Prepare(ModelTable_[slot].Params); }, Surfaces_[slot]);
}

long double ModelRegistry::EvaluateModel(long double x, long double y, long double z) const {
    const long double warped =
        std::visit([&x, &y, &z](const auto& surface) { return surface.Evaluate(x, y, z); },
                   Surfaces_[static_cast<std::size_t>(CurrentModel_)]);
    // Correction is given x and y but not z, so at one point it shifts every depth equally.
    return Map_ ? warped + Map_->Correction(x, y) : warped;
}

int ModelRegistry::FindModel(const std::string& name) const {
    for (int slot = 0; slot < kModelCount; ++slot) {
        if (Slot(slot).Name == name) {
            return slot;
        }
    }
    // No name was equal; among duplicates the loop returns the lowest slot.
    return -1;
}

void ModelRegistry::RegisterModelNames(int slot, const std::string& name, const TLabelSet& labels) {
    if (!IsSlot(slot)) {
        return;
    }
    TModelInfo& info = ModelTable_[static_cast<std::size_t>(slot)];
    info.Name = name;
    info.Labels = labels;
}

void ModelRegistry::RegisterModelDefaults(int slot, const TParamValues& values) {
    if (!IsSlot(slot)) {
        return;
    }
    ModelTable_[static_cast<std::size_t>(slot)].Params = values;
}

}  // namespace velmora
