#pragma once
// The fixed catalogue of the nine warp models: slot numbers, names, parameter names and defaults.
//
// The registry registers these at start-up and never again; afterwards the values live in the
// registry's slots. Defaults are extended precision in G-code units; an empty parameter name marks
// an index the model does not use, and its default is 0.

#include <array>
#include <string_view>

#include "models/ModelInfo.h"

namespace velmora {

enum ModelSlot : int {
    kScaleShiftSlot = 0,
    kEllipticalRoundoverSlot = 1,
    kEllipticalEdgeoverSlot = 2,
    kEllipticalDomeSlot = 3,
    kEllipticalFrameSlot = 4,
    kPlaneSlot = 5,
    kRectangularRoundoverSlot = 6,
    kRectangularEdgeoverSlot = 7,
    kRectangularFrameSlot = 8,
};

struct TCatalogueEntry {
    std::string_view Name;
    std::array<std::string_view, kParamCount> Labels;
    TParamValues Defaults;
};

// The entry of slot 0 to 8.
const TCatalogueEntry& CatalogueEntry(int slot);

}  // namespace velmora
