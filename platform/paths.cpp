/*
 * Paths are compared after turning "\" into "/" and collapsing "." and ".." with cleanPath; case
 * is ignored only on Windows, where PathKey also case-folds.
 */
#include "paths.h"

#include <QDir>

Qt::CaseSensitivity PathCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool SamePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(a))
               .compare(QDir::cleanPath(QDir::fromNativeSeparators(b)), PathCase()) == 0;
}

QString PathKey(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return PathCase() == Qt::CaseInsensitive ? clean.toCaseFolded() : clean;
}
