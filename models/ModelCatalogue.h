#pragma once
// The catalogue of the warp models: one row per model, in slot order, with its name, its parameter
// names, its defaults and its surface, unprepared.
//
// Adding a model is adding its row here, and its surface type in a file of its own (a value with
// `void Prepare(const TParamValues&)` and `long double Evaluate(x, y, z) const`, see
// SurfaceModel.h); the slot count, the registry's records and surfaces and the dispatch to the
// model all follow from the rows. Defaults are extended precision in G-code units; an empty
// parameter name marks an index the model does not use, and its default is 0.

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "models/EllipticalDome.h"
#include "models/HeightMapModel.h"
#include "models/ModelInfo.h"
#include "models/PlaneModel.h"
#include "models/ScaleShiftModel.h"
#include "models/ShapeModels.h"

namespace velmora {

template <typename Surface>
struct TCatalogueRow {
    std::string_view Name;
    std::array<std::string_view, kParamCount> Labels;
    TParamValues Defaults;
    Surface Model;
};

// Rows of name, parameter names, defaults and surface. The dome keeps dZ at index 4 and N at
// index 5, one place earlier than the shape models.
// clang-format off
inline constexpr std::tuple kCatalogue{
    TCatalogueRow<ScaleShiftModel>{
        "Scale & Shift",
        {"Z Scale factor", "Z Shift"},
        {1.0L, 0.0L},
        ScaleShiftModel{}},
    TCatalogueRow<ShapeModel>{
        "Elliptical Roundover",
        {"X centre", "Y centre", "X Radius", "Y Radius", "Border Width", "dZ", "N"},
        {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L},
        ShapeModel{{.Ramp = ShapeRamp::Elliptical, .Profile = ShapeProfile::Roundover}}},
    TCatalogueRow<ShapeModel>{
        "Elliptical Edgeover",
        {"X centre", "Y centre", "X Radius", "Y Radius", "Border Width", "dZ"},
        {0.0L, 0.0L, 2.0L, 2.0L, 1.0L, 1.0L},
        ShapeModel{{.Ramp = ShapeRamp::Elliptical, .Profile = ShapeProfile::Edgeover}}},
    TCatalogueRow<EllipticalDome>{
        "Elliptical Dome",
        {"X centre", "Y centre", "X Radius", "Y Radius", "dZ", "N"},
        {0.0L, 0.0L, 5.0L, 5.0L, 1.0L, 1.0L},
        EllipticalDome{}},
    TCatalogueRow<ShapeModel>{
        "Elliptical Frame",
        {"X centre", "Y centre", "X Radius", "Y Radius", "Border Width", "dZ", "N"},
        {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L},
        ShapeModel{{.Ramp = ShapeRamp::Elliptical, .Profile = ShapeProfile::Frame}}},
    TCatalogueRow<PlaneModel>{
        "Plane 1",
        {"X on plane", "Y on plane", "Z on plane", "Slope along X", "Slope along Y", "dZ"},
        {0.0L, 0.0L, 0.0L, 0.5L, 0.5L, 1.0L},
        PlaneModel{}},
    TCatalogueRow<ShapeModel>{
        "Rectangular Roundover",
        {"X centre", "Y centre", "Half Width in X", "Half Height in Y", "Border Width", "dZ", "N"},
        {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L},
        ShapeModel{{.Ramp = ShapeRamp::Rectangular, .Profile = ShapeProfile::Roundover,
                    .SizesAsMagnitudes = false, .MaxN = 100.0}}},
    TCatalogueRow<ShapeModel>{
        "Rectangular Edgeover",
        {"X centre", "Y centre", "Half Width in X", "Half Height in Y", "Border Width", "dZ"},
        {0.0L, 0.0L, 2.0L, 2.0L, 1.0L, 1.0L},
        ShapeModel{{.Ramp = ShapeRamp::Rectangular, .Profile = ShapeProfile::Edgeover}}},
    TCatalogueRow<ShapeModel>{
        "Rectangular Frame",
        {"X centre", "Y centre", "Half Width in X", "Half Height in Y", "Border Width", "dZ", "N"},
        {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L},
        ShapeModel{{.Ramp = ShapeRamp::Rectangular, .Profile = ShapeProfile::Frame}}},
    TCatalogueRow<HeightMapModel>{
        "Height Map",
        {},
        {},
        HeightMapModel{}},
};
// clang-format on

inline constexpr int kModelCount = static_cast<int>(std::tuple_size_v<decltype(kCatalogue)>);

// A row without its surface: what listings, the window's labels and the registry's records read.
struct TCatalogueEntry {
    std::string_view Name;
    std::array<std::string_view, kParamCount> Labels;
    TParamValues Defaults;
};

inline constexpr std::array<TCatalogueEntry, kModelCount> kCatalogueEntries = std::apply(
    [](const auto&... row) {
        return std::array<TCatalogueEntry, kModelCount>{
            TCatalogueEntry{row.Name, row.Labels, row.Defaults}...};
    },
    kCatalogue);

// The entry of slot 0 to kModelCount - 1.
constexpr const TCatalogueEntry& CatalogueEntry(int slot) {
    return kCatalogueEntries[static_cast<std::size_t>(slot)];
}

// The slot of the row with exactly this name, or -1.
constexpr int CatalogueSlot(std::string_view name) {
    for (int slot = 0; slot < kModelCount; ++slot) {
        if (CatalogueEntry(slot).Name == name) {
            return slot;
        }
    }
    return -1;
}

// The slots that code outside the catalogue names: the window opens on the dome, and tests pick
// these. A model needs a constant here only when code must name it.
inline constexpr int kScaleShiftSlot = CatalogueSlot("Scale & Shift");
inline constexpr int kEllipticalRoundoverSlot = CatalogueSlot("Elliptical Roundover");
inline constexpr int kEllipticalDomeSlot = CatalogueSlot("Elliptical Dome");
inline constexpr int kPlaneSlot = CatalogueSlot("Plane 1");
inline constexpr int kHeightMapSlot = CatalogueSlot("Height Map");
static_assert(kScaleShiftSlot >= 0 && kEllipticalRoundoverSlot >= 0 && kEllipticalDomeSlot >= 0 &&
              kPlaneSlot >= 0 && kHeightMapSlot >= 0);

}  // namespace velmora
