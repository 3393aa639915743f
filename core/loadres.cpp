// Stand-in until the resource reader lands: every lookup fails cleanly.
#include "loadres.h"

#include <QCoreApplication>

LoadRes Res;

LoadResError::LoadResError(int32_t n, QString desc) : number(n), description(std::move(desc))
{
    source = QCoreApplication::applicationName() + QStringLiteral(".LoadRes");
    what_ = QStringLiteral("%1: %2").arg(number).arg(description).toUtf8();
}

void LoadRes::CheckDllName() const
{
    if (dllName_.isEmpty())
        throw LoadResError(27000, QStringLiteral("Ime datoteke ni vpisano!"));
    throw LoadResError(27005, QStringLiteral("Datoteka \r\n%1\r\n ne obstaja!").arg(dllName_));
}

QString LoadRes::LoadStringFromDLL(int32_t) const { CheckDllName(); return {}; }
QImage LoadRes::LoadPictureFromDLL(int32_t, int32_t) const { CheckDllName(); return {}; }
QString LoadRes::LoadHtmlFromDLL(int32_t, const QString&) const { CheckDllName(); return {}; }
bool LoadRes::SaveAnyResource(int32_t, const QString&, const QString&) const { CheckDllName(); return false; }
QImage LoadRes::LoadAnyPictureFromDLL(int32_t, const QString&) const { CheckDllName(); return {}; }
void LoadRes::PlayWaveFromDLL(int32_t) const { CheckDllName(); }

QString ResText(int32_t id)
{
    try {
        return Res.LoadStringFromDLL(id);
    } catch (const LoadResError&) {
        return {};
    }
}

QImage ResBitmap(int32_t id)
{
    try {
        return Res.LoadPictureFromDLL(id, 2);
    } catch (const LoadResError&) {
        return {};
    }
}
