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
        QMessageBox::information(parent, QCoreApplication::applicationName(), text);
    }

    void ShowError(QWidget* parent, const QString& text) override {
        QMessageBox::critical(parent, QCoreApplication::applicationName(), text);
    }

  private:
    QString LastOpenName_;
};

}  // namespace

std::unique_ptr<UserPrompts> MakeDialogPrompts() {
    return std::make_unique<DialogPrompts>();
}
