#pragma once
// The table of the nine warp models and the current model.
//
// A registry is built with the nine models registered in catalogue order with their defaults, and
// slot 0 current. Callers show a model with SelectModel + GetModelInfo, write edited values back
// and prepare the surface with PrepareModel, then ask EvaluateModel for warped depths as often as
// they like. EvaluateModel returns the warped Z itself (not an offset), in extended precision, and
// neither allocates nor changes anything; the registry never reports an error: out-of-range slots
// are ignored and out-of-range parameters are clamped in the working copy only, so the slots keep
// the values as entered. Before the first PrepareModel, EvaluateModel gives a finite depth of no
// particular meaning. Single-threaded: nothing here is guarded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "models/EllipticalDome.h"
#include "models/ModelInfo.h"
#include "models/PlaneModel.h"
#include "models/ShapeModels.h"

namespace velmora {

class ModelRegistry {
  public:
    // Registers the nine models with their names, parameter names and defaults; slot 0 is current.
    ModelRegistry();

    // Makes slot index current when it is 0 to 8; any larger index is ignored. Prepares nothing.
    void SelectModel(std::uint8_t index);
    int CurrentModel() const { return CurrentModel_; }

    // A full copy of the current slot, with its values as entered.
    TModelInfo GetModelInfo() const;
    // Any slot, for listings; slot must be 0 to 8.
    const TModelInfo& Slot(int slot) const { return ModelTable_[static_cast<std::size_t>(slot)]; }

    // Stores info into the current slot, copies its values into the working parameters, and runs
    // the current model's prepare step (clamps and working constants).
    void PrepareModel(const TModelInfo& info);

    // The warped depth of the current model at (x, y) for the depth z.
    long double EvaluateModel(long double x, long double y, long double z) const;

    // The slot of the model with this exact name, or -1.
    int FindModel(const std::string& name) const;

    // Used by the constructor only: the names and the defaults of one slot. A slot outside 0 to 8
    // is ignored.
    void RegisterModelNames(int slot, const std::string& name, const std::string& fileLabel,
                            const TLabelSet& labels);
    void RegisterModelDefaults(int slot, const TParamValues& values);

  private:
    std::array<TModelInfo, kModelCount> ModelTable_;
    int CurrentModel_ = 0;
    TParamValues WorkParams_{};
    // Each model keeps its own working constants; preparing one never touches another's.
    ShapeModel EllipticalRoundover_{{ShapeRamp::Elliptical, ShapeProfile::Roundover}};
    ShapeModel EllipticalEdgeover_{{ShapeRamp::Elliptical, ShapeProfile::Edgeover}};
    ShapeModel EllipticalFrame_{{ShapeRamp::Elliptical, ShapeProfile::Frame}};
    ShapeModel RectangularRoundover_{{ShapeRamp::Rectangular, ShapeProfile::Roundover, false, 100.0}};
    ShapeModel RectangularEdgeover_{{ShapeRamp::Rectangular, ShapeProfile::Edgeover}};
    ShapeModel RectangularFrame_{{ShapeRamp::Rectangular, ShapeProfile::Frame}};
    EllipticalDome Dome_;
    PlaneModel Plane_;
};

}  // namespace velmora
