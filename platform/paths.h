#pragma once
// One rule for comparing and splitting paths: without regard to case on
// Windows, exactly elsewhere; "/" and "\" both separate folders.

#include <QString>

bool SamePath(const QString& a, const QString& b);
Qt::CaseSensitivity PathCase();
