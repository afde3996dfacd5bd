// MainWindow's segment list: scanning and checking the source view's lines in the background,
// listing the segments with their ticks, and showing one segment's lines in the source view.

#include <QLabel>
#include <QListWidget>
#include <optional>

#include "ui/BackgroundTask.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/UnitsText.h"
#include "ui/WarpPanel.h"
#include "ui/textview/ProgramTextView.h"

// Refused while a run or another scan is active, because they share Task_ and the source lines.
// The status is set by the function passed on, once the new segments are in place.
void MainWindow::onResyncClicked() {
    if (RunActive_) {
        return;
    }
    ShowSourceLineCount();
    StartScan([this] { SetStatusText(ScanStatusText()); });
}

// Shows the result of the last scan; edits made since then count only after the next one.
void MainWindow::onCheckProgramClicked() {
    Prompts_->ShowMessage(this, Latin1Text(velmora::FormatCheckReport(Check_, "\r\n")));
}

void MainWindow::onSelectAllClicked() {
    SetAllSegmentTicks(true);
}

void MainWindow::onDeselectAllClicked() {
    SetAllSegmentTicks(false);
}

// Finds the segments and checks the program in the background, then replaces Segments_, Check_ and
// the list together and calls then if nothing failed. The results wait in a shared struct, so the
// members are not touched while the worker is busy.
void MainWindow::StartScan(std::function<void()> then) {
    struct Scan {
        velmora::SegmentTable Segments;
        velmora::ProgramCheckReport Check;
    };
    auto scan = std::make_shared<Scan>();
    // Emptied at once, so that no row of the old table can be ticked or opened while the new one
    // is made.
    SegmentList_->clear();
    // The view is read-only while the work runs, so its lines stay as they are.
    const std::vector<std::string>& lines = SourceView_->Lines();
    SetRunActive(true);
    Task_->Start(
        [&lines, scan](TaskProgress& progress) {
            scan->Segments = velmora::ScanSegments(lines);
            progress.Report(0.3, {});
            // The check works from the segments just found, so the two steps cannot change places.
            scan->Check = velmora::CheckProgram(lines, scan->Segments);
        },
        [this, scan, then = std::move(then)](const std::optional<std::string>& failure) {
            SetRunActive(false);
            // Taken over after a failure too: the window then shows what this scan got to, perhaps
            // nothing, rather than segments of the text before.
            Segments_ = std::move(scan->Segments);
            Check_ = std::move(scan->Check);
            // Segments and text agree again from here; onSegmentDoubleClicked reads this mark to
            // tell when they may not.
            SourceEdited_ = false;
            ShowSegments();
            ShowUnits();
            if (failure) {
                if (!Closing_) {
                    ReportError(*failure);
                }
                return;
            }
            // Called last, since it may read what was just set, as ScanStatusText does.
            then();
        });
}

void MainWindow::ShowUnits() {
    UnitsLabel_->setText(QStringLiteral("Lengths in ") + UnitsInWords(Check_.Units));
    WarpPanel_->SetUnits(UnitsShort(Check_.Units));
}

// Row i stands for Segments_[i]. SegmentTicks and onSegmentDoubleClicked count on this, so sorting
// or filtering the list would tie ticks to the wrong segments.
void MainWindow::ShowSegments() {
    SegmentList_->clear();
    for (const velmora::CodeSegment& segment : Segments_) {
        auto* item = new QListWidgetItem(Latin1Text(velmora::SegmentItemText(segment)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every scan starts with no segment ticked.
        item->setCheckState(Qt::Unchecked);
        SegmentList_->addItem(item);
    }
}

QString MainWindow::ScanStatusText() const {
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

void MainWindow::SetAllSegmentTicks(bool ticked) {
    for (int i = 0; i < SegmentList_->count(); ++i) {
        SegmentList_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// One flag for each row, in row order. An empty list gives an empty vector, which onRunTriggered
// takes as a program without segments.
std::vector<bool> MainWindow::SegmentTicks() const {
    std::vector<bool> ticks(static_cast<std::size_t>(SegmentList_->count()));
    for (int i = 0; i < SegmentList_->count(); ++i) {
        ticks[static_cast<std::size_t>(i)] = SegmentList_->item(i)->checkState() == Qt::Checked;
    }
    return ticks;
}

void MainWindow::onSegmentDoubleClicked() {
    const int index = SegmentList_->currentRow();
    // The row is -1 when none is current.
    if (index < 0 || static_cast<std::size_t>(index) >= Segments_.size()) {
        return;
    }
    const velmora::CodeSegment& segment = Segments_[static_cast<std::size_t>(index)];
    if (!segment.Valid) {
        return;
    }
    // The view keeps showing the selection while the list keeps the focus.
    SourceView_->SelectLines(static_cast<std::size_t>(segment.FirstLine),
                             static_cast<std::size_t>(segment.LastLine));
    // The lines are selected by the numbers found at the last scan, so after an edit they may be
    // off; the user is told rather than stopped.
    if (SourceEdited_) {
        SetStatusText(
            QStringLiteral("The program was edited since the segments were found: "
                           "Re-sync Segments to bring them up to date."));
    }
}
