/*
 * Joins the parameter fields, the registry's current model and the plotted curve, and keeps the
 * three in step. A change of a field, the scroll bar or the direction runs UpdateProfile, which
 * stores the fields into the current model, announces the change and only then evaluates the model
 * along the line. A change of model goes through ShowParameters first, so that the fields hold the
 * new model's values before they are stored again. Where code moves the list's current row, the
 * list's signals are blocked, since a row change counts as a pick.
 */
#include "ui/WarpPanel.h"

#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/SettingFields.h"
#include "models/ModelCatalogue.h"
#include "ui/FloatSpin.h"
#include "ui/Latin1Text.h"
#include "util/NumberFormat.h"

namespace {

// An odd count makes 1000 equal intervals, so the middle of the range is itself a point: over -10
// to 10 the points lie 0.02 apart and the one at index 500 falls on 0.
constexpr int kProfilePoints = 1001;

// Ticks at round values inside a fixed range: a step of 1, 2 or 5 times a power of ten that gives
// at most six intervals. The labels go through the program's number format, as every number the
// window shows does.
void SetRoundTicks(QCategoryAxis& axis, double minimum, double maximum) {
    // The labels arrive as a separate list, so removing from the axis does not disturb the loop.
    // Old ticks must go first, because append ignores a label that is already there or a value not
    // above the last one.
    for (const QString& label : axis.categoriesLabels()) {
        axis.remove(label);
    }
    axis.setStartValue(minimum);
    const double span = maximum - minimum;
    // Written as a negation so that a NaN span ends here too, along with an empty or infinite one.
    // The axis is then left without ticks, and no logarithm of zero is taken.
    if (!(span > 0.0) || !std::isfinite(span)) {
        return;
    }
    const double rough = span / 6.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // For -10 to 10, rough is 3.33 and power is 1, so the loop settles on 5 and the ticks are -10,
    // -5, 0, 5 and 10. This starting value of 10 stays when even 5 is too small: a span of 50
    // gives rough 8.33 and a step of 10.
    double step = 10.0 * power;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    // Just enough decimals to show the step: 0.2 gives one, 5 gives none. The clamp keeps steps of
    // 10 and more from asking for a negative count.
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 6);
    const double first = std::ceil(minimum / step);
    // Each tick is a multiple of the step rather than a running sum, so rounding errors do not add
    // up. The tiny allowance keeps a tick that belongs on the upper end but comes out a hair above
    // it.
    for (double k = first; k * step <= maximum + step * 1e-9; k += 1.0) {
        axis.append(Latin1Text(velmora::FormatFixed(k * step, decimals)), k * step);
    }
}

// A font whose size was set in pixels reports -1 points, and the lower limit then gives 6 points
// instead of an invalid size.
QFont SmallFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(std::max(6.0, base.pointSizeF() - 1.0));
    return font;
}

}  // namespace

// The registry is held by reference and must outlive the panel. Signals are connected last, so
// that setting the starting values cannot run UpdateProfile while controls are still missing. No
// profile is drawn here; ListModels does that first.
WarpPanel::WarpPanel(velmora::ModelRegistry& models, QWidget* parent)
    : QGroupBox(QStringLiteral(" Warp Definitions "), parent), Models_(models) {
    setObjectName(QStringLiteral("WarpDefBox"));

    ModelList_ = new QListWidget(this);
    ModelList_->setObjectName(QStringLiteral("ZModelCtl"));
    ModelList_->setSelectionMode(QAbstractItemView::SingleSelection);
    ModelList_->setFixedWidth(169);

    static constexpr std::array<const char*, kParamFieldCount> kFieldNames{
        "Param1Ctl", "Param2Ctl", "Param3Ctl", "Param4Ctl", "Param5Ctl",
        "Param6Ctl", "Param7Ctl", "Param8Ctl", "Param9Ctl"};
    static constexpr std::array<const char*, kParamFieldCount> kLabelNames{
        "Param1Label", "Param2Label", "Param3Label", "Param4Label", "Param5Label",
        "Param6Label", "Param7Label", "Param8Label", "Param9Label"};
    for (int k = 0; k < kParamFieldCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        ParamFields_[index] =
            MakeFloatField(this, {kFieldNames[index], velmora::kParameterField, 1.0f, std::nullopt, 75});
        ParamLabels_[index] = new QLabel(this);
        ParamLabels_[index]->setObjectName(QLatin1String(kLabelNames[index]));
    }

    BuildChart();

    ProfileScroll_ = new QScrollBar(Qt::Vertical, this);
    ProfileScroll_->setObjectName(QStringLiteral("ProfileSelectCtl"));
    ProfileScroll_->setRange(1, 100);
    ProfileScroll_->setPageStep(10);
    // Position 50 is 50 steps from the maximum, which UpdateProfile turns into the middle of the
    // range.
    ProfileScroll_->setValue(50);

    PositionFromField_ = MakeFloatField(this, {"Profile_XY1Ctl", {1, -10000.0f, 10000.0f}, 1.0f, -10.0f, 73});
    PositionToField_ = MakeFloatField(this, {"Profile_XY2Ctl", {1, -10000.0f, 10000.0f}, 1.0f, 10.0f, 73});
    DepthFromField_ = MakeFloatField(this, {"Profile_Z1Ctl", {1, -1000.0f, 1000.0f}, 1.0f, -1.0f, 73});
    DepthToField_ = MakeFloatField(this, {"Profile_Z2Ctl", {1, -10000.0f, 10000.0f}, 1.0f, 0.1f, 73});
    PositionRangeLabel_ = new QLabel(QStringLiteral("X and Y Profile Range"), this);
    PositionRangeLabel_->setObjectName(QStringLiteral("Label1"));
    PositionRangeLabel_->setAlignment(Qt::AlignCenter);
    DepthRangeLabel_ = new QLabel(QStringLiteral("Z Profile Range"), this);
    DepthRangeLabel_->setObjectName(QStringLiteral("Label2"));
    DepthRangeLabel_->setAlignment(Qt::AlignCenter);

    DirectionBox_ = new QGroupBox(QStringLiteral(" Profile Direction "), this);
    DirectionBox_->setObjectName(QStringLiteral("ProfileDirectionCtl"));
    auto* scrollSetsX = new QRadioButton(QStringLiteral("Scrollbar sets X"), DirectionBox_);
    scrollSetsX->setObjectName(QStringLiteral("ScrollbarSetsXCtl"));
    auto* scrollSetsY = new QRadioButton(QStringLiteral("Scrollbar sets Y"), DirectionBox_);
    scrollSetsY->setObjectName(QStringLiteral("ScrollbarSetsYCtl"));
    DirectionButtons_ = new QButtonGroup(this);
    // The ids carry meaning: UpdateProfile takes 0 as the scroll bar setting X and otherwise lets
    // it set Y.
    DirectionButtons_->addButton(scrollSetsX, 0);
    DirectionButtons_->addButton(scrollSetsY, 1);
    scrollSetsX->setChecked(true);
    auto* directionLayout = new QVBoxLayout(DirectionBox_);
    directionLayout->setContentsMargins(6, 2, 6, 2);
    directionLayout->setSpacing(0);
    directionLayout->addWidget(scrollSetsX);
    directionLayout->addWidget(scrollSetsY);

    FixParameterLabelWidths();
    BuildLayout();
    ConnectSignals();
}

void WarpPanel::FixParameterLabelWidths() {
    // Measured by a label of the same font as the parameter labels, so the width is the one
    // QLabel itself would ask for; the real labels keep their texts.
    QLabel probe;
    probe.setFont(ParamLabels_.front()->font());
    int widest = 0;
    for (int slot = 0; slot < velmora::kModelCount; ++slot) {
        for (const std::string_view name : velmora::CatalogueEntry(slot).Labels) {
            // A string_view need not end in a zero byte, so its length is passed along.
            probe.setText(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            widest = std::max(widest, probe.sizeHint().width());
        }
    }
    for (QLabel* label : ParamLabels_) {
        label->setFixedWidth(widest);
    }
}

void WarpPanel::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    // The labels' widths are measured in their font and style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FixParameterLabelWidths();
    }
}

void WarpPanel::BuildChart() {
    // Created without a parent because ownership is handed on: the chart takes the series and the
    // axes, and the chart view, a child of the panel, takes the chart.
    Chart_ = new QChart();
    Chart_->legend()->hide();
    Chart_->setMargins(QMargins(2, 1, 2, 1));
    Chart_->setBackgroundRoundness(0);
    Chart_->setPlotAreaBackgroundVisible(false);
    Chart_->setTitleFont(SmallFont(font()));

    ProfileSeries_ = new QLineSeries();
    ProfileSeries_->setObjectName(QStringLiteral("Series1"));
    ProfileSeries_->setName(QStringLiteral("Series1"));
    ProfileSeries_->setPen(QPen(Qt::red, 1.0));
    ProfileSeries_->setPointsVisible(false);
    ProfileSeries_->setPointLabelsVisible(false);
    Chart_->addSeries(ProfileSeries_);

    DepthAxis_ = new QCategoryAxis();
    // A category axis by default centres a label between two bounds; here each label must stand at
    // its own tick value.
    DepthAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    DepthAxis_->setTitleText(QStringLiteral("Depth"));
    PositionAxis_ = new QCategoryAxis();
    PositionAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    PositionAxis_->setTitleText(QStringLiteral("X Position"));
    for (QCategoryAxis* axis : {DepthAxis_, PositionAxis_}) {
        axis->setTitleFont(SmallFont(font()));
        axis->setLabelsFont(SmallFont(font()));
    }
    Chart_->addAxis(DepthAxis_, Qt::AlignLeft);
    Chart_->addAxis(PositionAxis_, Qt::AlignBottom);
    // An axis can be attached to a series only once both belong to the chart, so this follows
    // addSeries and addAxis.
    ProfileSeries_->attachAxis(DepthAxis_);
    ProfileSeries_->attachAxis(PositionAxis_);

    ChartView_ = new QChartView(Chart_, this);
    ChartView_->setObjectName(QStringLiteral("WarpProfileCtl"));
    ChartView_->setRenderHint(QPainter::Antialiasing);
    ChartView_->setMinimumSize(340, 151);
    ChartView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Mouse events of a graphics view arrive at its viewport, so the filter is installed there and
    // not on the view itself.
    ChartView_->viewport()->installEventFilter(this);
}

void WarpPanel::BuildLayout() {
    // The row under the chart sets the panel's narrowest width; at the default window size every
    // pixel of it is taken from the code-generation box, so its gaps are kept small.
    auto* ranges = new QGridLayout();
    ranges->setHorizontalSpacing(6);
    ranges->setVerticalSpacing(6);
    ranges->addWidget(PositionFromField_, 0, 0);
    ranges->addWidget(PositionRangeLabel_, 0, 1);
    ranges->addWidget(PositionToField_, 0, 2);
    ranges->addWidget(DepthFromField_, 1, 0);
    ranges->addWidget(DepthRangeLabel_, 1, 1);
    ranges->addWidget(DepthToField_, 1, 2);

    // The range fields sit a little in from the chart's edge when there is room; when there is
    // not, the indent gives way before the code-generation box would have to.
    auto* underChart = new QHBoxLayout();
    underChart->addItem(new QSpacerItem(20, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    underChart->addLayout(ranges);
    underChart->addStretch(1);
    underChart->addWidget(DirectionBox_);

    auto* middle = new QVBoxLayout();
    middle->setSpacing(4);
    middle->addWidget(ChartView_, 1);
    middle->addLayout(underChart);

    auto* parameters = new QGridLayout();
    parameters->setHorizontalSpacing(6);
    parameters->setVerticalSpacing(6);
    for (int k = 0; k < kParamFieldCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        parameters->addWidget(ParamFields_[index], k, 0);
        parameters->addWidget(ParamLabels_[index], k, 1);
        // A hidden field keeps its row, so the fields stay at their places from model to model.
        QSizePolicy policy = ParamFields_[index]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        ParamFields_[index]->setSizePolicy(policy);
    }
    // The empty row below the last field takes the spare height, which keeps the fields packed at
    // the top.
    parameters->setRowStretch(kParamFieldCount, 1);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(7, 6, 7, 7);
    box->setSpacing(6);
    box->addWidget(ModelList_);
    box->addLayout(middle, 1);
    box->addWidget(ProfileScroll_);
    box->addLayout(parameters);
}

void WarpPanel::ConnectSignals() {
    connect(ModelList_, &QListWidget::currentRowChanged, this, [this] { onModelPicked(); });
    // textChanged, unlike textEdited, also fires when code changes the text, so filling the fields
    // in ShowParameters runs UpdateProfile for each field whose text changes.
    for (FloatSpin* field : ParamFields_) {
        connect(field, &QLineEdit::textChanged, this, [this] { UpdateProfile(); });
    }
    for (FloatSpin* field : {PositionFromField_, PositionToField_, DepthFromField_, DepthToField_}) {
        connect(field, &QLineEdit::textChanged, this, [this] { UpdateProfile(); });
    }
    connect(ProfileScroll_, &QScrollBar::valueChanged, this, [this] { UpdateProfile(); });
    connect(DirectionButtons_, &QButtonGroup::idClicked, this, [this] { UpdateProfile(); });
}

// Releasing a mouse button over the chart redraws the profile. The event is still passed on, so
// the chart view handles it as usual.
bool WarpPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ChartView_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        UpdateProfile();
    }
    return QGroupBox::eventFilter(watched, event);
}

void WarpPanel::ListModels(int current) {
    {
        // Filling the list is not a pick: the panel shows each model in turn by itself.
        const QSignalBlocker blocker(ModelList_);
        for (int slot = 0; slot < velmora::kModelCount; ++slot) {
            // Items are added in slot order, so a row number is also the slot number, which
            // onModelPicked and ShowModel rely on. The slot must be current before its values are
            // shown, because the fields' changes are stored into whichever model is current.
            Models_.SelectModel(static_cast<std::uint8_t>(slot));
            ModelList_->addItem(QString::fromStdString(Models_.GetModelInfo().Name));
            ShowParameters();
        }
        ModelList_->setCurrentRow(current);
    }
    // Called directly because the blocked list sent no signal. The fields still show the last
    // model of the loop, which is also still current, so the store at its start puts that model's
    // own values back.
    onModelPicked();
}

void WarpPanel::ShowModel(int slot) {
    // Checked before the narrowing cast, which would otherwise turn slot 256 into 0.
    if (slot < 0 || slot >= velmora::kModelCount) {
        return;
    }
    {
        const QSignalBlocker blocker(ModelList_);
        ModelList_->setCurrentRow(slot);
    }
    Models_.SelectModel(static_cast<std::uint8_t>(slot));
    // Must come before UpdateProfile, which would otherwise store the previous model's values into
    // this slot.
    ShowParameters();
    UpdateProfile();
}

// Only texts change; no value is converted. The redraw also stores the fields and emits
// ModelChanged, so the fields must already show the current model when this is called.
void WarpPanel::SetUnits(const QString& units) {
    Units_ = units;
    setTitle(QStringLiteral(" Warp Definitions (lengths in ") + units + QStringLiteral(") "));
    UpdateProfile();
}

QWidget* WarpPanel::FirstInTabOrder() const {
    return ModelList_;
}

void WarpPanel::onModelPicked() {
    // The list already points at the picked row while the registry still has the model being left.
    // Going from slot 2 to slot 5, the fields are written into 2 here; after SelectModel they
    // would overwrite 5.
    StoreParameters();
    const int index = ModelList_->currentRow();
    // The row is -1 when no item is chosen, which the cast would turn into 255.
    if (index >= 0 && index < velmora::kModelCount) {
        Models_.SelectModel(static_cast<std::uint8_t>(index));
    }
    ShowParameters();
    UpdateProfile();
}

// Starts from the current model's whole record and replaces only the parameters that have a field,
// so everything else in it survives the round trip.
void WarpPanel::StoreParameters() {
    velmora::TModelInfo info = Models_.GetModelInfo();
    for (std::size_t k = 0; k < ParamFields_.size(); ++k) {
        info.Params[k] = static_cast<long double>(ParamFields_[k]->Value());
    }
    Models_.PrepareModel(info);
}

void WarpPanel::ShowParameters() {
    // One copy, taken before any field changes: each field's change stores the partly updated
    // panel into the slot, and the copy keeps the values still to be shown.
    const velmora::TModelInfo info = Models_.GetModelInfo();
    // Labels go first, because the next loop reads their texts to decide which fields to hide.
    for (std::size_t k = 0; k < ParamLabels_.size(); ++k) {
        ParamLabels_[k]->setText(QString::fromStdString(info.Labels[k]));
    }
    for (std::size_t k = 0; k < ParamFields_.size(); ++k) {
        // Through double, as the values have always been narrowed: straight to float could round
        // differently.
        ParamFields_[k]->setValue(static_cast<float>(static_cast<double>(info.Params[k])));
        // A hidden field has been given its value all the same: StoreParameters reads every field,
        // visible or not, and would otherwise carry the former model's number into this one.
        ParamFields_[k]->setVisible(!ParamLabels_[k]->text().isEmpty());
    }
    emit StatusMessage(QStringLiteral("Parameters loaded for Warp Model = ") +
                       QString::fromStdString(info.Name));
}

// The store comes before the signal, so listeners find the model already prepared. Nothing here
// changes a control whose signal leads back to this method, so it does not trigger itself.
void WarpPanel::UpdateProfile() {
    StoreParameters();
    emit ModelChanged();
    const bool scrollSetsX = DirectionButtons_->checkedId() == 0;
    DepthAxis_->setTitleText(QStringLiteral("Depth (") + Units_ + QLatin1Char(')'));

    const float z1 = DepthFromField_->Value();
    const float z2 = DepthToField_->Value();
    DepthAxis_->setRange(std::min(z1, z2), std::max(z1, z2));
    SetRoundTicks(*DepthAxis_, std::min(z1, z2), std::max(z1, z2));
    const float xy1 = PositionFromField_->Value();
    const float xy2 = PositionToField_->Value();
    // Widened to double before any arithmetic, so the small steps between the ends are not rounded
    // to float.
    const double bMin = std::min(xy1, xy2);
    const double bMax = std::max(xy1, xy2);
    PositionAxis_->setRange(bMin, bMax);
    SetRoundTicks(*PositionAxis_, bMin, bMax);

    // The scroll bar's top end, position 1, is near the range's end: moving the thumb up moves the
    // profile line towards BMax.
    const int offset = ProfileScroll_->maximum() - ProfileScroll_->value();
    // Over -10 to 10, position 1 gives offset 99 and 9.8, position 50 gives 0, and position 100
    // gives -10.
    const double profilePosition = bMin + (bMax - bMin) * offset / 100.0;
    // Rounded for display only; the model is evaluated at the unrounded position. Over 0 to 1,
    // position 38 reads 0.6 but plots at 0.62.
    const QString position = Latin1Text(velmora::FormatFixed(profilePosition, 1));
    if (scrollSetsX) {
        ProfileScroll_->setToolTip(QStringLiteral("X=") + position);
        Chart_->setTitle(QStringLiteral("Model Z( Y ) for X = ") + position);
        PositionAxis_->setTitleText(QStringLiteral("Y (") + Units_ + QLatin1Char(')'));
    } else {
        ProfileScroll_->setToolTip(QStringLiteral("Y=") + position);
        Chart_->setTitle(QStringLiteral("Model Z( X ) for Y = ") + position);
        PositionAxis_->setTitleText(QStringLiteral("X (") + Units_ + QLatin1Char(')'));
    }

    QList<QPointF> points;
    points.reserve(kProfilePoints);
    for (int i = 0; i < kProfilePoints; ++i) {
        const double u = bMin + (bMax - bMin) * i / (kProfilePoints - 1);
        // X is the first argument and Y the second: the scroll bar's coordinate stays fixed while
        // u runs along the other.
        const long double z = scrollSetsX ? Models_.EvaluateModel(profilePosition, u, 0.0L)
                                          : Models_.EvaluateModel(u, profilePosition, 0.0L);
        points.append(QPointF(u, static_cast<double>(z)));
    }
    // Replacing all points at once makes the chart update once, not once per point.
    ProfileSeries_->replace(points);
}
