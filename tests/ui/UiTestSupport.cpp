/*
 * Drives a main window from a test without a user. The test and the window's prompts share one
 * script: each prompt records what it was asked, then takes the front answer, so answers must be
 * queued before the click that opens a dialog. Clicks made through the window helper return once
 * background work has ended, so a test can read the results straight after. The remaining helpers
 * run the command-line program, move files as raw bytes and find the first difference between two
 * programs.
 */
#include "UiTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

// The request is recorded before the answers are looked at, so a cancelled dialog leaves its trace
// too.
QString ScriptedPrompts::GetOpenFileName(QWidget*, const QString& startFolder) {
    Script_->OpenFolders.push_back(startFolder);
    if (Script_->OpenAnswers.empty()) {
        return {};
    }
    QString answer = Script_->OpenAnswers.front();
    Script_->OpenAnswers.pop_front();
    return answer;
}

QString ScriptedPrompts::GetSaveFileName(QWidget*, const QString& proposed, const QString& defaultSuffix,
                                         bool askBeforeReplacing) {
    Script_->SaveRequests.push_back({proposed, defaultSuffix, askBeforeReplacing});
    if (Script_->SaveAnswers.empty()) {
        return {};
    }
    QString answer = Script_->SaveAnswers.front();
    Script_->SaveAnswers.pop_front();
    return answer;
}

// The answer is an index into the choices; with three choices and no answer left, the result is 2.
int ScriptedPrompts::Choose(QWidget*, const QString& text, const QStringList& choices, int defaultChoice) {
    Script_->Questions.push_back({text, choices, defaultChoice});
    if (Script_->ChoiceAnswers.empty()) {
        return static_cast<int>(choices.size()) - 1;
    }
    const int answer = Script_->ChoiceAnswers.front();
    Script_->ChoiceAnswers.pop_front();
    return answer;
}

void ScriptedPrompts::ShowMessage(QWidget*, const QString& text) {
    Script_->Messages.push_back(text);
}

void ScriptedPrompts::ShowError(QWidget*, const QString& text) {
    Script_->Errors.push_back(text);
}

// The script is declared before the window in the struct, so it already exists when the prompts
// are given their share of it.
TestWindow::TestWindow(std::vector<std::string> arguments)
    : Main(std::make_unique<MainWindow>(std::make_unique<ScriptedPrompts>(Script), std::move(arguments))) {
    Main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
}

QString TestWindow::StatusText() const {
    return Find<QLabel>("StatusTextCtl")->text();
}

void TestWindow::Click(const char* buttonName) const {
    QTest::mouseClick(Find<QPushButton>(buttonName), Qt::LeftButton);
    WaitIdle();
}

void TestWindow::WaitIdle() const {
    Main->WaitForBackgroundWork();
}

// An empty text presses no key and so leaves the old text standing. The focus event is sent
// directly: the field acts as if left, while the real focus does not move.
void TestWindow::TypeIntoField(const char* fieldName, const QString& text) const {
    auto* field = Find<QLineEdit>(fieldName);
    field->selectAll();
    QTest::keyClicks(field, text);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &leave);
}

void TestWindow::Load(const QString& fileName) const {
    // The answer joins the back of the queue, so an unused earlier answer would be taken in its
    // place.
    Script->OpenAnswers.push_back(fileName);
    Click("LoadSourceCtl");
}

std::vector<std::string> ViewBytesLines(const ProgramTextView& view) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < view.LineCount(); ++i) {
        lines.emplace_back(view.Line(i));
    }
    return lines;
}

std::string WithCrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// Opened without text translation, so CR LF arrives unchanged. A file that cannot be opened
// throws, and is not mistaken for an empty one.
std::string ReadBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + fileName.toStdString());
    }
    return file.readAll().toStdString();
}

void WriteBytes(const QString& fileName, const std::string& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        throw std::runtime_error("cannot write " + fileName.toStdString());
    }
}

std::string NameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

CliWarpResult CliWarp(const QString& input, const QStringList& options, const QString& outputFile) {
    // An output left by an earlier run must not pass for this run's result.
    QFile::remove(outputFile);
    QProcess cli;
    cli.start(QStringLiteral(VELMORA_CLI_PATH),
              QStringList{QStringLiteral("warp"), input, QStringLiteral("-o"), outputFile} + options);
    CliWarpResult result;
    // There is no time limit; a program that could not be started ends here, with the exit code
    // still -1.
    if (!cli.waitForFinished(-1)) {
        result.Errors = "velmora-cli did not run";
        return result;
    }
    result.ExitCode = cli.exitCode();
    result.Errors = cli.readAllStandardError().toStdString();
    if (QFile::exists(outputFile)) {
        result.Output = ReadBytes(outputFile);
    }
    return result;
}

testing::AssertionResult SameProgram(const std::string& shown, const std::string& expected) {
    if (shown == expected) {
        return testing::AssertionSuccess();
    }
    std::size_t line = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t shownEnd = shown.find('\n', start);
        const std::size_t expectedEnd = expected.find('\n', start);
        const std::string shownLine =
            shown.substr(start, shownEnd == std::string::npos ? std::string::npos : shownEnd - start);
        const std::string expectedLine = expected.substr(
            start, expectedEnd == std::string::npos ? std::string::npos : expectedEnd - start);
        if (shownLine != expectedLine || shownEnd == std::string::npos || expectedEnd == std::string::npos) {
            return testing::AssertionFailure()
                   << "sizes " << shown.size() << " and " << expected.size() << ", first difference in line "
                   << line << ":\n  shown:    " << testing::PrintToString(shownLine)
                   << "\n  expected: " << testing::PrintToString(expectedLine);
        }
        start = shownEnd + 1;
        ++line;
    }
}

void ClickCheckBox(QCheckBox* box) {
    // Six pixels in from the left edge at half height; the widget's centre may lie beside the
    // indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void SaveScreenshot(QWidget& widget, const QString& name) {
    const QString fileName = QStringLiteral(VELMORA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    // Saving creates no folder, so the folder must exist; a failure is reported and the test goes
    // on.
    EXPECT_TRUE(widget.grab().save(fileName)) << fileName.toStdString();
}
