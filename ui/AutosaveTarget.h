#pragma once
// Where Autosave writes a run's output, chosen so that it can never destroy a file the user cares
// about.
//
// The folder is the one the user last saved into by hand (a folder the user chose, kept from one
// start of the window to the next by the caller); until there is one, Autosave has no target. The
// name is "Warped " and the loaded program's name ("Warped output.ngc" before any load). Autosave
// may replace a file only when it wrote that very file itself since the window started: a file
// saved by hand, one left by an earlier session or another program, or one changed since Autosave
// wrote it (another size or time) is never replaced; the target then moves on to "Warped part
// (2).ngc", "(3)" and so on, to the first name that is free or Autosave's own. Names are full
// paths. A claim taken before a run says what the run may find there when it writes, so that a
// file made meanwhile is not replaced either.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class AutosaveTarget {
  public:
    // What a file looked like when Autosave last wrote it.
    struct FileStamp {
        qint64 Size = 0;
        QDateTime Modified;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    // The target of one run, and what it may find there when the run writes: nothing, or the
    // file as Autosave left it.
    struct Claim {
        QString Path;
        std::optional<FileStamp> Expected;
    };

    void SetFolder(const QString& folder) { Folder_ = folder; }
    QString Folder() const { return Folder_; }
    void SetSourceName(const QString& sourceFileName) { SourceFileName_ = sourceFileName; }

    // The file Autosave would write now; empty while there is no folder.
    QString Path() const;
    Claim Take() const;
    // True when the file at path is what the claim expects: it may be written.
    static bool StillFree(const Claim& claim);

    // Autosave wrote this file: it may replace it later, as long as it stays as written.
    void NoteWritten(const QString& path);
    // The user saved this file by hand: Autosave never replaces it.
    void NoteSavedByHand(const QString& path);

    static std::optional<FileStamp> StampOf(const QString& path);

  private:
    // The stamp Autosave left on the file at path, when it wrote it and it is still so.
    std::optional<FileStamp> OwnStamp(const QString& path) const;
    bool MayWrite(const QString& path) const;

    QString Folder_;
    QString SourceFileName_;
    struct Written {
        QString Path;
        FileStamp Stamp;
    };
    std::vector<Written> Written_;
};
