/*
 * Answers the window's questions with modal Qt dialogs: each call blocks until the user has closed
 * its box. The file dialogs give back a name, or an empty string on cancel, and Choose turns the
 * button pressed into an index. MakeDialogPrompts hands the implementation out as a UserPrompts,
 * so callers depend on the interface alone.
 */
#include "ui/UserPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

class DialogPrompts : public UserPrompts {
  public:
    QString GetOpenFileName(QWidget* parent, const QString& startFolder) override {
        return QFileDialog::getOpenFileName(parent, QString(), startFolder);
    }

    QString GetSaveFileName(QWidget* parent, const QString& proposed, const QString& defaultSuffix,
                            bool askBeforeReplacing) override {
        // Built as an object because the static getSaveFileName has no way to set a default
        // suffix.
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !askBeforeReplacing);
        // AnyFile lets the user name a file that does not exist yet.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
    }

    int Choose(QWidget* parent, const QString& text, const QStringList& choices, int defaultChoice) override {
        QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                        QMessageBox::NoButton, parent);
        box.setTextFormat(Qt::PlainText);
        // Kept in the order of the choices, since the box may arrange its buttons in the
        // platform's own order; the index returned is a position in this list.
        std::vector<QAbstractButton*> buttons;
        for (const QString& choice : choices) {
            buttons.push_back(box.addButton(choice, QMessageBox::ActionRole));
        }
        if (!buttons.empty()) {
            // A default out of range is moved to the nearest choice: with three choices, 7 becomes
            // 2 and -1 becomes 0.
            const auto index =
                static_cast<std::size_t>(std::clamp(defaultChoice, 0, static_cast<int>(buttons.size()) - 1));
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons[index]));
            box.setEscapeButton(buttons.back());
        }
        box.exec();
        const auto picked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        // No button of ours was clicked, so the last choice is the answer; with no choices at all
        // this gives -1.
        return picked == buttons.end() ? static_cast<int>(choices.size()) - 1
                                       : static_cast<int>(picked - buttons.begin());
    }

    void ShowMessage(QWidget* parent, const QString& text) override {
        ShowBox(parent, QMessageBox::Information, text);
    }

    void ShowError(QWidget* parent, const QString& text) override {
        ShowBox(parent, QMessageBox::Critical, text);
    }

  private:
    // Plain text always: a G-code comment in a report must not be read as markup.
    static void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
        QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
};

}  // namespace

std::unique_ptr<UserPrompts> MakeDialogPrompts() {
    return std::make_unique<DialogPrompts>();
}
