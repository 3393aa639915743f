#pragma once
// Writing a file so that a failure never costs the earlier one.
//
// QSaveFile alone is not enough: in Qt 6.4 its commit() ignores a write error
// of the final flush of its buffer and renames the short file over the
// original. SafeFile writes unbuffered, so every write reports its own
// failure, keeps the first error, and commits only when every byte went out;
// otherwise the temporary file is dropped and the earlier file stays whole.
// Writers that take a device (QImageWriter) may not look at short counts:
// they write into memory first and hand the bytes over.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class SafeFile {
public:
    // Dropped without commit(), the temporary file goes and the target stays.
    explicit SafeFile(const QString& path);

    // Opens the temporary file beside the target.
    bool open();
    // Writes all of `data`; false (and every later call false) when a byte
    // did not go out.
    bool write(const QByteArray& data);
    bool write(const char* data, qint64 size);
    // Replaces the target with what was written; false, and the target as it
    // was, after any failure.
    bool commit();
    // Why the file could not be written: the system's text for the first
    // failure ("write error" when it gave none), or "no space left" for a
    // short write that reported no error.
    QString errorString() const { return error_; }
    // True when bytes did not go out (a full disk or a size limit), as
    // opposed to a file that could not be created or renamed.
    bool bytesLost() const { return bytesLost_; }

private:
    void fail(const QString& why);
    QSaveFile file_;
    QString error_;
    bool failed_ = false;
    bool bytesLost_ = false;
};

struct SafeWriteResult {
    bool ok = false;
    bool bytesLost = false; // see SafeFile::bytesLost
    QString error;
    explicit operator bool() const { return ok; }
};

// Replaces `path` with `data` through SafeFile; on failure the earlier file
// is untouched.
SafeWriteResult WriteFileSafely(const QString& path, const QByteArray& data);
