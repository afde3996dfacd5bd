#include "models/ModelRegistry.h"

#include "models/ModelCatalogue.h"

namespace velmora {

namespace {

bool IsSlot(int slot) {
    return slot >= 0 && slot < kModelCount;
}

}  // namespace

ModelRegistry::ModelRegistry() {
    // All names first, then all defaults, each in slot order.
    for (int slot = 0; slot < kModelCount; ++slot) {
        const TCatalogueEntry& entry = CatalogueEntry(slot);
        TLabelSet labels;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            labels[k] = std::string(entry.Labels[k]);
        }
        RegisterModelNames(slot, std::string(entry.Name), std::string(), labels);
    }
    for (int slot = 0; slot < kModelCount; ++slot) {
        RegisterModelDefaults(slot, CatalogueEntry(slot).Defaults);
    }
}

void ModelRegistry::SelectModel(std::uint8_t index) {
    if (index < kModelCount) {
        CurrentModel_ = index;
    }
}

TModelInfo ModelRegistry::GetModelInfo() const {
    return Slot(CurrentModel_);
}

void ModelRegistry::PrepareModel(const TModelInfo& info) {
    // The record is stored unclamped; only the working copy is clamped below.
    ModelTable_[static_cast<std::size_t>(CurrentModel_)] = info;
    WorkParams_ = info.Params;
    switch (CurrentModel_) {
        case kScaleShiftSlot:
            break;  // free factor and shift: nothing to clamp or derive
        case kEllipticalRoundoverSlot:
            EllipticalRoundover_.Prepare(WorkParams_);
            break;
        case kEllipticalEdgeoverSlot:
            EllipticalEdgeover_.Prepare(WorkParams_);
            break;
        case kEllipticalDomeSlot:
            Dome_.Prepare(WorkParams_);
            break;
        case kEllipticalFrameSlot:
            EllipticalFrame_.Prepare(WorkParams_);
            break;
        case kPlaneSlot:
            Plane_.Prepare(WorkParams_);
            break;
        case kRectangularRoundoverSlot:
            RectangularRoundover_.Prepare(WorkParams_);
            break;
        case kRectangularEdgeoverSlot:
            RectangularEdgeover_.Prepare(WorkParams_);
            break;
        case kRectangularFrameSlot:
            RectangularFrame_.Prepare(WorkParams_);
            break;
    }
}

long double ModelRegistry::EvaluateModel(long double x, long double y, long double z) const {
    switch (CurrentModel_) {
        case kScaleShiftSlot:
            return z * WorkParams_[0] + WorkParams_[1];
        case kEllipticalRoundoverSlot:
            return EllipticalRoundover_.Evaluate(WorkParams_, x, y, z);
        case kEllipticalEdgeoverSlot:
            return EllipticalEdgeover_.Evaluate(WorkParams_, x, y, z);
        case kEllipticalDomeSlot:
            return Dome_.Evaluate(WorkParams_, x, y, z);
        case kEllipticalFrameSlot:
            return EllipticalFrame_.Evaluate(WorkParams_, x, y, z);
        case kPlaneSlot:
            return Plane_.Evaluate(WorkParams_, x, y, z);
        case kRectangularRoundoverSlot:
            return RectangularRoundover_.Evaluate(WorkParams_, x, y, z);
        case kRectangularEdgeoverSlot:
            return RectangularEdgeover_.Evaluate(WorkParams_, x, y, z);
        case kRectangularFrameSlot:
            return RectangularFrame_.Evaluate(WorkParams_, x, y, z);
    }
    return z;
}

int ModelRegistry::FindModel(const std::string& name) const {
    for (int slot = 0; slot < kModelCount; ++slot) {
        if (Slot(slot).Name == name) {
            return slot;
        }
    }
    return -1;
}

void ModelRegistry::RegisterModelNames(int slot, const std::string& name, const std::string& fileLabel,
                                       const TLabelSet& labels) {
    if (!IsSlot(slot)) {
        return;
    }
    TModelInfo& info = ModelTable_[static_cast<std::size_t>(slot)];
    info.Name = name;
    info.FileLabel = fileLabel;
    info.Labels = labels;
}

void ModelRegistry::RegisterModelDefaults(int slot, const TParamValues& values) {
    if (!IsSlot(slot)) {
        return;
    }
    ModelTable_[static_cast<std::size_t>(slot)].Params = values;
}

}  // namespace velmora
