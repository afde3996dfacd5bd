// MainWindow's toolpath panel: a dock beside the program texts (View > Toolpath, F6), the source
// and output scenes built in the background from snapshots of the texts, the model's surface, and
// the selection both ways between the texts and the drawing.
//
// Nothing is built while the dock is hidden: a hidden panel only notes that its scenes are out of
// date, and brings them up to date when it is shown. The source scene is rebuilt, a moment after
// the last change (a load, an edit, a tick), from a copy of the source lines, so the user may go on
// editing meanwhile; a rebuild asked for during a build stops that build and starts again. The
// output scene follows each run's output, which never changes once shown; its change in Z comes
// from walking it along the source as the run read it (the run's segments, ticks, settings and a
// copy of the model). The surface is the current model's at the threshold over the source's X-Y
// extent, drawn again at each edit of the model or the threshold, before any run.

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RunSettings.h"
#include "gcode/SegmentScan.h"
#include "scene/SceneDeltaZ.h"
#include "scene/SurfaceMesh.h"
#include "scene/ToolpathSceneBuilder.h"
#include "ui/BackgroundTask.h"
#include "ui/FloatSpin.h"
#include "ui/MainWindow.h"
#include "ui/WarpPanel.h"
#include "ui/preview/ToolpathPreview.h"
#include "ui/textview/ProgramTextView.h"

namespace {

// How long after the last edit or tick the source scene is rebuilt.
constexpr int kSourceSceneDelayMs = 300;

// One scene's background build: a rebuild asked for meanwhile runs once this one ends.
struct SceneJob {
    BackgroundTask* Task = nullptr;
    bool Stale = true;   // what the panel shows is not the latest text
    bool Again = false;  // a build was asked for while one ran

    // Whether a build may start now: the dock is open and no build runs. A running build is
    // stopped and the job marked to start again once it has ended.
    bool MayStart(const QDockWidget& dock) {
        if (!dock.isVisible()) {
            return false;
        }
        if (Task->Busy()) {
            Again = true;
            Task->RequestStop();
            return false;
        }
        Stale = false;
        return true;
    }
};

}  // namespace

struct MainWindow::PreviewState : public QObject {
    explicit PreviewState(QObject* parent) : QObject(parent) {}
    QDockWidget* Dock = nullptr;
    ToolpathPreview* Panel = nullptr;
    QTimer* SourceDelay = nullptr;
    std::array<SceneJob, 2> Jobs;
};

void MainWindow::BuildPreview() {
    Preview_ = new PreviewState(this);
    PreviewState& preview = *Preview_;
    preview.Dock = new QDockWidget(QStringLiteral("Toolpath"), this);
    preview.Dock->setObjectName(QStringLiteral("ToolpathDock"));
    preview.Panel = new ToolpathPreview(preview.Dock);
    preview.Dock->setWidget(preview.Panel);
    addDockWidget(Qt::RightDockWidgetArea, preview.Dock);
    preview.Dock->hide();
    for (SceneJob& job : preview.Jobs) {
        job.Task = new BackgroundTask(Preview_);
    }
    preview.SourceDelay = new QTimer(Preview_);
    preview.SourceDelay->setSingleShot(true);
    preview.SourceDelay->setInterval(kSourceSceneDelayMs);

    QAction* toggle = preview.Dock->toggleViewAction();
    toggle->setObjectName(QStringLiteral("ToolpathViewCtl"));
    toggle->setText(QStringLiteral("&Toolpath"));
    toggle->setShortcut(QKeySequence(Qt::Key_F6));
    addAction(toggle);
    auto* view = new QMenu(QStringLiteral("&View"), this);
    view->setObjectName(QStringLiteral("ViewMenu"));
    view->addAction(toggle);
    auto* help = menuBar()->findChild<QMenu*>(QStringLiteral("HelpMenu"));
    menuBar()->insertMenu(help != nullptr ? help->menuAction() : nullptr, view);

    connect(preview.SourceDelay, &QTimer::timeout, this, [this] { StartSourceScene(); });
    const auto sourceChanged = [this] {
        Preview_->Jobs[0].Stale = true;
        if (Preview_->Dock->isVisible()) {
            // What is drawn is out of date from now on, not only once the build starts.
            Preview_->Panel->SetBuilding(SceneRole::Source, true);
            Preview_->SourceDelay->start();
        }
    };
    connect(SourceView_, &ProgramTextView::TextEdited, this, sourceChanged);
    // A scan (after a load or Re-sync) refills the list; a tick changes an item.
    connect(SegmentList_->model(), &QAbstractItemModel::rowsInserted, this, sourceChanged);
    connect(SegmentList_, &QListWidget::itemChanged, this, sourceChanged);
    connect(preview.Dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) {
            if (Preview_->Jobs[0].Stale) {
                StartSourceScene();
            }
            if (Preview_->Jobs[1].Stale) {
                StartOutputScene();
            }
            UpdateSurface();
        }
    });
    connect(WarpPanel_, &WarpPanel::ModelChanged, this, [this] { UpdateSurface(); });
    connect(ThresholdField_, &QLineEdit::textChanged, this, [this] { UpdateSurface(); });
    connect(SourceView_, &ProgramTextView::CaretMoved, this, [this] { HighlightFromText(false); });
    connect(OutputView_, &ProgramTextView::CaretMoved, this, [this] { HighlightFromText(true); });
    connect(preview.Panel, &ToolpathPreview::LinePicked, this, [this](SceneRole role, quint32 line) {
        ProgramTextView* text = role == SceneRole::Source ? SourceView_ : OutputView_;
        text->SelectLines(line, line);
    });
}

ToolpathPreview* MainWindow::Preview() const {
    return Preview_->Panel;
}

void MainWindow::OutputChanged() {
    Preview_->Jobs[1].Stale = true;
    StartOutputScene();
}

void MainWindow::StartSourceScene() {
    SceneJob& job = Preview_->Jobs[0];
    if (!job.MayStart(*Preview_->Dock)) {
        return;
    }
    // Copies, so that the text may change while the scene is built.
    auto lines = std::make_shared<const std::vector<std::string>>(SourceView_->Lines());
    std::vector<bool> ticks = SegmentTicks();
    auto scene = std::make_shared<velmora::ToolpathScene>();
    Preview_->Panel->SetBuilding(SceneRole::Source, true);
    job.Task->Start(
        [lines, ticks = std::move(ticks), scene](TaskProgress& progress) {
            // The segments of this very text: those last scanned may be older than an edit.
            const velmora::SegmentTable segments = velmora::ScanSegments(*lines);
            const std::vector<bool> selected = segments.size() == ticks.size() ? ticks : std::vector<bool>();
            *scene = velmora::ToolpathSceneBuilder::Build(
                velmora::SceneProgramOf(*lines, &segments, &selected), [&progress](double fraction) {
                    progress.Report(fraction, {});
                    return progress.StopRequested();
                });
        },
        [this, scene](const std::optional<std::string>& failure) {
            SceneBuilt(0, scene, failure.has_value());
        });
}

void MainWindow::StartOutputScene() {
    SceneJob& job = Preview_->Jobs[1];
    if (!job.MayStart(*Preview_->Dock)) {
        return;
    }
    std::shared_ptr<const velmora::PackedLines> output = OutputView_->Packed();
    if (output == nullptr) {
        Preview_->Panel->SetScene(SceneRole::Output, nullptr);
        return;
    }
    // The run's inputs, as they are while its output is shown: the commands that change them were
    // off during the run.
    auto lines = std::make_shared<const std::vector<std::string>>(SourceView_->Lines());
    auto models = std::make_shared<const velmora::ModelRegistry>(Models_);
    const velmora::RunSettings settings = velmora::RunSettings::FromFields(
        AccuracyField_->Value(), ThresholdField_->Value(), PassesField_->Value(), SkewField_->Value(),
        VerboseCheck_->isChecked());
    auto scene = std::make_shared<velmora::ToolpathScene>();
    Preview_->Panel->SetBuilding(SceneRole::Output, true);
    job.Task->Start(
        [output, lines, models, settings, segments = Segments_, ticks = SegmentTicks(),
         scene](TaskProgress& progress) {
            const auto report = [&progress](double fraction) {
                progress.Report(fraction, {});
                return progress.StopRequested();
            };
            *scene = velmora::ToolpathSceneBuilder::Build(velmora::SceneProgramOf(*output), report);
            if (progress.StopRequested()) {
                return;
            }
            const velmora::ToolpathScene source = velmora::ToolpathSceneBuilder::Build(
                velmora::SceneProgramOf(*lines, &segments, &ticks), report);
            velmora::SceneDeltaZ::Attach(*scene, source, segments, settings, *models);
        },
        [this, scene](const std::optional<std::string>& failure) {
            SceneBuilt(1, scene, failure.has_value());
        });
}

void MainWindow::UpdateSurface() {
    if (!Preview_->Dock->isVisible()) {
        return;
    }
    const auto& source = Preview_->Panel->Scene(SceneRole::Source);
    const auto& output = Preview_->Panel->Scene(SceneRole::Output);
    const velmora::ToolpathScene* extent =
        source != nullptr && !source->Bounds().Empty ? source.get() : output.get();
    if (extent == nullptr || extent->Bounds().Empty) {
        Preview_->Panel->SetSurface(nullptr);
        return;
    }
    Preview_->Panel->SetSurface(std::make_shared<const velmora::SurfaceMesh>(
        velmora::BuildSurfaceMesh(Models_, extent->Bounds(), ThresholdField_->Value())));
}

void MainWindow::SceneBuilt(int index, std::shared_ptr<velmora::ToolpathScene> scene, bool failed) {
    SceneJob& job = Preview_->Jobs[static_cast<std::size_t>(index)];
    const auto role = static_cast<SceneRole>(index);
    if (job.Again) {
        job.Again = false;
        Preview_->Panel->SetBuilding(role, false);
        if (index == 0) {
            StartSourceScene();
        } else {
            StartOutputScene();
        }
        return;
    }
    if (failed) {
        Preview_->Panel->SetBuilding(role, false);
        return;
    }
    Preview_->Panel->SetScene(role, std::move(scene));
    UpdateSurface();
    // The text changed again while this scene was built: it is shown, but not as the latest.
    if (index == 0 && Preview_->SourceDelay->isActive()) {
        Preview_->Panel->SetBuilding(role, true);
    }
}

void MainWindow::HighlightFromText(bool output) {
    const ProgramTextView* text = output ? OutputView_ : SourceView_;
    const ProgramTextView::TextPosition caret = text->Caret();
    const ProgramTextView::TextPosition anchor = text->Anchor();
    std::size_t first = std::min(caret.Line, anchor.Line);
    std::size_t last = std::max(caret.Line, anchor.Line);
    // A selection of whole lines ends at the start of the line after them.
    const ProgramTextView::TextPosition& end = caret.Line > anchor.Line ? caret : anchor;
    if (last > first && end.Column == 0) {
        --last;
    }
    const auto clamp = [](std::size_t line) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(line, velmora::kSceneLineMask));
    };
    Preview_->Panel->SetHighlight(
        SceneLines{output ? SceneRole::Output : SceneRole::Source, clamp(first), clamp(last)});
}
