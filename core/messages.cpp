/*
 * Turns resource texts into message box text by replacing markers, then shows them through
 * seams(), always with text 1001 as the title.
 */
#include "messages.h"

#include "loadres.h"

#include <QDir>

QString ReplaceNl(QString text, NlMode mode)
{
    switch (mode) {
    case NlMode::AsLoaded: break;
    // AnyCase also replaces "&NL" and "&Nl"; LowerCaseOnly replaces only the exact "&nl".
    case NlMode::AnyCase: text.replace(QLatin1String("&nl"), QLatin1String("\r"), Qt::CaseInsensitive); break;
    case NlMode::LowerCaseOnly: text.replace(QLatin1String("&nl"), QLatin1String("\r")); break;
    }
    return text;
}

MsgResult ShowResMessage(int32_t id, MsgIcon icon, NlMode nl, MsgButtons buttons)
{
    return seams().message(ReplaceNl(ResText(id), nl), ResText(1001), icon, buttons);
}

QString NamedResText(int32_t id, const QString& name)
{
    // The name last, so a "&nl" inside a file name stays as it is.
    return ReplaceNl(ResText(id), NlMode::AnyCase).replace(QLatin1String("&Name"), name, Qt::CaseInsensitive);
}

MsgResult ShowNamedResMessage(int32_t id, const QString& name, MsgIcon icon)
{
    return seams().message(NamedResText(id, name), ResText(1001), icon, MsgButtons::Ok);
}

void FatalResMessage(int32_t id)
{
    ShowResMessage(id, MsgIcon::Critical);
    // EndProgram throws ProgramEnd, which RunGuarded turns into the application's exit with code
    // 1.
    EndProgram(1);
}

QString WriteFailureText(const QString& path)
{
    QString text = ReplaceNl(ResText(1400), NlMode::AnyCase);
    // Example: a text 1400 without the marker becomes the path, a carriage return, then the text.
    if (!text.contains(QLatin1String("&File"), Qt::CaseInsensitive)) // the file is named even without the text
        text.prepend(QStringLiteral("&File\r"));
    return text.replace(QLatin1String("&File"), QDir::toNativeSeparators(path), Qt::CaseInsensitive);
}

void ShowWriteFailure(const QString& path)
{
    seams().message(WriteFailureText(path), ResText(1001), MsgIcon::Warning, MsgButtons::Ok);
}
