/*
 * Lets the user pick a warp model, edit its parameters and see a cross-section of its surface as a
 * curve. The registry Models_ holds the models' values and the fields show those of the selected
 * one: StoreModelParameters copies fields to registry, ShowModelParameters copies back. Changes to
 * the parameters, the ranges, the scroll bar or the direction lead to ProfileSelectCtlChange,
 * which stores the fields first and then evaluates the model again. A change of model goes through
 * ZModelCtlClick, which stores, selects, shows and redraws in that order.
 */
#include "ui/WarpDefinitionPanel.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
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

// Both ends count, so the curve has 1000 equal steps: a range of -10 to 10 is sampled every 0.02.
constexpr int kProfilePoints = 1001;

// Ticks at round values inside a fixed range: a step of 1, 2 or 5 times a power of ten that gives
// at most six intervals. The labels go through the program's number format, as every number the
// window shows does.
void SetRoundTicks(QCategoryAxis& axis, double minimum, double maximum) {
    // The old labels have to go first: the axis takes a new category only if its label is unique
    // and its value lies above the last one.
    for (const QString& label : axis.categoriesLabels()) {
        axis.remove(label);
    }
    axis.setStartValue(minimum);
    const double span = maximum - minimum;
    // Written as a negation so that NaN is caught along with zero. An axis whose two ends are
    // equal is left without ticks.
    if (!(span > 0.0) || !std::isfinite(span)) {
        return;
    }
    // For -10 to 10 the rough step is 3.33 and the power 1; factors 1 and 2 are too small, so the
    // step is 5 and the ticks are -10, -5, 0, 5 and 10.
    const double rough = span / 6.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Kept when even 5 is too small: a span of 50 gives a rough step of 8.33, hence a step of 10.
    double step = 10.0 * power;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    // Just enough decimals to tell the ticks apart: a step of 0.2 has a logarithm of about -0.7,
    // whose floor is -1, so one decimal is shown; a step of 5 needs none.
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 6);
    const double first = std::ceil(minimum / step);
    // Each tick is a whole multiple of the step, not a running sum, so errors do not build up. The
    // small allowance keeps a tick at the very top from being lost to rounding.
    for (double k = first; k * step <= maximum + step * 1e-9; k += 1.0) {
        axis.append(Latin1Text(velmora::FormatFixed(k * step, decimals)), k * step);
    }
}

// One point smaller than the base, but at least 6. A font sized in pixels reports a point size of
// -1 and so gets 6 as well.
QFont SmallFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(std::max(6.0, base.pointSizeF() - 1.0));
    return font;
}

}  // namespace

// Makes the controls, then lays them out, and connects their signals last: the handlers read
// nearly every control, so setting the starting values must not call them while some are still
// missing.
TWarpDefinitionPanel::TWarpDefinitionPanel(velmora::ModelRegistry& models, QWidget* parent)
    : QGroupBox(QStringLiteral(" Warp Definitions "), parent), Models_(models) {
    setObjectName(QStringLiteral("WarpDefBox"));

    ZModelCtl = new QListWidget(this);
    ZModelCtl->setObjectName(QStringLiteral("ZModelCtl"));
    ZModelCtl->setSelectionMode(QAbstractItemView::SingleSelection);
    ZModelCtl->setFixedWidth(169);

    static constexpr std::array<const char*, kParamFieldCount> kFieldNames{
        "Param1Ctl", "Param2Ctl", "Param3Ctl", "Param4Ctl", "Param5Ctl",
        "Param6Ctl", "Param7Ctl", "Param8Ctl", "Param9Ctl"};
    static constexpr std::array<const char*, kParamFieldCount> kLabelNames{
        "Param1Label", "Param2Label", "Param3Label", "Param4Label", "Param5Label",
        "Param6Label", "Param7Label", "Param8Label", "Param9Label"};
    for (int k = 0; k < kParamFieldCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        ParamCtl[index] =
            MakeFloatField(this, {kFieldNames[index], velmora::kParameterField, 1.0f, std::nullopt, 75});
        ParamLabel[index] = new QLabel(this);
        ParamLabel[index]->setObjectName(QLatin1String(kLabelNames[index]));
    }

    BuildChart();

    ProfileSelectCtl = new QScrollBar(Qt::Vertical, this);
    ProfileSelectCtl->setObjectName(QStringLiteral("ProfileSelectCtl"));
    // The value runs from 1 to 100; ProfileSelectCtlChange measures it down from the maximum, so
    // it works with offsets 99 to 0, and the starting value 50 lies in the middle of the range.
    ProfileSelectCtl->setRange(1, 100);
    ProfileSelectCtl->setPageStep(10);
    ProfileSelectCtl->setValue(50);

    Profile_XY1Ctl = MakeFloatField(this, {"Profile_XY1Ctl", {1, -10000.0f, 10000.0f}, 1.0f, -10.0f, 73});
    Profile_XY2Ctl = MakeFloatField(this, {"Profile_XY2Ctl", {1, -10000.0f, 10000.0f}, 1.0f, 10.0f, 73});
    Profile_Z1Ctl = MakeFloatField(this, {"Profile_Z1Ctl", {1, -1000.0f, 1000.0f}, 1.0f, -1.0f, 73});
    Profile_Z2Ctl = MakeFloatField(this, {"Profile_Z2Ctl", {1, -10000.0f, 10000.0f}, 1.0f, 0.1f, 73});
    Label1 = new QLabel(QStringLiteral("X and Y Profile Range"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(QStringLiteral("Z Profile Range"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);

    ProfileDirectionCtl = new QGroupBox(QStringLiteral(" Profile Direction "), this);
    ProfileDirectionCtl->setObjectName(QStringLiteral("ProfileDirectionCtl"));
    auto* scrollSetsX = new QRadioButton(QStringLiteral("Scrollbar sets X"), ProfileDirectionCtl);
    scrollSetsX->setObjectName(QStringLiteral("ScrollbarSetsXCtl"));
    auto* scrollSetsY = new QRadioButton(QStringLiteral("Scrollbar sets Y"), ProfileDirectionCtl);
    scrollSetsY->setObjectName(QStringLiteral("ScrollbarSetsYCtl"));
    DirectionButtons_ = new QButtonGroup(this);
    // The ids are what ProfileDirectionIndex returns: 0 holds X fixed and draws along Y, 1 the
    // other way round.
    DirectionButtons_->addButton(scrollSetsX, 0);
    DirectionButtons_->addButton(scrollSetsY, 1);
    scrollSetsX->setChecked(true);
    auto* directionLayout = new QVBoxLayout(ProfileDirectionCtl);
    directionLayout->setContentsMargins(6, 2, 6, 2);
    directionLayout->setSpacing(0);
    directionLayout->addWidget(scrollSetsX);
    directionLayout->addWidget(scrollSetsY);

    // The model file row: no model of the catalogue has a file name, so it stays hidden, but the
    // registry's FileName still travels through it.
    FilenameLabel = new QLabel(this);
    FilenameLabel->setObjectName(QStringLiteral("FilenameLabel"));
    FilenameCtl = new QLineEdit(this);
    FilenameCtl->setObjectName(QStringLiteral("FilenameCtl"));
    FileChooseCtl = new QPushButton(QStringLiteral("Choose ..."), this);
    FileChooseCtl->setObjectName(QStringLiteral("FileChooseCtl"));
    FilenameLabel->hide();
    FilenameCtl->hide();
    FileChooseCtl->hide();

    FixParameterLabelWidths();
    BuildLayout();
    ConnectEvents();
}

// Gives the parameter labels one common width, that of the widest label of any model in the
// catalogue, so that the panel's layout does not shift when another model is selected.
void TWarpDefinitionPanel::FixParameterLabelWidths() {
    // Measured by a label of the same font as the parameter labels, so the width is the one
    // QLabel itself would ask for; the real labels keep their texts.
    QLabel probe;
    probe.setFont(ParamLabel.front()->font());
    int widest = 0;
    for (int slot = 0; slot < velmora::kModelCount; ++slot) {
        for (const std::string_view name : velmora::CatalogueEntry(slot).Labels) {
            probe.setText(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            widest = std::max(widest, probe.sizeHint().width());
        }
    }
    for (QLabel* label : ParamLabel) {
        label->setFixedWidth(widest);
    }
}

void TWarpDefinitionPanel::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    // The labels' widths are measured in their font and style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        FixParameterLabelWidths();
    }
}

void TWarpDefinitionPanel::BuildChart() {
    // Made without a parent: the chart view created below takes ownership of the chart, and the
    // chart owns the series and axes added to it.
    ProfileChart = new QChart();
    ProfileChart->legend()->hide();
    ProfileChart->setMargins(QMargins(2, 1, 2, 1));
    ProfileChart->setBackgroundRoundness(0);
    ProfileChart->setPlotAreaBackgroundVisible(false);
    ProfileChart->setTitleFont(SmallFont(font()));

    Series1 = new QLineSeries();
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setName(QStringLiteral("Series1"));
    Series1->setPen(QPen(Qt::red, 1.0));
    Series1->setPointsVisible(false);
    Series1->setPointLabelsVisible(false);
    ProfileChart->addSeries(Series1);

    DepthAxis = new QCategoryAxis();
    // By default a category's label stands in the middle of its interval. On the value itself, it
    // marks the exact position SetRoundTicks gives it.
    DepthAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    DepthAxis->setTitleText(QStringLiteral("Depth"));
    PositionAxis = new QCategoryAxis();
    PositionAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    PositionAxis->setTitleText(QStringLiteral("X Position"));
    for (QCategoryAxis* axis : {DepthAxis, PositionAxis}) {
        axis->setTitleFont(SmallFont(font()));
        axis->setLabelsFont(SmallFont(font()));
    }
    // The axes must belong to the chart before the series can be attached to them.
    ProfileChart->addAxis(DepthAxis, Qt::AlignLeft);
    ProfileChart->addAxis(PositionAxis, Qt::AlignBottom);
    Series1->attachAxis(DepthAxis);
    Series1->attachAxis(PositionAxis);

    WarpProfileCtl = new QChartView(ProfileChart, this);
    WarpProfileCtl->setObjectName(QStringLiteral("WarpProfileCtl"));
    WarpProfileCtl->setRenderHint(QPainter::Antialiasing);
    WarpProfileCtl->setMinimumSize(340, 151);
    WarpProfileCtl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Mouse events over the chart arrive at the view's viewport, not at the view, so that is the
    // object eventFilter has to watch.
    WarpProfileCtl->viewport()->installEventFilter(this);
}

void TWarpDefinitionPanel::BuildLayout() {
    // The row under the chart sets the panel's narrowest width; at the default window size every
    // pixel of it is taken from the code-generation box, so its gaps are kept small.
    auto* ranges = new QGridLayout();
    ranges->setHorizontalSpacing(6);
    ranges->setVerticalSpacing(6);
    ranges->addWidget(Profile_XY1Ctl, 0, 0);
    ranges->addWidget(Label1, 0, 1);
    ranges->addWidget(Profile_XY2Ctl, 0, 2);
    ranges->addWidget(Profile_Z1Ctl, 1, 0);
    ranges->addWidget(Label2, 1, 1);
    ranges->addWidget(Profile_Z2Ctl, 1, 2);

    // The range fields sit a little in from the chart's edge when there is room; when there is
    // not, the indent gives way before the code-generation box would have to.
    auto* underChart = new QHBoxLayout();
    underChart->addItem(new QSpacerItem(20, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    underChart->addLayout(ranges);
    underChart->addStretch(1);
    underChart->addWidget(ProfileDirectionCtl);

    auto* fileRow = new QHBoxLayout();
    fileRow->addWidget(FilenameLabel);
    fileRow->addWidget(FilenameCtl, 1);
    fileRow->addWidget(FileChooseCtl);

    auto* middle = new QVBoxLayout();
    middle->setSpacing(4);
    middle->addWidget(WarpProfileCtl, 1);
    middle->addLayout(underChart);
    middle->addLayout(fileRow);

    auto* parameters = new QGridLayout();
    parameters->setHorizontalSpacing(6);
    parameters->setVerticalSpacing(6);
    for (int k = 0; k < kParamFieldCount; ++k) {
        const auto index = static_cast<std::size_t>(k);
        parameters->addWidget(ParamCtl[index], k, 0);
        parameters->addWidget(ParamLabel[index], k, 1);
        // A hidden field keeps its row, so the fields stay at their places from model to model.
        QSizePolicy policy = ParamCtl[index]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        ParamCtl[index]->setSizePolicy(policy);
    }
    // The empty row below the last field takes the spare height, which keeps the fields together
    // at the top.
    parameters->setRowStretch(kParamFieldCount, 1);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(7, 6, 7, 7);
    box->setSpacing(6);
    box->addWidget(ZModelCtl);
    box->addLayout(middle, 1);
    box->addWidget(ProfileSelectCtl);
    box->addLayout(parameters);
}

// The row, text and value signals also come when the program itself changes a control, so setting
// a field redraws the profile at once. Only idClicked is limited to the user's clicks.
void TWarpDefinitionPanel::ConnectEvents() {
    connect(ZModelCtl, &QListWidget::currentRowChanged, this, [this] { ZModelCtlClick(); });
    for (FloatSpin* field : ParamCtl) {
        connect(field, &QLineEdit::textChanged, this, [this] { ProfileSelectCtlChange(); });
    }
    for (FloatSpin* field : {Profile_XY1Ctl, Profile_XY2Ctl, Profile_Z1Ctl, Profile_Z2Ctl}) {
        connect(field, &QLineEdit::textChanged, this, [this] { ProfileSelectCtlChange(); });
    }
    connect(ProfileSelectCtl, &QScrollBar::valueChanged, this, [this] { ProfileSelectCtlChange(); });
    connect(DirectionButtons_, &QButtonGroup::idClicked, this, [this] { ProfileSelectCtlChange(); });
}

// A mouse button released over the chart redraws the profile. The event is passed on afterwards,
// so the chart view still gets it.
bool TWarpDefinitionPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == WarpProfileCtl->viewport() && event->type() == QEvent::MouseButtonRelease) {
        ProfileSelectCtlChange();
    }
    return QGroupBox::eventFilter(watched, event);
}

int TWarpDefinitionPanel::ProfileDirectionIndex() const {
    return DirectionButtons_->checkedId();
}

void TWarpDefinitionPanel::ZModelCtlClick() {
    // Must come before SelectModel: the fields still hold the values of the model being left, and
    // storing them later would put them into the newly selected one.
    StoreModelParameters();
    const int index = ZModelCtl->currentRow();
    // With no row selected the index is -1; the registry then keeps its model, whose values are
    // shown again.
    if (index >= 0 && index < velmora::kModelCount) {
        Models_.SelectModel(static_cast<std::uint8_t>(index));
    }
    ShowModelParameters();
    // Needed even though changed fields redraw by themselves: if the new model's values equal the
    // old ones, no text changes and the former model's curve would stay.
    ProfileSelectCtlChange();
}

void TWarpDefinitionPanel::StoreModelParameters() {
    // Starts from the registry's own record, so the name and the labels go back unchanged and only
    // the parameters and the file name are replaced.
    velmora::TModelInfo info = Models_.GetModelInfo();
    for (std::size_t k = 0; k < ParamCtl.size(); ++k) {
        info.Params[k] = static_cast<long double>(ParamCtl[k]->Value());
    }
    info.FileName = FilenameCtl->text().toStdString();
    Models_.PrepareModel(info);
}

void TWarpDefinitionPanel::ShowModelParameters() {
    // One copy, taken before any field changes: each field's change stores the partly updated
    // panel into the slot, and the copy keeps the values still to be shown.
    const velmora::TModelInfo info = Models_.GetModelInfo();
    // The labels come before the values, because ShowParameter decides by the label's text whether
    // a field is visible.
    for (std::size_t k = 0; k < ParamLabel.size(); ++k) {
        ParamLabel[k]->setText(QString::fromStdString(info.Labels[k]));
    }
    FilenameLabel->setText(QString::fromStdString(info.FileLabel));
    for (std::size_t k = 0; k < ParamCtl.size(); ++k) {
        ShowParameter(ParamLabel[k], ParamCtl[k], static_cast<double>(info.Params[k]));
    }
    // This field has no handler connected, so the name set here reaches the registry only with the
    // next StoreModelParameters, which the redraw at the end of ZModelCtlClick brings about.
    FilenameCtl->setText(QString::fromStdString(info.FileName));
    const bool hasFile = !FilenameLabel->text().isEmpty();
    FilenameLabel->setVisible(hasFile);
    FilenameCtl->setVisible(hasFile);
    FileChooseCtl->setVisible(hasFile);
    emit StatusText(QStringLiteral("Parameters loaded for Warp Model = ") +
                    QString::fromStdString(info.Name));
}

// An empty label means the model has no such parameter. The field is then hidden, but it is still
// given its value, as StoreModelParameters reads every field, hidden or not.
void TWarpDefinitionPanel::ShowParameter(QLabel* label, FloatSpin* field, double value) {
    field->setValue(static_cast<float>(value));
    field->setVisible(!label->text().isEmpty());
}

// Redraws the whole profile from the controls' present state. The fields are stored first because
// EvaluateModel works from the registry and would otherwise draw the values from before the edit.
void TWarpDefinitionPanel::ProfileSelectCtlChange() {
    StoreModelParameters();
    const bool scrollSetsX = ProfileDirectionIndex() == 0;

    const float z1 = Profile_Z1Ctl->Value();
    const float z2 = Profile_Z2Ctl->Value();
    // The two ends may be entered in either order; the smaller one becomes the lower end of the
    // axis. The position range below is treated alike.
    DepthAxis->setRange(std::min(z1, z2), std::max(z1, z2));
    SetRoundTicks(*DepthAxis, std::min(z1, z2), std::max(z1, z2));
    const float xy1 = Profile_XY1Ctl->Value();
    const float xy2 = Profile_XY2Ctl->Value();
    const double bMin = std::min(xy1, xy2);
    const double bMax = std::max(xy1, xy2);
    PositionAxis->setRange(bMin, bMax);
    SetRoundTicks(*PositionAxis, bMin, bMax);

    // The scroll bar's top end, position 1, is near the range's end: moving the thumb up moves the
    // profile line towards BMax.
    const int offset = ProfileSelectCtl->maximum() - ProfileSelectCtl->value();
    // With -10 to 10, value 50 gives offset 50 and position 0; value 1 gives offset 99 and 9.8;
    // value 100 gives offset 0 and -10. The upper end itself is not reached.
    const double profilePosition = bMin + (bMax - bMin) * offset / 100.0;
    const QString position = Latin1Text(velmora::FormatFixed(profilePosition, 1));
    if (scrollSetsX) {
        ProfileSelectCtl->setToolTip(QStringLiteral("X=") + position);
        ProfileChart->setTitle(QStringLiteral("Model Z( Y ) for X = ") + position);
        PositionAxis->setTitleText(QStringLiteral("Y"));
    } else {
        ProfileSelectCtl->setToolTip(QStringLiteral("Y=") + position);
        ProfileChart->setTitle(QStringLiteral("Model Z( X ) for Y = ") + position);
        PositionAxis->setTitleText(QStringLiteral("X"));
    }

    QList<QPointF> points;
    points.reserve(kProfilePoints);
    for (int i = 0; i < kProfilePoints; ++i) {
        // Worked out from i each time, so the first point lies at bMin and the last, with i at
        // 1000, at bMax. When both ends are equal, all points share one position.
        const double u = bMin + (bMax - bMin) * i / (kProfilePoints - 1);
        // The model takes X, then Y: the fixed position goes into the one the scroll bar sets, and
        // u runs along the other. The third argument is held at 0.
        const long double z = scrollSetsX ? Models_.EvaluateModel(profilePosition, u, 0.0L)
                                          : Models_.EvaluateModel(u, profilePosition, 0.0L);
        points.append(QPointF(u, static_cast<double>(z)));
    }
    // Replaces the points in one step, so the chart is updated once and not a thousand times.
    Series1->replace(points);
}
