/*
 * Data-driven Qt tests fix the behaviour of the number helpers: ParseNumber reads price text into
 * a float, LeadingNumber reads a leading number into a double, FitInto narrows with rounding,
 * FlagValue turns text into a bool, and FindFormat looks up the global Formats list. Each _data
 * slot adds rows of input and expected result, and QTest runs the slot of the same name without
 * the suffix once per row. The rows cover empty and non-numeric text, signs, repeated separators,
 * and digit strings far beyond float or double range.
 */
#include "formats.h"
#include "numbers.h"

#include <QTest>

class TstNumbers : public QObject {
    Q_OBJECT
private slots:
    void parseNumber_data();
    void parseNumber();
    void leadingNumber_data();
    void leadingNumber();
    void fitInto();
    void flagValue_data();
    void flagValue();
    void findFormat();
};

void TstNumbers::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");
    // Comma and dot both work as the decimal separator, so both rows expect 12.5.
    QTest::newRow("comma") << "12,50" << 12.5f;
    QTest::newRow("dot") << "12.50" << 12.5f;
    QTest::newRow("whole") << "12" << 12.f;
    QTest::newRow("1.05") << "1.05" << 1.05f;
    QTest::newRow("0,125") << "0,125" << 0.125f;
    // Reading stops at the first character that cannot continue the number, so the text after the
    // amount is ignored.
    QTest::newRow("currency") << "12,50 EUR" << 12.5f;
    QTest::newRow("empty") << "" << 0.f;
    QTest::newRow("neg") << "-1.5" << -1.5f;
    QTest::newRow("neg half") << "-0.5" << -0.5f;
    QTest::newRow("neg comma") << "-0,5" << -0.5f;
    // Only the first separator counts: a second dot ends the number, so "1.2.3" gives 1.2.
    QTest::newRow("two dots") << "1.2.3" << 1.2f;
    // A comma followed later by a dot is read as thousands grouping, so this gives 1234.56, while
    // "1,5,7" below stops at the second comma and gives 1.5.
    QTest::newRow("grouped") << "1,234.56" << 1234.56f;
    QTest::newRow("trailing letter") << "5a" << 5.f;
    // Leading blanks are not skipped: the number must start at the first character, so this reads
    // as 0.
    QTest::newRow("leading blank") << " 5" << 0.f;
    QTest::newRow("word") << "abc" << 0.f;
    QTest::newRow("two commas") << "1,5,7" << 1.5f;
    // Huge digit strings stay finite: the largest value the result holds.
    const QString many(400, u'9');
    // Thirty-nine nines is about 1e39, just above float's largest value of about 3.4e38, so this
    // is the smallest input that must clamp.
    QTest::newRow("39 digits") << QString(39, u'9') << std::numeric_limits<float>::max();
    QTest::newRow("400 digits") << many << std::numeric_limits<float>::max();
    QTest::newRow("-400 digits") << "-" + many << -std::numeric_limits<float>::max();
    // Four hundred fraction digits must not overflow either; they round to the float nearest one
    // third.
    QTest::newRow("0. and 400 digits") << "0." + QString(400, u'3') << 0.33333334f;
    QTest::newRow("400 digits, comma, 400 digits") << many + "," + many << std::numeric_limits<float>::max();
    // Fraction digits beyond float precision vanish in rounding, leaving exactly 1.25.
    QTest::newRow("long fraction") << "1.2500000000000000000000000001" << 1.25f;
}

void TstNumbers::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(float, value);
    // QCOMPARE on floats uses Qt's fuzzy comparison, so a row like 1.05 need not match bit for
    // bit.
    QCOMPARE(ParseNumber(text), value);
}

void TstNumbers::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "80" << 80.0;
    QTest::newRow("letters after") << "80x" << 80.0;
    QTest::newRow("none") << "abc" << 0.0;
    QTest::newRow("sign") << "-1" << -1.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    // LeadingNumber clamps to the largest finite double, just as ParseNumber clamps to the largest
    // float.
    QTest::newRow("400 digits") << QString(400, u'9') << std::numeric_limits<double>::max();
    QTest::newRow("-400 digits") << "-" + QString(400, u'9') << -std::numeric_limits<double>::max();
}

void TstNumbers::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(LeadingNumber(text), value);
}

void TstNumbers::fitInto()
{
    int16_t port = 0;
    // 40000 is above int16_t's 32767, so FitInto returns false and must leave port at its old
    // value.
    QVERIFY(!FitInto(40000, port));
    QCOMPARE(port, int16_t(0));
    // Fractions round half to even: 2.5 becomes 2 and 3.5 becomes 4.
    QVERIFY(FitInto(2.5, port));
    QCOMPARE(port, int16_t(2));
    QVERIFY(FitInto(3.5, port));
    QCOMPARE(port, int16_t(4));
    // The 7 shows whether a failed fit wrote to the target: 300 does not fit a uint8_t, whose top
    // value is 255.
    uint8_t flag = 7;
    QVERIFY(!FitInto(300, flag));
    QCOMPARE(flag, uint8_t(7));
}

void TstNumbers::flagValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("0.4") << "0.4" << false;
    QTest::newRow("-0.4") << "-0.4" << false;
    // Text is rounded half to even before the test against zero: 0.5 gives 0 and so off, 1.5 gives
    // 2, and -0.6 gives -1. Any non-zero result is on.
    QTest::newRow("0.5 goes to even") << "0.5" << false;
    QTest::newRow("1.5") << "1.5" << true;
    QTest::newRow("-0.6") << "-0.6" << true;
    QTest::newRow("word") << "yes" << false;
    // A value beyond every integer range still counts as on.
    QTest::newRow("huge") << QString(400, u'9') << true;
}

void TstNumbers::flagValue()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    QCOMPARE(FlagValue(text), on);
}

void TstNumbers::findFormat()
{
    // Formats is global state and is replaced here; two of the labels differ only in letter case.
    Formats = {{"10x15", 1, "", 0, 0}, {"13X18", 2, "", 0, 0}, {"13x18", 3, "", 0, 0}};
    // Matching ignores case, and the first match wins: "13x18" finds "13X18" at index 1 before the
    // exact match at index 2. There is no partial match, so "3x18" gives -1.
    QCOMPARE(FindFormat("13x18"), int16_t(1));
    QCOMPARE(FindFormat("10X15"), int16_t(0));
    QCOMPARE(FindFormat("3x18"), int16_t(-1));
    // Emptying the list shows the not-found result on an empty list, and it also leaves no formats
    // behind for other tests.
    Formats.clear();
    QCOMPARE(FindFormat("10x15"), int16_t(-1));
}

QTEST_GUILESS_MAIN(TstNumbers)
#include "tst_numbers.moc"
