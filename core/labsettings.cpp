/*
 * Checks and loads the lab settings INI, and converts its stored FTP credentials. IsLabSettings
 * decides whether downloaded bytes may replace the file. LoadLabSettings later reads the file on
 * disk into the lab globals and the Formats list, then emits reloaded on the single notice object
 * that LabSettingsLoaded returns. Both read the format count through wholeNumber, so a text that
 * begins with no number, or one outside the target type, gives 0.
 */
#include "labsettings.h"

#include "codepage1250.h"
#include "formats.h"
#include "globals.h"
#include "inifile.h"
#include "messages.h"
#include "numbers.h"

#include <QFileInfo>

namespace {
template <typename T>
T wholeNumber(const QString& text)
{
    // Starts at 0 because FitInto leaves the target untouched when the rounded number does not
    // fit: "40000" for an int16_t gives 0, and "3.5" gives 4.
    T v = 0;
    FitInto(LeadingNumber(text), v);
    return v;
}
} // namespace

bool IsLabSettings(const QByteArray& bytes)
{
    const IniFile ini = IniFile::fromBytes(bytes);
    const std::optional<QString> count = ini.value(QStringLiteral("PriceList"), QStringLiteral("FormatCount"));
    if (!count)
        return false;
    const int16_t formats = wholeNumber<int16_t>(*count);
    // A count of 0, a negative count, or one too large for int16_t (which wholeNumber turns into
    // 0) rejects the bytes.
    if (formats < 1)
        return false;
    // A reply cut off after the count, or inside a format, would load as
    // nameless formats at 0.00: every promised format must be whole.
    for (int n = 1; n <= formats; ++n) {
        const QString section = QStringLiteral("Format_") + QString::number(n);
        for (const char* key : {"Label", "Price", "SizeX", "SizeY"})
            if (ini.text(section, QLatin1String(key)).isEmpty())
                return false;
    }
    return true;
}

void LoadLabSettings()
{
    const QString path = AppPath + QStringLiteral("Lumora.ini");
    // FatalResMessage does not return: EndProgram throws ProgramEnd, so nothing below runs when
    // the file is missing.
    if (!QFileInfo(path).isFile())
        FatalResMessage(1015);
    const IniFile ini(path); // parsed once for every key below

    const QString lab = QStringLiteral("Lumora");
    auto get = [&ini](const QString& section, const char* key) {
        return ini.text(section, QLatin1String(key));
    };
    get(lab, "Version");
    FtpAddress = get(lab, "FTP_Address");
    FtpUser = UnscrambleCredential(get(lab, "FTP_User"));
    FtpPassword = UnscrambleCredential(get(lab, "FTP_Pass"));
    get(lab, "Email");
    WwwShop = get(lab, "WWW_Shop");
    WwwPortal = get(lab, "WWW_Portal");
    OfficeList = get(lab, "Office");
    PersonallyEnabled = FlagValue(get(lab, "Personally"));
    SendByPostEnabled = FlagValue(get(lab, "SendByPost"));
    EuroRate = ParseNumber(get(lab, "Tecaj_Euro"));

    const QString photo = QStringLiteral("PhotoType");
    FitEnabled = FlagValue(get(photo, "Fit"));
    FillEnabled = FlagValue(get(photo, "Fill"));
    LustreEnabled = FlagValue(get(photo, "Lustre"));
    GlossyEnabled = FlagValue(get(photo, "Glossy"));

    const QString prices = QStringLiteral("PriceList");
    Currency = get(prices, "Currency");
    PriceListDate = get(prices, "Date");
    ShippingText = get(prices, "ShippingTxt");
    const int16_t count = wholeNumber<int16_t>(get(prices, "FormatCount"));
    PriceListDiscount = get(prices, "Discount");
    ProcessingFee = ParseNumber(get(prices, "Processing"));

    // Cleared before the loop, so a reload replaces the list rather than appending to it; a
    // FormatCount of 0 leaves it empty.
    Formats.clear();
    for (int n = 1; n <= count; ++n) {
        const QString section = QStringLiteral("Format_") + QString::number(n);
        FormatInfo f;
        f.Label = get(section, "Label");
        f.Price = ParseNumber(get(section, "Price"));
        f.Resolution = get(section, "Resolution");
        f.SizeX = wholeNumber<int32_t>(get(section, "SizeX"));
        f.SizeY = wholeNumber<int32_t>(get(section, "SizeY"));
        Formats.append(f);
    }
    emit LabSettingsLoaded().reloaded();
}

LabSettingsNotice& LabSettingsLoaded()
{
    static LabSettingsNotice notice;
    return notice;
}

QString UnscrambleCredential(const QString& text)
{
    const QByteArray stored = ToCp1250(text);
    const qsizetype dropStart = qMax(0, ScrambleDropStart);
    const qsizetype dropEnd = qMax(0, ScrambleDropEnd);
    // Example with DropStart 3, DropEnd 2 and Shift 5: "xxxfgxx" keeps "fg", and each byte minus 5
    // gives "ab". A stored text of 5 bytes or fewer gives empty. Negative settings count as 0.
    if (stored.size() <= dropStart + dropEnd)
        return QString();
    QByteArray plain = stored.mid(dropStart, stored.size() - dropStart - dropEnd);
    for (char& c : plain)
        c = char((static_cast<unsigned char>(c) - ScrambleShift) & 0xFF);
    return FromCp1250(plain);
}

QString ScrambleCredential(const QString& plain, QChar filler)
{
    const QByteArray fill = ToCp1250(QString(filler));
    QByteArray stored = fill.repeated(qMax(0, ScrambleDropStart));
    // Adding Shift modulo 256 undoes, byte by byte, the subtraction in UnscrambleCredential.
    for (char c : ToCp1250(plain))
        stored += char((static_cast<unsigned char>(c) + ScrambleShift) & 0xFF);
    stored += fill.repeated(qMax(0, ScrambleDropEnd));
    return FromCp1250(stored);
}
