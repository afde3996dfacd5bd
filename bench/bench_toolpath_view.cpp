// The OpenGL toolpath view at real sizes, on a display server (it starts itself under xvfb-run
// where there is none, drawn by Mesa's software renderer): a 10,000,000-line warped output and the
// 1,083,510-line program, each uploaded once, then frames drawn while orbiting (the Moving list)
// and once the mouse has stopped (full detail, or the 2-micrometre list beyond the view's limit),
// a pick by click, and a highlight.
//
// Goals (the median of a dozen frames; the worst is reported too): a frame while orbiting the
// output under 100 ms, the still frame under 1 s; orbiting the million-line program under 50 ms; a pick under
// 150 ms; a highlight with no buffer upload. A goal missed is reported as an error of that benchmark.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/PackedLines.h"
#include "scene/ToolpathSceneBuilder.h"
#include "ui/preview/SceneBuffers.h"
#include "ui/preview/ToolpathGLView.h"
#include "ui/preview/ToolpathPreview.h"
#include "util/NumberFormat.h"

namespace {

constexpr int kOrbitFrames = 12;

// A warped output as a run writes it: 5,000 circles of radius 10 cut into 2,000 steps each, their
// Z following a dome, ten million lines in all.
std::shared_ptr<const velmora::ToolpathScene> TenMillionLineOutput() {
    std::string text = "(Warped output)\nG21 G90\nG0 X10 Y0 Z1\n";
    text.reserve(360'000'000);
    constexpr int kCircles = 5000;
    constexpr int kSteps = 2000;
    for (int circle = 0; circle < kCircles; ++circle) {
        const double radius = 10.0 + 0.01 * circle;
        for (int step = 1; step <= kSteps; ++step) {
            const double angle = 2.0 * M_PI * step / kSteps;
            const double x = radius * std::cos(angle);
            const double y = radius * std::sin(angle);
            text += "G1 X";
            velmora::AppendFixed(text, x, 4);
            text += " Y";
            velmora::AppendFixed(text, y, 4);
            text += " Z";
            velmora::AppendFixed(text, -1.0 - 0.002 * (x * x + y * y) / 10.0, 4);
            text += '\n';
        }
    }
    const auto lines =
        std::make_shared<velmora::PackedLines>(velmora::PackedLines::FromText(std::move(text)));
    return std::make_shared<const velmora::ToolpathScene>(
        velmora::ToolpathSceneBuilder::Build(velmora::SceneProgramOf(*lines)));
}

// The biggest real program six times over, read whole (the window's load comment would open its
// one segment; the program itself opens none).
std::shared_ptr<const velmora::ToolpathScene> MillionLineProgram() {
    QFile source(QStringLiteral(VELMORA_PROGRAMS_DIR "/la_peinture.gc"));
    const QByteArray once = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text.append(once.constData(), static_cast<std::size_t>(once.size()));
    }
    const velmora::PackedLines packed = velmora::PackedLines::FromText(std::move(text));
    std::vector<std::string> lines;
    lines.reserve(packed.size());
    for (std::size_t i = 0; i < packed.size(); ++i) {
        lines.emplace_back(packed[i]);
    }
    return std::make_shared<const velmora::ToolpathScene>(
        velmora::ToolpathSceneBuilder::Build(velmora::SceneProgramOf(lines)));
}

qint64 FrameMs(ToolpathGLView& view) {
    QElapsedTimer clock;
    clock.start();
    view.grabFramebuffer();
    return clock.elapsed();
}

void MeasureView(benchmark::State& state, const std::shared_ptr<const velmora::ToolpathScene>& scene,
                 SceneRole role, qint64 orbitGoalMs, const char* name) {
    ToolpathGLView view;
    view.resize(1000, 700);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !view.ContextUsable()) {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    view.SetOptions({role == SceneRole::Source, role == SceneRole::Output, ToolpathColourMode::ByZ, false});
    for (auto _ : state) {
        view.SetScene(role, scene);
        view.ShowPreset(CameraPreset::Iso);
        const qint64 firstMs = FrameMs(view);  // the upload and one still frame
        std::vector<qint64> orbit;
        view.SetMoving(true);
        for (int frame = 0; frame < kOrbitFrames; ++frame) {
            view.Camera().Orbit(QPointF(6, 2));
            orbit.push_back(FrameMs(view));
        }
        std::sort(orbit.begin(), orbit.end());
        const qint64 orbitMedian = orbit[orbit.size() / 2];
        const qint64 orbitWorst = orbit.back();
        view.SetMoving(false);
        const qint64 stillMs = FrameMs(view);
        QElapsedTimer clock;
        clock.start();
        // Where a user clicks: on a move, halfway through the program.
        const velmora::SceneVertex& target = scene->Vertices()[scene->Vertices().size() / 2];
        const QPoint onMove = view.Camera().Project(QVector3D(target.X, target.Y, target.Z)).toPoint();
        clock.restart();
        const std::optional<SceneHit> hit = view.PickAt(onMove);
        const qint64 pickMs = clock.elapsed();
        const int uploads = SceneBuffers::UploadCount();
        view.SetHighlight(SceneLines{role, 1000, 1200});
        const qint64 highlightMs = FrameMs(view);
        const bool uploaded = SceneBuffers::UploadCount() != uploads;

        state.SetIterationTime(static_cast<double>(orbitMedian) / 1000.0);
        state.counters["vertices"] = static_cast<double>(scene->Vertices().size());
        state.counters["moving_vertices"] =
            static_cast<double>(scene->Indices(velmora::SceneDetail::Moving).size());
        state.counters["scene_MB"] = static_cast<double>(scene->MemoryBytes()) / 1e6;
        state.counters["first_frame_ms"] = static_cast<double>(firstMs);
        state.counters["orbit_median_ms"] = static_cast<double>(orbitMedian);
        state.counters["orbit_worst_ms"] = static_cast<double>(orbitWorst);
        state.counters["still_ms"] = static_cast<double>(stillMs);
        state.counters["pick_ms"] = static_cast<double>(pickMs);
        state.counters["picked"] = hit ? 1.0 : 0.0;
        state.counters["highlight_frame_ms"] = static_cast<double>(highlightMs);
        state.counters["highlight_uploads"] = uploaded ? 1.0 : 0.0;
        // Also on standard error: a benchmark that reports an error shows no counters.
        for (const auto& [counterName, counter] : state.counters) {
            std::fprintf(stderr, "%s %s=%.1f\n", name, counterName.c_str(), counter.value);
        }
        if (orbitMedian > orbitGoalMs || stillMs > 1000 || pickMs > 150 || uploaded) {
            state.SkipWithError(
                "the view missed a goal (orbit frame, still frame under 1 s, pick under 150 ms, "
                "highlight without upload)");
        }
    }
}

void BM_ToolpathViewTenMillionLineOutput(benchmark::State& state) {
    MeasureView(state, TenMillionLineOutput(), SceneRole::Output, 100, "ten-million-line output");
}
BENCHMARK(BM_ToolpathViewTenMillionLineOutput)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ToolpathViewMillionLineProgram(benchmark::State& state) {
    MeasureView(state, MillionLineProgram(), SceneRole::Source, 50, "million-line program");
}
BENCHMARK(BM_ToolpathViewMillionLineProgram)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Without a display, the benchmark runs itself again under an X server of its own.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("VELMORA_UNDER_XVFB")) {
        qputenv("VELMORA_UNDER_XVFB", "1");
        std::vector<char*> command = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                      const_cast<char*>("-s"), const_cast<char*>("-screen 0 1600x1200x24")};
        command.insert(command.end(), argv, argv + argc);
        command.push_back(nullptr);
        execvp(command[0], command.data());
        fprintf(stderr, "bench_toolpath_view: no display and no xvfb-run: skipped\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    if (!ToolpathPreview::OpenGLAvailable()) {
        fprintf(stderr, "bench_toolpath_view: no OpenGL 3.3 core context here: skipped\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
