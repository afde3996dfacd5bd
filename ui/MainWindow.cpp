// MainWindow's life and its state: the start (caption, skew argument, models, run file), the busy
// state while background work goes on, the status line and progress bar, and the output view with
// its save commands.

#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gcode/ParseReport.h"
#include "models/ModelCatalogue.h"
#include "ui/BackgroundTask.h"
#include "ui/ElidedLabel.h"
#include "ui/FloatSpin.h"
#include "ui/HeightMapBox.h"
#include "ui/Latin1Text.h"
#include "ui/WarpPanel.h"
#include "ui/textview/ProgramTextView.h"
#include "util/CommandLine.h"
#include "util/NumberFormat.h"
#include "util/Version.h"

namespace {

const QString kStartCaption = QStringLiteral("Orlwick : Velmora <2012-04-24>");
// The model the window opens on.
constexpr int kStartModel = velmora::kEllipticalDomeSlot;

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

// The program named on the command line: the first parameter that is not the skew key, which is
// read wherever it stands in a parameter and in any case. Empty when there is none.
QString ProgramArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.empty() ||
            QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()))
                .contains(QLatin1String("skew="), Qt::CaseInsensitive)) {
            continue;
        }
        return QFile::decodeName(QByteArray::fromStdString(argument));
    }
    return {};
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<UserPrompts> prompts, std::vector<std::string> arguments,
                       QWidget* parent)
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
    BuildPreview();
    SetTabOrder();
    ConnectSignals();
    resize(1005, 713);
    move(0, 0);
    SetInitialState();
    UpdateSaveCommands();
    // "velmora part.ngc" starts with the program loaded, as a pick in the open dialog would.
    if (const QString program = ProgramArgument(Arguments_); !program.isEmpty()) {
        LoadFile(QFileInfo(program).absoluteFilePath());
    }
}

MainWindow::~MainWindow() {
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

void MainWindow::SetInitialState() {
    setWindowTitle(kStartCaption);

    const std::string skewText = velmora::GetCommandLineValue("skew=", false, Arguments_);
    long double skew = 0.0L;
    if (!skewText.empty() && velmora::ReadFieldNumber(skewText, skew)) {
        SkewField_->setValue(NarrowToFloat(skew));
    }

    WarpPanel_->ListModels(kStartModel);
    ShowUnits();
    // What the user set last time; "skew=" on the command line wins over the kept skew.
    RestoreKeptSettings();
    if (!skewText.empty() && velmora::ReadFieldNumber(skewText, skew)) {
        SkewField_->setValue(NarrowToFloat(skew));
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
    SavePath_ = TempOutputPath_;
    Autosave_.SetFolder(Recent_.LastFolder(QStringLiteral("save")));
    ShowAutosaveTarget();
}

void MainWindow::onParseClicked() {
    Prompts_->ShowMessage(this, Latin1Text(velmora::ParseReport(Latin1Bytes(ParseInput_->text()))));
}

void MainWindow::onAboutTriggered() {
    Prompts_->ShowMessage(this, QStringLiteral("Velmora %1\r\n"
                                               "Warps the depths of a G-code program onto a surface.\r\n"
                                               "Free software under the GNU General Public License, "
                                               "version 3 or later.")
                                    .arg(QLatin1String(velmora::kVersion)));
}

void MainWindow::SetStatusText(const QString& text) {
    StatusLabel_->SetFullText(text);
}

void MainWindow::SetRunActive(bool active) {
    if (RunActive_ == active) {
        return;
    }
    RunActive_ = active;
    for (QWidget* command : std::initializer_list<QWidget*>{
             LoadButton_, ResyncButton_, SelectAllButton_, DeselectAllButton_, CheckButton_, SegmentList_,
             TestingPage_, WarpPanel_, HeightMapBox_, AccuracyField_, ThresholdField_, PassesField_,
             SkewField_, VerboseCheck_, AutosaveCheck_, RunButton_}) {
        command->setEnabled(!active);
    }
    for (QAction* command : {OpenAction_, RunAction_, OpenProjectAction_, SaveProjectAction_}) {
        command->setEnabled(!active);
    }
    RecentMenu_->setEnabled(!active && !Recent_.Files().isEmpty());
    UpdateSaveCommands();
    AbortAction_->setEnabled(active && RunGoingOn_);
    // The views stay scrollable while the work goes on, but the source is not to change under it.
    SourceView_->SetReadOnly(active);
    // Until the work says how far it is (reading a file does not), the bar only shows it is busy.
    ProgressBar_->setRange(0, 0);
    ProgressBar_->setVisible(active);
    if (active) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::ShowProgress(double fraction, const QString& status) {
    if (!status.isEmpty()) {
        SetStatusText(status);
    }
    ProgressBar_->setRange(0, 1000);
    ProgressBar_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
}

void MainWindow::ShowOutput(std::shared_ptr<const velmora::PackedLines> output, bool unsaved) {
    OutputUnsaved_ = output != nullptr && unsaved;
    OutputCutShort_ = false;    // the run that made a new output says whether it is cut short
    ClearanceWarning_.clear();  // the run that made a new output says its own
    if (output != nullptr) {
        OutputView_->SetPackedLines(std::move(output));
    } else {
        OutputView_->SetLines({});
    }
    OutputChanged();
    UpdateSaveCommands();
}

void MainWindow::UpdateSaveCommands() {
    // Nothing to save until a run has made an output: the view's first text is no program.
    const bool canSave = !RunActive_ && OutputView_->Packed() != nullptr;
    SaveButton_->setEnabled(canSave);
    SaveAction_->setEnabled(canSave);
}

QString MainWindow::CountText(std::size_t count) {
    std::string text;
    velmora::AppendInt(text, static_cast<std::int64_t>(count));
    return Latin1Text(text);
}

void MainWindow::WaitForBackgroundWork() {
    while (Task_->Busy()) {
        Task_->Wait();
    }
}

void MainWindow::ReportError(const std::string& message) {
    Prompts_->ShowError(this, QString::fromLocal8Bit(message.data(), static_cast<qsizetype>(message.size())));
}
