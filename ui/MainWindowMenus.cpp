// MainWindow's menus: File (open, the recent files, save, quit), Run (the warp and its abort) and
// Help. Each command is also an action of the window itself, so that its shortcut works wherever
// the focus is in the window.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ui/MainWindow.h"

// Must run before ConnectSignals, which connects the actions made here, and before BuildPreview,
// which looks for the Help menu.
void MainWindow::BuildMenus() {
    const auto addCommand = [this](QMenu* menu, const char* name, const QString& caption,
                                   const QKeySequence& shortcut) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        addAction(action);
        return action;
    };
    menuBar()->setObjectName(QStringLiteral("MenuBar"));
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    OpenAction_ = addCommand(file, "OpenCtl", QStringLiteral("&Open Source G Code ..."), QKeySequence::Open);
    RecentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
    RecentMenu_->setObjectName(QStringLiteral("RecentMenuCtl"));
    SaveAction_ = addCommand(file, "SaveCtl", QStringLiteral("&Save Warped G Code ..."), QKeySequence::Save);
    file->addSeparator();
    // The empty key sequence leaves the project commands without a shortcut; they are reached
    // through the menu.
    OpenProjectAction_ =
        addCommand(file, "OpenProjectCtl", QStringLiteral("Open Pro&ject ..."), QKeySequence());
    SaveProjectAction_ =
        addCommand(file, "SaveProjectCtl", QStringLiteral("Save Projec&t ..."), QKeySequence());
    file->addSeparator();
    QuitAction_ = addCommand(file, "QuitCtl", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
    run->setObjectName(QStringLiteral("RunMenu"));
    RunAction_ = addCommand(run, "RunCtl", QStringLiteral("&Velmora"), QKeySequence(Qt::Key_F5));
    AbortAction_ = addCommand(run, "AbortRunCtl", QStringLiteral("&Abort"), QKeySequence(Qt::Key_Escape));
    // No run is going on when the window is built, so there is nothing to abort.
    AbortAction_->setEnabled(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    // BuildPreview finds the menu by this name to put View before it; under another name View
    // would land at the end of the bar.
    help->setObjectName(QStringLiteral("HelpMenu"));
    AboutAction_ = help->addAction(QStringLiteral("&About Velmora"));
    AboutAction_->setObjectName(QStringLiteral("AboutCtl"));
    ShowRecentFiles();
}

// Rebuilds the whole submenu from Recent_, at start and after each load, whether it succeeded or
// failed.
void MainWindow::ShowRecentFiles() {
    RecentMenu_->clear();
    const QStringList files = Recent_.Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString& fileName = files[i];
        // The first entry reads "&1 " and the file name, so key 1 picks it. The name goes in last,
        // so a "%1" inside it is not taken for a placeholder.
        QAction* action = RecentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(fileName));
        // The name is captured by value, because the list it comes from ends with this call while
        // the action lives on.
        connect(action, &QAction::triggered, this, [this, fileName] { LoadFile(fileName); });
    }
    // An empty list or a run in progress greys out the submenu as a whole. The state is read only
    // here, so it is as fresh as the last call.
    RecentMenu_->setEnabled(!files.isEmpty() && !RunActive_);
}
