#include "filecopy.h"

#include <QFile>

#include <cerrno>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One piece of the kernel's copy: small enough that a slow disk still
// comes back within a few tens of milliseconds.
constexpr qint64 Piece = 4 << 20;

bool Go(const std::function<bool()>& between)
{
    return !between || between();
}

void Fail(CopyFailure* failure, const QFile& file, const QString& error, bool writing)
{
    failure->file = file.fileName();
    failure->error = error;
    failure->writing = writing;
}

// Writes all of `size` bytes. A short count without an error (the disk
// filled up inside the write) is tried again, so the system says why.
bool WriteAll(QFile& out, const char* data, qint64 size, CopyFailure* failure)
{
    while (size > 0) {
        const qint64 n = out.write(data, size);
        if (n <= 0) {
            Fail(failure, out, out.error() != QFileDevice::NoError ? out.errorString() : qt_error_string(ENOSPC), true);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Plain reads and writes; used where the kernel cannot copy for us.
bool CopyByBlocks(QFile& in, QFile& out, CopyFailure* failure, const std::function<bool()>& between)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 sinceAsk = 0;
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) {
            Fail(failure, in, in.errorString(), false);
            return false;
        }
        if (got == 0)
            return true;
        if (!WriteAll(out, block.constData(), got, failure))
            return false;
        sinceAsk += got;
        if (sinceAsk >= Piece) {
            sinceAsk = 0;
            if (!Go(between))
                return false;
        }
    }
}

#ifdef __linux__
// copy_file_range refuses this pair of files: copy them by hand instead.
bool KernelCannotCopy(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The target has no room left or takes no more (quota, size limit).
bool NoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// 1: copied, 0: the kernel cannot copy between these files, -1: failed.
int KernelCopy(QFile& inFile, QFile& outFile, CopyFailure* failure, const std::function<bool()>& between)
{
    const int in = inFile.handle(), out = outFile.handle();
    const qint64 size = inFile.size();
    if (ioctl(out, FICLONE, in) == 0)
        return 1; // the file system shares the blocks
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(qMin(Piece, size - done)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done == 0 && KernelCannotCopy(errno))
                return 0;
            // Room and size limits belong to the copy; anything else to the photo.
            const bool writing = NoRoom(errno) || errno == EROFS;
            Fail(failure, writing ? outFile : inFile, qt_error_string(errno), writing);
            return -1;
        }
        if (n == 0)
            break; // the source shrank
        done += n;
        if (done < size && !Go(between))
            return -1;
    }
    return 1;
}
#endif

} // namespace

bool CopyFileFast(const QString& from, const QString& to, CopyFailure* failure,
                  const std::function<bool()>& between)
{
    CopyFailure ignored;
    if (!failure)
        failure = &ignored;
    *failure = CopyFailure();
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Fail(failure, in, in.errorString(), false);
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        Fail(failure, out, out.errorString(), true);
        return false;
    }
    bool ok = false;
#ifdef __linux__
    const int kernel = KernelCopy(in, out, failure, between);
    if (kernel == 0) {
        ok = CopyByBlocks(in, out, failure, between);
    } else {
        ok = kernel == 1;
        // A source that changed size under us is no whole copy.
        if (ok && out.size() != in.size()) {
            Fail(failure, in, QStringLiteral("The file changed while it was copied."), false);
            ok = false;
        }
    }
#else
    ok = CopyByBlocks(in, out, failure, between);
#endif
    if (ok && !out.flush()) {
        Fail(failure, out, out.errorString(), true);
        ok = false;
    }
    out.close();
    if (ok && out.error() != QFileDevice::NoError) {
        Fail(failure, out, out.errorString(), true);
        ok = false;
    }
    if (!ok)
        out.remove();
    return ok;
}

namespace {
constexpr qint64 RangeBuffer = 4 << 20;

#ifdef __linux__
RangeCopy WriteErrorKind(int error)
{
    return NoRoom(error) ? RangeCopy::NoSpace : RangeCopy::WriteFailed;
}

bool WriteAll(int to, const char* data, qint64 size, RangeCopy* status, QString* error)
{
    while (size > 0) {
        const ssize_t n = ::write(to, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing and names no error found no room.
            *status = n < 0 ? WriteErrorKind(errno) : RangeCopy::NoSpace;
            *error = qt_error_string(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}
#endif
} // namespace

RangeCopy CopyFileRange(QFile& from, qint64 offset, qint64 size, QFile& to, QByteArray& buffer, QString* error,
                        const std::function<void(qint64)>& copied)
{
    QString ignored;
    if (!error)
        error = &ignored;
    error->clear();
    auto tell = [&copied](qint64 n) {
        if (copied)
            copied(n);
    };
#ifdef __linux__
    const int in = from.handle();
    const int out = to.handle();
    loff_t position = offset;
    qint64 left = size;
    bool kernel = true;
    while (left > 0 && kernel) {
        const ssize_t n = copy_file_range(in, &position, out, nullptr, size_t(qMin(Piece, left)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (left == size && KernelCannotCopy(errno)) {
                kernel = false; // the kernel cannot copy between these two: by hand below
                break;
            }
            const int e = errno;
            *error = qt_error_string(e);
            // The error may be the source's; a copy that never got going on a
            // readable source was refused by the target.
            return e == EIO || e == EBADF ? RangeCopy::ReadFailed : WriteErrorKind(e);
        }
        if (n == 0)
            return RangeCopy::SourceEnded;
        left -= n;
        tell(n);
    }
    if (left == 0)
        return RangeCopy::Copied;
    if (buffer.isEmpty())
        buffer.resize(RangeBuffer);
    while (left > 0) {
        const ssize_t n = pread(in, buffer.data(), size_t(qMin<qint64>(buffer.size(), left)), position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = qt_error_string(errno);
            return RangeCopy::ReadFailed;
        }
        if (n == 0)
            return RangeCopy::SourceEnded;
        RangeCopy status = RangeCopy::Copied;
        if (!WriteAll(out, buffer.constData(), n, &status, error))
            return status;
        position += n;
        left -= n;
        tell(n);
    }
    return RangeCopy::Copied;
#else
    if (buffer.isEmpty())
        buffer.resize(RangeBuffer);
    if (!from.seek(offset)) {
        *error = from.errorString();
        return RangeCopy::ReadFailed;
    }
    qint64 left = size;
    while (left > 0) {
        const qint64 n = from.read(buffer.data(), qMin<qint64>(buffer.size(), left));
        if (n < 0) {
            *error = from.errorString();
            return RangeCopy::ReadFailed;
        }
        if (n == 0)
            return RangeCopy::SourceEnded;
        if (to.write(buffer.constData(), n) != n) {
            *error = to.errorString();
            // Qt names no cause: a short write is taken as no room.
            return to.error() == QFileDevice::ResourceError ? RangeCopy::NoSpace : RangeCopy::WriteFailed;
        }
        left -= n;
        tell(n);
    }
    return RangeCopy::Copied;
#endif
}
