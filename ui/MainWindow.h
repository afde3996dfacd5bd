#pragma once
// TForm1: Velmora's one window. It gathers the controls' values, calls the core and shows what
// comes back; the warp itself, the models, the segment scan and the file formats all live in the
// core library.
//
// The window owns the model registry, the warp engine (its settings), the segment table as last
// scanned, the source and autosave file names. Program text is 8-bit and travels byte for byte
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
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/WarpEngine.h"
#include "gcode/PackedLines.h"
#include "gcode/ProgramCheck.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"
#include "ui/RecentFiles.h"
#include "ui/UserPrompts.h"

class BackgroundTask;
class ProgramTextView;
class QAction;
class QMenu;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class FloatSpin;
class TWarpDefinitionPanel;

class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    TForm1(std::unique_ptr<UserPrompts> prompts, std::vector<std::string> arguments,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Event handlers, each run by its control.
    void LoadSourceCtlClick();
    void SaveWarpedGCodeCtlClick();
    void ResyncSegmentsCtlClick();
    void SelectAllSegmentsCtlClick();
    void DeselectAllSegmentsCtlClick();
    void toolpathListCtlDblClick();
    void CheckProgramCtlClick();
    void TestWarp1CtlClick();
    void AbortCtlClick();
    void ParseCtlClick();
    void AboutCtlClick();
    // Loads a program file, as a pick in the open dialog does (also for a dropped file and the
    // recent files).
    void LoadFile(const QString& fileName);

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
    TWarpDefinitionPanel* Panel() const { return WarpDefBox; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildControls();
    QWidget* BuildViewerPage();
    QWidget* BuildTestingPage();
    QGroupBox* BuildCodeGenBox();
    void BuildMenus();
    void SetTabOrder();
    void ConnectEvents();
    void FormCreate();
    void ShowRecentFiles();

    void ShowFileNames();
    // Scans the source view's lines and checks them in the background, then shows the segments
    // (none ticked) and runs then().
    void StartScan(std::function<void()> then);
    void ShowSegments();
    void ShowSourceLineCount();
    // "<n> segments, none ticked yet. " and the check's summary.
    QString ScanStatusText() const;
    void SetAllSegmentTicks(bool ticked);
    std::vector<bool> SegmentTicks() const;
    void StartRun(std::vector<bool> selected);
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

    std::unique_ptr<UserPrompts> Prompts_;
    std::vector<std::string> Arguments_;
    velmora::ModelRegistry Models_;
    velmora::WarpEngine Engine_;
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

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPushButton* LoadSourceCtl = nullptr;
    QLabel* SrcLineCountCtl = nullptr;
    ProgramTextView* SourceGCodeCtl = nullptr;
    QPushButton* ResyncSegmentsCtl = nullptr;
    QPushButton* SelectAllSegmentsCtl = nullptr;
    QPushButton* DeselectAllSegmentsCtl = nullptr;
    QPushButton* CheckProgramCtl = nullptr;
    QListWidget* toolpathListCtl = nullptr;
    QLabel* WarpedLineCountCtl = nullptr;
    ProgramTextView* WarpedZCtl = nullptr;
    QPushButton* SaveWarpedGCodeCtl = nullptr;
    QLineEdit* GCodeTextCtl = nullptr;
    QPushButton* ParseCtl = nullptr;
    TWarpDefinitionPanel* WarpDefBox = nullptr;
    QGroupBox* CodeGenBox = nullptr;
    FloatSpin* AccuracyCtl = nullptr;
    FloatSpin* WarpThresholdCtl = nullptr;
    FloatSpin* PassesCtl = nullptr;
    FloatSpin* SkewCtl = nullptr;
    QCheckBox* VerboseCtl = nullptr;
    QCheckBox* AutosaveCtl = nullptr;
    QPushButton* VelmoraCtl = nullptr;
    QPushButton* AbortCtl = nullptr;
    QLabel* StatusTextCtl = nullptr;
    QProgressBar* RunProgressCtl = nullptr;
    QAction* AboutCtl = nullptr;
    QAction* OpenCtl = nullptr;
    QMenu* RecentMenuCtl = nullptr;
    QAction* SaveCtl = nullptr;
    QAction* QuitCtl = nullptr;
    QAction* RunCtl = nullptr;
    QAction* AbortRunCtl = nullptr;
};
