#include "filecopy.h"

#include <QFile>

#ifdef __linux__
#include <cerrno>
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

// Plain reads and writes; used where the kernel cannot copy for us.
bool CopyByBlocks(QFile& in, QFile& out, QString* error, const std::function<bool()>& between)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 sinceAsk = 0;
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) {
            *error = in.errorString();
            return false;
        }
        if (got == 0)
            return true;
        if (out.write(block.constData(), got) != got) {
            *error = out.errorString();
            return false;
        }
        sinceAsk += got;
        if (sinceAsk >= Piece) {
            sinceAsk = 0;
            if (!Go(between))
                return false;
        }
    }
}

#ifdef __linux__
// 1: copied, 0: the kernel cannot copy between these files, -1: failed.
int KernelCopy(int in, int out, qint64 size, QString* error, const std::function<bool()>& between)
{
    if (ioctl(out, FICLONE, in) == 0)
        return 1; // the file system shares the blocks
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(qMin(Piece, size - done)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
                return 0;
            *error = qt_error_string(errno);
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

bool CopyFileFast(const QString& from, const QString& to, QString* error, const std::function<bool()>& between)
{
    QString ignored;
    if (!error)
        error = &ignored;
    error->clear();
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = in.errorString();
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = out.errorString();
        return false;
    }
    bool ok = false;
#ifdef __linux__
    const int kernel = KernelCopy(in.handle(), out.handle(), in.size(), error, between);
    if (kernel == 0) {
        ok = CopyByBlocks(in, out, error, between);
    } else {
        ok = kernel == 1;
        // A source that changed size under us is no whole copy.
        if (ok && out.size() != in.size()) {
            *error = QStringLiteral("The file changed while it was copied.");
            ok = false;
        }
    }
#else
    ok = CopyByBlocks(in, out, error, between);
#endif
    if (ok && !out.flush()) {
        *error = out.errorString();
        ok = false;
    }
    out.close();
    if (ok && out.error() != QFileDevice::NoError) {
        *error = out.errorString();
        ok = false;
    }
    if (!ok)
        out.remove();
    return ok;
}
