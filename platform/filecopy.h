#pragma once
// Copies one file at the disk's speed: a clone where the file system can
// share the blocks, else the kernel's own copy, else 1 MB reads and writes.
// Between pieces of at most a few megabytes it asks whether to go on, so a
// caller can keep a window alive and stop a long copy.

#include <QString>

#include <functional>

// True when the whole file was copied. On failure error holds the system's
// description and no partial copy is left at `to`; a false from between
// stops the copy the same way (with an empty error).
bool CopyFileFast(const QString& from, const QString& to, QString* error,
                  const std::function<bool()>& between = {});
