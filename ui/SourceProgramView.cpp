// TForm1's source program: loading a file (picked, dropped or recent) into the source view, the
// segment list, and saving the output view. Reading, scanning and saving run in the background
// (BackgroundTask).

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "gcode/ProgramFile.h"
#include "ui/BackgroundTask.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/ProgramTextView.h"
#include "util/NumberFormat.h"

namespace {

// The name in the bytes QFile uses for the file system, which is the form the velmora file
// functions are given here. FileNameText turns such bytes back into text.
std::string FileNameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QString FileNameText(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

}  // namespace

void TForm1::LoadSourceCtlClick() {
    if (RunActive_) {
        return;
    }
    const QString chosen = Prompts_->GetOpenFileName(this, Recent_.LastFolder(QStringLiteral("open")));
    if (chosen.isEmpty()) {
        return;
    }
    // Noted before the file is read, so the next dialog opens in this folder even when the load
    // fails.
    Recent_.NoteFolderOf(QStringLiteral("open"), chosen);
    LoadFile(chosen);
}

// Loads in two background steps: the file is read into a shared vector, then its lines go into the
// view and StartScan finds the segments. Everything belonging to the former program is cleared
// first, so a failed read leaves an empty view and not a mixture of old and new.
void TForm1::LoadFile(const QString& chosen) {
    if (RunActive_) {
        return;
    }
    SetStatusText(QStringLiteral("Loading OpenDialog1.Filename"));
    SourceGCodeCtl->SetLines({});
    SrcLineCountCtl->setText(QStringLiteral("-"));
    ShowOutput(nullptr, false);
    WarpedLineCountCtl->setText(QStringLiteral("-"));
    toolpathListCtl->clear();
    Segments_.clear();
    Check_ = {};

    const std::string fileName = FileNameBytes(chosen);
    SourceFileName_ = chosen;
    // The name the save dialog proposes until a save succeeds under another one.
    AutosavePath_ = FileNameText(velmora::AutosavePathFor(fileName));

    // Shared by both lambdas: the work fills it and the completion step moves the lines out of it,
    // so it has to outlive this method.
    auto loaded = std::make_shared<std::vector<std::string>>();
    SetRunActive(true);
    Task_->Start(
        [fileName, loaded](TaskProgress&) {
            *loaded = velmora::ReadProgramFile(fileName);
            loaded->insert(loaded->begin(), velmora::LoadCommentLine(fileName));
        },
        [this, chosen, loaded](const std::optional<std::string>& failure) {
            // Ended here so that StartScan below can mark its own work as active.
            SetRunActive(false);
            if (failure) {
                // Lines may already be there when the read succeeded and only the making of the
                // comment line failed; they are dropped, so the view ends up empty.
                loaded->clear();
                Recent_.Remove(chosen);
            } else {
                Recent_.Add(chosen);
            }
            ShowRecentFiles();
            SourceGCodeCtl->SetLines(std::move(*loaded));
            if (!failure) {
                ShowSourceLineCount();
            }
            // The scan runs whether or not the file could be read.
            StartScan([this, failure] {
                SetStatusText(QStringLiteral("Loading completed"));
                ShowFileNames();
                // A failed read is reported only now, after the scan of the empty view has brought
                // the segment list and the check report in line with it.
                if (failure) {
                    if (!Closing_) {
                        ReportError(*failure);
                    }
                    return;
                }
                SetStatusText(ScanStatusText());
            });
        });
}

// Writes the packed output, not text taken back out of the view. The lambda holds its own shared
// pointer to the lines, so they stay alive until the file is written.
void TForm1::SaveWarpedGCodeCtlClick() {
    const std::shared_ptr<const velmora::PackedLines> output = WarpedZCtl->Packed();
    if (RunActive_ || output == nullptr) {
        return;
    }
    // The proposed name's extension serves as the default for a typed name: with "part.v2.nc"
    // proposed, the suffix is "nc", and a typed "other" becomes "other.nc".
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
            // Changed only once the file is written: after a failure the old proposal stands and
            // the output still counts as unsaved.
            AutosavePath_ = chosen;
            OutputUnsaved_ = false;
            ShowFileNames();
        });
}

void TForm1::ShowFileNames() {
    setWindowTitle(QStringLiteral("Loaded from ") + SourceFileName_ + QStringLiteral(", Save will be to ") +
                   AutosavePath_);
}

QString TForm1::CountText(std::size_t count) {
    std::string text;
    velmora::AppendInt(text, static_cast<std::int64_t>(count));
    return Latin1Text(text);
}

void TForm1::ShowSourceLineCount() {
    SrcLineCountCtl->setText(CountText(SourceGCodeCtl->LineCount()) + QStringLiteral(" Lines"));
}

void TForm1::ResyncSegmentsCtlClick() {
    if (RunActive_) {
        return;
    }
    ShowSourceLineCount();
    StartScan([this] { SetStatusText(ScanStatusText()); });
}

void TForm1::CheckProgramCtlClick() {
    Prompts_->ShowMessage(this, Latin1Text(velmora::FormatCheckReport(Check_, "\r\n")));
}

void TForm1::SelectAllSegmentsCtlClick() {
    SetAllSegmentTicks(true);
}

void TForm1::DeselectAllSegmentsCtlClick() {
    SetAllSegmentTicks(false);
}

// Finds the segments of the shown lines and checks the program in the background, then replaces
// Segments_, Check_ and the list together. The callback given as then runs only when the scan
// succeeded, and after RunActive_ is cleared, so it sees the new results and may start other work.
void TForm1::StartScan(std::function<void()> then) {
    struct Scan {
        velmora::SegmentTable Segments;
        velmora::ProgramCheckReport Check;
    };
    auto scan = std::make_shared<Scan>();
    toolpathListCtl->clear();
    // The view is read-only while the work runs, so its lines stay as they are.
    const std::vector<std::string>& lines = SourceGCodeCtl->Lines();
    SetRunActive(true);
    Task_->Start(
        [&lines, scan](TaskProgress& progress) {
            scan->Segments = velmora::ScanSegments(lines);
            progress.Report(0.3, {});
            scan->Check = velmora::CheckProgram(lines, scan->Segments);
        },
        [this, scan, then = std::move(then)](const std::optional<std::string>& failure) {
            SetRunActive(false);
            // Taken over on failure too. If ScanSegments threw, both results are empty; if
            // CheckProgram threw, the segments found are kept beside an empty report.
            Segments_ = std::move(scan->Segments);
            Check_ = std::move(scan->Check);
            // The segments' line numbers match the text again from here on;
            // toolpathListCtlDblClick warns while this flag is set.
            SourceEdited_ = false;
            ShowSegments();
            if (failure) {
                if (!Closing_) {
                    ReportError(*failure);
                }
                return;
            }
            then();
        });
}

// Adds one row per segment in the order of Segments_, so that a row number is also an index into
// Segments_. SegmentTicks and toolpathListCtlDblClick rely on this.
void TForm1::ShowSegments() {
    toolpathListCtl->clear();
    for (const velmora::CodeSegment& segment : Segments_) {
        auto* item = new QListWidgetItem(Latin1Text(velmora::SegmentItemText(segment)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every scan starts with no segment ticked.
        item->setCheckState(Qt::Unchecked);
        toolpathListCtl->addItem(item);
    }
}

QString TForm1::ScanStatusText() const {
    QString text;
    if (Segments_.empty()) {
        text = QStringLiteral("No segments found. ");
    } else if (Segments_.size() == 1) {
        text = QStringLiteral("1 segment, not ticked yet. ");
    } else {
        text = CountText(Segments_.size()) + QStringLiteral(" segments, none ticked yet. ");
    }
    return text + Latin1Text(velmora::CheckSummary(Check_));
}

void TForm1::SetAllSegmentTicks(bool ticked) {
    for (int i = 0; i < toolpathListCtl->count(); ++i) {
        toolpathListCtl->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// One flag per list row, in row order: with three rows and only the middle one ticked, the result
// is false, true, false.
std::vector<bool> TForm1::SegmentTicks() const {
    std::vector<bool> ticks(static_cast<std::size_t>(toolpathListCtl->count()));
    for (int i = 0; i < toolpathListCtl->count(); ++i) {
        ticks[static_cast<std::size_t>(i)] = toolpathListCtl->item(i)->checkState() == Qt::Checked;
    }
    return ticks;
}

void TForm1::toolpathListCtlDblClick() {
    const int index = toolpathListCtl->currentRow();
    // The current row is -1 when the list has none.
    if (index < 0 || static_cast<std::size_t>(index) >= Segments_.size()) {
        return;
    }
    const velmora::CodeSegment& segment = Segments_[static_cast<std::size_t>(index)];
    if (!segment.Valid) {
        return;
    }
    // The view keeps showing the selection while the list keeps the focus.
    SourceGCodeCtl->SelectLines(static_cast<std::size_t>(segment.FirstLine),
                                static_cast<std::size_t>(segment.LastLine));
    if (SourceEdited_) {
        SetStatusText(QStringLiteral("The program was edited since the segments were found: "
                                     "Re-sync Segments to bring them up to date."));
    }
}

namespace {

// The one local file a drag carries, or empty.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile()) {
        return {};
    }
    return data->urls().front().toLocalFile();
}

}  // namespace

// Qt delivers the drop only if the drag was accepted here, so a drag of two files, or one arriving
// during a run, is refused from the start.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!RunActive_ && !DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString fileName = DroppedFile(event->mimeData());
    // Looked at again because work may have begun since the drag came in.
    if (RunActive_ || fileName.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    LoadFile(fileName);
}
