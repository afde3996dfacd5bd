// TForm1's source program: loading a file into the source view, the segment list, and saving the
// output view.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <optional>

#include "gcode/ProgramFile.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/TextViewLines.h"
#include "util/NumberFormat.h"

namespace {

std::string FileNameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QString FileNameText(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

}  // namespace

void TForm1::LoadSourceCtlClick() {
    const QString chosen = Prompts_->GetOpenFileName(this);
    if (chosen.isEmpty()) {
        return;
    }
    SetStatusText(QStringLiteral("Loading OpenDialog1.Filename"));
    SourceGCodeCtl->clear();
    SrcLineCountCtl->setText(QStringLiteral("-"));
    toolpathListCtl->clear();
    Segments_.clear();

    const std::string fileName = FileNameBytes(chosen);
    SourceFileName_ = chosen;
    AutosavePath_ = FileNameText(velmora::AutosavePathFor(fileName));

    std::optional<std::string> failure;
    try {
        std::vector<std::string> lines = velmora::ReadProgramFile(fileName);
        lines.insert(lines.begin(), velmora::LoadCommentLine(fileName));
        SetViewLines(*SourceGCodeCtl, lines);
        std::string count;
        velmora::AppendInt(count, ViewLineCount(*SourceGCodeCtl));
        SrcLineCountCtl->setText(Latin1Text(count) + QStringLiteral(" Lines"));
    } catch (const velmora::FileError& error) {
        failure = error.what();
    }

    // These run whether or not the file could be read.
    ScanSegments();
    SetStatusText(QStringLiteral("Loading completed"));
    ShowFileNames();
    WarpedZCtl->clear();
    if (!failure) {
        SetStatusText(Latin1Text(velmora::CheckSummary(Check_)));
    }

    if (failure) {
        ReportError(*failure);
    }
}

void TForm1::SaveWarpedGCodeCtlClick() {
    const QString chosen = Prompts_->GetSaveFileName(this, AutosavePath_, QFileInfo(AutosavePath_).suffix());
    if (chosen.isEmpty()) {
        return;
    }
    try {
        velmora::WriteProgramFile(FileNameBytes(chosen), ViewLines(*WarpedZCtl));
    } catch (const velmora::FileError& error) {
        ReportError(error.what());
        return;
    }
    AutosavePath_ = chosen;
    ShowFileNames();
}

void TForm1::ShowFileNames() {
    setWindowTitle(QStringLiteral("Loaded from ") + SourceFileName_ + QStringLiteral(", Save will be to ") +
                   AutosavePath_);
}

void TForm1::ResyncSegmentsCtlClick() {
    ScanSegments();
    SetStatusText(Latin1Text(velmora::CheckSummary(Check_)));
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

void TForm1::ScanSegments() {
    toolpathListCtl->clear();
    const std::vector<std::string> lines = ViewLines(*SourceGCodeCtl);
    Segments_ = velmora::ScanSegments(lines);
    Check_ = velmora::CheckProgram(lines, Segments_);
    for (const velmora::CodeSegment& segment : Segments_) {
        auto* item = new QListWidgetItem(Latin1Text(velmora::SegmentItemText(segment)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every scan starts with no segment ticked.
        item->setCheckState(Qt::Unchecked);
        toolpathListCtl->addItem(item);
    }
}

void TForm1::SetAllSegmentTicks(bool ticked) {
    for (int i = 0; i < toolpathListCtl->count(); ++i) {
        toolpathListCtl->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TForm1::toolpathListCtlDblClick() {
    const int index = toolpathListCtl->currentRow();
    if (index < 0 || static_cast<std::size_t>(index) >= Segments_.size()) {
        return;
    }
    const velmora::CodeSegment& segment = Segments_[static_cast<std::size_t>(index)];
    if (!segment.Valid) {
        return;
    }
    // The view keeps showing the selection while the list keeps the focus.
    SelectViewLines(*SourceGCodeCtl, segment.FirstLine, segment.LastLine);
}
