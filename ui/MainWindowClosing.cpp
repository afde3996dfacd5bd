// Closing MainWindow: never throws a run or its output away unasked, and never cuts a save short.
// Loading another program asks the same question about an unsaved output.

#include <QCloseEvent>

#include "ui/BackgroundTask.h"
#include "ui/MainWindow.h"

void MainWindow::closeEvent(QCloseEvent* event) {
    if (RunGoingOn_) {
        const int answer =
            Prompts_->Choose(this, QStringLiteral("A warp run is going on. Abort it and close Velmora?"),
                             {QStringLiteral("Abort and Close"), QStringLiteral("Keep Running")});
        if (answer != 0 || !RunGoingOn_) {
            event->ignore();
            return;
        }
        Closing_ = true;
        onAbortTriggered();
    }
    // A load, a scan or a save ends by itself; a save is never cut short, so no file is lost.
    Closing_ = Closing_ || RunActive_;
    WaitForBackgroundWork();
    Closing_ = false;
    if (!MayDiscardOutput(QStringLiteral("Close Velmora"), QStringLiteral("Close Without Saving"))) {
        event->ignore();
        return;
    }
    KeepSettings();
    QMainWindow::closeEvent(event);
}

bool MainWindow::MayDiscardOutput(const QString& doing, const QString& confirm) {
    if (!OutputUnsaved_) {
        return true;
    }
    return Prompts_->Choose(this,
                            QStringLiteral("The warped program was never saved. ") + doing +
                                QStringLiteral(" without saving it?"),
                            {confirm, QStringLiteral("Cancel")}) == 0;
}
