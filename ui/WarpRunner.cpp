// TForm1's warp run: the code-generation fields and the panel go to the core's WarpEngine, and
// its output comes back through the temporary file into the output view.

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "gcode/ProgramFile.h"
#include "ui/FloatSpin.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/TextViewLines.h"
#include "ui/WarpDefinitionPanel.h"
#include "util/NumberFormat.h"

namespace {

// Holds every other command off for as long as the run lets user input through, whichever way
// the run ends.
class RunActiveScope {
  public:
    explicit RunActiveScope(std::function<void(bool)> setActive) : SetActive_(std::move(setActive)) {
        SetActive_(true);
    }
    ~RunActiveScope() { SetActive_(false); }
    RunActiveScope(const RunActiveScope&) = delete;
    RunActiveScope& operator=(const RunActiveScope&) = delete;

  private:
    std::function<void(bool)> SetActive_;
};

}  // namespace

void TForm1::AbortCtlClick() {
    AbortRequested_ = true;
}

void TForm1::TestWarp1CtlClick() {
    if (RunActive_) {
        return;
    }
    // The program as it stands now (it may have been edited since the last scan) must be one the
    // warp can follow; otherwise nothing is run and the output stays as it is.
    const velmora::ProgramCheckReport check = velmora::CheckProgram(ViewLines(*SourceGCodeCtl), Segments_);
    if (check.Refusal) {
        SetStatusText(Latin1Text(velmora::CheckSummary(check)));
        Prompts_->ShowError(this, QStringLiteral("Velmora cannot warp this program: ") +
                                      Latin1Text(check.Refusal->Message()));
        return;
    }
    velmora::WarpResult result;
    {
        // Other commands come back as soon as the engine is done: the rest of the handler lets no
        // input through, and its closing message should not sit over a disabled window.
        const RunActiveScope runActive([this](bool active) { SetRunActive(active); });

        WarpDefBox->StoreModelParameters();
        WarpedZCtl->clear();
        Engine_.Settings =
            velmora::RunSettings::FromFields(AccuracyCtl->Value(), WarpThresholdCtl->Value(),
                                             PassesCtl->Value(), SkewCtl->Value(), VerboseCtl->isChecked());
        AbortRequested_ = false;

        std::vector<bool> selected(static_cast<std::size_t>(toolpathListCtl->count()));
        for (int i = 0; i < toolpathListCtl->count(); ++i) {
            selected[static_cast<std::size_t>(i)] = toolpathListCtl->item(i)->checkState() == Qt::Checked;
        }

        const auto progress = [this](const velmora::RunProgress& report) {
            SetStatusText(Latin1Text(velmora::ProgressStatusText(report)));
            RunProgressCtl->setValue(
                static_cast<int>(std::lround(std::clamp(report.Fraction, 0.0, 1.0) * 1000.0)));
            // The only place where the window handles input during a run: Abort may be pressed here.
            QCoreApplication::processEvents();
            if (AbortRequested_) {
                SetStatusText(QStringLiteral("Code generation manually aborted"));
            }
            return AbortRequested_;
        };
        result = Engine_.Run(ViewLines(*SourceGCodeCtl), Segments_, selected, Models_, progress);
    }
    const long double minWarpedZ = result.MinWarpedZ;

    SetStatusText(QStringLiteral("Transferring Processed G-Code to display panel"));
    const std::string tempPath = QFile::encodeName(TempOutputPath_).toStdString();
    try {
        velmora::WriteFileAtomically(tempPath, result.Output.Text);
        // The view holds the output from here on; the collected text is released.
        result.Output = {};
        SetViewLines(*WarpedZCtl, velmora::ReadProgramFile(tempPath));
    } catch (const velmora::FileError& error) {
        ReportError(error.what());
        return;
    }
    SetStatusText(QStringLiteral("Processed G-Code has been loaded"));
    std::string count;
    velmora::AppendInt(count, ViewLineCount(*WarpedZCtl));
    WarpedLineCountCtl->setText(Latin1Text(count) + QStringLiteral(" lines created"));
    SetStatusText(QStringLiteral("Warping done"));

    if (AutosaveCtl->isChecked()) {
        try {
            velmora::WriteProgramFile(QFile::encodeName(AutosavePath_).toStdString(), ViewLines(*WarpedZCtl));
        } catch (const velmora::FileError& error) {
            ReportError(error.what());
            return;
        }
    }
    Prompts_->ShowMessage(this, QStringLiteral("Warped paths have a minimum Z of : ") +
                                    Latin1Text(velmora::FormatFixed(minWarpedZ, 3)));
}
