// MainWindow's files: loading a program (picked, dropped or recent) into the source view, saving
// the output view, and the file names in the caption. Reading and saving run in the background
// (BackgroundTask); a load goes on to scan the program (MainWindowSegments.cpp).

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
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/textview/ProgramTextView.h"
#include "util/NumberFormat.h"

namespace {

std::string FileNameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QString FileNameText(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

}  // namespace

void MainWindow::onLoadClicked() {
    if (RunActive_) {
        return;
    }
    const QString chosen = Prompts_->GetOpenFileName(this, Recent_.LastFolder(QStringLiteral("open")));
    if (chosen.isEmpty()) {
        return;
    }
    Recent_.NoteFolderOf(QStringLiteral("open"), chosen);
    LoadFile(chosen);
}

void MainWindow::LoadFile(const QString& chosen) {
    if (RunActive_) {
        return;
    }
    SetStatusText(QStringLiteral("Loading OpenDialog1.Filename"));
    SourceView_->SetLines({});
    SourceLineCount_->setText(QStringLiteral("-"));
    ShowOutput(nullptr, false);
    OutputLineCount_->setText(QStringLiteral("-"));
    SegmentList_->clear();
    Segments_.clear();
    Check_ = {};

    const std::string fileName = FileNameBytes(chosen);
    SourceFileName_ = chosen;
    AutosavePath_ = FileNameText(velmora::AutosavePathFor(fileName));

    auto loaded = std::make_shared<std::vector<std::string>>();
    SetRunActive(true);
    Task_->Start(
        [fileName, loaded](TaskProgress&) {
            *loaded = velmora::ReadProgramFile(fileName);
            loaded->insert(loaded->begin(), velmora::LoadCommentLine(fileName));
        },
        [this, chosen, loaded](const std::optional<std::string>& failure) {
            SetRunActive(false);
            if (failure) {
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
                    if (!Closing_) {
                        ReportError(*failure);
                    }
                    return;
                }
                SetStatusText(ScanStatusText());
            });
        });
}

void MainWindow::onSaveClicked() {
    const std::shared_ptr<const velmora::PackedLines> output = OutputView_->Packed();
    if (RunActive_ || output == nullptr) {
        return;
    }
    if (!ClearanceWarning_.isEmpty() &&
        Prompts_->Choose(this,
                         ClearanceWarning_ +
                             QStringLiteral("\r\nMoves left above the threshold pass below the surface. Save "
                                            "the warped program all the same?"),
                         {QStringLiteral("Save"), QStringLiteral("Cancel")}) != 0) {
        return;
    }
    const QString chosen = Prompts_->GetSaveFileName(this, AutosavePath_, QFileInfo(AutosavePath_).suffix());
    if (chosen.isEmpty()) {
        return;
    }
    SetRunActive(true);
    Task_->Start(
        [fileName = FileNameBytes(chosen), output](TaskProgress& progress) {
            velmora::WritePackedProgramFile(fileName, *output,
                                            [&progress](double fraction) { progress.Report(fraction, {}); });
        },
        [this, chosen](const std::optional<std::string>& failure) {
            SetRunActive(false);
            if (failure) {
                ReportError(*failure);
                return;
            }
            AutosavePath_ = chosen;
            OutputUnsaved_ = false;
            ShowFileNames();
        });
}

void MainWindow::ShowFileNames() {
    setWindowTitle(QStringLiteral("Loaded from ") + SourceFileName_ + QStringLiteral(", Save will be to ") +
                   AutosavePath_);
}

void MainWindow::ShowSourceLineCount() {
    SourceLineCount_->setText(CountText(SourceView_->LineCount()) + QStringLiteral(" Lines"));
}

namespace {

// The one local file a drag carries, or empty.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().front().isLocalFile()) {
        return {};
    }
    return data->urls().front().toLocalFile();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!RunActive_ && !DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString fileName = DroppedFile(event->mimeData());
    if (RunActive_ || fileName.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    LoadFile(fileName);
}
