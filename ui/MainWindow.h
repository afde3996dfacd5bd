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
// the output's line count and a last comment line of the output, and is never autosaved. A run's
// output goes through a file of this process's own in the user's runtime folder, removed when the
// window goes. Closing asks first during a run and while a run's output was never saved.
//
// The class is split by concept: MainWindow.cpp (start, busy state, status line, output view),
// MainWindowControls.cpp, MainWindowMenus.cpp, MainWindowFiles.cpp (load, save, drop),
// MainWindowSegments.cpp (scan and segment list), MainWindowRun.cpp (the warp run and its abort),
// MainWindowHeightMap.cpp (the height map box) and MainWindowClosing.cpp.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/PackedLines.h"
#include "gcode/ProgramCheck.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"
#include "ui/RecentFiles.h"
#include "ui/UserPrompts.h"

class BackgroundTask;
class HeightMapBox;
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
    QString AutosavePath() const { return AutosavePath_; }
    // The file through which a run's output reaches the output view, in the user's own cache
    // folder; also the autosave name until the first load or save.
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
    void ShowSourceLineCount();

    // MainWindowSegments.cpp.
    // Scans the source view's lines and checks them in the background, then shows the segments
    // (none ticked) and runs then().
    void StartScan(std::function<void()> then);
    void ShowSegments();
    // "<n> segments, none ticked yet. " and the check's summary.
    QString ScanStatusText() const;
    void SetAllSegmentTicks(bool ticked);
    std::vector<bool> SegmentTicks() const;

    // MainWindowRun.cpp.
    void StartRun(std::vector<bool> selected);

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
    QString AutosavePath_;
    QString TempOutputPath_;
    RecentFiles Recent_;
    BackgroundTask* Task_ = nullptr;
    bool RunActive_ = false;
    bool RunGoingOn_ = false;     // the background work is a warp run (Abort applies)
    bool Closing_ = false;        // the window closes once the work has ended; no more messages
    bool SourceEdited_ = false;   // the source text changed since the last scan
    bool OutputUnsaved_ = false;  // the output view holds a run's output never saved
    // What the clearance check said of the run whose output is in view, when a move it left above
    // the threshold passes below the surface; empty otherwise. Save asks before writing it.
    QString ClearanceWarning_;
    PreviewState* Preview_ = nullptr;  // a child of the window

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
    QPushButton* RunButton_ = nullptr;
    QPushButton* AbortButton_ = nullptr;
    QLabel* StatusLabel_ = nullptr;
    QProgressBar* ProgressBar_ = nullptr;
    QAction* AboutAction_ = nullptr;
    QAction* OpenAction_ = nullptr;
    QMenu* RecentMenu_ = nullptr;
    QAction* SaveAction_ = nullptr;
    QAction* QuitAction_ = nullptr;
    QAction* RunAction_ = nullptr;
    QAction* AbortAction_ = nullptr;
};
