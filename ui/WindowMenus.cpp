// TForm1's menus: File (open, the recent files, save, quit), Run (the warp and its abort) and
// Help. Each command is also an action of the window itself, so that its shortcut works wherever
// the focus is in the window.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ui/MainWindow.h"

// Fills the menu bar and keeps the actions that other code enables or disables in the window's own
// members. BuildMenus must run first, because it makes the recent files submenu that
// ShowRecentFiles empties and refills from Recent_. After that, ShowRecentFiles can be called
// again when the list or RunActive_ changes, and choosing an entry leads to LoadFile.
void TForm1::BuildMenus() {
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
    OpenCtl = addCommand(file, "OpenCtl", QStringLiteral("&Open Source G Code ..."), QKeySequence::Open);
    RecentMenuCtl = file->addMenu(QStringLiteral("Open &Recent"));
    RecentMenuCtl->setObjectName(QStringLiteral("RecentMenuCtl"));
    SaveCtl = addCommand(file, "SaveCtl", QStringLiteral("&Save Warped G Code ..."), QKeySequence::Save);
    file->addSeparator();
    QuitCtl = addCommand(file, "QuitCtl", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* run = menuBar()->addMenu(QStringLiteral("&Run"));
    run->setObjectName(QStringLiteral("RunMenu"));
    RunCtl = addCommand(run, "RunCtl", QStringLiteral("&Velmora"), QKeySequence(Qt::Key_F5));
    AbortRunCtl = addCommand(run, "AbortRunCtl", QStringLiteral("&Abort"), QKeySequence(Qt::Key_Escape));
    // A disabled action's shortcut does not fire either, so Escape does nothing through this
    // action until it is enabled.
    AbortRunCtl->setEnabled(false);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    AboutCtl = help->addAction(QStringLiteral("&About Velmora"));
    AboutCtl->setObjectName(QStringLiteral("AboutCtl"));
    ShowRecentFiles();
}

void TForm1::ShowRecentFiles() {
    // The menu owns these actions, so clearing deletes them together with their connections.
    RecentMenuCtl->clear();
    const QStringList files = Recent_.Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString& fileName = files[i];
        // The number goes in first, so a file name that contains "%1" is left as it is.
        QAction* action = RecentMenuCtl->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(fileName));
        // The name is captured by value, since the list it refers to ends with this call.
        connect(action, &QAction::triggered, this, [this, fileName] { LoadFile(fileName); });
    }
    RecentMenuCtl->setEnabled(!files.isEmpty() && !RunActive_);
}
