#include "singleinstance.h"

#include <QDir>
#include <QLockFile>

SingleInstance::SingleInstance(const QString& programFolder)
    : path_(QDir(programFolder).absoluteFilePath(QStringLiteral("lumora.lock")))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0); // a dead owner's lock is stale at once (checked by process id)
    if (lock_->tryLock(0))
        return true;
    // Only a running holder means another instance. A guard that cannot be
    // made at all (a folder that cannot be written) must not stop every start.
    return lock_->error() != QLockFile::LockFailedError;
}
