#pragma once
// The table of the warp models of the catalogue and the current model.
//
// A registry is built with every model of the catalogue registered in catalogue order with its
// defaults, and slot 0 current. Callers show a model with SelectModel + GetModelInfo, write edited
// values back and prepare the surface with PrepareModel, then ask EvaluateModel for warped depths
// as often as they like. EvaluateModel returns the warped Z itself (not an offset), in extended
// precision, and neither allocates nor changes anything; the registry never reports an error:
// out-of-range slots are ignored and out-of-range parameters are clamped in the surface's own copy
// only, so the slots keep the values as entered. Each slot keeps its own prepared surface: neither
// selecting nor preparing another slot changes it. Before a slot's first PrepareModel,
// EvaluateModel gives a finite depth of no particular meaning. Single-threaded: nothing here is
// guarded.
//
// A height map may be attached (AttachHeightMap): EvaluateModel then adds the map's correction at
// (x, y) to the current model's warped Z, whatever the model, so that every caller (the
// interpolators, the clearance check, the profile chart, the path checks of the tests) sees the
// same surface. Copies of the registry share the map's immutable surface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "heightmap/HeightMap.h"
#include "models/ModelCatalogue.h"
#include "models/ModelInfo.h"
#include "models/SurfaceModel.h"

namespace velmora {

class ModelRegistry {
  public:
    // Registers every model with its name, parameter names and defaults; slot 0 is current.
    ModelRegistry();

    // Makes slot index current when it is below kModelCount; any larger index is ignored.
    // Prepares nothing.
    void SelectModel(std::uint8_t index);
    int CurrentModel() const { return CurrentModel_; }

    // A full copy of the current slot, with its values as entered.
    TModelInfo GetModelInfo() const;
    // Any slot, for listings; slot must be 0 to kModelCount - 1.
    const TModelInfo& Slot(int slot) const { return ModelTable_[static_cast<std::size_t>(slot)]; }

    // Stores info into the current slot and prepares the slot's surface from its values (clamps and
    // working constants).
    void PrepareModel(const TModelInfo& info);

    // The warped depth of the current model at (x, y) for the depth z.
    long double EvaluateModel(long double x, long double y, long double z) const;

    // Applies the map after the model from now on; nullopt takes it away.
    void AttachHeightMap(std::optional<HeightMap> map) { Map_ = std::move(map); }
    // The attached map, or null.
    const HeightMap* AttachedHeightMap() const { return Map_ ? &*Map_ : nullptr; }

    // The slot of the model with this exact name, or -1.
    int FindModel(const std::string& name) const;

    // Used by the constructor only: the names and the defaults of one slot. A slot outside 0 to
    // kModelCount - 1 is ignored.
    void RegisterModelNames(int slot, const std::string& name, const TLabelSet& labels);
    void RegisterModelDefaults(int slot, const TParamValues& values);

  private:
    std::array<TModelInfo, kModelCount> ModelTable_;
    std::array<SurfaceModel, kModelCount> Surfaces_ = CatalogueSurfaces();
    int CurrentModel_ = 0;
    std::optional<HeightMap> Map_;
};

}  // namespace velmora
