#pragma once
// WarpPanel, the " Warp Definitions " box: the editor of the model registry, with a live profile of the
// current model.
//
// The list picks the current model; fields 1 to 9 show and hold parameters 0 to 8 of it (32-bit
// floats through their "%.3f" text), and every change of a field is written back into the current
// model at once and prepared, so each model keeps its own edits for as long as the window lives.
// The chart plots EvaluateModel at depth 0 along one line, at 1001 points: over Y at the X that the
// scroll bar chooses ("Scrollbar sets X"), or over X at the chosen Y. Its axes show exactly the two
// ranges of the range fields, whichever of each pair is larger; the scroll bar's top end (1) gives
// 99 % of the range, its bottom end (100) the range's start. Status texts go out through
// StatusMessage. The panel holds no state of its own besides its controls, which are its own:
// the window only lists the models, stores the fields before a run and hears the status texts.
//
// Picking a model changes the parameter labels' texts but never the panel's size hint: each label
// is as wide as the widest name any model of the catalogue gives a parameter, so no control of
// the window moves or changes size from model to model.

#include <QGroupBox>
#include <array>

#include "models/ModelRegistry.h"

class FloatSpin;
class QButtonGroup;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QListWidget;
class QScrollBar;

class WarpPanel : public QGroupBox {
    Q_OBJECT

  public:
    WarpPanel(velmora::ModelRegistry& models, QWidget* parent = nullptr);

    // Lists the registry's models, showing each in turn (so each slot holds its values as the
    // fields hold them), then makes model `current` the current one, shows it and draws its
    // profile. Called once, as the window starts.
    void ListModels(int current);
    // The fields' values (parameters 0 to 8; 9 keeps the slot's) go into the current model, which
    // is prepared.
    void StoreParameters();
    // Draws the profile again, as after an edit: the registry's surface changed (a height map).
    void RedrawProfile() { UpdateProfile(); }
    // Makes model `slot` the current one and shows its values as the registry holds them (set there
    // beforehand, e.g. from a project), without storing the fields into it first.
    void ShowModel(int slot);
    // The program's length units, short ("mm", "in", "machine units"): in the panel's title, for its
    // length parameters, and on the chart's axes.
    void SetUnits(const QString& units);
    // The control Tab reaches first in the panel.
    QWidget* FirstInTabOrder() const;

  signals:
    // A status line text, e.g. which model's parameters were loaded.
    void StatusMessage(const QString& text);
    // The current model or one of its parameters changed (and the model was prepared).
    void ModelChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    static constexpr int kParamFieldCount = 9;

    void BuildChart();
    void FixParameterLabelWidths();
    void BuildLayout();
    void ConnectSignals();

    // A model was picked in the list: the fields go into the model that was current, the picked one
    // becomes current (no item chosen keeps it), its values are shown and its profile drawn.
    void onModelPicked();
    // The current model's names and values go into the labels and fields; fields whose label is
    // empty are hidden.
    void ShowParameters();
    // Stores the fields, then redraws the profile, its title, axis titles and the scroll bar's hint.
    void UpdateProfile();

    velmora::ModelRegistry& Models_;
    QString Units_ = QStringLiteral("machine units");
    QListWidget* ModelList_ = nullptr;
    std::array<FloatSpin*, kParamFieldCount> ParamFields_{};
    std::array<QLabel*, kParamFieldCount> ParamLabels_{};
    QChartView* ChartView_ = nullptr;
    QChart* Chart_ = nullptr;
    QLineSeries* ProfileSeries_ = nullptr;
    QCategoryAxis* DepthAxis_ = nullptr;
    QCategoryAxis* PositionAxis_ = nullptr;
    QScrollBar* ProfileScroll_ = nullptr;
    // The ranges the chart's axes show.
    FloatSpin* PositionFromField_ = nullptr;
    FloatSpin* PositionToField_ = nullptr;
    FloatSpin* DepthFromField_ = nullptr;
    FloatSpin* DepthToField_ = nullptr;
    QLabel* PositionRangeLabel_ = nullptr;
    QLabel* DepthRangeLabel_ = nullptr;
    QGroupBox* DirectionBox_ = nullptr;
    QButtonGroup* DirectionButtons_ = nullptr;  // 0: "Scrollbar sets X", 1: "Scrollbar sets Y"
};
