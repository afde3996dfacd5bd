// ToolpathPreview: the toolbar, the choice of drawing, the status line and the hover tooltip.

#include "ui/preview/ToolpathPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <string>

#include "scene/ToolpathScene.h"
#include "ui/Latin1Text.h"
#include "ui/preview/ToolpathGLView.h"
#include "ui/preview/ToolpathPaintedView.h"
#include "util/NumberFormat.h"

namespace {

QString Number(double value) {
    return Latin1Text(velmora::FormatFixed(static_cast<long double>(value), 3));
}

QString Range(float low, float high) {
    return Number(low) + QStringLiteral(" to ") + Number(high);
}

QString RoleName(SceneRole role) {
    return role == SceneRole::Source ? QStringLiteral("source") : QStringLiteral("output");
}

}  // namespace

// Tries OpenGL out in steps: create a context, check what was really granted, then make it current
// on an offscreen surface. The lambda initialises a static, so the trial runs on the first call
// and later calls return the stored answer.
bool ToolpathPreview::OpenGLAvailable() {
    static const bool available = [] {
        // The offscreen platform has no OpenGL for widgets ("not supported on this platform").
        if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
            QGuiApplication::platformName() == QLatin1String("minimal")) {
            return false;
        }
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        QOpenGLContext context;
        context.setFormat(format);
        // The format set above is only a request, so the granted one is checked. The pairs compare
        // the major version first: 3.1 is refused, while 4.0 passes although its minor number is
        // below 3.
        if (!context.create() || context.isOpenGLES() || context.format().version() < qMakePair(3, 3)) {
            return false;
        }
        QOffscreenSurface surface;
        // The surface takes the format the context really got, not the one asked for, so that the
        // two fit together in makeCurrent.
        surface.setFormat(context.format());
        surface.create();
        const bool current = surface.isValid() && context.makeCurrent(&surface);
        if (current) {
            // The context is released while the surface still exists; the surface, declared later,
            // is destroyed first.
            context.doneCurrent();
        }
        return current;
    }();
    return available;
}

// The order matters. UseDisplay reads the toolbar's controls through Options() and inserts the
// drawing between the toolbar and the status line, so both must be in the layout first. ShowStatus
// asks the display for its notes and comes last.
ToolpathPreview::ToolpathPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolpathPreview"));
    Layout_ = new QVBoxLayout(this);
    Layout_->setContentsMargins(2, 2, 2, 2);
    Layout_->setSpacing(3);
    BuildToolbar(Layout_);
    Status_ = new QLabel(this);
    Status_->setObjectName(QStringLiteral("ToolpathStatusCtl"));
    Status_->setTextFormat(Qt::PlainText);
    Status_->setWordWrap(true);
    Layout_->addWidget(Status_);
    if (OpenGLAvailable()) {
        UseDisplay(std::make_unique<ToolpathGLView>());
    } else {
        // Set before ShowStatus, which puts this reason in the status line.
        FallbackReason_ = QStringLiteral("no OpenGL 3.3 here");
        UseDisplay(std::make_unique<ToolpathPaintedView>());
    }
    ShowStatus();
}

// The members go before QWidget's destructor deletes the remaining children. The display's widget,
// a child as well as owned through Display_, has by then taken itself off the child list, so it is
// not deleted twice.
ToolpathPreview::~ToolpathPreview() = default;

void ToolpathPreview::BuildToolbar(QVBoxLayout* layout) {
    auto* bar = new QHBoxLayout();
    bar->setSpacing(3);
    ShowChoice_ = new QComboBox(this);
    ShowChoice_->setObjectName(QStringLiteral("ToolpathShowCtl"));
    // Options() reads the choice by index: 0 both, 1 source, 2 output. Reordering these items
    // means changing it too.
    ShowChoice_->addItems(
        {QStringLiteral("Source and output"), QStringLiteral("Source"), QStringLiteral("Output")});
    ColourChoice_ = new QComboBox(this);
    ColourChoice_->setObjectName(QStringLiteral("ToolpathColourCtl"));
    // The index is cast straight to ToolpathColourMode, so the items must stay in the order of its
    // values.
    ColourChoice_->addItems({QStringLiteral("Colour by Z"), QStringLiteral("Colour by change in Z"),
                             QStringLiteral("Colour by kind")});
    SurfaceCheck_ = new QCheckBox(QStringLiteral("Surface"), this);
    SurfaceCheck_->setObjectName(QStringLiteral("ToolpathSurfaceCtl"));
    SurfaceCheck_->setChecked(true);
    bar->addWidget(ShowChoice_);
    bar->addWidget(ColourChoice_);
    bar->addWidget(SurfaceCheck_);
    bar->addStretch(1);
    const auto addButton = [this, bar](const char* name, const QString& caption, const QString& tip,
                                       std::function<void()> action) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setToolTip(tip);
        // A click leaves the keyboard focus where it was, so the keys named in the tooltips keep
        // going to a view that had it.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, std::move(action));
        bar->addWidget(button);
    };
    // These actions look Display_ up at the time of the click, so they still work after UseDisplay
    // has put in another display.
    addButton("ToolpathTopCtl", QStringLiteral("Top"), QStringLiteral("Top view (7 or T)"),
              [this] { Display_->ShowPreset(CameraPreset::Top); });
    addButton("ToolpathFrontCtl", QStringLiteral("Front"), QStringLiteral("Front view (1 or F)"),
              [this] { Display_->ShowPreset(CameraPreset::Front); });
    addButton("ToolpathRightCtl", QStringLiteral("Right"), QStringLiteral("Right view (3 or R)"),
              [this] { Display_->ShowPreset(CameraPreset::Right); });
    addButton("ToolpathIsoCtl", QStringLiteral("Iso"), QStringLiteral("Isometric view (0 or I)"),
              [this] { Display_->ShowPreset(CameraPreset::Iso); });
    addButton("ToolpathFitCtl", QStringLiteral("Fit"),
              QStringLiteral("Fit the toolpath in the view (Home or A)"), [this] { Display_->FitView(); });
    layout->addLayout(bar);
    // Connected only after the controls are filled. Adding items to an empty combo box moves its
    // index from -1 to 0 and emits currentIndexChanged, and ApplyOptions would then use Display_
    // while it is still null.
    connect(ShowChoice_, &QComboBox::currentIndexChanged, this, &ToolpathPreview::ApplyOptions);
    connect(ColourChoice_, &QComboBox::currentIndexChanged, this, &ToolpathPreview::ApplyOptions);
    connect(SurfaceCheck_, &QCheckBox::toggled, this, &ToolpathPreview::ApplyOptions);
}

// Puts a display into the panel and hands it everything kept here: options, both scenes, surface
// and highlight. That replay is why the panel holds its own copies, and new display state needs a
// member here and a line at the end of this method to survive a swap.
void ToolpathPreview::UseDisplay(std::unique_ptr<ToolpathDisplay> display) {
    if (Display_ != nullptr) {
        Layout_->removeWidget(Display_->Widget());
    }
    // This destroys the previous display, so nothing of it may be in use further up the call
    // stack.
    Display_ = std::move(display);
    // Index 1 lies between the toolbar at 0 and the status line, at the first call as well as
    // after removeWidget. The stretch of 1 gives the drawing the spare height.
    Layout_->insertWidget(1, Display_->Widget(), 1);
    Display_->LinePicked = [this](const SceneHit& hit) { emit LinePicked(hit.Role, hit.Line); };
    Display_->Hovered = [this](const QPoint& position, std::optional<SceneHit> hit) {
        ShowHover(position, hit);
    };
    Display_->Failed = [this](const QString& reason) {
        // Not from inside the failing view's own call: it goes once this returns.
        QMetaObject::invokeMethod(
            this, [this, reason] { FallBack(reason); }, Qt::QueuedConnection);
    };
    Display_->SetOptions(Options());
    for (const SceneRole role : {SceneRole::Source, SceneRole::Output}) {
        Display_->SetScene(role, Scenes_[static_cast<std::size_t>(role)]);
    }
    Display_->SetSurface(Surface_);
    Display_->SetHighlight(Highlight_);
}

void ToolpathPreview::FallBack(const QString& reason) {
    // Several failures may be queued before the first is handled. The later ones find the painted
    // view in place and must not build another or overwrite the first reason.
    if (!Display_->UsesOpenGL()) {
        return;
    }
    FallbackReason_ = reason;
    UseDisplay(std::make_unique<ToolpathPaintedView>());
    ShowStatus();
}

ToolpathViewOptions ToolpathPreview::Options() const {
    ToolpathViewOptions options;
    const int show = ShowChoice_->currentIndex();
    // Each scene is hidden only by the other's entry: index 1 gives the source alone, index 2 the
    // output alone, and 0 shows both.
    options.ShowSource = show != 2;
    options.ShowOutput = show != 1;
    // A combo box without a selection reports -1; max turns that into the first mode instead of an
    // invalid enum value.
    options.Colours = static_cast<ToolpathColourMode>(std::max(0, ColourChoice_->currentIndex()));
    options.ShowSurface = SurfaceCheck_->isChecked();
    return options;
}

void ToolpathPreview::ApplyOptions() {
    Display_->SetOptions(Options());
    ShowStatus();
}

void ToolpathPreview::SetScene(SceneRole role, std::shared_ptr<const velmora::ToolpathScene> scene) {
    const auto index = static_cast<std::size_t>(role);
    // Copied here because the pointer is moved into the display below. This copy serves the status
    // line, the hover text and a later change of display.
    Scenes_[index] = scene;
    Building_[index] = false;
    if (Highlight_ && Highlight_->Role == role) {
        Highlight_.reset();
    }
    Display_->SetScene(role, std::move(scene));
    ShowStatus();
}

std::shared_ptr<const velmora::ToolpathScene> ToolpathPreview::Scene(SceneRole role) const {
    return Scenes_[static_cast<std::size_t>(role)];
}

void ToolpathPreview::SetBuilding(SceneRole role, bool building) {
    Building_[static_cast<std::size_t>(role)] = building;
    ShowStatus();
}

void ToolpathPreview::SetSurface(std::shared_ptr<const velmora::SurfaceMesh> surface) {
    Surface_ = surface;
    Display_->SetSurface(std::move(surface));
}

void ToolpathPreview::SetHighlight(std::optional<SceneLines> lines) {
    Highlight_ = lines;
    Display_->SetHighlight(lines);
}

QString ToolpathPreview::StatusText() const {
    return Status_->text();
}

// Builds the whole line anew from the current state, so a method that changes something it reports
// calls this afterwards. SetSurface and SetHighlight don't, as no part of the text depends on
// them.
void ToolpathPreview::ShowStatus() {
    QStringList parts;
    if (Building_[0] || Building_[1]) {
        parts << QStringLiteral("Building the toolpath...");
    }
    const ToolpathViewOptions options = Options();
    for (const SceneRole role : {SceneRole::Source, SceneRole::Output}) {
        const auto& scene = Scenes_[static_cast<std::size_t>(role)];
        // While a scene is being built, Scenes_ may still hold the one before it, whose note about
        // being partial would mislead.
        if (scene == nullptr || Building_[static_cast<std::size_t>(role)]) {
            continue;
        }
        if (scene->Refusal()) {
            parts << QStringLiteral("The %1 is shown up to line %2 only: %3")
                         .arg(RoleName(role))
                         .arg(scene->Refusal()->Line + 1)
                         .arg(Latin1Text(scene->Refusal()->Message));
        } else if (scene->Stopped()) {
            parts << QStringLiteral("The %1 is shown in part only: its toolpath was not built to the end")
                         .arg(RoleName(role));
        }
    }
    const QString detail = Display_->DetailNote();
    if (!detail.isEmpty()) {
        parts << detail;
    }
    const auto& source = Scenes_[static_cast<std::size_t>(SceneRole::Source)];
    const auto& output = Scenes_[static_cast<std::size_t>(SceneRole::Output)];
    // The extent comes from the source; the output's is used only when the source is null or has
    // empty bounds.
    const velmora::ToolpathScene* extentScene =
        source != nullptr && !source->Bounds().Empty
            ? source.get()
            : (output != nullptr && !output->Bounds().Empty ? output.get() : nullptr);
    if (extentScene != nullptr) {
        const velmora::SceneBounds& bounds = extentScene->Bounds();
        parts << QStringLiteral("X %1, Y %2, Z %3")
                     .arg(Range(bounds.MinX, bounds.MaxX), Range(bounds.MinY, bounds.MaxY),
                          Range(bounds.MinZ, bounds.MaxZ));
    }
    if (output != nullptr && !output->Bounds().Empty) {
        parts << QStringLiteral("output Z %1").arg(Range(output->Bounds().MinZ, output->Bounds().MaxZ));
    }
    if (!Display_->UsesOpenGL()) {
        parts << QStringLiteral("top view without OpenGL (%1)").arg(FallbackReason_);
    }
    if (parts.isEmpty()) {
        parts << (options.ShowSource || options.ShowOutput ? QStringLiteral("No toolpath yet")
                                                           : QStringLiteral("Nothing shown"));
    }
    Status_->setText(parts.join(QStringLiteral("; ")));
}

void ToolpathPreview::ShowHover(const QPoint& globalPosition, std::optional<SceneHit> hit) {
    // The conditional makes a temporary shared_ptr, and the reference extends its life to the end
    // of the method, so the vertices read below stay alive.
    const auto& scene = hit ? Scenes_[static_cast<std::size_t>(hit->Role)] : nullptr;
    // The vertex index is checked against the scene held now, so one past its end hides the
    // tooltip instead of reading out of range.
    if (!hit || scene == nullptr || hit->Vertex >= scene->Vertices().size()) {
        QToolTip::hideText();
        return;
    }
    const velmora::SceneVertex& vertex = scene->Vertices()[hit->Vertex];
    QString text =
        QStringLiteral("%1 line %2\nX %3  Y %4  Z %5")
            .arg(hit->Role == SceneRole::Source ? QStringLiteral("Source") : QStringLiteral("Output"))
            .arg(hit->Line + 1)
            .arg(Number(vertex.X), Number(vertex.Y), Number(vertex.Z));
    // NaN stands for no known change in Z, the case the path shader paints in kUnknownDelta; the
    // tooltip then leaves the line out.
    if (!std::isnan(vertex.DeltaZ)) {
        text += QStringLiteral("\nchange in Z %1").arg(Number(vertex.DeltaZ));
    }
    QToolTip::showText(globalPosition, text, Display_->Widget());
}
