/*
 * Checks that LoadLabSettings reads a Lumora.ini written into a temporary application folder and
 * fills the program's global settings, format list and FTP credentials from it. Each test writes
 * the file through TempAppDir, calls LoadLabSettings and compares the globals. init resets every
 * global through ResetGlobals and installs fresh TestSeams, whose recorded messages show whether
 * loading reported anything; cleanup deletes them. Data-driven tests cover how counts, flags and
 * decimals are parsed, including rounding half to even, comma or dot separators, trailing text and
 * overflow. Other tests cover how credentials are unscrambled under different scramble settings.
 */
#include "codepage1250.h"
#include "formats.h"
#include "globals.h"
#include "labsettings.h"
#include "testsupport.h"

#include <QTest>

#include <limits>

namespace {
// Builds a file whose [Lumora] section holds lumora and whose [PhotoType] section holds rest.
// lumora must end in its own CRLF, or its last line runs into the [PhotoType] header.
QByteArray labFile(const QByteArray& lumora, const QByteArray& rest)
{
    return "[Lumora]\r\n" + lumora + "[PhotoType]\r\n" + rest;
}
} // namespace

class TstLabSettings : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so scramble settings and flags changed by an earlier test or row do
    // not leak into the next one.
    void init()
    {
        ResetGlobals();
        seams_ = new TestSeams;
    }
    void cleanup() { delete seams_; }
    void fullFile();
    void formats_data();
    void formats();
    void flags_data();
    void flags();
    void decimals_data();
    void decimals();
    void credentials_data();
    void credentials();
    void scrambleRoundTripsEveryByte();
    void loadReplacesEveryValue();
    void missingFileEndsProgram();

private:
    // Created in init and deleted in cleanup; tests read its messages to see what loading
    // reported.
    TestSeams* seams_ = nullptr;
};

void TstLabSettings::fullFile()
{
    TempAppDir dir;
    // Credentials are stored scrambled and as Windows-1250 bytes, so the file is built with
    // ScrambleCredential and ToCp1250. The euro sign in the password checks that a character
    // outside Latin-1 survives the round trip.
    dir.write(QStringLiteral("Lumora.ini"),
              "[Lumora]\r\nVersion=6\r\nFTP_Address=ftp.lab.example\r\n"
              "FTP_User=" + ToCp1250(ScrambleCredential("lab7")) + "\r\n"
              "FTP_Pass=" + ToCp1250(ScrambleCredential(QString::fromUtf8("geslo€"))) + "\r\n"
              "Email=info@lab.example\r\nWWW_Shop=https://shop.example/\r\nWWW_Portal=https://portal.example/\r\n"
              "Office=1|Ljubljana|2|Maribor\r\nPersonally=1\r\nSendByPost=0\r\nTecaj_Euro=0,5\r\n"
              "[PhotoType]\r\nFit=1\r\nFill=-1\r\nLustre=0\r\nGlossy=1\r\n"
              "[PriceList]\r\nCurrency=EUR\r\nDate=1.1.2024\r\nShippingTxt=Po\x9Atnina/nl2 EUR\r\n"
              "FormatCount=1\r\nDiscount=  -10 %  \r\nProcessing=1.20\r\n"
              "[Format_1]\r\nLabel=10x15\r\nPrice=0,25\r\nResolution=1000x1500\r\nSizeX=10\r\nSizeY=15\r\n");
    // Reads the Lumora.ini just written into the temporary folder and sets the globals checked
    // below.
    LoadLabSettings();
    QCOMPARE(FtpAddress, QStringLiteral("ftp.lab.example"));
    QCOMPARE(FtpUser, QStringLiteral("lab7"));
    QCOMPARE(FtpPassword, QString::fromUtf8("geslo€"));
    QCOMPARE(WwwShop, QStringLiteral("https://shop.example/"));
    QCOMPARE(WwwPortal, QStringLiteral("https://portal.example/"));
    QCOMPARE(OfficeList, QStringLiteral("1|Ljubljana|2|Maribor"));
    QVERIFY(PersonallyEnabled);
    QVERIFY(!SendByPostEnabled);
    // Tecaj_Euro is written as 0,5, with a comma as the decimal separator.
    QCOMPARE(EuroRate, 0.5f);
    QVERIFY(FitEnabled);
    // Fill=-1 counts as on, since any value that rounds to a nonzero integer is on.
    QVERIFY(FillEnabled);
    QVERIFY(!LustreEnabled);
    QVERIFY(GlossyEnabled);
    QCOMPARE(Currency, QStringLiteral("EUR"));
    QCOMPARE(PriceListDate, QStringLiteral("1.1.2024"));
    QCOMPARE(ShippingText, QString::fromUtf8("Poštnina/nl2 EUR")); // no "/nl" decoding here
    // The stored value is "  -10 %  ": the blanks at both ends are trimmed and the inner blank is
    // kept.
    QCOMPARE(PriceListDiscount, QStringLiteral("-10 %"));
    QCOMPARE(ProcessingFee, 1.2f);
    QCOMPARE(Formats.size(), 1);
    QCOMPARE(Formats[0].Label, QStringLiteral("10x15"));
    QCOMPARE(Formats[0].Price, 0.25f);
    QCOMPARE(Formats[0].Resolution, QStringLiteral("1000x1500"));
    QCOMPARE(Formats[0].SizeX, 10);
    QCOMPARE(Formats[0].SizeY, 15);
    // A complete file loads without any message through the seams.
    QVERIFY(seams_->messages.isEmpty());
}

// Each row gives the [PriceList] body and the labels expected in Formats. FormatCount decides how
// many entries are built, and entry i is read from section [Format_i].
void TstLabSettings::formats_data()
{
    QTest::addColumn<QByteArray>("priceList");
    QTest::addColumn<QStringList>("labels"); // expected, in index order

    // Sections in the file in another order: the index follows the number.
    const QByteArray three = "[Format_2]\r\nLabel=13x18\r\n[Format_1]\r\nLabel=10x15\r\n[Format_3]\r\nLabel=20x30\r\n";
    QTest::newRow("three") << "FormatCount=3\r\n" + three << QStringList{"10x15", "13x18", "20x30"};
    QTest::newRow("fewer than present") << "FormatCount=2\r\n" + three << QStringList{"10x15", "13x18"};
    // Entries are still created for sections that are absent, with every field empty.
    QTest::newRow("more than present") << QByteArray("FormatCount=3\r\n[Format_1]\r\nLabel=9x13\r\n")
                                       << QStringList{"9x13", "", ""};
    // Zero, negative, absent and non-numeric counts all give an empty list, even though the
    // sections exist.
    QTest::newRow("zero") << "FormatCount=0\r\n" + three << QStringList{};
    QTest::newRow("negative") << "FormatCount=-2\r\n" + three << QStringList{};
    QTest::newRow("missing") << three << QStringList{};
    QTest::newRow("word") << "FormatCount=many\r\n" + three << QStringList{};
    // A count that does not fit 16 bits gives no formats at all.
    QTest::newRow("too large for 16 bits") << "FormatCount=70000\r\n" + three << QStringList{};
    // 2.5 rounds to 2, the even neighbour, so only two formats are built.
    QTest::newRow("half to even") << "FormatCount=2.5\r\n" + three << QStringList{"10x15", "13x18"};
    // Section names are matched as text: [Format_01] is not [Format_1], so the one entry stays
    // empty.
    QTest::newRow("leading zero section not read") << QByteArray("FormatCount=1\r\n[Format_01]\r\nLabel=x\r\n")
                                                   << QStringList{""};
}

void TstLabSettings::formats()
{
    QFETCH(QByteArray, priceList);
    QFETCH(QStringList, labels);
    TempAppDir dir;
    QByteArray file = "[PriceList]\r\n" + priceList;
    // Gives [Format_3] a full set of fields, so the 20x30 checks below see real values whenever
    // that entry is loaded.
    file.replace("[Format_3]", "[Format_3]\r\nPrice=1.5\r\nSizeX=20\r\nSizeY=30.5\r\nResolution=2000x3000");
    dir.write(QStringLiteral("Lumora.ini"), file);
    LoadLabSettings();
    QStringList got;
    for (const FormatInfo& f : Formats)
        got << f.Label;
    QCOMPARE(got, labels);
    // With no formats, looking up a label that the file does contain still returns -1.
    if (labels.isEmpty())
        QCOMPARE(FindFormat(QStringLiteral("10x15")), int16_t(-1));
    for (int i = 0; i < Formats.size(); ++i) {
        if (Formats[i].Label.isEmpty()) { // a missing section: all empty
            QCOMPARE(Formats[i].Price, 0.f);
            QCOMPARE(Formats[i].Resolution, QString());
            QCOMPARE(Formats[i].SizeX, 0);
            QCOMPARE(Formats[i].SizeY, 0);
        }
        if (Formats[i].Label == QLatin1String("20x30")) {
            QCOMPARE(Formats[i].Price, 1.5f);
            QCOMPARE(Formats[i].SizeX, 20);
            QCOMPARE(Formats[i].SizeY, 30); // 30.5 to the even neighbour
            QCOMPARE(Formats[i].Resolution, QStringLiteral("2000x3000"));
        }
    }
}

void TstLabSettings::flags_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << QByteArray("Personally=1") << true;
    QTest::newRow("-1") << QByteArray("Personally=-1") << true;
    QTest::newRow("0") << QByteArray("Personally=0") << false;
    QTest::newRow("empty") << QByteArray("Personally=") << false;
    QTest::newRow("word") << QByteArray("Personally=yes") << false;
    QTest::newRow("missing") << QByteArray("") << false;
    // Only the leading number counts; the text after it is ignored.
    QTest::newRow("number then text") << QByteArray("Personally=2 branches") << true;
    // A flag is its value taken to the nearest integer.
    QTest::newRow("0.4") << QByteArray("Personally=0.4") << false;
    QTest::newRow("-0.4") << QByteArray("Personally=-0.4") << false;
    // 0.5 rounds to 0, the even neighbour, so the flag is off. The -1.5 row below rounds to -2 and
    // is on.
    QTest::newRow("0.5 to even") << QByteArray("Personally=0.5") << false;
    QTest::newRow("0.6") << QByteArray("Personally=0.6") << true;
    QTest::newRow("-1.5") << QByteArray("Personally=-1.5") << true;
    // A 400-digit value, far past any integer range, still reads as on.
    QTest::newRow("400 digits") << "Personally=" + QByteArray(400, '9') << true;
}

void TstLabSettings::flags()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, on);
    TempAppDir dir;
    // Starts from the opposite value, so a load that leaves the flag untouched fails the
    // comparison.
    PersonallyEnabled = !on;
    dir.write(QStringLiteral("Lumora.ini"), labFile(line + "\r\n", QByteArray()));
    LoadLabSettings();
    QCOMPARE(PersonallyEnabled, on);
}

void TstLabSettings::decimals_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<float>("expected");
    QTest::newRow("comma") << QByteArray("7,5345") << 7.5345f;
    QTest::newRow("dot") << QByteArray("7.5345") << 7.5345f;
    // Text after the number is ignored.
    QTest::newRow("with currency") << QByteArray("1,50 EUR") << 1.5f;
    QTest::newRow("empty") << QByteArray("") << 0.f;
    QTest::newRow("negative") << QByteArray("-0.5") << -0.5f;
    // Digits past float precision are dropped, leaving the nearest float to 0.555…
    QTest::newRow("400 fraction digits") << "0." + QByteArray(400, '5') << 0.5555556f;
    // A value too large for float becomes the largest finite float, not infinity.
    QTest::newRow("400 whole digits") << QByteArray(400, '9') << std::numeric_limits<float>::max();
}

void TstLabSettings::decimals()
{
    QFETCH(QByteArray, value);
    QFETCH(float, expected);
    TempAppDir dir;
    // The same value is read as a [Lumora] rate, a [PriceList] fee and a format price. The
    // FormatCount line sits in a second [PriceList] section, placed after [Format_1].
    dir.write(QStringLiteral("Lumora.ini"), "[Lumora]\r\nTecaj_Euro=" + value + "\r\n[PriceList]\r\nProcessing="
                                                + value + "\r\n[Format_1]\r\nPrice=" + value
                                                + "\r\n[PriceList]\r\nFormatCount=1\r\n");
    LoadLabSettings();
    QCOMPARE(EuroRate, expected);
    QCOMPARE(ProcessingFee, expected);
    QCOMPARE(Formats.size(), 0); // FormatCount sits in a second [PriceList]: only the first counts
}

void TstLabSettings::credentials_data()
{
    QTest::addColumn<int>("dropStart");
    QTest::addColumn<int>("dropEnd");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("plain");
    // Each stored byte is the plain byte plus the shift, between the dropped fillers.
    QTest::newRow("defaults") << 3 << 2 << 5 << QByteArray("xxxfghxx") << "abc";
    // The shift wraps modulo 256: a plain byte 0xFE plus 5 is 0x103, stored as 0x03.
    QTest::newRow("wraps past 255") << 3 << 2 << 5 << QByteArray("xxx\x03\x04xx") << QString::fromUtf8("ţ˙");
    // One leading filler and shift 200: 'a' (0x61) plus 200 is 0x129, stored as 0x29 after the
    // wrap.
    QTest::newRow("other settings") << 1 << 0 << 200 << QByteArray("#\x29\x2A") << "ab";
    // A stored value no longer than the fillers gives an empty value, not an error.
    QTest::newRow("as long as the drops") << 3 << 2 << 5 << QByteArray("xxxyy") << "";
    QTest::newRow("shorter than the drops") << 3 << 2 << 5 << QByteArray("xy") << "";
    // Fillers are dropped by count, not by value: the trailing yy goes, and f minus 5 gives a.
    QTest::newRow("one byte left") << 3 << 2 << 5 << QByteArray("xxxfyy") << "a";
    QTest::newRow("missing") << 3 << 2 << 5 << QByteArray() << "";
}

void TstLabSettings::credentials()
{
    QFETCH(int, dropStart);
    QFETCH(int, dropEnd);
    QFETCH(int, shift);
    QFETCH(QByteArray, stored);
    QFETCH(QString, plain);
    ScrambleDropStart = dropStart;
    ScrambleDropEnd = dropEnd;
    ScrambleShift = shift;
    TempAppDir dir;
    // For the missing row neither key is written, so the loaded values must be empty rather than
    // the old placeholders.
    const QByteArray line = stored.isEmpty() ? QByteArray() : "FTP_User=" + stored + "\r\nFTP_Pass=" + stored + "\r\n";
    // Placeholders that every load must overwrite.
    FtpUser = FtpPassword = QStringLiteral("old");
    dir.write(QStringLiteral("Lumora.ini"), "[Lumora]\r\n" + line);
    LoadLabSettings();
    QCOMPARE(FtpUser, plain);
    QCOMPARE(FtpPassword, plain);
}

// Every byte value, decoded as Windows-1250, must survive scrambling and unscrambling under shifts
// of zero, a negative shift, 255 and one past 255.
void TstLabSettings::scrambleRoundTripsEveryByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString plain = FromCp1250(all);
    // Runs with the defaults from init, before the loop changes the shift. With the default
    // filler, abc becomes xxxfghxx.
    QCOMPARE(ScrambleCredential(QStringLiteral("abc")), QStringLiteral("xxxfghxx"));
    for (int shift : {5, 0, 255, -7, 300}) {
        ScrambleShift = shift;
        const QString stored = ScrambleCredential(plain, u'#');
        // Scrambling adds exactly the fillers, since each plain character maps to one stored
        // character.
        QCOMPARE(stored.size(), 256 + ScrambleDropStart + ScrambleDropEnd);
        QCOMPARE(UnscrambleCredential(stored), plain);
    }
}

// A second load must clear the values the first load set once the new file no longer has them.
void TstLabSettings::loadReplacesEveryValue()
{
    TempAppDir dir;
    dir.write(QStringLiteral("Lumora.ini"),
              "[Lumora]\r\nFTP_Address=ftp\r\nWWW_Shop=s\r\nOffice=1|A\r\nPersonally=1\r\nTecaj_Euro=2\r\n"
              "[PriceList]\r\nCurrency=EUR\r\nFormatCount=1\r\n[Format_1]\r\nLabel=10x15\r\n");
    LoadLabSettings();
    QCOMPARE(Formats.size(), 1);
    // The new file holds only a comment line, so every key is now absent.
    dir.write(QStringLiteral("Lumora.ini"), "; nothing left\r\n");
    LoadLabSettings();
    QCOMPARE(FtpAddress, QString());
    QCOMPARE(WwwShop, QString());
    QCOMPARE(OfficeList, QString());
    QVERIFY(!PersonallyEnabled);
    QCOMPARE(EuroRate, 0.f);
    QCOMPARE(Currency, QString());
    QVERIFY(Formats.isEmpty());
}

// No Lumora.ini is written in this test.
void TstLabSettings::missingFileEndsProgram()
{
    TempAppDir dir;
    // Seeds Formats so the test can see that nothing was cleared before the failure.
    Formats = {{"10x15", 1, "", 0, 0}};
    // With the file absent, loading ends by throwing ProgramEnd.
    QVERIFY_THROWS_EXCEPTION(ProgramEnd, LoadLabSettings());
    QCOMPARE(seams_->messages.size(), 1);
    QCOMPARE(seams_->messages[0].icon, MsgIcon::Critical);
    QCOMPARE(Formats.size(), 1); // nothing was replaced
}

QTEST_MAIN(TstLabSettings)
#include "tst_labsettings.moc"
