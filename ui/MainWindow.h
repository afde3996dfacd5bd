#pragma once
// MainWindow: Velmora's one window. It gathers the controls' values, calls the core and shows what
// comes back; the warp itself, the models, the segment scan and the file formats all live in the
// core library.
//
// The window owns the model registry, the segment table as last scanned, the source and autosave
// file names; each run makes its own warp engine. Program text is 8-bit and travels byte for byte
// between files and the two program views. Dialogs and message boxes go through UserPrompts. At
// creation the window reads "skew=" from the arguments (the program's parameters without its own
// path), lists the nine models, shows the fourth and draws its profile.
//
// Reading a program, scanning it, a warp run and saving work in the background (BackgroundTask):
// the window keeps painting, shows a progress bar and a busy cursor, and every command but Abort
// is disabled until the work ends. Every scan also checks the program; the status line then says
// how many segments there are and sums the check up, and "Program Check ..." shows it whole. A
// program the check refuses is not run. An aborted run is marked as cut short, in the status line,
// the output's line count and a last comment line of the output, and is never autosaved; saving
// it asks its own questions and proposes a name of its own. Autosave writes only where
// AutosaveTarget allows, shown under its box before the run. A run whose output looks large asks
// first (engine/OutputEstimate.h). A run's output goes through a file of this process's own in the
// user's runtime folder, removed when the window goes. Closing and loading another program ask
// first during a run and while a run's output was never saved.
//
// The class is split by concept: MainWindow.cpp (start, busy state, status line, output view),
// MainWindowControls.cpp, MainWindowMenus.cpp, MainWindowFiles.cpp (load, save, drop),
// MainWindowSegments.cpp (scan and segment list), MainWindowRun.cpp (the warp run and its abort),
// MainWindowHeightMap.cpp (the height map box) and MainWindowClosing.cpp.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RunSettings.h"
#include "files/PackedLines.h"
#include "files/ProjectFile.h"
#include "gcode/ProgramCheck.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"
#include "ui/AutosaveTarget.h"
#include "ui/RecentFiles.h"
#include "ui/UserPrompts.h"

class BackgroundTask;
class HeightMapBox;
class ElidedLabel;
class FloatSpin;
class ProgramTextView;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class ToolpathPreview;
class WarpPanel;
namespace velmora {
class ToolpathScene;
}

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    MainWindow(std::unique_ptr<UserPrompts> prompts, std::vector<std::string> arguments,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Loads a program file, as a pick in the open dialog does (also for a dropped file and the
    // recent files).
    void LoadFile(const QString& fileName);
    // Reads a height map into the box, as a pick in its open dialog does.
    void LoadHeightMap(const QString& fileName);

    QString SourceFileName() const { return SourceFileName_; }
    // The name Save proposes and the caption shows: beside the source, or the last name saved to.
    QString SavePath() const { return SavePath_; }
    // The file Autosave would write now (ui/AutosaveTarget.h); empty until a save by hand has
    // chosen its folder.
    QString AutosavePath() const { return Autosave_.Path(); }
    // The file through which a run's output reaches the output view, in the user's own cache
    // folder; also the name Save proposes until the first load or save.
    QString TempOutputPath() const { return TempOutputPath_; }
    // True while work goes on in the background (reading, scanning, a run or a save).
    bool RunActive() const { return RunActive_; }
    // Waits for the background work to end and runs what follows it, as the event loop would.
    void WaitForBackgroundWork();
    const velmora::ModelRegistry& Models() const { return Models_; }
    // The toolpath panel, in the dock that View > Toolpath shows.
    ToolpathPreview* Preview() const;

  public slots:
    // The handlers of the buttons, the segment list and the menu commands.
    void onLoadClicked();
    void onSaveClicked();
    void onResyncClicked();
    void onSelectAllClicked();
    void onDeselectAllClicked();
    void onSegmentDoubleClicked();
    void onCheckProgramClicked();
    void onRunTriggered();
    void onAbortTriggered();
    void onParseClicked();
    void onAboutTriggered();
    void onLoadHeightMapClicked();
    void onOpenProjectTriggered();
    void onSaveProjectTriggered();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // MainWindowControls.cpp: the widgets, their layout, tab order and signals.
    void BuildControls();
    QWidget* BuildViewerPage();
    QWidget* BuildTestingPage();
    QGroupBox* BuildCodeGenBox();
    void SetTabOrder();
    void ConnectSignals();
    // MainWindowMenus.cpp.
    void BuildMenus();
    void ShowRecentFiles();

    // MainWindow.cpp: the start, the busy state, the status line and the output view.
    void SetInitialState();
    void SetStatusText(const QString& text);
    // Disables every command but Abort while background work goes on, and back.
    void SetRunActive(bool active);
    void ShowProgress(double fraction, const QString& status);
    // Shows a run's output in the output view, or empties the view (null). Closing asks while an
    // output is unsaved.
    void ShowOutput(std::shared_ptr<const velmora::PackedLines> output, bool unsaved);
    // Save is possible while the output view holds a run's output and no work goes on.
    void UpdateSaveCommands();
    // A count as the window shows it: digits only, whatever the locale.
    static QString CountText(std::size_t count);
    // A file failure: its message in the error report.
    void ReportError(const std::string& message);

    // MainWindowFiles.cpp.
    void ShowFileNames();
    // The label under the Autosave box: where the next run's output would be autosaved.
    void ShowAutosaveTarget();
    // Saves a cut-short output: its own question, its own name, and no file replaced unasked.
    QString ChooseCutShortSaveName();
    void ShowSourceLineCount();

    // MainWindowSegments.cpp.
    // Scans the source view's lines and checks them in the background, then shows the segments
    // (none ticked) and runs then().
    void StartScan(std::function<void()> then);
    void ShowSegments();
    // The program's units, as the check found them, beside the length fields and on the chart.
    void ShowUnits();
    // "<n> segments, none ticked yet. " and the check's summary.
    QString ScanStatusText() const;
    void SetAllSegmentTicks(bool ticked);
    std::vector<bool> SegmentTicks() const;

    // MainWindowProject.cpp: the settings as a project, kept between starts of the window
    // (QSettings) and saved to and opened from project files (files/ProjectFile.h).
    velmora::ProjectSettings CurrentSettings();
    // Applies settings already checked whole: the model, its parameters, the fields, the boxes.
    void ApplySettings(const velmora::ProjectSettings& settings);
    void KeepSettings();
    void RestoreKeptSettings();
    // Ticks the segments a project named, once its program is scanned.
    void TickProjectSegments();

    // MainWindowClosing.cpp. Asks before an unsaved output is thrown away (by quitting, by loading
    // another program); true when it may go.
    bool MayDiscardOutput(const QString& doing, const QString& confirm);

    // MainWindowRun.cpp.
    void StartRun(std::vector<bool> selected);
    // The run settings as the code-generation fields hold them.
    velmora::RunSettings FieldRunSettings();
    // Before a run whose output looks large (engine/OutputEstimate.h): says the estimate and asks.
    bool ConfirmRunSize(const std::vector<bool>& selected);

    // MainWindowPreview.cpp: the toolpath dock, its scenes and the selection between texts and drawing.
    struct PreviewState;
    void BuildPreview();
    // The output view holds a new output (or none): its scene is built again.
    void OutputChanged();
    void StartSourceScene();
    void StartOutputScene();
    void SceneBuilt(int index, std::shared_ptr<velmora::ToolpathScene> scene, bool failed);
    void HighlightFromText(bool output);
    // The model's surface at the threshold over the program's extent, into the panel.
    void UpdateSurface();
    // MainWindowHeightMap.cpp.
    void BuildHeightMapBox();
    void onHeightMapChanged();
    // False, after saying why, when the Height Map model is chosen without a map.
    bool HeightMapReady();
    bool WarpAgainWithMap() const;

    std::unique_ptr<UserPrompts> Prompts_;
    std::vector<std::string> Arguments_;
    velmora::ModelRegistry Models_;
    velmora::SegmentTable Segments_;
    velmora::ProgramCheckReport Check_;  // the check of the text as last scanned
    QString SourceFileName_;
    QString SavePath_;
    QString TempOutputPath_;
    RecentFiles Recent_;
    AutosaveTarget Autosave_;
    BackgroundTask* Task_ = nullptr;
    bool RunActive_ = false;
    bool RunGoingOn_ = false;      // the background work is a warp run (Abort applies)
    bool Closing_ = false;         // the window closes once the work has ended; no more messages
    bool SourceEdited_ = false;    // the source text changed since the last scan
    bool OutputUnsaved_ = false;   // the output view holds a run's output never saved
    bool OutputCutShort_ = false;  // the output view holds an aborted run's output
    // What the clearance check said of the run whose output is in view, when a move it left above
    // the threshold passes below the surface; empty otherwise. Save asks before writing it.
    QString ClearanceWarning_;
    PreviewState* Preview_ = nullptr;  // a child of the window
    // The segments an opened project ticks, until its program is scanned.
    std::optional<std::vector<int>> ProjectTicks_;

    QWidget* TestingPage_ = nullptr;
    QPushButton* LoadButton_ = nullptr;
    QLabel* SourceLineCount_ = nullptr;
    ProgramTextView* SourceView_ = nullptr;
    QPushButton* ResyncButton_ = nullptr;
    QPushButton* SelectAllButton_ = nullptr;
    QPushButton* DeselectAllButton_ = nullptr;
    QPushButton* CheckButton_ = nullptr;
    QListWidget* SegmentList_ = nullptr;
    QLabel* OutputLineCount_ = nullptr;
    ProgramTextView* OutputView_ = nullptr;
    QPushButton* SaveButton_ = nullptr;
    QLineEdit* ParseInput_ = nullptr;
    QPushButton* ParseButton_ = nullptr;
    WarpPanel* WarpPanel_ = nullptr;
    HeightMapBox* HeightMapBox_ = nullptr;
    FloatSpin* AccuracyField_ = nullptr;
    FloatSpin* ThresholdField_ = nullptr;
    FloatSpin* PassesField_ = nullptr;
    FloatSpin* SkewField_ = nullptr;
    QCheckBox* VerboseCheck_ = nullptr;
    QCheckBox* AutosaveCheck_ = nullptr;
    ElidedLabel* AutosaveTargetLabel_ = nullptr;
    QLabel* UnitsLabel_ = nullptr;
    QPushButton* RunButton_ = nullptr;
    QPushButton* AbortButton_ = nullptr;
    ElidedLabel* StatusLabel_ = nullptr;
    QProgressBar* ProgressBar_ = nullptr;
    QAction* AboutAction_ = nullptr;
    QAction* OpenAction_ = nullptr;
    QMenu* RecentMenu_ = nullptr;
    QAction* SaveAction_ = nullptr;
    QAction* OpenProjectAction_ = nullptr;
    QAction* SaveProjectAction_ = nullptr;
    QAction* QuitAction_ = nullptr;
    QAction* RunAction_ = nullptr;
    QAction* AbortAction_ = nullptr;
};
