#pragma once
// The saved-order container: one flat file that holds a list of files.
//
//   offset 0   int16  EntryCount
//   offset 2   int32  TotalLength (the whole file)
//   offset 6   EntryCount x 24-byte entries: int32 size, int32 1-based
//              position of the first data byte, 16-byte name (Windows-1250,
//              blank-padded, cut at 16)
//   then       the files' bytes back to back in directory order
//
// All numbers are little-endian. Every entry but the last is stored as its
// 1-based number in four digits followed by its name's part from the first
// "."; the last keeps its own name. The container knows nothing of orders.
//
// The reader treats the file as hostile: sizes and positions are checked
// against the file's length before anything is allocated or written, and
// entry names must be plain file names. The writer replaces the container
// atomically, so a failed write leaves an earlier file whole.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

inline constexpr int ContainerHeaderSize = 6;
inline constexpr int ContainerEntrySize = 24;
inline constexpr int ContainerNameSize = 16;
// The directory's extent (24 x count + 7) must fit a 16-bit integer.
inline constexpr int MaxContainerEntries = 1365;

// The 16 name bytes of entry `index` (0-based) of a container of `count`
// entries packed from the file called `name`.
QByteArray ContainerEntryName(int index, int count, const QString& name);

// The name entry `index` of a container of `count` entries packed from the
// file called `name` gets: the 16 bytes without the padding blanks.
QString PackedName(int index, int count, const QString& name);

// The name under which the file folder(i) + name(i) is stored; the empty text
// when the path is in no position (compared by SamePath). It is the name the
// entry really gets, so a name cut at 16 bytes comes back cut.
QString PackedFileName(const QString& path, const QStringList& names, const QStringList& folders);

// Told the bytes copied so far and the bytes to copy, after every block.
using ContainerProgress = std::function<void(qint64 done, qint64 total)>;

struct PackResult {
    bool ok = false;
    QString error; // why it failed, for the caller's logs and tests
    bool writeFailed = false; // the container itself could not be written (a full disk)
};

// Packs folder(i) + name(i) for every position, in that order, into the
// container. Folders end in a separator. Sources are deleted only after
// the container was written, and only when asked. A container path that
// is one of the sources is refused.
PackResult PackFiles(const QStringList& folders, const QStringList& names, const QString& containerPath,
                     bool deleteSources, const ContainerProgress& progress = {});

struct UnpackResult {
    enum Status { Ok, WrongFormat, Failed };
    Status status = Ok;
    int errorNumber = 0;     // Failed: the failure's number
    QString errorText;       // Failed: its description
    QStringList written;     // Ok: names restored into the target folder, in order
    // The text the reader shows: empty for Ok.
    QString message() const;
};

// Restores every entry into targetFolder (with or without a trailing
// separator). A container whose length differs from its header is refused
// before anything is written; so is one whose directory is corrupt (a size
// or position outside the file, a negative count, a name that is not a
// plain file name, two entries of the same name) or one the writer could
// not have made (more than MaxContainerEntries entries, data that overlaps
// the directory or an earlier entry's data), both as a wrong format. A read or write failure
// ends the unpacking and removes every file it restored, so no cut file is
// left to pass for a whole one; a target that cannot grow (a full disk)
// is failure 61, "Disk full". Entries are copied by the kernel where it can.
UnpackResult ReadContainer(const QString& containerPath, const QString& targetFolder,
                           const ContainerProgress& progress = {});

// ReadContainer, then the reader's message on failure: "Napačen format
// datoteke." (no icon, title text 1001) for a wrong length, "Error n: text"
// (critical icon, title "Warning") for every other failure.
bool UnpackFiles(const QString& containerPath, const QString& targetFolder, const ContainerProgress& progress = {});

// A name that stays inside its folder: not empty, not only dots, without
// "/", "\", ":" and control characters.
bool IsPlainFileName(const QString& name);
