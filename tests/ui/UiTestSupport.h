#pragma once
// What the window tests share: a window driven through scripted prompts, finders by object name,
// file helpers, and screenshots into the build folder.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/MainWindow.h"
#include "ui/UserPrompts.h"
#include "ui/textview/ProgramTextView.h"

// The answers the dialogs give, in order, and what the window showed. An empty answer, or none
// left, is a cancel; a question with no answer left gets its last choice (what Escape gives).
struct PromptScript {
    std::deque<QString> OpenAnswers;
    std::vector<QString> OpenFolders;  // the folder each open dialog started in
    std::deque<QString> SaveAnswers;
    struct SaveRequest {
        QString Proposed;
        QString DefaultSuffix;
        bool AskBeforeReplacing = true;
    };
    std::vector<SaveRequest> SaveRequests;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    std::deque<int> ChoiceAnswers;
    struct Question {
        QString Text;
        QStringList Choices;
        int DefaultChoice = 0;
    };
    std::vector<Question> Questions;
};

class ScriptedPrompts : public UserPrompts {
  public:
    explicit ScriptedPrompts(std::shared_ptr<PromptScript> script) : Script_(std::move(script)) {}
    QString GetOpenFileName(QWidget* parent, const QString& startFolder) override;
    QString GetSaveFileName(QWidget* parent, const QString& proposed, const QString& defaultSuffix,
                            bool askBeforeReplacing) override;
    int Choose(QWidget* parent, const QString& text, const QStringList& choices, int defaultChoice) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;

  private:
    std::shared_ptr<PromptScript> Script_;
};

// A fresh window, created as the program creates it, with the given command-line parameters.
struct TestWindow {
    explicit TestWindow(std::vector<std::string> arguments = {});

    template <typename T>
    T* Find(const char* name) const {
        T* found = Main->findChild<T*>(QLatin1String(name));
        if (found == nullptr) {
            throw std::runtime_error(std::string("no control named ") + name);
        }
        return found;
    }

    QString StatusText() const;
    // Clicks a button, then waits for any background work the click started to end.
    void Click(const char* buttonName) const;
    // Waits for the window's background work to end and its results to be shown.
    void WaitIdle() const;
    // Selects the whole text of a field and types text into it, then leaves it as Tab would.
    void TypeIntoField(const char* fieldName, const QString& text) const;
    // Loads a file through the open dialog and waits until it is read and scanned.
    void Load(const QString& fileName) const;
    ProgramTextView* Source() const { return Find<ProgramTextView>("SourceGCodeCtl"); }
    ProgramTextView* Output() const { return Find<ProgramTextView>("WarpedZCtl"); }

    std::shared_ptr<PromptScript> Script = std::make_shared<PromptScript>();
    std::unique_ptr<MainWindow> Main;
};

// A view's lines as the bytes they stand for.
std::vector<std::string> ViewBytesLines(const ProgramTextView& view);
// The lines, each followed by CR LF, as a program file holds them.
std::string WithCrLf(const std::vector<std::string>& lines);
std::string ReadBytes(const QString& fileName);
void WriteBytes(const QString& fileName, const std::string& bytes);
// The file name's bytes as the core sees them.
std::string NameBytes(const QString& fileName);

// What `velmora-cli warp input -o outputFile options...` wrote and said.
struct CliWarpResult {
    int ExitCode = -1;
    std::string Output;  // the output file's bytes, empty when there is none
    std::string Errors;  // what it wrote to standard error
};
CliWarpResult CliWarp(const QString& input, const QStringList& options, const QString& outputFile);

// Compares two programs line by line and tells where the first difference is, rather than
// printing whole programs.
testing::AssertionResult SameProgram(const std::string& shown, const std::string& expected);

// Clicks a check box on its indicator, where a user clicks it.
void ClickCheckBox(QCheckBox* box);

// Saves a picture of the widget as <name>.png in the tests' build folder.
void SaveScreenshot(QWidget& widget, const QString& name);
