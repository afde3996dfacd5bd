/*
 * Keeps the models' names, parameter labels and default values in a constant table and hands out a
 * row by its slot. A row's position is its slot, so moving a row changes which model a slot number
 * means. Labels and defaults pair up by index: in "Plane 1", index 3 is "Slope along X" with 0.5.
 * Indices a row leaves out get an empty label and 0.
 */
#include "models/ModelCatalogue.h"

namespace velmora {

namespace {

// The dome keeps dZ at index 4 and N at index 5, one place earlier than the shape models.
constexpr std::array<TCatalogueEntry, kModelCount> kCatalogue{{
    {"Scale & Shift", {"Z Scale factor", "Z Shift"}, {1.0L, 0.0L}},
    {"Elliptical Roundover",
     {"X centre", "Y centre", "X Radius", "Y Radius", "Border Width", "dZ", "N"},
     {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L}},
    {"Elliptical Edgeover",
     {"X centre", "Y centre", "X Radius", "Y Radius", "Border Width", "dZ"},
     {0.0L, 0.0L, 2.0L, 2.0L, 1.0L, 1.0L}},
    {"Elliptical Dome",
     {"X centre", "Y centre", "X Radius", "Y Radius", "dZ", "N"},
     {0.0L, 0.0L, 5.0L, 5.0L, 1.0L, 1.0L}},
    {"Elliptical Frame",
     {"X centre", "Y centre", "X Radius", "Y Radius", "Border Width", "dZ", "N"},
     {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L}},
    {"Plane 1",
     {"X on plane", "Y on plane", "Z on plane", "Slope along X", "Slope along Y", "dZ"},
     {0.0L, 0.0L, 0.0L, 0.5L, 0.5L, 1.0L}},
    {"Rectangular Roundover",
     {"X centre", "Y centre", "Half Width in X", "Half Height in Y", "Border Width", "dZ", "N"},
     {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L}},
    {"Rectangular Edgeover",
     {"X centre", "Y centre", "Half Width in X", "Half Height in Y", "Border Width", "dZ"},
     {0.0L, 0.0L, 2.0L, 2.0L, 1.0L, 1.0L}},
    {"Rectangular Frame",
     {"X centre", "Y centre", "Half Width in X", "Half Height in Y", "Border Width", "dZ", "N"},
     {0.0L, 0.0L, 2.0L, 3.0L, 1.0L, 1.0L, 1.0L}},
}};

}  // namespace

// The slot is not checked, so it must lie within the table. The reference stays valid for the
// whole run.
const TCatalogueEntry& CatalogueEntry(int slot) {
    return kCatalogue[static_cast<std::size_t>(slot)];
}

}  // namespace velmora
