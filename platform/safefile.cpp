#include "safefile.h"

SafeFile::SafeFile(const QString& path) : file_(path) {}

void SafeFile::fail(const QString& why)
{
    if (!failed_)
        error_ = why.isEmpty() ? QStringLiteral("write error") : why;
    failed_ = true;
}

bool SafeFile::open()
{
    // Unbuffered: no bytes wait in a buffer for a flush whose error would be lost.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

bool SafeFile::write(const char* data, qint64 size)
{
    if (failed_ || !file_.isOpen())
        return false;
    qint64 done = 0;
    while (done < size) {
        // A short count without an error is a full disk or a size limit: the next try says why.
        const qint64 n = file_.write(data + done, size - done);
        if (n <= 0) {
            bytesLost_ = true;
            fail(file_.error() != QFileDevice::NoError ? file_.errorString() : QStringLiteral("no space left"));
            return false;
        }
        done += n;
    }
    return true;
}

bool SafeFile::write(const QByteArray& data) { return write(data.constData(), data.size()); }

bool SafeFile::commit()
{
    if (!file_.isOpen())
        return false;
    if (!failed_ && !file_.flush()) {
        bytesLost_ = true;
        fail(file_.errorString());
    }
    if (failed_) {
        file_.cancelWriting();
        file_.commit(); // closes and removes the temporary file
        return false;
    }
    if (!file_.commit()) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

SafeWriteResult WriteFileSafely(const QString& path, const QByteArray& data)
{
    SafeFile f(path);
    if (f.open() && f.write(data) && f.commit())
        return {true, false, {}};
    return {false, f.bytesLost(), f.errorString()};
}
