// MainWindow's settings as a project: the model, its parameters, the code-generation fields and
// boxes, kept from one start of the window to the next (QSettings), and saved with the program and
// the ticked segments to a project file that `velmora-cli warp --project` reads too. A project is
// checked whole before anything of it is used: a bad one is reported and changes nothing.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSettings>

#include "files/FileError.h"
#include "models/ModelCatalogue.h"
#include "ui/FloatSpin.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/WarpPanel.h"

namespace {

// KeepSettings writes and RestoreKeptSettings reads under this one key; with another key, settings
// already kept would go unread and the window would start as first built.
const QString kKeptSettingsKey = QStringLiteral("Window/Settings");

// Gives a Qt file name as the byte string the project code takes. FileNameText is its inverse, and
// the two have to keep to the same encoding or a saved program name would not come back.
std::string FileNameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

QString FileNameText(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

}  // namespace

// Gathers the window's present state into a project. The four number fields, both boxes and the
// ticks are filled in each time, so ApplySettings on the result sets all the widgets it handles.
velmora::ProjectSettings MainWindow::CurrentSettings() {
    // The panel stores first because the parameters are read from Models_ below, not from the
    // panel.
    WarpPanel_->StoreParameters();
    velmora::ProjectSettings settings;
    settings.Source = FileNameBytes(SourceFileName_);
    const velmora::TModelInfo info = Models_.GetModelInfo();
    settings.Model = info.Name;
    for (std::size_t k = 0; k < info.Labels.size(); ++k) {
        // Parameters are kept by label, not by position, so a slot without a label could not be
        // found again and is left out.
        if (!info.Labels[k].empty()) {
            settings.Parameters.emplace_back(info.Labels[k], static_cast<double>(info.Params[k]));
        }
    }
    settings.Accuracy = AccuracyField_->Value();
    settings.Threshold = ThresholdField_->Value();
    settings.Passes = PassesField_->Value();
    settings.Skew = SkewField_->Value();
    settings.Verbose = VerboseCheck_->isChecked();
    settings.Autosave = AutosaveCheck_->isChecked();
    std::vector<int> ticked;
    const std::vector<bool> ticks = SegmentTicks();
    for (std::size_t s = 0; s < ticks.size(); ++s) {
        // Segment numbers in a project count from 1: ticks of {false, true, true} give {2, 3}.
        // With nothing ticked the list is empty but still set, unlike the unset one that
        // KeepSettings leaves.
        if (ticks[s]) {
            ticked.push_back(static_cast<int>(s) + 1);
        }
    }
    settings.Segments = std::move(ticked);
    return settings;
}

// Puts settings into the window. What they do not name stays as it is: without a model the current
// one is kept, and an unset field leaves its widget alone. Source and Segments are not used here;
// onOpenProjectTriggered deals with them.
void MainWindow::ApplySettings(const velmora::ProjectSettings& settings) {
    WarpPanel_->StoreParameters();
    const int slot = settings.Model ? velmora::CatalogueSlot(*settings.Model)
                                    : Models_.FindModel(Models_.GetModelInfo().Name);
    Models_.SelectModel(static_cast<std::uint8_t>(slot));
    velmora::TModelInfo info = Models_.GetModelInfo();
    // The labels are those of the model selected above, so the selection has to come first. A
    // label this model lacks is passed over, a slot that is not named keeps its value, and of two
    // values for one label the later wins.
    for (const auto& [label, value] : settings.Parameters) {
        for (std::size_t k = 0; k < info.Labels.size(); ++k) {
            if (!info.Labels[k].empty() && info.Labels[k] == label) {
                info.Params[k] = static_cast<long double>(value);
            }
        }
    }
    // Until here the new values are only in a local copy; they have to reach Models_ before the
    // panel is told to show the model.
    Models_.PrepareModel(info);
    WarpPanel_->ShowModel(slot);
    const std::pair<FloatSpin*, const std::optional<double>*> fields[] = {
        {AccuracyField_, &settings.Accuracy},
        {ThresholdField_, &settings.Threshold},
        {PassesField_, &settings.Passes},
        {SkewField_, &settings.Skew}};
    for (const auto& [field, value] : fields) {
        // The first star reaches the optional, the second its number. The fields work in float, so
        // a double loses its extra digits here.
        if (*value) {
            field->setValue(static_cast<float>(**value));
        }
    }
    if (settings.Verbose) {
        VerboseCheck_->setChecked(*settings.Verbose);
    }
    if (settings.Autosave) {
        AutosaveCheck_->setChecked(*settings.Autosave);
    }
}

void MainWindow::KeepSettings() {
    velmora::ProjectSettings settings = CurrentSettings();
    // The program and its ticks belong to a project, not to the window's next start.
    settings.Source.clear();
    settings.Segments.reset();
    const std::string text = velmora::ProjectJson(settings);
    QSettings().setValue(kKeptSettingsKey,
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The kept text is parsed whole before ApplySettings is called, so text that fails to parse
// changes nothing. An empty value, as on a first start, is no error.
void MainWindow::RestoreKeptSettings() {
    const QString kept = QSettings().value(kKeptSettingsKey).toString();
    if (kept.isEmpty()) {
        return;
    }
    try {
        ApplySettings(velmora::ParseProject(kept.toStdString(), "kept settings", false));
    } catch (const velmora::ProjectError&) {
        // Settings from another version, or edited by hand: the window starts as first built.
    }
}

void MainWindow::onSaveProjectTriggered() {
    if (RunActive_) {
        return;
    }
    if (SourceFileName_.isEmpty()) {
        Prompts_->ShowError(this,
                            QStringLiteral("Load a program first: a project names the program it warps."));
        return;
    }
    // The proposed name lies beside the program and loses only the last suffix: plate.v2.nc gives
    // plate.v2.json.
    const QFileInfo source(SourceFileName_);
    const QString chosen = Prompts_->GetSaveFileName(
        this, source.dir().filePath(source.completeBaseName() + QStringLiteral(".json")),
        QStringLiteral("json"));
    if (chosen.isEmpty()) {
        return;
    }
    try {
        velmora::WriteProjectFile(FileNameBytes(chosen), CurrentSettings());
        SetStatusText(QStringLiteral("Project saved to ") + chosen);
    } catch (const velmora::FileError& error) {
        ReportError(error.what());
    }
}

// Every refusal comes before the first change to the settings: the file is read, its program
// looked for and the user asked about unsaved output, and only then is the project applied.
void MainWindow::onOpenProjectTriggered() {
    if (RunActive_) {
        return;
    }
    const QString chosen = Prompts_->GetOpenFileName(this, Recent_.LastFolder(QStringLiteral("project")));
    if (chosen.isEmpty()) {
        return;
    }
    Recent_.NoteFolderOf(QStringLiteral("project"), chosen);
    velmora::ProjectSettings project;
    try {
        project = velmora::ReadProjectFile(FileNameBytes(chosen));
    } catch (const velmora::ProjectError& error) {
        ReportError(error.what());
        return;
    }
    const QString source = FileNameText(project.Source);
    if (!QFileInfo(source).isFile()) {
        Prompts_->ShowError(this, chosen + QStringLiteral(": its program ") + source +
                                      QStringLiteral(" cannot be found; the project was not used."));
        return;
    }
    if (!MayDiscardOutput(QStringLiteral("Open another project"), QStringLiteral("Open Without Saving"))) {
        return;
    }
    OutputUnsaved_ = false;  // the user agreed to let it go; loading does not ask again
    ApplySettings(project);
    // Set before LoadFile, since the ticks refer to the segments of the program about to be loaded
    // and have to wait for TickProjectSegments. A project without ticks leaves an empty list that
    // is still set.
    ProjectTicks_ = project.Segments.value_or(std::vector<int>{});
    LoadFile(QFileInfo(source).absoluteFilePath());
}

// Ticks what the opened project named, once: the list is taken and reset, so a later call without
// a new project does nothing.
void MainWindow::TickProjectSegments() {
    if (!ProjectTicks_) {
        return;
    }
    const std::vector<int> ticks = *ProjectTicks_;
    ProjectTicks_.reset();
    int missing = 0;
    for (const int segment : ticks) {
        // Numbers count from 1 and rows from 0. With 5 segments and ticks {2, 7}, row 1 is ticked
        // and 7 counts as missing, so the text speaks of 1 of 5 ticked and 1 not in the program.
        if (segment >= 1 && segment <= SegmentList_->count()) {
            SegmentList_->item(segment - 1)->setCheckState(Qt::Checked);
        } else {
            ++missing;
        }
    }
    QString text = CountText(ticks.size() - static_cast<std::size_t>(missing)) + QStringLiteral(" of ") +
                   CountText(static_cast<std::size_t>(SegmentList_->count())) +
                   QStringLiteral(" segments ticked by the project");
    if (missing > 0) {
        text += QStringLiteral("; ") + CountText(static_cast<std::size_t>(missing)) +
                QStringLiteral(" it names are not in the program");
    }
    SetStatusText(text + QStringLiteral(". ") + Latin1Text(velmora::CheckSummary(Check_)));
}
