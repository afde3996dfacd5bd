#pragma once
// The " Warp Definitions " box: the editor of the model registry, with a live profile of the
// current model.
//
// The list picks the current model; fields 1 to 9 show and hold parameters 0 to 8 of it (32-bit
// floats through their "%.3f" text), and every change of a field is written back into the current
// model at once and prepared, so each model keeps its own edits for as long as the window lives.
// The chart plots EvaluateModel at depth 0 along one line, at 1001 points: over Y at the X that the
// scroll bar chooses ("Scrollbar sets X"), or over X at the chosen Y. Its axes show exactly the two
// ranges of the range fields, whichever of each pair is larger; the scroll bar's top end (1) gives
// 99 % of the range, its bottom end (100) the range's start. Status texts go out through
// StatusText. The panel holds no state of its own besides its controls.
//
// Picking a model changes the parameter labels' texts but never the panel's size hint: each label
// is as wide as the widest name any model of the catalogue gives a parameter, so no control of
// the window moves or changes size from model to model.

#include <QGroupBox>
#include <array>

#include "models/ModelRegistry.h"

class QButtonGroup;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QLineSeries;
class QListWidget;
class QPushButton;
class QScrollBar;
class QCategoryAxis;
class FloatSpin;

class TWarpDefinitionPanel : public QGroupBox {
    Q_OBJECT

  public:
    static constexpr int kParamFieldCount = 9;

    TWarpDefinitionPanel(velmora::ModelRegistry& models, QWidget* parent = nullptr);

    // A model was picked in the list: the fields go into the model that was current, the picked one
    // becomes current (no item chosen keeps it), its values are shown and its profile drawn.
    void ZModelCtlClick();
    // The fields' values (parameters 0 to 8; 9 keeps the slot's) and the file name go into the
    // current model, which is prepared.
    void StoreModelParameters();
    // The current model's names and values go into the labels and fields; fields whose label is
    // empty are hidden.
    void ShowModelParameters();
    void ShowParameter(QLabel* label, FloatSpin* field, double value);
    // Stores the fields, then redraws the profile, its title, axis titles and the scroll bar's hint.
    void ProfileSelectCtlChange();

    // 0: "Scrollbar sets X", 1: "Scrollbar sets Y".
    int ProfileDirectionIndex() const;

    QListWidget* ZModelCtl = nullptr;
    std::array<FloatSpin*, kParamFieldCount> ParamCtl{};
    std::array<QLabel*, kParamFieldCount> ParamLabel{};
    QChartView* WarpProfileCtl = nullptr;
    QChart* ProfileChart = nullptr;
    QLineSeries* Series1 = nullptr;
    QCategoryAxis* DepthAxis = nullptr;
    QCategoryAxis* PositionAxis = nullptr;
    QScrollBar* ProfileSelectCtl = nullptr;
    FloatSpin* Profile_XY1Ctl = nullptr;
    FloatSpin* Profile_XY2Ctl = nullptr;
    FloatSpin* Profile_Z1Ctl = nullptr;
    FloatSpin* Profile_Z2Ctl = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* ProfileDirectionCtl = nullptr;
    QLabel* FilenameLabel = nullptr;
    QLineEdit* FilenameCtl = nullptr;
    QPushButton* FileChooseCtl = nullptr;

  signals:
    void StatusText(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildChart();
    void FixParameterLabelWidths();
    void BuildLayout();
    void ConnectEvents();

    velmora::ModelRegistry& Models_;
    QButtonGroup* DirectionButtons_ = nullptr;
};
