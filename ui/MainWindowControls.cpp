// MainWindow's controls: the two pages, the warp panel and the code-generation box, their layout,
// the tab order and the signals that run the handlers.

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/SettingFields.h"
#include "ui/AccuracySteps.h"
#include "ui/BackgroundTask.h"
#include "ui/ElidedLabel.h"
#include "ui/FloatSpin.h"
#include "ui/HeightMapBox.h"
#include "ui/MainWindow.h"
#include "ui/PanelScrollArea.h"
#include "ui/WarpPanel.h"
#include "ui/textview/ProgramTextView.h"

namespace {

// Wide enough for "-100.000" beside the spin buttons.
constexpr int kCodeGenFieldWidth = 68;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(width);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

void MainWindow::BuildControls() {
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->addTab(BuildViewerPage(), QStringLiteral(" G Code Viewer"));
    pages->addTab(BuildTestingPage(), QStringLiteral("Testing"));
    BuildHeightMapBox();
    // The map's settings and statistics are taller than the program pages: on a small screen they
    // scroll rather than make the window taller than the screen.
    pages->addTab(new PanelScrollArea(HeightMapBox_, pages), QStringLiteral("Height Map"));

    WarpPanel_ = new WarpPanel(Models_, this);
    QGroupBox* codeGenBox = BuildCodeGenBox();

    auto* central = new QWidget(this);
    // The panel and the code-generation box scroll as one where the screen is too small for them
    // (a laptop at 150 %), so the window never needs more room than the screen has; where there
    // is room the scroll area is invisible.
    auto* settings = new QWidget();
    settings->setObjectName(QStringLiteral("SettingsPanels"));
    auto* bottom = new QHBoxLayout(settings);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(6);
    bottom->addWidget(WarpPanel_, 1);
    bottom->addWidget(codeGenBox);
    auto* settingsArea = new PanelScrollArea(settings, central);
    settingsArea->setObjectName(QStringLiteral("SettingsScrollArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 5, 8, 6);
    layout->setSpacing(8);
    // The pages and the panel share extra height roughly as their first sizes do.
    layout->addWidget(pages, 3);
    layout->addWidget(settingsArea, 2);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    // A long message is cut at the window's edge with its whole text on hover.
    StatusLabel_ = new ElidedLabel(statusBar());
    StatusLabel_->setObjectName(QStringLiteral("StatusTextCtl"));
    statusBar()->addWidget(StatusLabel_, 1);
    ProgressBar_ = new QProgressBar(statusBar());
    ProgressBar_->setObjectName(QStringLiteral("RunProgressCtl"));
    ProgressBar_->setRange(0, 1000);
    ProgressBar_->setTextVisible(false);
    ProgressBar_->setFixedWidth(200);
    ProgressBar_->setMaximumHeight(14);
    statusBar()->addPermanentWidget(ProgressBar_);
    ProgressBar_->hide();
}

void MainWindow::SetTabOrder() {
    // Column by column on the viewer page, as the eye reads it, then the panel, then the
    // code-generation box from top to bottom.
    const std::initializer_list<QWidget*> order = {
        LoadButton_,  CheckButton_,  SourceView_,    ResyncButton_,  SelectAllButton_, DeselectAllButton_,
        SegmentList_, SaveButton_,   OutputView_,    AccuracyField_, ThresholdField_,  PassesField_,
        SkewField_,   VerboseCheck_, AutosaveCheck_, RunButton_,     AbortButton_};
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
    setTabOrder(OutputView_, WarpPanel_->FirstInTabOrder());
}

QWidget* MainWindow::BuildViewerPage() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("TabSheet1"));

    LoadButton_ = MakeButton(page, "LoadSourceCtl", QStringLiteral("&Load Source G Code ..."), 137);
    SourceLineCount_ = MakeLabel(page, "SrcLineCountCtl", QStringLiteral("Source Lines will show here"));
    // The label gives way to the check button rather than widening the window.
    SourceLineCount_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SourceView_ = new ProgramTextView(page);
    SourceView_->setObjectName(QStringLiteral("SourceGCodeCtl"));
    SourceView_->SetPlaceholderText(QStringLiteral("Load a program with Ctrl+O or drop it here"));
    // Line 0 is the load comment: each of the file's lines shows its own number, the one every
    // message and the check give.
    SourceView_->ShowLineNumbers(0);

    // Alt mnemonics: each letter once in the window, none taken by the menus (F, R, H).
    ResyncButton_ = MakeButton(page, "ResyncSegmentsCtl", QStringLiteral("Re-s&ync Segments"), 106);
    SelectAllButton_ = MakeButton(page, "SelectAllSegmentsCtl", QStringLiteral("Select &All"), 54);
    DeselectAllButton_ = MakeButton(page, "DeselectAllSegmentsCtl", QStringLiteral("&Deselect All"), 70);
    CheckButton_ = MakeButton(page, "CheckProgramCtl", QStringLiteral("Program Chec&k ..."), 0);
    SegmentList_ = new QListWidget(page);
    SegmentList_->setObjectName(QStringLiteral("toolpathListCtl"));
    SegmentList_->setUniformItemSizes(true);

    OutputLineCount_ = MakeLabel(page, "WarpedLineCountCtl", QStringLiteral("Warped Lines will show here"));
    // The output is shown read-only: it is saved as the run wrote it.
    OutputView_ = new ProgramTextView(page);
    OutputView_->setObjectName(QStringLiteral("WarpedZCtl"));
    OutputView_->SetPlaceholderText(QStringLiteral("The warped program shows here after a run (F5)"));
    // Numbered as the saved file's lines are.
    OutputView_->ShowLineNumbers(1);
    OutputView_->SetReadOnly(true);
    SaveButton_ = MakeButton(page, "SaveWarpedGCodeCtl", QStringLiteral("&Save Warped G Code ..."), 138);

    auto* sourceHead = new QHBoxLayout();
    sourceHead->addWidget(LoadButton_);
    sourceHead->addSpacing(20);
    sourceHead->addWidget(SourceLineCount_, 1);
    sourceHead->addWidget(CheckButton_);
    auto* listHead = new QHBoxLayout();
    listHead->setSpacing(6);
    listHead->addWidget(ResyncButton_);
    listHead->addWidget(SelectAllButton_);
    listHead->addWidget(DeselectAllButton_);
    listHead->addStretch(1);
    auto* outputHead = new QHBoxLayout();
    outputHead->addSpacing(18);
    outputHead->addWidget(OutputLineCount_, 1);
    outputHead->addWidget(SaveButton_);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 6, 10, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addLayout(sourceHead, 0, 0);
    grid->addLayout(listHead, 0, 1);
    grid->addLayout(outputHead, 0, 2);
    grid->addWidget(SourceView_, 1, 0);
    grid->addWidget(SegmentList_, 1, 1);
    grid->addWidget(OutputView_, 1, 2);
    grid->setColumnStretch(0, 350);
    grid->setColumnStretch(1, 242);
    grid->setColumnStretch(2, 350);
    grid->setRowStretch(1, 1);
    return page;
}

QWidget* MainWindow::BuildTestingPage() {
    TestingPage_ = new QWidget();
    TestingPage_->setObjectName(QStringLiteral("TabSheet2"));
    ParseInput_ = new QLineEdit(QStringLiteral("N82120G1X4.5743Y5.1650Z-0.2937F100.0"), TestingPage_);
    ParseInput_->setObjectName(QStringLiteral("GCodeTextCtl"));
    ParseInput_->setMinimumWidth(385);
    ParseButton_ = MakeButton(TestingPage_, "ParseCtl", QStringLiteral("&Parse Text"), 75);

    auto* layout = new QGridLayout(TestingPage_);
    layout->setContentsMargins(82, 18, 10, 10);
    layout->setVerticalSpacing(6);
    layout->addWidget(ParseInput_, 0, 0);
    layout->addWidget(ParseButton_, 1, 0, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return TestingPage_;
}

QGroupBox* MainWindow::BuildCodeGenBox() {
    auto* box = new QGroupBox(QStringLiteral(" Code Generation "), this);
    box->setObjectName(QStringLiteral("CodeGenBox"));
    // No minimum width of its own: a fixed policy makes the box's minimum its contents' size hint,
    // so the row can never squeeze it below its captions, whatever the panel beside it asks for.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    using velmora::kAccuracyField, velmora::kPassesField, velmora::kSkewField, velmora::kThresholdField;
    AccuracyField_ = MakeFloatField(
        box, {"AccuracyCtl", kAccuracyField.Rules, 1.0f, kAccuracyField.InitialValue, kCodeGenFieldWidth});
    AccuracyField_->setStepValues(
        OneTwoFiveSteps(kAccuracyField.Rules.MinValue, kAccuracyField.Rules.MaxValue));
    ThresholdField_ = MakeFloatField(box, {"WarpThresholdCtl", kThresholdField.Rules, 1.0f,
                                           kThresholdField.InitialValue, kCodeGenFieldWidth});
    PassesField_ = MakeFloatField(
        box, {"PassesCtl", kPassesField.Rules, 0.1f, kPassesField.InitialValue, kCodeGenFieldWidth});
    SkewField_ =
        MakeFloatField(box, {"SkewCtl", kSkewField.Rules, 1.0f, kSkewField.InitialValue, kCodeGenFieldWidth});
    SkewField_->setToolTip(QStringLiteral("Skew X-Y CCW by this number of degrees"));

    auto* fields = new QGridLayout();
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    fields->addWidget(AccuracyField_, 0, 0);
    fields->addWidget(MakeLabel(box, "Label3", QStringLiteral("XY Accuracy")), 0, 1);
    fields->addWidget(ThresholdField_, 1, 0);
    fields->addWidget(MakeLabel(box, "Label4", QStringLiteral("Warp Threshold")), 1, 1);
    fields->addWidget(PassesField_, 2, 0);
    fields->addWidget(MakeLabel(box, "Label5", QStringLiteral("Passes")), 2, 1);
    fields->addWidget(SkewField_, 3, 0);
    fields->addWidget(MakeLabel(box, "Label6", QStringLiteral("X-Y Skew")), 3, 1);

    // The units of the lengths above: the program's, which the warp takes the numbers in.
    UnitsLabel_ = MakeLabel(box, "UnitsCtl", QString());
    UnitsLabel_->setWordWrap(true);

    VerboseCheck_ = new QCheckBox(QStringLiteral("V&erbose"), box);
    VerboseCheck_->setObjectName(QStringLiteral("VerboseCtl"));
    VerboseCheck_->setChecked(true);
    AutosaveCheck_ = new QCheckBox(QStringLiteral("A&utosave"), box);
    AutosaveCheck_->setObjectName(QStringLiteral("AutosaveCtl"));
    // Where the next run would be autosaved, in sight before the run.
    AutosaveTargetLabel_ = new ElidedLabel(box);
    AutosaveTargetLabel_->setObjectName(QStringLiteral("AutosaveTargetCtl"));
    AutosaveTargetLabel_->SetElideMode(Qt::ElideMiddle);
    RunButton_ = MakeButton(box, "VelmoraCtl", QStringLiteral("&Velmora"), 137);
    AbortButton_ = MakeButton(box, "AbortCtl", QStringLiteral("A&bort"), 137);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(fields);
    layout->addWidget(UnitsLabel_);
    layout->addStretch(1);
    layout->addWidget(VerboseCheck_);
    layout->addWidget(AutosaveCheck_);
    layout->addWidget(AutosaveTargetLabel_);
    layout->addWidget(RunButton_);
    layout->addWidget(AbortButton_);
    return box;
}

void MainWindow::ConnectSignals() {
    connect(LoadButton_, &QPushButton::clicked, this, &MainWindow::onLoadClicked);
    connect(SaveButton_, &QPushButton::clicked, this, &MainWindow::onSaveClicked);
    connect(ResyncButton_, &QPushButton::clicked, this, &MainWindow::onResyncClicked);
    connect(SelectAllButton_, &QPushButton::clicked, this, &MainWindow::onSelectAllClicked);
    connect(DeselectAllButton_, &QPushButton::clicked, this, &MainWindow::onDeselectAllClicked);
    connect(SegmentList_, &QListWidget::itemDoubleClicked, this, &MainWindow::onSegmentDoubleClicked);
    connect(CheckButton_, &QPushButton::clicked, this, &MainWindow::onCheckProgramClicked);
    connect(RunButton_, &QPushButton::clicked, this, &MainWindow::onRunTriggered);
    connect(AbortButton_, &QPushButton::clicked, this, &MainWindow::onAbortTriggered);
    connect(ParseButton_, &QPushButton::clicked, this, &MainWindow::onParseClicked);
    // Enter on the Testing page parses, as the button does.
    connect(ParseInput_, &QLineEdit::returnPressed, this, &MainWindow::onParseClicked);
    connect(AboutAction_, &QAction::triggered, this, &MainWindow::onAboutTriggered);
    connect(OpenAction_, &QAction::triggered, this, &MainWindow::onLoadClicked);
    connect(SaveAction_, &QAction::triggered, this, &MainWindow::onSaveClicked);
    connect(OpenProjectAction_, &QAction::triggered, this, &MainWindow::onOpenProjectTriggered);
    connect(SaveProjectAction_, &QAction::triggered, this, &MainWindow::onSaveProjectTriggered);
    connect(QuitAction_, &QAction::triggered, this, &MainWindow::close);
    connect(RunAction_, &QAction::triggered, this, &MainWindow::onRunTriggered);
    connect(AbortAction_, &QAction::triggered, this, &MainWindow::onAbortTriggered);
    connect(WarpPanel_, &WarpPanel::StatusMessage, this, &MainWindow::SetStatusText);
    connect(Task_, &BackgroundTask::Progressed, this, &MainWindow::ShowProgress);
    connect(SourceView_, &ProgramTextView::TextEdited, this, [this] {
        SourceEdited_ = true;
        ShowSourceLineCount();
    });
}
