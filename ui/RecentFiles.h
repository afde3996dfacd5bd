#pragma once
// The programs opened lately and the folder each file dialog was last in, kept in the user's
// settings (QSettings, under the application's organisation and name) from one session to the
// next. The window's run settings are kept beside them (MainWindowProject.cpp).
//
// The list holds up to eight full file names, the latest first, each once.

#include <QString>
#include <QStringList>

class RecentFiles {
  public:
    static constexpr int kMaxFiles = 8;

    QStringList Files() const;
    void Add(const QString& fileName);
    void Remove(const QString& fileName);

    // The folder the dialog (by a short name: "open", "save") was last in; empty at first.
    QString LastFolder(const QString& dialog) const;
    // Remembers the folder of the file picked in the dialog.
    void NoteFolderOf(const QString& dialog, const QString& fileName);
};
