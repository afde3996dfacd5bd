// MainWindow's warp run: the code-generation fields and the panel's model go to a WarpEngine made
// for the run, which works in the background; its output streams into the run's output file and
// comes back into the output view as packed lines.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "engine/ClearanceReport.h"
#include "engine/OutputEstimate.h"
#include "engine/WarpEngine.h"
#include "files/FileError.h"
#include "files/PackedLines.h"
#include "ui/BackgroundTask.h"
#include "ui/FloatSpin.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/RunOutputWriter.h"
#include "ui/UnitsText.h"
#include "ui/WarpPanel.h"
#include "ui/textview/ProgramTextView.h"
#include "util/NumberFormat.h"

namespace {

// The last line of an aborted run's output, so that the program cannot pass for a whole one,
// wherever it is saved or sent.
constexpr std::string_view kCutShortLine =
    "( Code generation manually aborted: this program is cut short and must not be run as it is )";

// What a run hands back to the window.
struct RunOutcome {
    // With a Refusal in its Check the task returns early, and the members below keep their
    // defaults.
    velmora::WarpResult Result;
    // Shared, so that the output view can go on showing the packed lines after this outcome is
    // gone, without a copy.
    std::shared_ptr<velmora::PackedLines> Output;
    // At most one of Autosaved, AutosaveFailure and AutosaveHadNoFolder is set. None is when
    // Autosave was off or the run was refused or aborted.
    bool Autosaved = false;
    std::optional<std::string> AutosaveFailure;
    bool AutosaveHadNoFolder = false;
};

}  // namespace

// Asks RunGoingOn_, which StartRun sets and StartScan does not, because a scan never looks for a
// stop. The stop is a request only: the run still ends through StartRun's finishing function.
void MainWindow::onAbortTriggered() {
    if (RunGoingOn_) {
        Task_->RequestStop();
    }
}

// Takes the ticks as one flag for each segment and puts up to two questions, about missing ticks
// and about size, before StartRun. Backing out of either leaves the previous output in place.
void MainWindow::onRunTriggered() {
    if (RunActive_) {
        return;
    }
    std::vector<bool> selected = SegmentTicks();
    // none_of is true of an empty range as well, so emptiness is tested first: a program without
    // segments is not asked about ticks.
    if (!selected.empty() &&
        std::none_of(selected.begin(), selected.end(), [](bool ticked) { return ticked; })) {
        const int answer =
            Prompts_->Choose(this, QStringLiteral("No segment is ticked: nothing will be warped"),
                             {QStringLiteral("Tick All and Run"), QStringLiteral("Run Without Warping"),
                              QStringLiteral("Cancel")});
        // Answers are the buttons' places counted from 0: 1 goes on with nothing selected, and
        // anything but 0 and 1 gives up the run.
        if (answer == 0) {
            SetAllSegmentTicks(true);
            // The flags were read before the boxes were ticked, so they have to be brought into
            // line here.
            selected.assign(selected.size(), true);
        } else if (answer != 1) {
            return;
        }
    }
    if (!ConfirmRunSize(selected)) {
        return;
    }
    StartRun(std::move(selected));
}

// Serves both ConfirmRunSize and StartRun, so that the estimate the user is asked about rests on
// the same fields as the run.
velmora::RunSettings MainWindow::FieldRunSettings() {
    return velmora::RunSettings::FromFields(AccuracyField_->Value(), ThresholdField_->Value(),
                                            PassesField_->Value(), SkewField_->Value(),
                                            VerboseCheck_->isChecked());
}

// Returns true without a question when the estimate does not look large for the program's length;
// otherwise only the first button lets the run go on.
bool MainWindow::ConfirmRunSize(const std::vector<bool>& selected) {
    const std::size_t sourceLines = SourceView_->LineCount();
    const double estimate = velmora::EstimateOutputLines(Check_, selected, sourceLines, FieldRunSettings());
    if (!velmora::OutputLooksLarge(estimate, sourceLines)) {
        return true;
    }
    const QString text =
        QStringLiteral(
            "This run would write about %1 lines from a program of %2 lines, at an XY Accuracy of %3. "
            "A coarser accuracy writes fewer lines. Run it all the same?")
            .arg(CountText(static_cast<std::size_t>(estimate)), CountText(sourceLines),
                 Latin1Text(velmora::FormatFixed(AccuracyField_->Value(), 3)));
    return Prompts_->Choose(this, text, {QStringLiteral("Run"), QStringLiteral("Cancel")}) == 0;
}

// Reads all it needs from the widgets, then hands the work to the background task and takes the
// result back in the second function. Settings, segments and ticks are copied for the worker, but
// the source lines and Models_ are only referred to, so both have to stay as they are until the
// run ends.
void MainWindow::StartRun(std::vector<bool> selected) {
    WarpPanel_->StoreParameters();
    // Asked before the old output is cleared, so that a run stopped here leaves the output view as
    // it was.
    if (!HeightMapReady()) {
        return;
    }
    const bool warpAgainWithMap = WarpAgainWithMap();
    const velmora::RunSettings settings = FieldRunSettings();
    // Cleared before the start, so that after a failure or a refusal no earlier program stands in
    // the view as if it came from this run.
    ShowOutput(nullptr, false);
    OutputLineCount_->setText(QStringLiteral("-"));

    const std::string tempPath = QFile::encodeName(TempOutputPath_).toStdString();
    // Unset means that Autosave is off; a claim with an empty path means that there is no folder
    // to write into. It is taken before the run so that StillFree can judge the file against it
    // afterwards.
    std::optional<AutosaveTarget::Claim> autosave;
    if (AutosaveCheck_->isChecked()) {
        autosave = Autosave_.Take();
    }
    // Both functions below hold it: the first fills it in the background, the second reads it once
    // the work has ended.
    auto outcome = std::make_shared<RunOutcome>();
    // The source view is read-only while the run goes on, so its lines stay as they are.
    const std::vector<std::string>& lines = SourceView_->Lines();
    // This one marks a run that can be aborted; SetRunActive, which StartScan calls too, marks the
    // window as busy. Both are set before the task starts.
    RunGoingOn_ = true;
    SetRunActive(true);
    Task_->Start(
        [&lines, &models = Models_, settings, segments = Segments_, selected = std::move(selected), tempPath,
         autosave, outcome, warpAgainWithMap](TaskProgress& progress) {
            // Written and packed piece by piece beside the run, while each piece is fresh: the
            // output is never copied as a whole nor read again.
            RunOutputWriter output(tempPath);
            // Kept off the worker's stack: the engine's step buffers alone take 128 kB.
            const auto engine = std::make_unique<velmora::WarpEngine>();
            engine->Settings = settings;
            engine->WarpAgainWithMap = warpAgainWithMap;
            engine->Sink = [&output](std::string_view piece) { output.Add(piece); };
            engine->StopRequested = [&progress] { return progress.StopRequested(); };
            // Each progress step also answers whether to stop, so the engine can learn of an abort
            // here as well as through StopRequested.
            const auto report = [&progress](const velmora::RunProgress& step) {
                progress.Report(step.Fraction, velmora::ProgressStatusText(step));
                return progress.StopRequested();
            };
            outcome->Result = engine->Run(lines, segments, selected, models, report);
            if (outcome->Result.Check.Refusal) {
                return;  // nothing was written; the file is left as it was
            }
            // Added before Finish, so that the closing line is in the packed lines as well as in
            // the run's file.
            if (outcome->Result.Aborted) {
                output.Add(std::string(kCutShortLine) + "\r\n");
            }
            outcome->Output = output.Finish();
            // A program cut short is still shown to the user, but it never replaces an autosaved
            // one.
            if (!autosave || outcome->Result.Aborted) {
                return;
            }
            if (autosave->Path.isEmpty()) {
                outcome->AutosaveHadNoFolder = true;
                return;
            }
            // Looked at again as late as possible: a file made or changed there during the run is
            // not Autosave's to replace.
            if (!AutosaveTarget::StillFree(*autosave)) {
                outcome->AutosaveFailure =
                    QFile::encodeName(autosave->Path).toStdString() +
                    ": Autosave left this file alone, since it did not write it itself; "
                    "the output was not autosaved.";
                return;
            }
            try {
                velmora::WritePackedProgramFile(QFile::encodeName(autosave->Path).toStdString(),
                                                *outcome->Output);
                outcome->Autosaved = true;
            } catch (const velmora::FileError& error) {
                outcome->AutosaveFailure = error.what();
            }
        },
        [this, outcome, autosave](const std::optional<std::string>& failure) {
            // Reached after success, abort, refusal and failure alike. The marks are cleared
            // first, so that each early return below leaves the window ready for the next run.
            RunGoingOn_ = false;
            SetRunActive(false);
            if (failure) {
                SetStatusText(QStringLiteral("Code generation failed"));
                // While the window is closing, the status is still set but no message box is
                // opened.
                if (!Closing_) {
                    ReportError(*failure);
                }
                return;
            }
            const velmora::WarpResult& result = outcome->Result;
            if (result.Check.Refusal) {
                SetStatusText(Latin1Text(velmora::CheckSummary(result.Check)));
                if (!Closing_) {
                    Prompts_->ShowError(this, QStringLiteral("Velmora cannot warp this program: ") +
                                                  Latin1Text(result.Check.Refusal->Message()));
                }
                return;
            }
            if (outcome->Autosaved) {
                // Noted only after a write that succeeded, since Autosave leaves alone a file it
                // did not write itself.
                Autosave_.NoteWritten(autosave->Path);
            }
            ShowAutosaveTarget();
            ShowOutput(outcome->Output, !outcome->Autosaved);
            OutputCutShort_ = result.Aborted;
            OutputLineCount_->setText(CountText(OutputView_->LineCount()) + QStringLiteral(" lines created") +
                                      (result.Aborted ? QStringLiteral(" (aborted)") : QString()));
            const bool belowSurface = result.Clearance.LinesBelow > 0;
            // Set on every completed run, so that a warning from an earlier one does not linger
            // when nothing lies below the surface now.
            ClearanceWarning_ =
                belowSurface ? Latin1Text(velmora::ClearanceWarning(result.Clearance)) : QString();
            QString status = result.Aborted ? QStringLiteral("Code generation manually aborted")
                                            : QStringLiteral("Warping done");
            if (belowSurface) {
                status += QStringLiteral(". ") + Latin1Text(velmora::ClearanceStatus(result.Clearance));
            }
            SetStatusText(status);
            if (Closing_) {
                return;
            }
            // A failed autosave is reported in place of the closing message; the output is already
            // in the view and the status line already tells of any clearance trouble.
            if (outcome->AutosaveFailure) {
                ReportError(*outcome->AutosaveFailure);
                return;
            }
            // The message grows by one line for each thing that applies, starting with the lowest
            // Z to three decimals: -0.25 shows as -0.250 with its units.
            QString message = QStringLiteral("Warped paths have a minimum Z of : ") +
                              Latin1Text(velmora::FormatFixed(result.MinWarpedZ, 3)) + QLatin1Char(' ') +
                              UnitsInWords(result.Check.Units);
            if (belowSurface) {
                message += QStringLiteral("\r\n") + ClearanceWarning_;
            }
            if (result.Map.Applied) {
                message += QStringLiteral("\r\n") + Latin1Text(velmora::MapReportText(result.Map));
            }
            if (outcome->AutosaveHadNoFolder) {
                message += QStringLiteral(
                    "\r\nNothing was autosaved: Autosave writes into the folder you last saved into by hand, "
                    "and there is none yet.");
            } else if (outcome->Autosaved) {
                message += QStringLiteral("\r\nAutosaved to ") + autosave->Path;
            }
            if (result.Aborted) {
                message += QStringLiteral("\r\nCode generation was aborted: the output is cut short");
                message += AutosaveCheck_->isChecked() ? QStringLiteral(" and was not autosaved.")
                                                       : QStringLiteral(".");
            }
            Prompts_->ShowMessage(this, message);
        });
}
