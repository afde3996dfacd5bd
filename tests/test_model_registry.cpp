// The model registry: the table filled at start-up, the current model, and how values are stored,
// prepared and kept per slot.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "models/ModelRegistry.h"

namespace velmora {
namespace {

class ModelRegistryTest : public ::testing::Test {
  protected:
    // Selects slot, writes its values back with one parameter changed, and prepares it.
    void PrepareWith(std::uint8_t slot, int index, long double value) {
        Registry.SelectModel(slot);
        TModelInfo info = Registry.GetModelInfo();
        info.Params[static_cast<std::size_t>(index)] = value;
        Registry.PrepareModel(info);
    }

    ModelRegistry Registry;
};

TEST_F(ModelRegistryTest, StartsWithScaleAndShiftCurrent) {
    EXPECT_EQ(Registry.CurrentModel(), 0);
    EXPECT_EQ(Registry.GetModelInfo().Name, "Scale & Shift");
}

TEST_F(ModelRegistryTest, ModelsAreRegisteredInCatalogueOrder) {
    const std::vector<std::string> names = {"Scale & Shift",         "Elliptical Roundover",
                                            "Elliptical Edgeover",   "Elliptical Dome",
                                            "Elliptical Frame",      "Plane 1",
                                            "Rectangular Roundover", "Rectangular Edgeover",
                                            "Rectangular Frame",     "Height Map"};
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kModelCount));
    for (int slot = 0; slot < kModelCount; ++slot) {
        SCOPED_TRACE(slot);
        Registry.SelectModel(static_cast<std::uint8_t>(slot));
        EXPECT_EQ(Registry.CurrentModel(), slot);
        EXPECT_EQ(Registry.GetModelInfo().Name, names[static_cast<std::size_t>(slot)]);
        EXPECT_EQ(Registry.FindModel(names[static_cast<std::size_t>(slot)]), slot);
    }
    EXPECT_EQ(Registry.FindModel("Plane 2"), -1);
    EXPECT_EQ(Registry.FindModel("plane 1"), -1);
}

TEST_F(ModelRegistryTest, PlaneRecordAtStartUp) {
    Registry.SelectModel(5);
    const TModelInfo info = Registry.GetModelInfo();
    EXPECT_EQ(info.Name, "Plane 1");
    const TParamValues params = {0.0L, 0.0L, 0.0L, 0.5L, 0.5L, 1.0L, 0.0L, 0.0L, 0.0L, 0.0L};
    EXPECT_EQ(info.Params, params);
    const TLabelSet labels = {
        "X on plane", "Y on plane", "Z on plane", "Slope along X", "Slope along Y", "dZ", "", "", "", ""};
    EXPECT_EQ(info.Labels, labels);
}

// The dome keeps dZ and N one index earlier than the shape models.
TEST_F(ModelRegistryTest, DomeKeepsHeightAndExponentOnePlaceEarlier) {
    Registry.SelectModel(3);
    const TModelInfo dome = Registry.GetModelInfo();
    EXPECT_EQ(dome.Labels[4], "dZ");
    EXPECT_EQ(dome.Labels[5], "N");
    EXPECT_EQ(dome.Labels[6], "");
    Registry.SelectModel(1);
    const TModelInfo roundover = Registry.GetModelInfo();
    EXPECT_EQ(roundover.Labels[5], "dZ");
    EXPECT_EQ(roundover.Labels[6], "N");
}

// Indices 7 to 9 are unused, and an unused index defaults to 0.
TEST_F(ModelRegistryTest, UnusedParametersAreNamelessAndZero) {
    for (int slot = 0; slot < kModelCount; ++slot) {
        const TModelInfo& info = Registry.Slot(slot);
        SCOPED_TRACE(info.Name);
        for (std::size_t k = 0; k < info.Labels.size(); ++k) {
            if (k >= 7) {
                EXPECT_EQ(info.Labels[k], "") << "index " << k;
            }
            if (info.Labels[k].empty()) {
                EXPECT_EQ(info.Params[k], 0.0L) << "index " << k;
            }
        }
    }
}

TEST_F(ModelRegistryTest, OutOfRangeSelectionIsIgnored) {
    for (const std::uint8_t index :
         {std::uint8_t{kModelCount}, std::uint8_t{kModelCount + 1}, std::uint8_t{128}, std::uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(index));
        Registry.SelectModel(4);
        Registry.SelectModel(index);
        EXPECT_EQ(Registry.CurrentModel(), 4);
        EXPECT_EQ(Registry.GetModelInfo().Name, "Elliptical Frame");
    }
    Registry.SelectModel(kModelCount - 1);
    EXPECT_EQ(Registry.CurrentModel(), kModelCount - 1);
}

// The slot keeps the value as entered; only the surface uses the clamped magnitude.
TEST_F(ModelRegistryTest, ClampedValueIsKeptAsEntered) {
    PrepareWith(1, 2, -4.0L);
    EXPECT_EQ(Registry.GetModelInfo().Params[2], -4.0L);
    const long double withNegative = Registry.EvaluateModel(4.5L, 0, 0);

    PrepareWith(1, 2, 4.0L);
    EXPECT_EQ(Registry.EvaluateModel(4.5L, 0, 0), withNegative);
    EXPECT_NEAR(static_cast<double>(withNegative), -0.292893, 5e-7);  // halfway across the band
}

TEST_F(ModelRegistryTest, ValuesStayWithTheirSlot) {
    PrepareWith(1, 5, 2.5L);
    PrepareWith(3, 4, -0.75L);
    Registry.SelectModel(1);
    EXPECT_EQ(Registry.GetModelInfo().Params[5], 2.5L);
    Registry.SelectModel(3);
    EXPECT_EQ(Registry.GetModelInfo().Params[4], -0.75L);
    // Untouched slots still hold their defaults.
    Registry.SelectModel(2);
    EXPECT_EQ(Registry.GetModelInfo().Params[5], 1.0L);
}

// The whole record is stored, names included, and GetModelInfo hands out an independent copy.
TEST_F(ModelRegistryTest, PrepareStoresTheWholeRecord) {
    Registry.SelectModel(7);
    TModelInfo info = Registry.GetModelInfo();
    info.Name = "Bevel";
    info.Labels[9] = "Spare";
    Registry.PrepareModel(info);

    TModelInfo copy = Registry.GetModelInfo();
    EXPECT_EQ(copy.Name, "Bevel");
    EXPECT_EQ(copy.Labels[9], "Spare");
    EXPECT_EQ(copy.Labels[0], "X centre");
    EXPECT_EQ(Registry.FindModel("Bevel"), 7);

    copy.Name = "Changed";
    copy.Params[0] = 99.0L;
    EXPECT_EQ(Registry.GetModelInfo().Name, "Bevel");
    EXPECT_EQ(Registry.GetModelInfo().Params[0], 0.0L);
}

// Selecting prepares nothing: leaving a prepared model and returning to it without preparing keeps
// the surface prepared before, not the slot's defaults.
TEST_F(ModelRegistryTest, SelectionLeavesThePreparedSurface) {
    PrepareWith(6, 5, 3.0L);
    const long double before = Registry.EvaluateModel(10, 0, 0);
    EXPECT_EQ(before, -3.0L);
    Registry.SelectModel(2);
    Registry.SelectModel(6);
    EXPECT_EQ(Registry.EvaluateModel(10, 0, 0), before);
}

// Each slot keeps its own prepared surface: preparing another model in between, with values that
// would make a different surface of this one, leaves it as it was.
TEST_F(ModelRegistryTest, PreparingAnotherSlotLeavesThePreparedSurface) {
    PrepareWith(6, 5, 3.0L);
    const long double before = Registry.EvaluateModel(10, 0, 0);
    PrepareWith(3, 4, 0.25L);
    Registry.SelectModel(6);
    EXPECT_EQ(Registry.EvaluateModel(10, 0, 0), before);
}

TEST_F(ModelRegistryTest, ScaleAndShiftDefaultsLeaveEveryDepth) {
    Registry.SelectModel(0);
    Registry.PrepareModel(Registry.GetModelInfo());
    for (const long double x : {-1e4L, -2.5L, 0.0L, 3.0L, 7777.125L}) {
        for (const long double y : {-3.0L, 0.0L, 0.1L, 1e4L}) {
            for (const long double z : {-12.345678901234L, -0.0001L, 0.0L, 0.5L, 100.0L}) {
                EXPECT_EQ(Registry.EvaluateModel(x, y, z), z)
                    << static_cast<double>(x) << ", " << static_cast<double>(y) << ", "
                    << static_cast<double>(z);
            }
        }
    }
}

// Before a slot is first prepared the value has no meaning, but it is a finite number.
TEST_F(ModelRegistryTest, EvaluationBeforePrepareIsFinite) {
    for (int slot = 0; slot < kModelCount; ++slot) {
        SCOPED_TRACE(slot);
        ModelRegistry fresh;
        fresh.SelectModel(static_cast<std::uint8_t>(slot));
        for (const long double x : {-3.0L, 0.0L, 2.5L}) {
            EXPECT_TRUE(std::isfinite(fresh.EvaluateModel(x, 1.0L, -0.5L)));
        }
    }
}

TEST_F(ModelRegistryTest, RegistrationIgnoresSlotsOutsideTheTable) {
    Registry.RegisterModelNames(kModelCount, "Extra", TLabelSet{});
    Registry.RegisterModelNames(-1, "Extra", TLabelSet{});
    Registry.RegisterModelDefaults(kModelCount, TParamValues{});
    EXPECT_EQ(Registry.FindModel("Extra"), -1);

    TLabelSet labels;
    labels[0] = "Only";
    Registry.RegisterModelNames(8, "Renamed", labels);
    Registry.RegisterModelDefaults(8, TParamValues{7.0L});
    EXPECT_EQ(Registry.Slot(8).Name, "Renamed");
    EXPECT_EQ(Registry.Slot(8).Labels, labels);
    EXPECT_EQ(Registry.Slot(8).Params[0], 7.0L);
}

}  // namespace
}  // namespace velmora
