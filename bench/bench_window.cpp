// The window at real sizes, driven offscreen: a million-line program loaded and shown, a
// ten-million-line output made and shown, and an abort, each while a 5 ms timer measures the
// longest time the event loop (and with it every repaint) was held up.
//
// Goals: the program shows within 1 s of the pick; the event loop is never held up for more than
// 100 ms; Abort is answered within 100 ms; the window's memory stays under three times the
// output's size. A goal missed is reported as an error of that benchmark.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "ui/FloatSpin.h"
#include "ui/MainWindow.h"
#include "ui/UserPrompts.h"
#include "ui/textview/ProgramTextView.h"
#include "util/NumberFormat.h"

namespace {

class SilentPrompts : public UserPrompts {
  public:
    QString GetOpenFileName(QWidget*, const QString&) override { return {}; }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, bool) override { return {}; }
    // Every question gets its first answer: a large run is run.
    int Choose(QWidget*, const QString&, const QStringList&, int) override { return 0; }
    void ShowMessage(QWidget*, const QString&) override {}
    void ShowError(QWidget*, const QString& text) override { Errors += text; }
    QString Errors;
};

// The longest gap between two ticks of a 5 ms timer while it runs.
class StallMeter {
  public:
    StallMeter() {
        Timer_.setInterval(5);
        QObject::connect(&Timer_, &QTimer::timeout,
                         [this] { LongestMs_ = std::max(LongestMs_, Clock_.restart()); });
        Clock_.start();
        Timer_.start();
    }
    qint64 LongestMs() const { return LongestMs_; }

  private:
    QTimer Timer_;
    QElapsedTimer Clock_;
    qint64 LongestMs_ = 0;
};

// Resident memory now, in bytes.
double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024.0;
        }
    }
    return 0.0;
}

// Sleeps in the event loop between events, as the window's own loop does: a loop that polled
// without sleeping would take a core from the run it waits for. A 5 ms timer of its own wakes it
// to look at done, whatever else is running.
template <typename Predicate>
qint64 WaitFor(Predicate done) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return clock.elapsed();
}

QString WriteProgram(const QTemporaryDir& folder, const QString& name, const std::string& text) {
    const QString fileName = folder.filePath(name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0) {
        return {};
    }
    return fileName;
}

// The biggest real program six times over: 1,083,510 lines.
QString MillionLineProgram(const QTemporaryDir& folder) {
    QFile source(QStringLiteral(VELMORA_PROGRAMS_DIR "/la_peinture.gc"));
    const QByteArray once = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text.append(once.constData(), static_cast<std::size_t>(once.size()));
    }
    return WriteProgram(folder, QStringLiteral("million.gc"), text);
}

// 5,000 whole circles at the finest accuracy: each is cut into 1,999 steps, about ten million
// output lines in all. Either all through the same angles, a helix going down, whose cosines and
// sines the run keeps, or each starting at an angle of its own, so that none is kept.
enum class CircleAngles { Same, OwnEach };

QString CirclesProgram(const QTemporaryDir& folder, CircleAngles angles = CircleAngles::Same) {
    std::string text = "(Circles)\nG0 X0 Y0 Z1\n";
    for (int i = 0; i < 5000; ++i) {
        if (angles == CircleAngles::Same) {
            text += "G2 X0 Y0 I10 J0 Z-1\n";
            continue;
        }
        const long double turn = i * 0.001234L;
        text += "G2 X0 Y0 I";
        velmora::AppendFixed(text, 10.0L * std::cos(turn), 4);
        text += " J";
        velmora::AppendFixed(text, 10.0L * std::sin(turn), 4);
        text += " Z-1\n";
    }
    return WriteProgram(folder, QStringLiteral("circles.ngc"), text);
}

struct Window {
    Window() : Prompts(new SilentPrompts), Form(std::unique_ptr<UserPrompts>(Prompts), {}) {
        Form.show();
        Exposed = QTest::qWaitForWindowExposed(&Form);
    }
    SilentPrompts* Prompts;
    MainWindow Form;
    bool Exposed = false;
};

// The circles, every segment ticked, steps of 0.001: ready for a ten-million-line run.
void LoadCirclesAtFinestAccuracy(Window& window, const QString& circles) {
    window.Form.LoadFile(circles);
    WaitFor([&] { return !window.Form.RunActive(); });
    window.Form.findChild<FloatSpin*>(QStringLiteral("AccuracyCtl"))->setValue(0.001f);
    window.Form.onSelectAllClicked();
}

void BM_WindowLoadMillionLines(benchmark::State& state) {
    QTemporaryDir folder;
    const QString program = MillionLineProgram(folder);
    for (auto _ : state) {
        Window window;
        auto* source = window.Form.findChild<ProgramTextView*>(QStringLiteral("SourceGCodeCtl"));
        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        window.Form.LoadFile(program);
        const qint64 shownMs = WaitFor([&] { return source->LineCount() > 1; });
        window.Form.repaint();
        const qint64 paintedMs = clock.elapsed();
        WaitFor([&] { return !window.Form.RunActive(); });
        state.SetIterationTime(static_cast<double>(paintedMs) / 1000.0);
        state.counters["lines"] = static_cast<double>(source->LineCount());
        state.counters["shown_ms"] = static_cast<double>(shownMs);
        state.counters["painted_ms"] = static_cast<double>(paintedMs);
        state.counters["scanned_ms"] = static_cast<double>(clock.elapsed());
        state.counters["longest_stall_ms"] = static_cast<double>(stalls.LongestMs());
        state.counters["window_MB"] = ResidentBytes() / 1e6;
        if (paintedMs > 1000 || stalls.LongestMs() > 100) {
            state.SkipWithError("loading missed its goal (shown within 1 s, no stall over 100 ms)");
        }
    }
}
BENCHMARK(BM_WindowLoadMillionLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WindowRunTenMillionLineOutput(benchmark::State& state, CircleAngles angles) {
    QTemporaryDir folder;
    const QString program = CirclesProgram(folder, angles);
    for (auto _ : state) {
        Window window;
        LoadCirclesAtFinestAccuracy(window, program);
        auto* output = window.Form.findChild<ProgramTextView*>(QStringLiteral("WarpedZCtl"));
        const double before = ResidentBytes();
        StallMeter stalls;
        QElapsedTimer clock;
        clock.start();
        window.Form.onRunTriggered();
        WaitFor([&] { return !window.Form.RunActive(); });
        const qint64 runMs = clock.elapsed();
        // The last line, one key away.
        output->setFocus();
        QTest::keyClick(output, Qt::Key_End, Qt::ControlModifier);
        window.Form.repaint();
        const double outputBytes = output->Packed() ? static_cast<double>(output->Packed()->ByteSize()) : 0.0;
        const double after = ResidentBytes();
        state.SetIterationTime(static_cast<double>(runMs) / 1000.0);
        state.counters["output_lines"] = static_cast<double>(output->LineCount());
        state.counters["output_MB"] = outputBytes / 1e6;
        state.counters["window_MB"] = after / 1e6;
        state.counters["run_growth_MB"] = (after - before) / 1e6;
        state.counters["window_per_output"] = outputBytes > 0 ? after / outputBytes : 0.0;
        state.counters["longest_stall_ms"] = static_cast<double>(stalls.LongestMs());
        for (const auto& [counterName, counter] : state.counters) {
            std::fprintf(stderr, "run %s=%.1f\n", counterName.c_str(), counter.value);
        }
        if (!window.Prompts->Errors.isEmpty()) {
            state.SkipWithError(window.Prompts->Errors.toStdString().c_str());
        } else if (stalls.LongestMs() > 100 || after > 3.0 * outputBytes) {
            state.SkipWithError("the run missed its goal (no stall over 100 ms, memory under 3x the output)");
        }
    }
}
BENCHMARK_CAPTURE(BM_WindowRunTenMillionLineOutput, same_angles, CircleAngles::Same)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowRunTenMillionLineOutput, angles_of_their_own, CircleAngles::OwnEach)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_WindowAbortAnswer(benchmark::State& state) {
    QTemporaryDir folder;
    const QString program = CirclesProgram(folder);
    for (auto _ : state) {
        Window window;
        LoadCirclesAtFinestAccuracy(window, program);
        window.Form.onRunTriggered();
        // Well into the run, as a user who sees a mistake in the settings.
        QTest::qWait(500);
        QElapsedTimer clock;
        clock.start();
        window.Form.onAbortTriggered();
        const qint64 answerMs = WaitFor([&] { return !window.Form.RunActive(); });
        state.SetIterationTime(static_cast<double>(answerMs) / 1000.0);
        state.counters["abort_answer_ms"] = static_cast<double>(answerMs);
        if (answerMs > 100) {
            state.SkipWithError("Abort was answered after more than 100 ms");
        }
    }
}
BENCHMARK(BM_WindowAbortAnswer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The window is driven headless, with folders of its own for settings and the run's file.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
