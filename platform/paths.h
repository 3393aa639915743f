#pragma once
// One rule for comparing and splitting paths: without regard to case on
// Windows, exactly elsewhere; "/" and "\" both separate folders.

#include <QString>

bool SamePath(const QString& a, const QString& b);
// The form SamePath compares: equal keys exactly when SamePath holds, so a
// hash of keys finds a path without a scan.
QString PathKey(const QString& path);
Qt::CaseSensitivity PathCase();
