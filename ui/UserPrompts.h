#pragma once
// The window's dialogs and message boxes, behind one small interface.
//
// The window asks for file names and shows its results and failures only through UserPrompts, so
// that another implementation can answer without blocking. An empty file name means the user
// cancelled. File names are full paths. Messages are plain text and may hold CR LF line breaks.

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

class UserPrompts {
  public:
    virtual ~UserPrompts() = default;

    // A file to load, starting in startFolder (empty: wherever the dialog likes); all files are
    // offered. Empty when cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& startFolder) = 0;
    // A file to save to, starting from the proposed name; a name typed without an extension gets
    // defaultSuffix (no dot; empty for none). Picking an existing file asks the dialog's own
    // question before replacing it, unless askBeforeReplacing is false: then the caller asks its
    // own, which says what the new file is.
    virtual QString GetSaveFileName(QWidget* parent, const QString& proposed, const QString& defaultSuffix,
                                    bool askBeforeReplacing = true) = 0;
    // A question with one button per choice, choice defaultChoice (the first unless said) the
    // default; the last choice is also what Escape or closing the box answers. Returns the index
    // of the choice.
    virtual int Choose(QWidget* parent, const QString& text, const QStringList& choices,
                       int defaultChoice = 0) = 0;
    // A modal message with an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A modal error report with an OK button.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The desktop's own file dialogs and message boxes.
std::unique_ptr<UserPrompts> MakeDialogPrompts();
