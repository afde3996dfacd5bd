#include "ui/UserPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

class DialogPrompts : public UserPrompts {
  public:
    QString GetOpenFileName(QWidget* parent) override {
        const QString chosen = QFileDialog::getOpenFileName(parent, QString(), LastOpenName_);
        if (!chosen.isEmpty()) {
            LastOpenName_ = chosen;
        }
        return chosen;
    }

    QString GetSaveFileName(QWidget* parent, const QString& proposed, const QString& defaultSuffix) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(defaultSuffix);
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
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

    QString LastOpenName_;
};

}  // namespace

std::unique_ptr<UserPrompts> MakeDialogPrompts() {
    return std::make_unique<DialogPrompts>();
}
