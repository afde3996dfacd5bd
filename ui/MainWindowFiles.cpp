// MainWindow's files: loading a program (picked, dropped or recent) into the source view, saving
// the output view, and the file names in the caption. Reading and saving run in the background
// (BackgroundTask); a load goes on to scan the program (MainWindowSegments.cpp).

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "files/ProgramFile.h"
#include "ui/BackgroundTask.h"
#include "ui/ElidedLabel.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/textview/ProgramTextView.h"
#include "util/NumberFormat.h"

namespace {

// QFile::encodeName gives the bytes the platform's file functions expect, so a name with accented
// letters reaches the engine in the form the disk uses. FileNameText is the way back.
std::string FileNameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QString FileNameText(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

}  // namespace

void MainWindow::onLoadClicked() {
    // RunActive_ is also set while a program is loading or being saved, not only during a warp, so
    // one check keeps all three apart.
    if (RunActive_) {
        return;
    }
    const QString chosen = Prompts_->GetOpenFileName(this, Recent_.LastFolder(QStringLiteral("open")));
    if (chosen.isEmpty()) {
        return;
    }
    // Only a file picked in the dialog moves the remembered folder; a dropped or recent file goes
    // straight to LoadFile and leaves it alone.
    Recent_.NoteFolderOf(QStringLiteral("open"), chosen);
    LoadFile(chosen);
}

// The views are emptied at once, the file is read in the background, and the completion fills the
// source view and starts the scan. The new names are set before the read, so they stand even if it
// fails.
void MainWindow::LoadFile(const QString& chosen) {
    // The run check comes first, so nobody is asked about unsaved output for a load that would be
    // refused anyway.
    if (RunActive_ ||
        !MayDiscardOutput(QStringLiteral("Load another program"), QStringLiteral("Load Without Saving"))) {
        return;
    }
    SetStatusText(QStringLiteral("Loading ") + QFileInfo(chosen).fileName());
    SourceView_->SetLines({});
    SourceLineCount_->setText(QStringLiteral("-"));
    ShowOutput(nullptr, false);
    OutputLineCount_->setText(QStringLiteral("-"));
    SegmentList_->clear();
    Segments_.clear();
    Check_ = {};

    const std::string fileName = FileNameBytes(chosen);
    SourceFileName_ = chosen;
    // Until the user saves under another name, the name autosave would derive from the source is
    // the one the save dialog proposes.
    SavePath_ = FileNameText(velmora::AutosavePathFor(fileName));
    // The source name has to be set before ShowAutosaveTarget, which reads the path back from
    // Autosave_.
    Autosave_.SetSourceName(chosen);
    ShowAutosaveTarget();

    // Both lambdas share this vector: the worker fills it, and the completion moves it into the
    // view once the work is over.
    auto loaded = std::make_shared<std::vector<std::string>>();
    SetRunActive(true);
    Task_->Start(
        [fileName, loaded](TaskProgress&) {
            *loaded = velmora::ReadProgramFile(fileName);
            loaded->insert(loaded->begin(), velmora::LoadCommentLine(fileName));
        },
        [this, chosen, loaded](const std::optional<std::string>& failure) {
            // This comes before ShowRecentFiles, which would otherwise still see a run going on
            // and leave the submenu disabled.
            SetRunActive(false);
            if (failure) {
                // Whatever was read before the failure is dropped, so the view stays empty rather
                // than showing part of a program, and the line count stays at "-".
                loaded->clear();
                Recent_.Remove(chosen);
            } else {
                Recent_.Add(chosen);
            }
            ShowRecentFiles();
            SourceView_->SetLines(std::move(*loaded));
            if (!failure) {
                ShowSourceLineCount();
            }
            // The scan runs whether or not the file could be read.
            StartScan([this, failure] {
                ShowFileNames();
                if (failure) {
                    SetStatusText(QStringLiteral("Loading completed"));
                    // No error dialog is raised over a window that is already closing.
                    if (!Closing_) {
                        ReportError(*failure);
                    }
                    // Ticks kept for a project belong to the program that failed to load, so they
                    // must not wait for the next one.
                    ProjectTicks_.reset();
                    return;
                }
                SetStatusText(ScanStatusText());
                TickProjectSegments();
            });
        });
}

void MainWindow::onSaveClicked() {
    // The shared pointer keeps these lines alive for the background write, whatever the view shows
    // by then.
    const std::shared_ptr<const velmora::PackedLines> output = OutputView_->Packed();
    if (RunActive_ || output == nullptr) {
        return;
    }
    // Choose returns the index of the button: 0 is Save, and any other answer leaves without
    // saving. With no warning the question is skipped.
    if (!ClearanceWarning_.isEmpty() &&
        Prompts_->Choose(this,
                         ClearanceWarning_ +
                             QStringLiteral("\r\nMoves left above the threshold pass below the surface. Save "
                                            "the warped program all the same?"),
                         {QStringLiteral("Save"), QStringLiteral("Cancel")}) != 0) {
        return;
    }
    // The completion gets its own copy, so it judges the program that was saved.
    const bool cutShort = OutputCutShort_;
    const QString chosen = cutShort
                               ? ChooseCutShortSaveName()
                               : Prompts_->GetSaveFileName(this, SavePath_, QFileInfo(SavePath_).suffix());
    if (chosen.isEmpty()) {
        return;
    }
    SetRunActive(true);
    Task_->Start(
        [fileName = FileNameBytes(chosen), output](TaskProgress& progress) {
            velmora::WritePackedProgramFile(fileName, *output,
                                            [&progress](double fraction) { progress.Report(fraction, {}); });
        },
        [this, chosen, cutShort](const std::optional<std::string>& failure) {
            SetRunActive(false);
            if (failure) {
                ReportError(*failure);
                return;
            }
            // A cut-short program is no name to offer the next whole one under.
            if (!cutShort) {
                SavePath_ = chosen;
            }
            // Reached only after a successful write; a failed one returns above and leaves the
            // output marked as it was.
            OutputUnsaved_ = false;
            // Autosave writes into the folder the user chose, never over what the user saved.
            Recent_.NoteFolderOf(QStringLiteral("save"), chosen);
            // NoteFolderOf must run first, since LastFolder reads back what it stored. A cut-short
            // save moves this folder too, though SavePath_ stays.
            Autosave_.SetFolder(Recent_.LastFolder(QStringLiteral("save")));
            Autosave_.NoteSavedByHand(chosen);
            ShowFileNames();
            ShowAutosaveTarget();
        });
}

// Returns an empty name when the user backs out at any of the questions, which onSaveClicked takes
// as a cancel.
QString MainWindow::ChooseCutShortSaveName() {
    const QString warning = QStringLiteral(
        "This warped program is cut short: its run was aborted, and it must not be run as it is.");
    if (Prompts_->Choose(this, warning + QStringLiteral(" Save it under a name of its own?"),
                         {QStringLiteral("Save Cut-Short Program ..."), QStringLiteral("Cancel")}) != 0) {
        return {};
    }
    const QFileInfo whole(SavePath_);
    const QString suffix = whole.suffix();
    // "part.v2.nc" becomes "part.v2 (cut short).nc": completeBaseName keeps all but the last
    // suffix. A name without a suffix gets no trailing dot.
    const QString proposed = whole.dir().filePath(whole.completeBaseName() + QStringLiteral(" (cut short)") +
                                                  (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    const QString chosen = Prompts_->GetSaveFileName(this, proposed, suffix, false);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen)) {
        return chosen;
    }
    // The dialog's own question would not say what the new file is; this one does, and keeps the
    // file that is there unless the user says otherwise.
    const int answer = Prompts_->Choose(
        this,
        chosen +
            QStringLiteral(" already exists. Replace it with this cut-short program, which must not be run "
                           "as it is?"),
        {QStringLiteral("Replace With Cut-Short Program"), QStringLiteral("Cancel")}, 1);
    return answer == 0 ? chosen : QString();
}

void MainWindow::ShowFileNames() {
    setWindowTitle(QStringLiteral("Loaded from ") + SourceFileName_ + QStringLiteral(", Save will be to ") +
                   SavePath_);
}

void MainWindow::ShowAutosaveTarget() {
    const QString target = Autosave_.Path();
    AutosaveTargetLabel_->SetFullText(target.isEmpty() ? QStringLiteral("none until a first Save") : target);
}

void MainWindow::ShowSourceLineCount() {
    SourceLineCount_->setText(CountText(SourceView_->LineCount()) + QStringLiteral(" Lines"));
}

namespace {

// The one local file a drag carries, or empty.
QString DroppedFile(const QMimeData* data) {
    // A web link or several files at once give an empty name, which both drag handlers take as
    // nothing to load.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().front().isLocalFile()) {
        return {};
    }
    return data->urls().front().toLocalFile();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here is refused by Qt, so no drop follows it.
    if (!RunActive_ && !DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString fileName = DroppedFile(event->mimeData());
    // Checked again at the drop, as the state may have changed since the drag entered.
    if (RunActive_ || fileName.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    LoadFile(fileName);
}
