/*
 * Keeps a newest-first list of file names and one last-used folder per dialog in QSettings,
 * reading or rewriting the stored value on each call.
 */
#include "ui/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kFilesKey = QStringLiteral("RecentFiles/Files");

QString FolderKey(const QString& dialog) {
    return QStringLiteral("Dialogs/%1Folder").arg(dialog);
}

}  // namespace

QStringList RecentFiles::Files() const {
    QStringList files = QSettings().value(kFilesKey).toStringList();
    // Empty entries go before the trim so they don't use up places.
    files.removeAll(QString());
    while (files.size() > kMaxFiles) {
        files.removeLast();
    }
    return files;
}

void RecentFiles::Add(const QString& fileName) {
    QStringList files = Files();
    // Makes re-adding a move to the front: B added to A, B, C gives B, A, C. Matching is by exact
    // text.
    files.removeAll(fileName);
    files.prepend(fileName);
    while (files.size() > kMaxFiles) {
        files.removeLast();
    }
    QSettings().setValue(kFilesKey, files);
}

void RecentFiles::Remove(const QString& fileName) {
    QStringList files = Files();
    files.removeAll(fileName);
    QSettings().setValue(kFilesKey, files);
}

QString RecentFiles::LastFolder(const QString& dialog) const {
    // Empty until NoteFolderOf has stored a folder for this dialog.
    return QSettings().value(FolderKey(dialog)).toString();
}

void RecentFiles::NoteFolderOf(const QString& dialog, const QString& fileName) {
    QSettings().setValue(FolderKey(dialog), QFileInfo(fileName).absolutePath());
}
