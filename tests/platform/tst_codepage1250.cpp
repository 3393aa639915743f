/*
 * Checks the conversion between QString and code page 1250 bytes in both directions. Every byte
 * value must survive a round trip, and known letters must map to known bytes. Bytes the code page
 * leaves undefined decode to the code point with the same number. Characters it cannot hold encode
 * as one question mark each, and Cp1250Byte gives -1 for them.
 */
#include "codepage1250.h"

#include <QTest>

class TstCodepage1250 : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void letters_data();
    void letters();
    void undefinedBytesKeepTheirNumber();
    void outsideBecomesQuestionMark();
};

void TstCodepage1250::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = FromCp1250(all);
    // Each byte must give exactly one character, with none dropped or merged, the undefined ones
    // included.
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToCp1250(text), all);
}

void TstCodepage1250::letters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "Lumora 10x15" << QByteArray("Lumora 10x15");
    QTest::newRow("small carons") << QString::fromUtf8("čšž") << QByteArray("\xE8\x9A\x9E");
    QTest::newRow("capital carons") << QString::fromUtf8("ČŠŽ") << QByteArray("\xC8\x8A\x8E");
    QTest::newRow("euro") << QString::fromUtf8("€") << QByteArray("\x80");
    QTest::newRow("polish and czech") << QString::fromUtf8("łŁřů") << QByteArray("\xB3\xA3\xF8\xF9");
    QTest::newRow("dashes and quotes") << QString::fromUtf8("–„“") << QByteArray("\x96\x84\x93");
}

void TstCodepage1250::letters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToCp1250(text), bytes);
    QCOMPARE(FromCp1250(bytes), text);
}

void TstCodepage1250::undefinedBytesKeepTheirNumber()
{
    for (int b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        const QString s = FromCp1250(QByteArray(1, char(b)));
        // For example 0x81 must come back as U+0081, which everyByteRoundTrips then needs to
        // encode back to 0x81.
        QCOMPARE(int(s.at(0).unicode()), b);
    }
}

void TstCodepage1250::outsideBecomesQuestionMark()
{
    // One "?" per character, also beyond the BMP.
    QCOMPARE(ToCp1250(QString::fromUtf8("a中b")), QByteArray("a?b"));
    // The emoji is two UTF-16 units in the QString, yet it must give a single "?".
    QCOMPARE(ToCp1250(QString::fromUtf8("x😀y")), QByteArray("x?y"));
    QCOMPARE(ToCp1250(QString::fromUtf8("ñ")), QByteArray("?"));
    QCOMPARE(Cp1250Byte(U'ř'), 0xF8);
    // Cp1250Byte answers for one character: the byte value as an int, or -1 when the code page has
    // no byte for it.
    QCOMPARE(Cp1250Byte(U'ñ'), -1);
}

QTEST_GUILESS_MAIN(TstCodepage1250)
#include "tst_codepage1250.moc"
