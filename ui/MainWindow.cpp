#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/SettingFields.h"
#include "gcode/ParseReport.h"
#include "models/ModelCatalogue.h"
#include "ui/BackgroundTask.h"
#include "ui/FloatSpin.h"
#include "ui/Latin1Text.h"
#include "ui/ProgramTextView.h"
#include "ui/WarpDefinitionPanel.h"
#include "util/CommandLine.h"
#include "util/NumberFormat.h"
#include "util/Version.h"

namespace {

const QString kStartCaption = QStringLiteral("Orlwick : Velmora <2012-04-24>");
// The model the window opens on.
constexpr int kStartModel = velmora::kEllipticalDomeSlot;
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

// A number read from the command line, as the nearest float; beyond the float range it saturates,
// and the field then clamps it into its own range.
float NarrowToFloat(long double value) {
    if (value > FLT_MAX) {
        return FLT_MAX;
    }
    if (value < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

}  // namespace

TForm1::TForm1(std::unique_ptr<UserPrompts> prompts, std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), Prompts_(std::move(prompts)), Arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("Form1"));
    // A small font keeps every control of the default 1005 x 713 client area readable and whole.
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);
    setAcceptDrops(true);
    Task_ = new BackgroundTask(this);
    BuildControls();
    BuildMenus();
    SetTabOrder();
    ConnectEvents();
    resize(1005, 713);
    move(0, 0);
    FormCreate();
    UpdateSaveCommands();
}

TForm1::~TForm1() {
    // Work still going on is stopped and waited for; its busy cursor goes with it.
    delete Task_;
    Task_ = nullptr;
    if (RunActive_) {
        QApplication::restoreOverrideCursor();
    }
    // The run's output file belongs to this window alone.
    if (!TempOutputPath_.isEmpty()) {
        QFile::remove(TempOutputPath_);
    }
}

void TForm1::BuildControls() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(BuildViewerPage(), QStringLiteral(" G Code Viewer"));
    PageControl1->addTab(BuildTestingPage(), QStringLiteral("Testing"));

    WarpDefBox = new TWarpDefinitionPanel(Models_, this);
    CodeGenBox = BuildCodeGenBox();

    auto* central = new QWidget(this);
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(6);
    bottom->addWidget(WarpDefBox, 1);
    bottom->addWidget(CodeGenBox);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 5, 8, 6);
    layout->setSpacing(8);
    // The pages and the panel share extra height roughly as their first sizes do.
    layout->addWidget(PageControl1, 3);
    layout->addLayout(bottom, 2);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    StatusTextCtl = MakeLabel(statusBar(), "StatusTextCtl", QString());
    StatusTextCtl->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(StatusTextCtl, 1);
    RunProgressCtl = new QProgressBar(statusBar());
    RunProgressCtl->setObjectName(QStringLiteral("RunProgressCtl"));
    RunProgressCtl->setRange(0, 1000);
    RunProgressCtl->setTextVisible(false);
    RunProgressCtl->setFixedWidth(200);
    RunProgressCtl->setMaximumHeight(14);
    statusBar()->addPermanentWidget(RunProgressCtl);
    RunProgressCtl->hide();
}

void TForm1::SetTabOrder() {
    // Column by column on the viewer page, as the eye reads it, then the panel, then the
    // code-generation box from top to bottom.
    const std::initializer_list<QWidget*> order = {
        LoadSourceCtl, CheckProgramCtl, SourceGCodeCtl, ResyncSegmentsCtl, SelectAllSegmentsCtl,
        DeselectAllSegmentsCtl, toolpathListCtl, SaveWarpedGCodeCtl, WarpedZCtl, AccuracyCtl, WarpThresholdCtl,
        PassesCtl, SkewCtl, VerboseCtl, AutosaveCtl, VelmoraCtl, AbortCtl};
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
    setTabOrder(WarpedZCtl, WarpDefBox->ZModelCtl);
}

QWidget* TForm1::BuildViewerPage() {
    TabSheet1 = new QWidget();
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));

    LoadSourceCtl = MakeButton(TabSheet1, "LoadSourceCtl", QStringLiteral("&Load Source G Code ..."), 137);
    SrcLineCountCtl = MakeLabel(TabSheet1, "SrcLineCountCtl", QStringLiteral("Source Lines will show here"));
    // The label gives way to the check button rather than widening the window.
    SrcLineCountCtl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    SourceGCodeCtl = new ProgramTextView(TabSheet1);
    SourceGCodeCtl->setObjectName(QStringLiteral("SourceGCodeCtl"));
    SourceGCodeCtl->SetLines({"SourceGCodeCtl"});

    // Alt mnemonics: each letter once in the window, none taken by the menus (F, R, H).
    ResyncSegmentsCtl = MakeButton(TabSheet1, "ResyncSegmentsCtl", QStringLiteral("Re-s&ync Segments"), 106);
    SelectAllSegmentsCtl = MakeButton(TabSheet1, "SelectAllSegmentsCtl", QStringLiteral("Select &All"), 54);
    DeselectAllSegmentsCtl =
        MakeButton(TabSheet1, "DeselectAllSegmentsCtl", QStringLiteral("&Deselect All"), 70);
    CheckProgramCtl = MakeButton(TabSheet1, "CheckProgramCtl", QStringLiteral("Program Chec&k ..."), 0);
    toolpathListCtl = new QListWidget(TabSheet1);
    toolpathListCtl->setObjectName(QStringLiteral("toolpathListCtl"));
    toolpathListCtl->setUniformItemSizes(true);

    WarpedLineCountCtl =
        MakeLabel(TabSheet1, "WarpedLineCountCtl", QStringLiteral("Warped Lines will show here"));
    // The output is shown read-only: it is saved as the run wrote it.
    WarpedZCtl = new ProgramTextView(TabSheet1);
    WarpedZCtl->setObjectName(QStringLiteral("WarpedZCtl"));
    WarpedZCtl->SetLines({"WarpedGCodeCtl"});
    WarpedZCtl->SetReadOnly(true);
    SaveWarpedGCodeCtl =
        MakeButton(TabSheet1, "SaveWarpedGCodeCtl", QStringLiteral("&Save Warped G Code ..."), 138);

    auto* sourceHead = new QHBoxLayout();
    sourceHead->addWidget(LoadSourceCtl);
    sourceHead->addSpacing(20);
    sourceHead->addWidget(SrcLineCountCtl, 1);
    sourceHead->addWidget(CheckProgramCtl);
    auto* listHead = new QHBoxLayout();
    listHead->setSpacing(6);
    listHead->addWidget(ResyncSegmentsCtl);
    listHead->addWidget(SelectAllSegmentsCtl);
    listHead->addWidget(DeselectAllSegmentsCtl);
    listHead->addStretch(1);
    auto* outputHead = new QHBoxLayout();
    outputHead->addSpacing(18);
    outputHead->addWidget(WarpedLineCountCtl, 1);
    outputHead->addWidget(SaveWarpedGCodeCtl);

    auto* grid = new QGridLayout(TabSheet1);
    grid->setContentsMargins(4, 6, 10, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addLayout(sourceHead, 0, 0);
    grid->addLayout(listHead, 0, 1);
    grid->addLayout(outputHead, 0, 2);
    grid->addWidget(SourceGCodeCtl, 1, 0);
    grid->addWidget(toolpathListCtl, 1, 1);
    grid->addWidget(WarpedZCtl, 1, 2);
    grid->setColumnStretch(0, 350);
    grid->setColumnStretch(1, 242);
    grid->setColumnStretch(2, 350);
    grid->setRowStretch(1, 1);
    return TabSheet1;
}

QWidget* TForm1::BuildTestingPage() {
    TabSheet2 = new QWidget();
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    GCodeTextCtl = new QLineEdit(QStringLiteral("N82120G1X4.5743Y5.1650Z-0.2937F100.0"), TabSheet2);
    GCodeTextCtl->setObjectName(QStringLiteral("GCodeTextCtl"));
    GCodeTextCtl->setMinimumWidth(385);
    ParseCtl = MakeButton(TabSheet2, "ParseCtl", QStringLiteral("&Parse Text"), 75);

    auto* layout = new QGridLayout(TabSheet2);
    layout->setContentsMargins(82, 18, 10, 10);
    layout->setVerticalSpacing(6);
    layout->addWidget(GCodeTextCtl, 0, 0);
    layout->addWidget(ParseCtl, 1, 0, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return TabSheet2;
}

QGroupBox* TForm1::BuildCodeGenBox() {
    auto* box = new QGroupBox(QStringLiteral(" Code Generation "), this);
    box->setObjectName(QStringLiteral("CodeGenBox"));
    // No minimum width of its own: a fixed policy makes the box's minimum its contents' size hint,
    // so the row can never squeeze it below its captions, whatever the panel beside it asks for.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    using velmora::kAccuracyField, velmora::kPassesField, velmora::kSkewField, velmora::kThresholdField;
    AccuracyCtl = MakeFloatField(
        box, {"AccuracyCtl", kAccuracyField.Rules, 1.0f, kAccuracyField.InitialValue, kCodeGenFieldWidth});
    WarpThresholdCtl = MakeFloatField(box, {"WarpThresholdCtl", kThresholdField.Rules, 1.0f,
                                            kThresholdField.InitialValue, kCodeGenFieldWidth});
    PassesCtl = MakeFloatField(
        box, {"PassesCtl", kPassesField.Rules, 0.1f, kPassesField.InitialValue, kCodeGenFieldWidth});
    SkewCtl =
        MakeFloatField(box, {"SkewCtl", kSkewField.Rules, 1.0f, kSkewField.InitialValue, kCodeGenFieldWidth});
    SkewCtl->setToolTip(QStringLiteral("Skew X-Y CCW by this number of degrees"));

    auto* fields = new QGridLayout();
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    fields->addWidget(AccuracyCtl, 0, 0);
    fields->addWidget(MakeLabel(box, "Label3", QStringLiteral("XY Accuracy")), 0, 1);
    fields->addWidget(WarpThresholdCtl, 1, 0);
    fields->addWidget(MakeLabel(box, "Label4", QStringLiteral("Warp Threshold")), 1, 1);
    fields->addWidget(PassesCtl, 2, 0);
    fields->addWidget(MakeLabel(box, "Label5", QStringLiteral("Passes")), 2, 1);
    fields->addWidget(SkewCtl, 3, 0);
    fields->addWidget(MakeLabel(box, "Label6", QStringLiteral("X-Y Skew")), 3, 1);

    VerboseCtl = new QCheckBox(QStringLiteral("V&erbose"), box);
    VerboseCtl->setObjectName(QStringLiteral("VerboseCtl"));
    VerboseCtl->setChecked(true);
    AutosaveCtl = new QCheckBox(QStringLiteral("A&utosave"), box);
    AutosaveCtl->setObjectName(QStringLiteral("AutosaveCtl"));
    VelmoraCtl = MakeButton(box, "VelmoraCtl", QStringLiteral("&Velmora"), 137);
    AbortCtl = MakeButton(box, "AbortCtl", QStringLiteral("A&bort"), 137);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addWidget(VerboseCtl);
    layout->addWidget(AutosaveCtl);
    layout->addWidget(VelmoraCtl);
    layout->addWidget(AbortCtl);
    return box;
}

void TForm1::ConnectEvents() {
    connect(LoadSourceCtl, &QPushButton::clicked, this, [this] { LoadSourceCtlClick(); });
    connect(SaveWarpedGCodeCtl, &QPushButton::clicked, this, [this] { SaveWarpedGCodeCtlClick(); });
    connect(ResyncSegmentsCtl, &QPushButton::clicked, this, [this] { ResyncSegmentsCtlClick(); });
    connect(SelectAllSegmentsCtl, &QPushButton::clicked, this, [this] { SelectAllSegmentsCtlClick(); });
    connect(DeselectAllSegmentsCtl, &QPushButton::clicked, this, [this] { DeselectAllSegmentsCtlClick(); });
    connect(toolpathListCtl, &QListWidget::itemDoubleClicked, this, [this] { toolpathListCtlDblClick(); });
    connect(CheckProgramCtl, &QPushButton::clicked, this, [this] { CheckProgramCtlClick(); });
    connect(VelmoraCtl, &QPushButton::clicked, this, [this] { TestWarp1CtlClick(); });
    connect(AbortCtl, &QPushButton::clicked, this, [this] { AbortCtlClick(); });
    connect(ParseCtl, &QPushButton::clicked, this, [this] { ParseCtlClick(); });
    // Enter on the Testing page parses, as the button does.
    connect(GCodeTextCtl, &QLineEdit::returnPressed, this, [this] { ParseCtlClick(); });
    connect(AboutCtl, &QAction::triggered, this, [this] { AboutCtlClick(); });
    connect(OpenCtl, &QAction::triggered, this, [this] { LoadSourceCtlClick(); });
    connect(SaveCtl, &QAction::triggered, this, [this] { SaveWarpedGCodeCtlClick(); });
    connect(QuitCtl, &QAction::triggered, this, [this] { close(); });
    connect(RunCtl, &QAction::triggered, this, [this] { TestWarp1CtlClick(); });
    connect(AbortRunCtl, &QAction::triggered, this, [this] { AbortCtlClick(); });
    connect(WarpDefBox, &TWarpDefinitionPanel::StatusText, this, &TForm1::SetStatusText);
    connect(Task_, &BackgroundTask::Progressed, this, &TForm1::ShowProgress);
    connect(SourceGCodeCtl, &ProgramTextView::TextEdited, this, [this] {
        SourceEdited_ = true;
        ShowSourceLineCount();
    });
}

void TForm1::FormCreate() {
    setWindowTitle(kStartCaption);

    const std::string skewText = velmora::GetCommandLineValue("skew=", false, Arguments_);
    long double skew = 0.0L;
    if (!skewText.empty() && velmora::ReadFieldNumber(skewText, skew)) {
        SkewCtl->setValue(NarrowToFloat(skew));
    }

    {
        // Filling the list is not a pick: the panel shows each model in turn by itself.
        const QSignalBlocker blocker(WarpDefBox->ZModelCtl);
        for (int slot = 0; slot < velmora::kModelCount; ++slot) {
            Models_.SelectModel(static_cast<std::uint8_t>(slot));
            const velmora::TModelInfo info = Models_.GetModelInfo();
            WarpDefBox->ZModelCtl->addItem(QString::fromStdString(info.Name));
            WarpDefBox->ShowModelParameters();
        }
    }

    // The run's output file sits in the user's own runtime folder (the cache folder where there
    // is none), where nobody else can plant a link in its place, under a name of this process's
    // own, so that two windows never write each other's.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    }
    QDir().mkpath(folder);
    TempOutputPath_ = QDir(folder).filePath(
        QStringLiteral("velmora-%1-output.ngc").arg(QCoreApplication::applicationPid()));
    AutosavePath_ = TempOutputPath_;

    WarpDefBox->ProfileSelectCtl->setValue(50);
    {
        const QSignalBlocker blocker(WarpDefBox->ZModelCtl);
        WarpDefBox->ZModelCtl->setCurrentRow(kStartModel);
    }
    WarpDefBox->ZModelCtlClick();
    WarpDefBox->ProfileSelectCtlChange();
}

void TForm1::ParseCtlClick() {
    Prompts_->ShowMessage(this, Latin1Text(velmora::ParseReport(Latin1Bytes(GCodeTextCtl->text()))));
}

void TForm1::AboutCtlClick() {
    Prompts_->ShowMessage(this, QStringLiteral("Velmora %1\r\n"
                                               "Warps the depths of a G-code program onto a surface.\r\n"
                                               "Free software under the GNU General Public License, "
                                               "version 3 or later.")
                                    .arg(QLatin1String(velmora::kVersion)));
}

void TForm1::SetStatusText(const QString& text) {
    StatusTextCtl->setText(text);
}

void TForm1::SetRunActive(bool active) {
    if (RunActive_ == active) {
        return;
    }
    RunActive_ = active;
    for (QWidget* command : std::initializer_list<QWidget*>{
             LoadSourceCtl, ResyncSegmentsCtl, SelectAllSegmentsCtl, DeselectAllSegmentsCtl, CheckProgramCtl,
             toolpathListCtl, TabSheet2, WarpDefBox, AccuracyCtl, WarpThresholdCtl, PassesCtl, SkewCtl,
             VerboseCtl, AutosaveCtl, VelmoraCtl}) {
        command->setEnabled(!active);
    }
    for (QAction* command : {OpenCtl, RunCtl}) {
        command->setEnabled(!active);
    }
    RecentMenuCtl->setEnabled(!active && !Recent_.Files().isEmpty());
    UpdateSaveCommands();
    AbortRunCtl->setEnabled(active && RunGoingOn_);
    // The views stay scrollable while the work goes on, but the source is not to change under it.
    SourceGCodeCtl->SetReadOnly(active);
    // Until the work says how far it is (reading a file does not), the bar only shows it is busy.
    RunProgressCtl->setRange(0, 0);
    RunProgressCtl->setVisible(active);
    if (active) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TForm1::ShowProgress(double fraction, const QString& status) {
    if (!status.isEmpty()) {
        SetStatusText(status);
    }
    RunProgressCtl->setRange(0, 1000);
    RunProgressCtl->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
}

void TForm1::ShowOutput(std::shared_ptr<const velmora::PackedLines> output, bool unsaved) {
    OutputUnsaved_ = output != nullptr && unsaved;
    if (output != nullptr) {
        WarpedZCtl->SetPackedLines(std::move(output));
    } else {
        WarpedZCtl->SetLines({});
    }
    UpdateSaveCommands();
}

void TForm1::UpdateSaveCommands() {
    // Nothing to save until a run has made an output: the view's first text is no program.
    const bool canSave = !RunActive_ && WarpedZCtl->Packed() != nullptr;
    SaveWarpedGCodeCtl->setEnabled(canSave);
    SaveCtl->setEnabled(canSave);
}

void TForm1::WaitForBackgroundWork() {
    while (Task_->Busy()) {
        Task_->Wait();
    }
}

void TForm1::ReportError(const std::string& message) {
    Prompts_->ShowError(this, QString::fromLocal8Bit(message.data(), static_cast<qsizetype>(message.size())));
}
