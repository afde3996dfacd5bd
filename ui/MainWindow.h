#pragma once
// TForm1: Velmora's one window. It gathers the controls' values, calls the core and shows what
// comes back; the warp itself, the models, the segment scan and the file formats all live in the
// core library.
//
// The window owns the model registry, the warp engine (its settings), the segment table as last
// scanned, the source and autosave file names and the abort flag. Program text is 8-bit and
// travels byte for byte between files and the two text views. Dialogs and message boxes go
// through UserPrompts. At creation the window reads "skew=" from the arguments (the program's
// parameters without its own path), lists the nine models, shows the fourth and draws its
// profile. Every scan also checks the program; the status line then sums the check up and
// "Program Check ..." shows it whole. A program the check refuses is not run. While a run lets
// user input through, every command but Abort is disabled. Help > About Velmora shows the
// version the build was made from.

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "engine/WarpEngine.h"
#include "gcode/ProgramCheck.h"
#include "gcode/SegmentScan.h"
#include "models/ModelRegistry.h"
#include "ui/UserPrompts.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TKvFloatSpinEdit;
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

    QString SourceFileName() const { return SourceFileName_; }
    QString AutosavePath() const { return AutosavePath_; }
    // The file through which a run's output reaches the output view, in the user's own cache
    // folder; also the autosave name until the first load or save.
    QString TempOutputPath() const { return TempOutputPath_; }
    bool RunActive() const { return RunActive_; }
    const velmora::ModelRegistry& Models() const { return Models_; }
    TWarpDefinitionPanel* Panel() const { return WarpDefBox; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    QWidget* BuildViewerPage();
    QWidget* BuildTestingPage();
    QGroupBox* BuildCodeGenBox();
    void ConnectEvents();
    void FormCreate();

    void ShowFileNames();
    void ScanSegments();
    void SetAllSegmentTicks(bool ticked);
    void SetStatusText(const QString& text);
    // Disables every command but Abort while a run lets user input through, and back.
    void SetRunActive(bool active);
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
    bool AbortRequested_ = false;
    bool RunActive_ = false;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPushButton* LoadSourceCtl = nullptr;
    QLabel* SrcLineCountCtl = nullptr;
    QPlainTextEdit* SourceGCodeCtl = nullptr;
    QPushButton* ResyncSegmentsCtl = nullptr;
    QPushButton* SelectAllSegmentsCtl = nullptr;
    QPushButton* DeselectAllSegmentsCtl = nullptr;
    QPushButton* CheckProgramCtl = nullptr;
    QListWidget* toolpathListCtl = nullptr;
    QLabel* WarpedLineCountCtl = nullptr;
    QPlainTextEdit* WarpedZCtl = nullptr;
    QPushButton* SaveWarpedGCodeCtl = nullptr;
    QLineEdit* GCodeTextCtl = nullptr;
    QPushButton* ParseCtl = nullptr;
    TWarpDefinitionPanel* WarpDefBox = nullptr;
    QGroupBox* CodeGenBox = nullptr;
    TKvFloatSpinEdit* AccuracyCtl = nullptr;
    TKvFloatSpinEdit* WarpThresholdCtl = nullptr;
    TKvFloatSpinEdit* PassesCtl = nullptr;
    TKvFloatSpinEdit* SkewCtl = nullptr;
    QCheckBox* VerboseCtl = nullptr;
    QCheckBox* AutosaveCtl = nullptr;
    QPushButton* VelmoraCtl = nullptr;
    QPushButton* AbortCtl = nullptr;
    QLabel* StatusTextCtl = nullptr;
    QProgressBar* RunProgressCtl = nullptr;
    QAction* AboutCtl = nullptr;
};
