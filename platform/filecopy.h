#pragma once
// Copies one file at the disk's speed: a clone where the file system can
// share the blocks, else the kernel's own copy, else 1 MB reads and writes.
// Between pieces of at most a few megabytes it asks whether to go on, so a
// caller can keep a window alive and stop a long copy.

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;

// Why a copy failed: the file that could not be read or written, the
// system's description, and whether it was the copy that could not be
// written (a full disk, a size limit).
struct CopyFailure {
    QString file;
    QString error;
    bool writing = false;
};

// True when the whole file was copied. On failure `failure` says which file
// and why, and no partial copy is left at `to`; a false from between stops
// the copy the same way (with an empty error).
bool CopyFileFast(const QString& from, const QString& to, CopyFailure* failure,
                  const std::function<bool()>& between = {});

// How a copy of part of a file ended.
enum class RangeCopy {
    Copied,
    SourceEnded, // the source held fewer bytes than asked for
    ReadFailed,
    NoSpace,     // the target could not grow: a full disk, a quota or a size limit
    WriteFailed,
};

// Copies `size` bytes from `offset` of `from` to the current position of
// `to` (both open unbuffered), with the kernel's copy where it can, else
// through `buffer`, which the caller keeps across calls so it is faulted in
// once (it is given its size when empty). `copied` is told the bytes of
// each piece as they go out. On failure error holds the system's
// description; what went out stays in `to`.
RangeCopy CopyFileRange(QFile& from, qint64 offset, qint64 size, QFile& to, QByteArray& buffer, QString* error,
                        const std::function<void(qint64)>& copied = {});
