// The warp definition panel: picking models, editing their parameters, and the profile preview.

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <map>
#include <ostream>
#include <string>

#include "UiTestSupport.h"
#include "models/ModelCatalogue.h"
#include "ui/FloatSpin.h"

// A rectangle as its place and size in failure messages, rather than its bytes.
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace {

// The tests drive a whole window through its named controls and then read back three places that
// have to agree: the field's text, the model's slot in the registry, and the chart. The fixture is
// built anew for each test, so edits made in one do not reach the next.
class PanelTest : public testing::Test {
  protected:
    // Picks by a real click, so that the list's own selection handling runs. A failed ASSERT
    // leaves only this helper, not the test that called it, so later failures in the same test may
    // just follow from this one.
    void PickModel(int slot) const {
        // The click goes to the viewport because that is the widget which receives a list's mouse
        // events, and visualItemRect is given in its coordinates.
        auto* list = Window.Find<QListWidget>("ZModelCtl");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(slot)).center());
        ASSERT_EQ(list->currentRow(), slot);
    }
    // Here k counts from 1, as the controls' names do, while SlotParam below counts from 0: field
    // 3 is parameter 2.
    QString FieldText(int k) const {
        return Window.Find<QLineEdit>(("Param" + std::to_string(k) + "Ctl").c_str())->text();
    }
    QChart* Chart() const { return Window.Find<QChartView>("WarpProfileCtl")->chart(); }
    // Looked up afresh on every call, so a test does not hold on to a series that an edit might
    // have replaced.
    QLineSeries* Series() const { return qobject_cast<QLineSeries*>(Chart()->series().front()); }
    QValueAxis* Axis(Qt::Orientation orientation) const {
        return qobject_cast<QValueAxis*>(Chart()->axes(orientation).front());
    }
    long double SlotParam(int slot, int k) const {
        return Window.Main->Models().Slot(slot).Params[static_cast<std::size_t>(k)];
    }

    TestWindow Window;
};

TEST_F(PanelTest, EachModelKeepsItsOwnEdits) {
    // No model has been picked yet: the test relies on the window opening with the elliptical
    // dome. 7.25 is exact in binary, so the slot can be compared for equality.
    Window.TypeIntoField("Param3Ctl", QStringLiteral("7.25"));
    EXPECT_EQ(SlotParam(velmora::kEllipticalDomeSlot, 2), 7.25L);

    PickModel(velmora::kScaleShiftSlot);
    EXPECT_EQ(Window.StatusText(), QStringLiteral("Parameters loaded for Warp Model = Scale & Shift"));
    EXPECT_EQ(Window.Main->Models().CurrentModel(), velmora::kScaleShiftSlot);
    EXPECT_EQ(FieldText(1), QStringLiteral("1.000"));
    EXPECT_EQ(FieldText(2), QStringLiteral("0.000"));
    Window.TypeIntoField("Param1Ctl", QStringLiteral("2"));

    // Going back and forth shows that picking a model fills the fields from its slot, and that the
    // values of the model being left are not carried over into the one picked.
    PickModel(velmora::kEllipticalDomeSlot);
    EXPECT_EQ(FieldText(3), QStringLiteral("7.250"));
    EXPECT_EQ(SlotParam(velmora::kEllipticalDomeSlot, 2), 7.25L);
    PickModel(velmora::kScaleShiftSlot);
    EXPECT_EQ(FieldText(1), QStringLiteral("2.000"));
    EXPECT_EQ(SlotParam(velmora::kScaleShiftSlot, 0), 2.0L);
    // The dome's edit did not leak into another slot, and the others kept their defaults.
    EXPECT_EQ(SlotParam(velmora::kEllipticalRoundoverSlot, 2), 2.0L);
}

TEST_F(PanelTest, FieldsAndLabelsFollowTheModelsParameterNames) {
    for (int slot = 0; slot < velmora::kModelCount; ++slot) {
        PickModel(slot);
        const velmora::TCatalogueEntry& entry = velmora::CatalogueEntry(slot);
        for (int k = 1; k <= 9; ++k) {
            const std::string_view name = entry.Labels[static_cast<std::size_t>(k - 1)];
            const std::string label = "Param" + std::to_string(k) + "Label";
            const std::string field = "Param" + std::to_string(k) + "Ctl";
            EXPECT_EQ(Window.Find<QLabel>(label.c_str())->text().toStdString(), name) << slot << " " << k;
            // isHidden looks at the field's own state. isVisible would also be false merely
            // because a parent is not shown.
            EXPECT_EQ(Window.Find<QWidget>(field.c_str())->isHidden(), name.empty()) << slot << " " << k;
            // A label without a name stays in place with an empty text; only its field is hidden.
            EXPECT_FALSE(Window.Find<QWidget>(label.c_str())->isHidden());
        }
    }
    // Scale & Shift: two fields, the rest hidden with empty labels; the hidden fields' values are
    // written back too.
    PickModel(velmora::kScaleShiftSlot);
    EXPECT_FALSE(Window.Find<QWidget>("Param2Ctl")->isHidden());
    EXPECT_TRUE(Window.Find<QWidget>("Param3Ctl")->isHidden());
    // Parameters 2 to 8 belong to the hidden fields Param3Ctl to Param9Ctl.
    for (int k = 2; k < 9; ++k) {
        EXPECT_EQ(SlotParam(velmora::kScaleShiftSlot, k), 0.0L);
    }
}

TEST_F(PanelTest, TheSlotHoldsWhatTheFieldShows) {
    Window.TypeIntoField("Param1Ctl", QStringLiteral("1.23456"));
    EXPECT_EQ(FieldText(1), QStringLiteral("1.235"));
    // The expected value is rounded to float first and then widened. 1.235 has no exact binary
    // form, so comparing with 1.235L would fail although the field and the slot agree.
    EXPECT_EQ(SlotParam(velmora::kEllipticalDomeSlot, 0), static_cast<long double>(1.235f));
    PickModel(velmora::kPlaneSlot);
    PickModel(velmora::kEllipticalDomeSlot);
    EXPECT_EQ(FieldText(1), QStringLiteral("1.235"));
}

// One place of the scroll bar and what the panel has to show for it. ProfilePosition is the
// coordinate held fixed along the profile: X when ScrollSetsX is true, otherwise Y.
struct ProfileCase {
    int Position;
    bool ScrollSetsX;
    const char* Hint;
    const char* Title;
    const char* BottomTitle;
    double ProfilePosition;
};

TEST_F(PanelTest, ProfileFollowsTheScrollBarAndDirection) {
    // An off-centre dome, so that Z over X and Z over Y differ.
    Window.TypeIntoField("Param1Ctl", QStringLiteral("2"));
    // The position counts down from the high end of the range in hundredths of its width: over -10
    // to 10, position 1 gives 10 - 20 * 1 / 100 = 9.8 and position 75 gives -5.
    const ProfileCase cases[] = {
        {1, true, "X=9.8", "Model Z( Y ) for X = 9.8", "Y", 9.8},
        {50, true, "X=0.0", "Model Z( Y ) for X = 0.0", "Y", 0.0},
        {100, true, "X=-10.0", "Model Z( Y ) for X = -10.0", "Y", -10.0},
        {1, false, "Y=9.8", "Model Z( X ) for Y = 9.8", "X", 9.8},
        {50, false, "Y=0.0", "Model Z( X ) for Y = 0.0", "X", 0.0},
        {75, false, "Y=-5.0", "Model Z( X ) for Y = -5.0", "X", -5.0},
        {100, false, "Y=-10.0", "Model Z( X ) for Y = -10.0", "X", -10.0},
        {80, true, "X=-6.0", "Model Z( Y ) for X = -6.0", "Y", -6.0},
    };
    // A second registry works out the expected heights apart from the chart. It takes the window's
    // model info after the edit of Param1Ctl, so it evaluates the same off-centre dome; prepared
    // earlier, it would still describe the centred one.
    velmora::ModelRegistry reference;
    reference.SelectModel(velmora::kEllipticalDomeSlot);
    reference.PrepareModel(Window.Main->Models().GetModelInfo());
    for (const ProfileCase& c : cases) {
        QTest::mouseClick(
            Window.Find<QRadioButton>(c.ScrollSetsX ? "ScrollbarSetsXCtl" : "ScrollbarSetsYCtl"),
            Qt::LeftButton);
        Window.Find<QScrollBar>("ProfileSelectCtl")->setValue(c.Position);
        const std::string where = std::to_string(c.Position) + (c.ScrollSetsX ? " X" : " Y");
        EXPECT_EQ(Window.Find<QScrollBar>("ProfileSelectCtl")->toolTip(), QLatin1String(c.Hint)) << where;
        EXPECT_EQ(Chart()->title(), QLatin1String(c.Title)) << where;
        EXPECT_EQ(Axis(Qt::Horizontal)->titleText(),
                  QLatin1String(c.BottomTitle) + QStringLiteral(" (machine units)"))
            << where;
        EXPECT_EQ(Axis(Qt::Vertical)->titleText(), QStringLiteral("Depth (machine units)")) << where;
        ASSERT_EQ(Series()->count(), 1001);
        // Every 50th of the 1001 points is compared, which is one per unit: point 0 lies at -10,
        // point 50 at -9 and point 1000 at 10.
        for (int i = 0; i <= 1000; i += 50) {
            const double u = -10.0 + 20.0 * i / 1000;
            // The fixed coordinate and the running one change places with the direction. Swapping
            // them would go unnoticed on a centred round dome.
            const long double z = c.ScrollSetsX ? reference.EvaluateModel(c.ProfilePosition, u, 0.0L)
                                                : reference.EvaluateModel(u, c.ProfilePosition, 0.0L);
            EXPECT_DOUBLE_EQ(Series()->at(i).x(), u) << where << " point " << i;
            EXPECT_NEAR(Series()->at(i).y(), static_cast<double>(z), 1e-9) << where << " point " << i;
        }
    }
}

TEST_F(PanelTest, TheSmallerRangeValueIsAlwaysTheAxisMinimum) {
    // Kept to show that entering the ends of the range in reverse leaves the profile's points as
    // they were, and that the Z range moves only the axis.
    const QList<QPointF> before = Series()->points();
    Window.TypeIntoField("Profile_XY1Ctl", QStringLiteral("10"));
    Window.TypeIntoField("Profile_XY2Ctl", QStringLiteral("-10"));
    Window.TypeIntoField("Profile_Z1Ctl", QStringLiteral("0.5"));
    Window.TypeIntoField("Profile_Z2Ctl", QStringLiteral("-3"));
    EXPECT_EQ(Series()->points(), before);
    EXPECT_DOUBLE_EQ(Axis(Qt::Horizontal)->min(), -10.0);
    EXPECT_DOUBLE_EQ(Axis(Qt::Horizontal)->max(), 10.0);
    EXPECT_DOUBLE_EQ(Axis(Qt::Vertical)->min(), -3.0);
    EXPECT_DOUBLE_EQ(Axis(Qt::Vertical)->max(), 0.5);
    EXPECT_EQ(Window.Find<QScrollBar>("ProfileSelectCtl")->toolTip(), QStringLiteral("X=0.0"));

    // A range of other width moves the profile line with it: position 50 is its middle.
    Window.TypeIntoField("Profile_XY1Ctl", QStringLiteral("4"));
    // The ends are now 4 and -10, 14 apart, so position 50 gives 4 - 14 * 50 / 100 = -3.
    EXPECT_EQ(Window.Find<QScrollBar>("ProfileSelectCtl")->toolTip(), QStringLiteral("X=-3.0"));
    EXPECT_DOUBLE_EQ(Series()->at(0).x(), -10.0);
    EXPECT_DOUBLE_EQ(Series()->at(1000).x(), 4.0);
}

// A range of no width has to be accepted while typing: the series keeps its 1001 points, all at X
// 3, and the profile line lies at 3 wherever the scroll bar stands.
TEST_F(PanelTest, EqualRangeValuesGiveAllPointsAtOnePlace) {
    Window.TypeIntoField("Profile_XY1Ctl", QStringLiteral("3"));
    Window.TypeIntoField("Profile_XY2Ctl", QStringLiteral("3"));
    ASSERT_EQ(Series()->count(), 1001);
    for (const QPointF& point : Series()->points()) {
        EXPECT_EQ(point.x(), 3.0);
    }
    EXPECT_EQ(Window.Find<QScrollBar>("ProfileSelectCtl")->toolTip(), QStringLiteral("X=3.0"));
}

TEST_F(PanelTest, EditsReachTheProfileAtOnce) {
    PickModel(velmora::kScaleShiftSlot);
    // Scale & Shift at depth 0 is the shift alone.
    Window.TypeIntoField("Param2Ctl", QStringLiteral("-0.5"));
    ASSERT_EQ(Series()->count(), 1001);
    // The shift does not depend on the place, so both ends of the profile have the same height.
    EXPECT_DOUBLE_EQ(Series()->at(0).y(), -0.5);
    EXPECT_DOUBLE_EQ(Series()->at(1000).y(), -0.5);
    // A step with the field's button is a change as much as typing.
    QTest::mouseClick(Window.Find<FloatSpin>("Param2Ctl")->UpButton(), Qt::LeftButton);
    // One step of the button adds 1, from -0.5 to 0.5, and has to reach the chart and the slot
    // alike.
    EXPECT_DOUBLE_EQ(Series()->at(500).y(), 0.5);
    EXPECT_EQ(SlotParam(velmora::kScaleShiftSlot, 1), 0.5L);
}

// The controls of the bottom row whose places must not depend on the model shown: the panel's
// own, and those of the code-generation box beside it, which gets whatever width the panel leaves.
constexpr const char* kSteadyControls[] = {
    "WarpDefBox",       "ZModelCtl",     "WarpProfileCtl", "ProfileSelectCtl", "Profile_XY1Ctl",
    "Profile_XY2Ctl",   "Profile_Z1Ctl", "Profile_Z2Ctl",  "Label1",           "Label2",
    "Param1Ctl",        "Param2Ctl",     "Param3Ctl",      "Param4Ctl",        "Param5Ctl",
    "Param6Ctl",        "Param7Ctl",     "Param8Ctl",      "Param9Ctl",        "Param1Label",
    "Param2Label",      "Param3Label",   "Param4Label",    "Param5Label",      "Param6Label",
    "Param7Label",      "Param8Label",   "Param9Label",    "CodeGenBox",       "AccuracyCtl",
    "WarpThresholdCtl", "PassesCtl",     "SkewCtl",        "Label3",           "Label4",
    "Label5",           "Label6",        "VerboseCtl",     "AutosaveCtl",      "VelmoraCtl",
    "AbortCtl"};

TEST_F(PanelTest, PickingAModelMovesNoControlAndClipsNoCaption) {
    // The places below are compared in pixels, so the window has to start at its expected size;
    // otherwise the cause of a later failure would be hard to tell.
    ASSERT_EQ(Window.Main->size(), QSize(1005, 713));
    std::map<std::string, QRect> first;
    for (int slot = 0; slot < velmora::kModelCount; ++slot) {
        PickModel(slot);
        // The labels' new texts ask for a new layout, which is done when the events are.
        QApplication::processEvents();
        for (const char* name : kSteadyControls) {
            const auto* control = Window.Find<QWidget>(name);
            // Mapped to the window, because a control's own position is relative to its parent and
            // would not show that the parent had moved.
            const QRect placed(control->mapTo(Window.Main.get(), QPoint(0, 0)), control->size());
            // emplace inserts only when the name is new, so the entry keeps the place found with
            // slot 0 and later models are all compared with that one. Fields that a model hides
            // are compared too, so hiding one must not give up its place.
            const QRect& placedFirst = first.emplace(name, placed).first->second;
            EXPECT_EQ(placed, placedFirst) << name << " with model " << slot;
            if (const auto* label = qobject_cast<const QLabel*>(control)) {
                // The text's width in the label's own font has to fit inside the label's margins.
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                          label->contentsRect().width())
                    << name << " \"" << label->text().toStdString() << "\" with model " << slot;
            }
        }
        SaveScreenshot(*Window.Main, QStringLiteral("window_model_%1").arg(slot));
    }
}

// Only the fit of the captions is checked here, not the places, since a larger font may well move
// the controls. The font is set on the window and passes down to the labels from there, before the
// first model is picked.
TEST_F(PanelTest, ParameterLabelsWidenWithALargerFont) {
    QFont larger = Window.Main->font();
    larger.setPointSize(larger.pointSize() + 6);
    Window.Main->setFont(larger);
    for (int slot = 0; slot < velmora::kModelCount; ++slot) {
        PickModel(slot);
        QApplication::processEvents();
        for (int k = 1; k <= 9; ++k) {
            const auto* label = Window.Find<QLabel>(("Param" + std::to_string(k) + "Label").c_str());
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << k << " \"" << label->text().toStdString() << "\" with model " << slot;
        }
    }
}

}  // namespace
