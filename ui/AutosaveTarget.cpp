/*
 * Picks a name in the chosen folder that Autosave may write, by comparing each candidate's size
 * and modification time with the stamps kept in Written_. Path walks the candidates and MayWrite
 * judges each one. A caller takes a claim before the run, checks it with StillFree when about to
 * write, and calls NoteWritten afterwards, which lets a later run use the same name again.
 */
#include "ui/AutosaveTarget.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Far more than anyone keeps beside one program; past it Autosave gives up rather than search on.
constexpr int kMaxNumberedNames = 999;

}  // namespace

QString AutosaveTarget::Path() const {
    if (Folder_.isEmpty()) {
        return {};
    }
    const QFileInfo source(SourceFileName_);
    // Only the last dot splits the name: "part.v2.nc" gives "part.v2" and "nc", so the first
    // candidate is "Warped part.v2.nc".
    const QString baseName = SourceFileName_.isEmpty() ? QStringLiteral("output") : source.completeBaseName();
    QString suffix = SourceFileName_.isEmpty() ? QStringLiteral("ngc") : source.suffix();
    suffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QDir folder(Folder_);
    const QString first = folder.filePath(QStringLiteral("Warped ") + baseName + suffix);
    if (MayWrite(first)) {
        return first;
    }
    for (int k = 2; k <= kMaxNumberedNames; ++k) {
        const QString numbered =
            folder.filePath(QStringLiteral("Warped %1 (%2)%3").arg(baseName).arg(k).arg(suffix));
        if (MayWrite(numbered)) {
            return numbered;
        }
    }
    return {};
}

AutosaveTarget::Claim AutosaveTarget::Take() const {
    Claim claim{Path(), std::nullopt};
    if (!claim.Path.isEmpty()) {
        claim.Expected = OwnStamp(claim.Path);
    }
    return claim;
}

bool AutosaveTarget::StillFree(const Claim& claim) {
    // Two empty optionals compare equal, so a claim that expects nothing passes only while nothing
    // is there.
    return !claim.Path.isEmpty() && StampOf(claim.Path) == claim.Expected;
}

void AutosaveTarget::NoteWritten(const QString& path) {
    // If the file cannot be found the old entry still goes and none replaces it.
    const std::optional<FileStamp> stamp = StampOf(path);
    NoteSavedByHand(path);  // an older entry for the same file goes
    if (stamp) {
        Written_.push_back({path, *stamp});
    }
}

void AutosaveTarget::NoteSavedByHand(const QString& path) {
    // Relative and absolute spellings of one file compare equal this way; symbolic links are not
    // resolved.
    const QString canonical = QFileInfo(path).absoluteFilePath();
    Written_.erase(std::remove_if(Written_.begin(), Written_.end(),
                                  [&canonical](const Written& written) {
                                      return QFileInfo(written.Path).absoluteFilePath() == canonical;
                                  }),
                   Written_.end());
}

std::optional<AutosaveTarget::FileStamp> AutosaveTarget::StampOf(const QString& path) {
    const QFileInfo info(path);
    // A link or anything else at the name counts as a file there: it is not Autosave's to replace.
    if (!info.exists() && !info.isSymLink()) {
        return std::nullopt;
    }
    return FileStamp{info.size(), info.lastModified()};
}

std::optional<AutosaveTarget::FileStamp> AutosaveTarget::OwnStamp(const QString& path) const {
    const QString canonical = QFileInfo(path).absoluteFilePath();
    for (const Written& written : Written_) {
        if (QFileInfo(written.Path).absoluteFilePath() == canonical) {
            return written.Stamp;
        }
    }
    return std::nullopt;
}

bool AutosaveTarget::MayWrite(const QString& path) const {
    const std::optional<FileStamp> now = StampOf(path);
    if (!now) {
        return true;
    }
    const std::optional<FileStamp> own = OwnStamp(path);
    // A file without an entry is refused, as is one whose size or time differs.
    return own && *own == *now;
}
