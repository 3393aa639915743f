#include "singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Who holds the guard, for people who look: process id, program, host.
QByteArray OwnerText()
{
    static const QByteArray program =
        QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8()
                                     : QByteArray();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
}

#ifndef _WIN32
// True when the open file `fd` is still the one the lock's name leads to.
bool IsNamedFile(int fd, const QByteArray& name)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}
#endif
} // namespace

SingleInstance::SingleInstance(const QString& programFolder)
    : path_(QDir(programFolder).absoluteFilePath(QStringLiteral("lumora.lock")))
{
}

SingleInstance::~SingleInstance() { release(); }

#ifndef _WIN32

bool SingleInstance::acquire()
{
    release();
    const QByteArray name = QFile::encodeName(path_);
    for (;;) {
        // Close-on-exec: a program started from here (a browser) that
        // outlives us must not keep holding the guard.
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EACCES) // another user's lock file: locking needs no write access
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        // A guard that cannot be made at all (a folder that cannot be
        // written) must not stop every start.
        if (fd < 0)
            return true;
        // The kernel holds this lock for the open file until it is closed,
        // by us or by our end: whatever the file says, only a live process
        // can hold it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        // An ending holder removes the file before it lets go: a file opened
        // just before that is no guard any more, so take the one now named.
        if (IsNamedFile(fd, name)) {
            handle_ = fd;
            const QByteArray owner = OwnerText();
            if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, owner.constData(), size_t(owner.size()), 0) < 0) {
                // The text is for people only; the lock is what counts.
            }
            return true;
        }
        ::close(fd);
    }
}

void SingleInstance::release()
{
    if (handle_ < 0)
        return;
    const int fd = int(handle_);
    handle_ = -1;
    // Removed while still locked, so a start that opened it meanwhile notices.
    const QByteArray name = QFile::encodeName(path_);
    if (IsNamedFile(fd, name))
        ::unlink(name.constData());
    ::close(fd);
}

#else

bool SingleInstance::acquire()
{
    release();
    // Open without write sharing: no other start can open it while this
    // process lives, and the system closes it however the process ends.
    const QString native = QDir::toNativeSeparators(path_);
    HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() != ERROR_SHARING_VIOLATION;
    handle_ = qintptr(h);
    const QByteArray owner = OwnerText();
    DWORD written = 0;
    if (::SetEndOfFile(h))
        ::WriteFile(h, owner.constData(), DWORD(owner.size()), &written, nullptr);
    return true;
}

void SingleInstance::release()
{
    if (handle_ < 0)
        return;
    // The file stays: removing it would race a start that opens it now.
    ::CloseHandle(HANDLE(handle_));
    handle_ = -1;
}

#endif
