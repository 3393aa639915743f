/*
 * Drives OrderTable, the order grid, through Qt Test. FakeHost stands in for the host window and
 * records every callback so the tests can check it. The tests also cover the free helpers
 * MoneyText, ReadMoney, TotalCaption, ReadOrderText and TextsOnce. Before each test, init resets
 * the globals, selects en_US, EUR and EuroRate 2, installs three formats and builds a fresh table
 * wired to the fake host. The tests then add, remove, re-price, sort and commit lines, and read
 * saved order text. Each one asserts on grid cells, host records, the OrderTotal global and the
 * table's signals. Row 0 is the header, and lines fill rows 1 up to ZapStev() - 1.
 */
#include "globals.h"
#include "ordertable.h"
#include "ordertext.h"
#include "paths.h"
#include "testsupport.h"

#include <QFile>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Snapshot taken at each ProcessEvents call: ZapStev() at that moment and whether the thumb holder
// was enabled. Tests use it to prove events ran after a row was counted and while the holder was
// disabled.
struct ProcessedEvent {
    int zapStev;
    bool holderEnabled;
};

// Host that shows nothing and only records. The public fields either collect what the table asked
// for or preset the replies the table will get, so a test sets replies before calling and reads
// records after.
class FakeHost : public OrderHost {
public:
    // Set in init after the table is built, so ProcessEvents can read ZapStev(); while it is null,
    // events record -1.
    OrderTable* table = nullptr;
    bool holderEnabled = true;
    QStringList questions;
    // Reply copied into the MsgBoxYes global whenever the low-resolution question is shown.
    bool answer = true;
    // When true, the question clears WarnLowResolution, so later photos are not asked about.
    bool tickBox = false;
    QList<int> markersShown;
    // Counts RefreshFormatMarkers calls; removal tests expect one refresh per removal command, not
    // one per line.
    int refreshes = 0;
    QStringList unticked;
    QList<ProcessedEvent> events;
    QStringList captions;

    void SetThumbHolderEnabled(bool enabled) override { holderEnabled = enabled; }
    void ShowLowResolutionQuestion(const QString& msg, const QString&) override
    {
        questions.append(msg);
        // Writes the reply into globals instead of returning it, so the table reads the answer
        // from MsgBoxYes and WarnLowResolution after this call.
        MsgBoxYes = answer;
        WarnLowResolution = !tickBox;
    }
    void ShowFormatMarker(int index) override { markersShown.append(index); }
    void RefreshFormatMarkers() override { ++refreshes; }
    void UntickPhoto(const QString& path) override { unticked.append(path); }
    // Optional hook run after each recorded ProcessEvents; openedPhotoMeasuredOnce uses it to
    // delete a photo while an order is being read.
    std::function<void()> onEvents;
    void ProcessEvents() override
    {
        // Records before running the hook, so the snapshot reflects the state the table left, not
        // what the hook changes.
        events.append({table ? table->ZapStev() : -1, holderEnabled});
        if (onEvents)
            onEvents();
    }
    // When false, PhotoReadable refuses every path and logs it in unreadable, so a test can tell
    // which paths were checked.
    bool readable = true;
    QStringList unreadable;
    bool PhotoReadable(const QString& path) override
    {
        if (!readable)
            unreadable.append(path);
        return readable;
    }
    void SetTotalCaption(const QString& caption) override { captions.append(caption); }
};

// Builds a FormatInfo for the format list. The resolution defaults to empty, which
// ResolutionIsEnough accepts for any photo size.
FormatInfo Format(const QString& label, float price, const QString& resolution = QString())
{
    FormatInfo f;
    f.Label = label;
    f.Price = price;
    f.Resolution = resolution;
    return f;
}

// Lets test data spell locale spaces in plain ASCII: '_' becomes U+00A0 no-break space and '~'
// becomes U+202F narrow no-break space, so Nbsp("1_234,50 EUR") is the cs_CZ text.
QString Nbsp(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00A0)).replace(QLatin1Char('~'), QChar(0x202F));
}

// Every line's path, in grid order.
QStringList Paths(const OrderTable& t)
{
    QStringList out;
    // Starts at row 1 to skip the header and stops before ZapStev(), so an empty order gives an
    // empty list and the trailing blank rows are never read.
    for (int row = 1; row < t.ZapStev(); ++row)
        out << t.TextMatrix(row, ColPath);
    return out;
}
} // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies rows for the slot of the
// same name, and init and cleanup run around every row, so no grid or global state carries over.
class TstOrderTable : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyOrder();
    void naroci();
    void naroci_copies_data();
    void naroci_copies();
    void naroci_existingPair();
    void rowInvariant();
    void resolutionIsEnough_data();
    void resolutionIsEnough();
    void lowResolution_data();
    void lowResolution();
    void unreadablePhotoGetsNoLine();
    void odjavi();
    void odjavi_exactLabels();
    void removeLine();
    void updateOrderPrices_unchanged();
    void updateOrderPrices_changed();
    void updateOrderPrices_vanished();
    void updateOrderPrices_oneCommand_data();
    void updateOrderPrices_oneCommand();
    void moneyText_data();
    void moneyText();
    void readMoney_data();
    void readMoney();
    void total_data();
    void total();
    void totalCaption_data();
    void totalCaption();
    void moneyInEveryLocale_data();
    void moneyInEveryLocale();
    void commitCopies_data();
    void commitCopies();
    void sort_data();
    void sort();
    void sort_keepsCells();
    void lineLimit();
    void openedLinesInOneGo();
    void indexFollowsEveryChange();
    void openedPhotoMeasuredOnce();
    void orderTextCropsInsideThePhoto_data();
    void orderTextCropsInsideThePhoto();
    void orderTextLeftOutOnceEach();
    void textsOnce_data();
    void textsOnce();
    void textsOnceAsCompareSays();

private:
    // One FakeHost for the whole object, reassigned in init so the records and replies of one test
    // never reach the next.
    FakeHost host_;
    OrderTable* table_ = nullptr;
    // Rebuilt for each test; tests read its messages list to count the message boxes and check
    // their icons.
    TestSeams* seams_ = nullptr;
};

void TstOrderTable::init()
{
    ResetGlobals();
    // en_US makes MoneyText write "1,234.56 EUR", which most expected texts below assume.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Currency = QStringLiteral("EUR");
    // With EuroRate 2, the SIT part of a caption is twice the EUR total: 2469.12 EUR gives
    // 4,938.24 SIT.
    EuroRate = 2;
    // Naroci takes an index into this list: 0 is 10x15 at 0.25, 1 is 13x18 at 1234.56 (large
    // enough to show grouping), and 2 is 3x18, whose label is a suffix of 13x18.
    Formats = {Format("10x15", 0.25f), Format("13x18", 1234.56f), Format("3x18", 10.f)};
    // Reset before the table is built, because the table is handed &host_ and keeps using that
    // object.
    host_ = FakeHost();
    seams_ = new TestSeams;
    table_ = new OrderTable(&host_);
    // Lets FakeHost::ProcessEvents read the new table's row count.
    host_.table = table_;
}

void TstOrderTable::cleanup()
{
    // The table goes before the seams so nothing it does on destruction sees deleted seams, and
    // the default locale returns to C so a test's locale does not leak.
    delete table_;
    table_ = nullptr;
    delete seams_;
    seams_ = nullptr;
    QLocale::setDefault(QLocale::c());
}

void TstOrderTable::emptyOrder()
{
    // A new table holds no lines, yet RowCount already shows MinOrderRows blank rows.
    QCOMPARE(table_->ZapStev(), 1);
    QCOMPARE(table_->RowCount(), MinOrderRows);
    // Before any line exists, the copies cell is not bold; naroci checks it turns bold once a line
    // fills the row.
    QCOMPARE(table_->CellFormatAt(1, ColCopies).bold, false);
    table_->Naroci("/p/a.jpg", 0);
    // InitOrderGrid empties the order again, back to one row counted and MinOrderRows rows shown.
    table_->InitOrderGrid();
    QCOMPARE(table_->ZapStev(), 1);
    QCOMPARE(table_->RowCount(), MinOrderRows);
    QVERIFY(table_->TextMatrix(1, ColPath).isEmpty());
}

void TstOrderTable::naroci()
{
    // Arguments are path, format index, copies and crop; the return value says whether the photo
    // now has a line.
    QVERIFY(table_->Naroci("/Photos/IMG_01.JPG", 1, 2, "0,0,15,15"));
    const OrderLine line = table_->Line(1);
    QCOMPARE(line.path, QString("/Photos/IMG_01.JPG"));
    // The file name cell is the path's last part in lower case: "IMG_01.JPG" becomes "img_01.jpg".
    QCOMPARE(line.fileName, QString("img_01.jpg"));
    QCOMPARE(line.format, QString("13x18"));
    QCOMPARE(line.unitPrice, QString("1,234.56 EUR"));
    QCOMPARE(line.copies, QString("2"));
    // Amount is copies times unit price: 2 x 1234.56 = 2469.12.
    QCOMPARE(line.amount, QString("2,469.12 EUR"));
    QCOMPARE(line.crop, QString("0,0,15,15"));
    QCOMPARE(table_->TextMatrix(1, ColRemove), QString("X"));
    QCOMPARE(table_->ZapStev(), 2);
    QVERIFY(table_->OrderChanged());

    const OrderTable::CellFormat copies = table_->CellFormatAt(1, ColCopies);
    QVERIFY(copies.bold);
    QCOMPARE(copies.colour, OrderTable::CellColour::Theme);
    QCOMPARE(table_->CellFormatAt(1, ColRemove).colour, OrderTable::CellColour::Remove);
    QVERIFY(table_->CellFormatAt(1, ColCropMark).cropMark);

    // Events ran once, after the row count advanced, with the holder disabled.
    QCOMPARE(host_.events.size(), 1);
    // The count of 2 shows the event point ran after the new row was counted, not before.
    QCOMPARE(host_.events[0].zapStev, 2);
    QVERIFY(!host_.events[0].holderEnabled);
    // The holder is disabled only while events run and is enabled again when Naroci returns.
    QVERIFY(host_.holderEnabled);
    // The marker shown is the format index (1 for 13x18), not the row.
    QCOMPARE(host_.markersShown, QList<int>{1});
    QCOMPARE(OrderTotal, 2469.12);
    // The caption is the total in EUR, three spaces, then the total times EuroRate in SIT in
    // parentheses.
    QCOMPARE(host_.captions.last(), QString("2,469.12 EUR   (4,938.24 SIT)"));
    QCOMPARE(table_->TotalCaptionText(), host_.captions.last());
}

// Copies below 1 become 1, and counts above 32767 are clamped to 32767.
void TstOrderTable::naroci_copies_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("zero") << 0 << "1";
    QTest::newRow("three") << 3 << "3";
    QTest::newRow("negative") << -5 << "1";
    QTest::newRow("max") << 32767 << "32767";
    QTest::newRow("above max") << 40000 << "32767";
}

void TstOrderTable::naroci_copies()
{
    QFETCH(int, given);
    QFETCH(QString, stored);
    table_->Naroci("/p/a.jpg", 0, given);
    QCOMPARE(table_->TextMatrix(1, ColCopies), stored);
    // Without a copies argument a line gets one copy, whatever the previous call stored.
    table_->Naroci("/p/b.jpg", 0);
    QCOMPARE(table_->TextMatrix(2, ColCopies), QString("1"));
}

// Ordering a photo in a format it already has adds no line and leaves the copies as they were. The
// format match ignores letter case.
void TstOrderTable::naroci_existingPair()
{
    table_->Naroci("/p/a.jpg", 0, 2);
    table_->setOrderChanged(false);
    Formats[0].Label = "10X15"; // another case of letters is the same format
    // Caption count taken after the first order, so the assert below counts only the second call.
    const int captions = int(host_.captions.size());
    QVERIFY(table_->Naroci("/p/a.jpg", 0, 5));
    QCOMPARE(table_->ZapStev(), 2);
    QCOMPARE(table_->TextMatrix(1, ColCopies), QString("2"));
    // The repeated order still shows the format marker again and refreshes the caption once, but
    // it runs no new event point (events stays at 1).
    QCOMPARE(host_.markersShown, (QList<int>{0, 0}));
    QCOMPARE(host_.captions.size(), captions + 1);
    QVERIFY(table_->OrderChanged());
    QCOMPARE(host_.events.size(), 1);
}

// The grid always keeps at least one row past the last line and never fewer than MinOrderRows.
// Rows grow one at a time past 50: 48 lines keep 50 rows, 49 need 51, 50 need 52, and removing
// them all shrinks the grid back to 50.
void TstOrderTable::rowInvariant()
{
    for (int i = 1; i <= 48; ++i)
        table_->Naroci(QString("/p/%1.jpg").arg(i), 0);
    QCOMPARE(table_->ZapStev(), 49);
    QCOMPARE(table_->RowCount(), 50);
    table_->Naroci("/p/49.jpg", 0);
    QCOMPARE(table_->ZapStev(), 50);
    QCOMPARE(table_->RowCount(), 51);
    table_->Naroci("/p/50.jpg", 0);
    QCOMPARE(table_->RowCount(), 52);
    for (int i = 1; i <= 50; ++i) {
        table_->Odjavi(QString("/p/%1.jpg").arg(i));
        // Checked after every single removal, not only at the end, so the rule must hold while
        // lines close up.
        QVERIFY(table_->RowCount() >= MinOrderRows);
        QVERIFY(table_->RowCount() > table_->ZapStev());
    }
    QCOMPARE(table_->ZapStev(), 1);
    QCOMPARE(table_->RowCount(), 50);
}

// Required resolution is "short x long" with either 'x' or 'X', and a photo passes in either
// orientation when its short and long sides both reach the required sizes. Empty text accepts
// anything. "1000" alone rejects a 999 short side. 999.5 rounds half to even, to 1000, so
// 1000x1000 passes. Sizes past 16 bits are compared in full, so a long side of 39999 fails against
// 40000.
void TstOrderTable::resolutionIsEnough_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<qlonglong>("a");
    QTest::addColumn<qlonglong>("b");
    QTest::addColumn<bool>("enough");
    QTest::newRow("portrait") << "1000x1500" << 1000LL << 1500LL << true;
    QTest::newRow("landscape") << "1000x1500" << 1500LL << 1000LL << true;
    QTest::newRow("999 short") << "1000x1500" << 999LL << 1500LL << false;
    QTest::newRow("1499 long") << "1000x1500" << 1000LL << 1499LL << false;
    QTest::newRow("upper X") << "1000X1500" << 1500LL << 1000LL << true;
    QTest::newRow("empty") << "" << 0LL << 0LL << true;
    QTest::newRow("no x") << "1000" << 999LL << 5000LL << false;
    QTest::newRow("rounded half even") << "999.5x10" << 1000LL << 1000LL << true;
    QTest::newRow("beyond 16 bits") << "20000x40000" << 40000LL << 20000LL << true;
    QTest::newRow("beyond 16 bits short") << "20000x40000" << 39999LL << 20000LL << false;
}

void TstOrderTable::resolutionIsEnough()
{
    QFETCH(QString, resolution);
    QFETCH(qlonglong, a);
    QFETCH(qlonglong, b);
    QFETCH(bool, enough);
    // Static, so it needs no table.
    QCOMPARE(OrderTable::ResolutionIsEnough(resolution, a, b), enough);
}

// Format 2 is given resolution 10x15, so a 9x15 photo is too small. An invalid QSize writes no
// file, so the photo cannot be measured and is asked about like a small one. With the warning off,
// no question is asked and the line is added.
void TstOrderTable::lowResolution_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("added");
    QTest::newRow("enough portrait") << QSize(10, 15) << true << false << false << true;
    QTest::newRow("enough landscape") << QSize(15, 10) << true << false << false << true;
    QTest::newRow("999 style, yes") << QSize(9, 15) << true << true << true << true;
    QTest::newRow("999 style, no") << QSize(9, 15) << true << false << true << false;
    QTest::newRow("warning off") << QSize(9, 15) << false << false << false << true;
    QTest::newRow("unreadable, no") << QSize() << true << false << true << false;
}

void TstOrderTable::lowResolution()
{
    QFETCH(QSize, photo);
    QFETCH(bool, warn);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, added);
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    // The "unreadable" row skips saving, leaving the path pointing at no file.
    if (photo.isValid()) {
        QImage image(photo, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(path, "JPEG"));
    }
    Formats[2].Resolution = "10x15";
    WarnLowResolution = warn;
    host_.answer = answer;
    // Format 2 is the one whose resolution was just set.
    const bool hasLine = table_->Naroci(path, 2);
    QCOMPARE(host_.questions.size(), asked ? 1 : 0);
    QCOMPARE(hasLine, added);
    QCOMPARE(table_->ZapStev(), added ? 2 : 1);
    QCOMPARE(table_->OrderChanged(), added);
    QCOMPARE(host_.markersShown.size(), added ? 1 : 0);
    // Markers and captions change only when a line is actually added; a refused photo leaves both
    // untouched.
    QCOMPARE(host_.captions.size(), added ? 1 : 0);
    // The holder comes back enabled whether the question was asked, answered no or skipped.
    QVERIFY(host_.holderEnabled);
}

// An unreadable photo is refused before the size check: no question, no line, and OrderChanged
// stays false. A path that already has that format is not checked again.
void TstOrderTable::unreadablePhotoGetsNoLine()
{
    table_->Naroci("/p/b.jpg", 0);
    table_->setOrderChanged(false);
    host_.readable = false;
    WarnLowResolution = true;
    Formats[0].Resolution = "10x15";
    QVERIFY(!table_->Naroci("/p/gone.jpg", 0));
    QCOMPARE(host_.unreadable, QStringList({"/p/gone.jpg"}));
    // Would fail if the size check ran first, because WarnLowResolution is on and 10x15 is
    // required.
    QVERIFY(host_.questions.isEmpty()); // not asked as a small photo
    QCOMPARE(table_->LineCount(), 1);
    QVERIFY(!table_->OrderChanged());
    QVERIFY(host_.holderEnabled);
    // A pair already in the order is not measured again.
    QVERIFY(table_->Naroci("/p/b.jpg", 0));
    QCOMPARE(host_.unreadable.size(), 1);
}

// Odjavi(path, format) removes that photo's line of that format, ignoring case, and the remaining
// lines close up in order. Odjavi(path) removes every line of the photo. A photo is unticked only
// once it has no line left, and the markers refresh once per call even when nothing matched.
void TstOrderTable::odjavi()
{
    table_->Naroci("/p/a.jpg", 0);
    table_->Naroci("/p/b.jpg", 0);
    // Rows now hold a/10x15, b/10x15 and a/13x18.
    table_->Naroci("/p/a.jpg", 1);
    table_->setOrderChanged(false);

    table_->Odjavi("/p/a.jpg", "10X15");
    QCOMPARE(Paths(*table_), (QStringList{"/p/b.jpg", "/p/a.jpg"}));
    QCOMPARE(table_->TextMatrix(2, ColFormat), QString("13x18"));
    QCOMPARE(host_.refreshes, 1);
    QVERIFY(host_.unticked.isEmpty());
    QVERIFY(table_->OrderChanged());
    // What remains costs 0.25 + 1234.56 = 1234.81.
    QCOMPARE(OrderTotal, 1234.81);

    table_->Odjavi("/p/a.jpg");
    QCOMPARE(Paths(*table_), QStringList{"/p/b.jpg"});
    QCOMPARE(host_.unticked, QStringList{"/p/a.jpg"});

    table_->Odjavi("/p/b.jpg", "13x18"); // the photo's only line is another format
    QCOMPARE(Paths(*table_), QStringList{"/p/b.jpg"});
    QCOMPARE(host_.refreshes, 2);

    table_->setOrderChanged(false);
    const int captions = int(host_.captions.size());
    // An unknown path removes nothing, yet the order is still marked changed and the caption is
    // sent again.
    table_->Odjavi("/p/none.jpg");
    QCOMPARE(table_->ZapStev(), 2);
    QVERIFY(table_->OrderChanged());
    QCOMPARE(host_.captions.size(), captions + 1);

    table_->Odjavi("/p/b.jpg", "10x15");
    QCOMPARE(table_->ZapStev(), 1);
    QCOMPARE(host_.unticked.last(), QString("/p/b.jpg"));
}

// Format labels match as whole texts: "3x18" never finds the "13x18" line, and a part such as
// "x18" finds nothing. FindLine returns 0 (the header row) for no match.
void TstOrderTable::odjavi_exactLabels()
{
    table_->Naroci("/p/a.jpg", 2); // 3x18
    table_->Naroci("/p/a.jpg", 1); // 13x18
    QCOMPARE(table_->FindLine("/p/a.jpg", "3x18"), 1);
    QCOMPARE(table_->FindLine("/p/a.jpg", "13x18"), 2);
    QCOMPARE(table_->FindLine("/p/a.jpg", "x18"), 0);
    QVERIFY(!table_->OrderLineExists("/p/a.jpg", "18"));

    table_->Odjavi("/p/a.jpg", "13x18");
    QCOMPARE(table_->ZapStev(), 2);
    QCOMPARE(table_->TextMatrix(1, ColFormat), QString("3x18"));
    table_->Naroci("/p/a.jpg", 1);
    table_->Odjavi("/p/a.jpg", "3x18");
    QCOMPARE(table_->ZapStev(), 2);
    QCOMPARE(table_->TextMatrix(1, ColFormat), QString("13x18"));
}

// RemoveLine drops one grid row, refreshing the markers and unticking the photo when its last line
// goes. Row 0 and rows past the lines are ignored.
void TstOrderTable::removeLine()
{
    table_->Naroci("/p/a.jpg", 0);
    table_->Naroci("/p/a.jpg", 1);
    table_->Naroci("/p/b.jpg", 1);
    // Row 2 is a/13x18, so a keeps its 10x15 line and is not unticked.
    table_->RemoveLine(2);
    QCOMPARE(Paths(*table_), (QStringList{"/p/a.jpg", "/p/b.jpg"}));
    QCOMPARE(table_->TextMatrix(1, ColFormat), QString("10x15"));
    QCOMPARE(host_.refreshes, 1);
    table_->RemoveLine(1);
    QCOMPARE(host_.unticked, QStringList{"/p/a.jpg"});
    table_->RemoveLine(0); // header
    table_->RemoveLine(5); // empty row
    QCOMPARE(Paths(*table_), QStringList{"/p/b.jpg"});
}

// Only the unit price text decides whether a line changed. A hand-altered amount stays as it is,
// no caption is sent and false is returned.
void TstOrderTable::updateOrderPrices_unchanged()
{
    table_->Naroci("/p/a.jpg", 0);
    table_->Naroci("/p/b.jpg", 1);
    table_->SetTextMatrix(1, ColAmount, "9.99 EUR"); // only the price text is compared
    const int captions = int(host_.captions.size());
    QVERIFY(!table_->UpdateOrderPrices());
    QCOMPARE(table_->TextMatrix(1, ColAmount), QString("9.99 EUR"));
    QCOMPARE(host_.captions.size(), captions);
    QVERIFY(seams_->messages.isEmpty());
}

// A new price rewrites the unit price and amount of each line of that format: 4 x 0.50 = 2.00 and
// 2 x 0.50 = 1.00. The total becomes 2.00 + 1234.56 + 1.00 = 1237.56. A new currency rewrites
// every price text, even though the amounts are unchanged.
void TstOrderTable::updateOrderPrices_changed()
{
    table_->Naroci("/p/a.jpg", 0, 4);
    table_->Naroci("/p/b.jpg", 1);
    table_->Naroci("/p/c.jpg", 0, 2);
    Formats[0].Price = 0.5f;
    QVERIFY(table_->UpdateOrderPrices());
    QCOMPARE(table_->TextMatrix(1, ColUnitPrice), QString("0.50 EUR"));
    QCOMPARE(table_->TextMatrix(1, ColAmount), QString("2.00 EUR"));
    QCOMPARE(table_->TextMatrix(2, ColAmount), QString("1,234.56 EUR"));
    QCOMPARE(table_->TextMatrix(3, ColAmount), QString("1.00 EUR"));
    QCOMPARE(OrderTotal, 1237.56);

    // A new currency changes every price text.
    Currency = "SIT";
    QVERIFY(table_->UpdateOrderPrices());
    QCOMPARE(table_->TextMatrix(2, ColUnitPrice), QString("1,234.56 SIT"));
    QVERIFY(seams_->messages.isEmpty());
}

// Lines whose format left the list are removed with one information message each, and their photos
// are unticked when no line remains. The other lines are re-priced.
void TstOrderTable::updateOrderPrices_vanished()
{
    table_->Naroci("/p/a.jpg", 0);
    table_->Naroci("/p/b.jpg", 1);
    table_->Naroci("/p/c.jpg", 1);
    table_->Naroci("/p/d.jpg", 2);
    table_->Naroci("/p/e.jpg", 1);
    Formats.remove(1);            // 13x18 leaves the price list
    // After the removal, index 1 is 3x18, so d's line becomes 11.00 and the total 0.25 + 11.00 =
    // 11.25.
    Formats[1].Price = 11.f;      // 3x18 changes its price
    QVERIFY(table_->UpdateOrderPrices());
    QCOMPARE(seams_->messages.size(), 3);
    for (const RecordedMessage& m : seams_->messages)
        QCOMPARE(m.icon, MsgIcon::Information);
    QCOMPARE(Paths(*table_), (QStringList{"/p/a.jpg", "/p/d.jpg"}));
    QCOMPARE(table_->ZapStev(), 3);
    QCOMPARE(table_->TextMatrix(2, ColAmount), QString("11.00 EUR"));
    QCOMPARE(host_.unticked, (QStringList{"/p/b.jpg", "/p/c.jpg", "/p/e.jpg"}));
    QCOMPARE(OrderTotal, 11.25);
}

void TstOrderTable::updateOrderPrices_oneCommand_data()
{
    QTest::addColumn<bool>("keepOne");   // each photo also has a line of a format that stays
    QTest::addColumn<bool>("newPrice");  // the format that stays changes its price
    QTest::newRow("every line withdrawn") << false << false;
    QTest::newRow("one line of each photo withdrawn") << true << false;
    QTest::newRow("withdrawn and re-priced") << true << true;
}

// A withdrawn format used by many lines: one message per removed line, but
// the lines close up, the grid hears of it and the total is summed once.
void TstOrderTable::updateOrderPrices_oneCommand()
{
    QFETCH(bool, keepOne);
    QFETCH(bool, newPrice);
    // Forty photos, each with a 13x18 line and, when keepOne is set, a 10x15 line before it.
    constexpr int Photos = 40;
    for (int i = 0; i < Photos; ++i) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(i);
        if (keepOne)
            QVERIFY(table_->AppendLine(path, 0));
        QVERIFY(table_->AppendLine(path, 1));
    }
    // Computes the total once before the spies connect, so only UpdateOrderPrices' own signals are
    // counted.
    table_->NovaVrednost();
    Formats.remove(1);
    if (newPrice)
        Formats[0].Price = 0.5f;
    int linesChanged = 0;
    int totals = 0;
    // Lambdas capture the locals by reference; they stay valid because the table is deleted in
    // cleanup, after this function has returned.
    connect(table_, &OrderTable::linesChanged, this, [&] { ++linesChanged; });
    connect(table_, &OrderTable::totalChanged, this, [&] { ++totals; });
    // Clears records left by the appends so the counts below belong to the update alone.
    host_.unticked.clear();
    host_.refreshes = 0;

    QVERIFY(table_->UpdateOrderPrices());
    QCOMPARE(seams_->messages.size(), Photos);
    for (const RecordedMessage& m : seams_->messages)
        QCOMPARE(m.icon, MsgIcon::Information);
    QCOMPARE(linesChanged, 1);
    QCOMPARE(totals, 1);
    QCOMPARE(table_->LineCount(), keepOne ? Photos : 0);
    QCOMPARE(host_.unticked.size(), keepOne ? 0 : Photos);
    // Markers refresh once when lines remain; when the order empties, unticking every photo takes
    // their place.
    QCOMPARE(host_.refreshes, keepOne ? 1 : 0);
    for (int row = 1; row < table_->ZapStev(); ++row) {
        // Removed lines close up, leaving photo r - 1 in row r with its 10x15 line.
        QCOMPARE(table_->TextMatrix(row, ColPath), QStringLiteral("/p/%1.jpg").arg(row - 1));
        QCOMPARE(table_->TextMatrix(row, ColFormat), QStringLiteral("10x15"));
        QCOMPARE(table_->TextMatrix(row, ColAmount), newPrice ? QStringLiteral("0.50 EUR") : QStringLiteral("0.25 EUR"));
    }
    // With keepOne, the total is 40 x 0.50 = 20 or 40 x 0.25 = 10; with no lines left it is 0.
    QCOMPARE(OrderTotal, keepOne ? Photos * (newPrice ? 0.5 : 0.25) : 0.0);
    QVERIFY(table_->OrderChanged());
    QCOMPARE(table_->RowCount(), MinOrderRows);
}

// MoneyText writes two decimals in the default locale's grouping and decimal marks, then a space
// and the currency. -0.001 rounds to "0.00" with no minus sign. cs_CZ groups with a no-break space
// and fr_FR with a narrow no-break space.
void TstOrderTable::moneyText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US") << "en_US" << 1234.5 << "1,234.50 EUR";
    QTest::newRow("en_US small") << "en_US" << 12.5 << "12.50 EUR";
    QTest::newRow("en_US zero") << "en_US" << 0.0 << "0.00 EUR";
    QTest::newRow("en_US tiny negative") << "en_US" << -0.001 << "0.00 EUR";
    QTest::newRow("en_US million") << "en_US" << 1234567.891 << "1,234,567.89 EUR";
    QTest::newRow("de_DE") << "de_DE" << 1234.5 << "1.234,50 EUR";
    QTest::newRow("sl_SI") << "sl_SI" << 12.5 << "12,50 EUR";
    QTest::newRow("cs_CZ") << "cs_CZ" << 1234.5 << Nbsp("1_234,50 EUR");
    QTest::newRow("fr_FR") << "fr_FR" << 1234.5 << Nbsp("1~234,50 EUR");
}

void TstOrderTable::moneyText()
{
    QFETCH(QString, locale);
    QFETCH(double, amount);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(MoneyText(amount), text);
    // The text reads back as the amount rounded to two decimals, so 1234567.891 reads as
    // 1234567.89.
    QCOMPARE(ReadMoney(MoneyText(amount)).value_or(-1), QString::number(amount, 'f', 2).toDouble());
}

// A value of -1 means ReadMoney must return no value. Grouping marks are optional and no-break
// spaces count as grouping, but an ordinary space ends the number, so "12 345,00" reads as 12 in
// fr_FR. A text that starts with a group mark, or has no digits, is unreadable.
void TstOrderTable::readMoney_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // -1: unreadable
    QTest::newRow("en grouped") << "en_US" << "1,234.56 EUR" << 1234.56;
    QTest::newRow("en plain") << "en_US" << "1234.56" << 1234.56;
    QTest::newRow("de grouped") << "de_DE" << "1.234,56 EUR" << 1234.56;
    QTest::newRow("de editor form") << "de_DE" << "1234,56 EUR" << 1234.56;
    QTest::newRow("cs nbsp") << "cs_CZ" << Nbsp("1_234,56 Kč") << 1234.56;
    QTest::newRow("cs narrow nbsp") << "cs_CZ" << Nbsp("1~234,56 Kč") << 1234.56;
    QTest::newRow("fr narrow nbsp") << "fr_FR" << Nbsp("12~345~678,9 EUR") << 12345678.9;
    QTest::newRow("fr nbsp") << "fr_FR" << Nbsp("1_000,00 EUR") << 1000.0;
    QTest::newRow("blank ends it") << "fr_FR" << "12 345,00 EUR" << 12.0;
    QTest::newRow("negative") << "en_US" << "-3.50 EUR" << -3.5;
    QTest::newRow("no decimals") << "en_US" << "7 EUR" << 7.0;
    QTest::newRow("word") << "en_US" << "EUR" << -1.0;
    QTest::newRow("empty") << "en_US" << "" << -1.0;
    QTest::newRow("leading group mark") << "en_US" << ",5" << -1.0;
}

void TstOrderTable::readMoney()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));
    const std::optional<double> read = ReadMoney(text);
    if (value == -1)
        QVERIFY(!read);
    else
        QCOMPARE(read.value_or(-1), value);
}

void TstOrderTable::total_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
    QTest::newRow("cs_CZ") << "cs_CZ";
    QTest::newRow("fr_FR") << "fr_FR";
}

void TstOrderTable::total()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    table_->Naroci("/p/a.jpg", 1); // 1,234.56
    table_->Naroci("/p/b.jpg", 2); // 10.00
    table_->Naroci("/p/c.jpg", 0);
    table_->SetTextMatrix(3, ColAmount, "garbage"); // counts as nothing
    table_->NovaVrednost();
    QCOMPARE(OrderTotal, 1244.56);
    QCOMPARE(table_->TotalSit(), 2489.12);
}

void TstOrderTable::totalCaption_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("caption");
    QTest::newRow("de_DE") << "de_DE" << "12,50 EUR   (2.995,50 SIT)";
    QTest::newRow("en_US") << "en_US" << "12.50 EUR   (2,995.50 SIT)";
    QTest::newRow("cs_CZ") << "cs_CZ" << Nbsp("12,50 EUR   (2_995,50 SIT)");
}

// With EuroRate 239.64, 12.50 EUR is 12.5 x 239.64 = 2995.50 SIT. The caption Naroci sends equals
// what TotalCaption builds from those two numbers.
void TstOrderTable::totalCaption()
{
    QFETCH(QString, locale);
    QFETCH(QString, caption);
    QLocale::setDefault(QLocale(locale));
    EuroRate = 239.64f;
    Formats[0].Price = 12.5f;
    table_->Naroci("/p/a.jpg", 0);
    QCOMPARE(host_.captions.last(), caption);
    QCOMPARE(TotalCaption(12.5, 12.5 * 239.64), caption);
}

// The second group of locales writes non-Latin digits by default, so reading money cannot assume
// ASCII digits.
void TstOrderTable::moneyInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* name : {"en_US", "de_DE", "sl_SI", "cs_CZ", "fr_FR", // Latin digits
                             "ar_EG", "ar_SA", "fa_IR", "ps_AF", "bn_BD", "mr_IN", "my_MM"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every amount the program writes reads back as the same amount, whatever
// digits the locale writes: the total, a copies commit, the send button's
// test and sorting all read them.
void TstOrderTable::moneyInEveryLocale()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    // Each amount is read back three ways: as MoneyText writes it, as the first number of a
    // caption, and in the ungrouped form the editor writes.
    for (double amount : {0.0, 0.25, 12.5, 1234.56, 1234567.89}) {
        QCOMPARE(ReadMoney(MoneyText(amount)).value_or(-1), amount);
        QCOMPARE(ReadMoney(TotalCaption(amount, amount * 2)).value_or(-1), amount);
        // The editor writes amounts without grouping.
        QLocale plain;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        QCOMPARE(ReadMoney(plain.toString(amount, 'f', 2) + " EUR").value_or(-1), amount);
    }
    table_->Naroci("/p/a.jpg", 1, 2); // 2 x 1,234.56
    table_->Naroci("/p/b.jpg", 0, 1); // 0.25
    // 2 x 1234.56 + 0.25 = 2469.37, and the caption's first number reads back as that total.
    QCOMPARE(OrderTotal, 2469.37);
    QCOMPARE(ReadMoney(host_.captions.last()).value_or(-1), 2469.37);
    // Three copies make 3 x 1234.56 = 3703.68, so the total becomes 3703.93.
    QCOMPARE(int(table_->CommitCopies(1, "3")), int(OrderTable::CopiesCommit::Changed));
    QCOMPARE(ReadMoney(table_->TextMatrix(1, ColAmount)).value_or(-1), 3703.68);
    QCOMPARE(OrderTotal, 3703.93);
    // Sorting by amount reads the locale's digits as values, which puts b (0.25) first.
    QVERIFY(table_->SortByColumn(ColAmount, true));
    QCOMPARE(Paths(*table_), (QStringList{"/p/b.jpg", "/p/a.jpg"}));
}

void TstOrderTable::commitCopies_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("amount");
    const int changed = int(OrderTable::CopiesCommit::Changed);
    const int unchanged = int(OrderTable::CopiesCommit::Unchanged);
    const int notALine = int(OrderTable::CopiesCommit::NotALine);
    QTest::newRow("7") << 1 << "7" << changed << "7" << "8,641.92 EUR";
    QTest::newRow("007") << 1 << "007" << changed << "7" << "8,641.92 EUR";
    QTest::newRow("1") << 1 << "1" << changed << "1" << "1,234.56 EUR";
    QTest::newRow("same") << 1 << "2" << unchanged << "2" << "2,469.12 EUR";
    QTest::newRow("zero") << 1 << "0" << unchanged << "2" << "2,469.12 EUR";
    QTest::newRow("empty") << 1 << "" << unchanged << "2" << "2,469.12 EUR";
    QTest::newRow("letters") << 1 << "abc" << unchanged << "2" << "2,469.12 EUR";
    QTest::newRow("above max") << 1 << "9999999999" << changed << "32767" << "40,452,827.52 EUR";
    QTest::newRow("header") << 0 << "5" << notALine << "2" << "2,469.12 EUR";
    QTest::newRow("empty row") << 2 << "5" << notALine << "2" << "2,469.12 EUR";
}

void TstOrderTable::commitCopies()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(QString, copies);
    QFETCH(QString, amount);
    table_->Naroci("/p/a.jpg", 1, 2);
    // Cleared so OrderChanged below reflects the commit alone.
    table_->setOrderChanged(false);
    QCOMPARE(int(table_->CommitCopies(row, typed)), result);
    QCOMPARE(table_->TextMatrix(1, ColCopies), copies);
    QCOMPARE(table_->TextMatrix(1, ColAmount), amount);
    const bool changed = result == int(OrderTable::CopiesCommit::Changed);
    QCOMPARE(table_->OrderChanged(), changed);
    // With one line, the caption's EUR total equals that line's amount and the SIT part doubles
    // it, whether or not the commit changed anything.
    QCOMPARE(host_.captions.last(), TotalCaption(*ReadMoney(amount), *ReadMoney(amount) * 2));
}

// Path sorting ignores case, and format sorting compares label text ("10x15" < "13x18" < "3x18").
// Copies, unit price and amount compare by value: copies 1 < 9 < 10, and amounts 2.25 < 100.00 <
// 1,234.56.
void TstOrderTable::sort_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    // Lines: b.jpg 3x18 x10 (100.00), A.jpg 10x15 x9 (2.25), c.jpg 13x18 x1 (1,234.56)
    QTest::newRow("path asc, no case") << ColPath << true << QStringList{"/p/A.jpg", "/p/b.jpg", "/p/c.jpg"};
    QTest::newRow("path desc") << ColPath << false << QStringList{"/p/c.jpg", "/p/b.jpg", "/p/A.jpg"};
    QTest::newRow("format asc") << ColFormat << true << QStringList{"/p/A.jpg", "/p/c.jpg", "/p/b.jpg"};
    QTest::newRow("copies asc") << ColCopies << true << QStringList{"/p/c.jpg", "/p/A.jpg", "/p/b.jpg"};
    QTest::newRow("copies desc") << ColCopies << false << QStringList{"/p/b.jpg", "/p/A.jpg", "/p/c.jpg"};
    QTest::newRow("unit price asc") << ColUnitPrice << true << QStringList{"/p/A.jpg", "/p/b.jpg", "/p/c.jpg"};
    QTest::newRow("amount asc") << ColAmount << true << QStringList{"/p/A.jpg", "/p/b.jpg", "/p/c.jpg"};
    QTest::newRow("amount desc") << ColAmount << false << QStringList{"/p/c.jpg", "/p/b.jpg", "/p/A.jpg"};
}

void TstOrderTable::sort()
{
    QFETCH(int, col);
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    QLocale::setDefault(QLocale("de_DE")); // "1.234,56" and "100,00" must compare by value
    table_->Naroci("/p/b.jpg", 2, 10);
    table_->Naroci("/p/A.jpg", 0, 9);
    table_->Naroci("/p/c.jpg", 1, 1);
    // Each sortable column returns true; sort_keepsCells shows the columns that refuse.
    QVERIFY(table_->SortByColumn(col, ascending));
    QCOMPARE(Paths(*table_), order);
}

// Sorting moves whole lines, crop and amount included, and does not mark the order changed. Rows
// past the lines stay empty, and the crop mark and crop columns refuse to sort.
void TstOrderTable::sort_keepsCells()
{
    table_->Naroci("/p/b.jpg", 0, 1, "1,1,1,1");
    table_->Naroci("/p/a.jpg", 1, 2, "2,2,2,2");
    const OrderLine a = table_->Line(2);
    const OrderLine b = table_->Line(1);
    table_->setOrderChanged(false);
    QVERIFY(table_->SortByColumn(ColFileName, true));
    QVERIFY(!table_->OrderChanged());
    const OrderLine first = table_->Line(1);
    const OrderLine second = table_->Line(2);
    QCOMPARE(first.path, a.path);
    QCOMPARE(first.crop, a.crop);
    QCOMPARE(first.amount, a.amount);
    QCOMPARE(second.crop, b.crop);
    QCOMPARE(table_->TextMatrix(3, ColPath), QString());
    QVERIFY(!table_->SortByColumn(ColCropMark, true));
    QVERIFY(!table_->SortByColumn(ColCrop, true));
}

// Fills the order to MaxOrderLines lines, which is ZapStev() of MaxOrderLines + 1 with one more
// grid row. Further new lines are refused by Naroci and AppendLine alike, with nothing marked
// changed. Naroci still returns true for a photo that already has a line, because its result says
// whether the photo is in the order. Removing one line makes room again, and the new line takes
// the last row.
void TstOrderTable::lineLimit()
{
    for (int i = 1; i < MaxOrderLines; ++i)
        QVERIFY(table_->AppendLine(QString("/p/%1.jpg").arg(i), 0));
    QCOMPARE(table_->ZapStev(), MaxOrderLines);
    QVERIFY(table_->Naroci("/p/last.jpg", 0));
    QCOMPARE(table_->ZapStev(), MaxOrderLines + 1);
    QCOMPARE(table_->RowCount(), MaxOrderLines + 2);
    // Every line is 10x15 at 0.25, so the total is MaxOrderLines x 0.25.
    QCOMPARE(OrderTotal, MaxOrderLines * 0.25);

    table_->setOrderChanged(false);
    QVERIFY(!table_->Naroci("/p/beyond.jpg", 0));
    QVERIFY(table_->Naroci("/p/last.jpg", 1) == true); // refused, but the photo has its other line
    QVERIFY(!table_->AppendLine("/p/beyond.jpg", 0));
    QCOMPARE(table_->ZapStev(), MaxOrderLines + 1);
    QVERIFY(!table_->OrderChanged());
    QVERIFY(host_.holderEnabled);

    table_->Odjavi("/p/last.jpg");
    QVERIFY(table_->Naroci("/p/beyond.jpg", 0));
    QCOMPARE(table_->TextMatrix(MaxOrderLines, ColPath), QString("/p/beyond.jpg"));
}

void TstOrderTable::openedLinesInOneGo()
{
    // Four lines of two photos: each added line has its event point, the
    // grid and the total hear of them once.
    const QByteArray text = "0001.jpg; 10x15; 1; ; \r\n0002.jpg; 10x15; 2; ; \r\n"
                            "0001.jpg; 13x18; 1; 0,0,15,15; \r\n0002.jpg; 13x18; 3; ; \r\n";
    // Real photos: a crop is kept only inside a photo that can be measured.
    QTemporaryDir dir;
    // Names in the order text are read relative to this folder, ending in '/'.
    const QString t = dir.path() + u'/';
    QImage photo(8, 6, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    QVERIFY(photo.save(t + "0001.jpg", "JPG") && photo.save(t + "0002.jpg", "JPG"));
    QSignalSpy lines(table_, &OrderTable::linesChanged);
    // Each text line holds name, format, copies and crop, separated by "; " and ending in CRLF.
    QVERIFY(ReadOrderText(text, t, *table_));
    QCOMPARE(Paths(*table_), (QStringList{t + "0001.jpg", t + "0002.jpg", t + "0001.jpg", t + "0002.jpg"}));
    QCOMPARE(table_->TextMatrix(3, ColCrop), QString("0,0,15,15"));
    QCOMPARE(host_.events.size(), 4);
    // The fourth event saw ZapStev() at 5, so each added line had its own event point after being
    // counted.
    QCOMPARE(host_.events[3].zapStev, 5);
    QCOMPARE(lines.count(), 1);
    QCOMPARE(host_.captions.size(), 1);
    // 0.25 + 2 x 0.25 + 1234.56 + 3 x 1234.56 = 4938.99.
    QCOMPARE(OrderTotal, 4938.99);
    // One marker per format used, shown in format order, not one per line.
    QCOMPARE(host_.markersShown, QList<int>({0, 1}));
}

void TstOrderTable::indexFollowsEveryChange()
{
    // After every kind of change the lookups find what a scan finds.
    const QStringList photos = {"/p/a.jpg", "/p/./a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/none.jpg"};
    // Rebuilds by a plain scan what the table's lookups should answer: the first row of each photo
    // under SamePath, every row of a given photo, and the first row whose format label matches.
    // Each step then compares the table's answers to the scan.
    auto check = [&](const char* step) {
        QList<int> firsts;
        for (int row = 1; row < table_->ZapStev(); ++row) {
            bool first = true;
            for (int earlier = 1; earlier < row && first; ++earlier)
                first = !SamePath(table_->TextMatrix(earlier, ColPath), table_->TextMatrix(row, ColPath));
            if (first)
                firsts << row;
        }
        QVERIFY2(table_->FirstLines() == firsts, step);
        for (const QString& path : photos) {
            QList<int> rows;
            for (int row = 1; row < table_->ZapStev(); ++row)
                if (SamePath(table_->TextMatrix(row, ColPath), path))
                    rows << row;
            QVERIFY2(table_->LinesOf(path) == rows, step);
            QVERIFY2(table_->PhotoHasLine(path) == !rows.isEmpty(), step);
            for (const FormatInfo& f : Formats) {
                int found = 0;
                for (int row : rows)
                    if (!found && table_->TextMatrix(row, ColFormat) == f.Label)
                        found = row;
                // FindLine gets the upper-cased label, so the lookup must ignore case the way
                // Odjavi does.
                QVERIFY2(table_->FindLine(path, f.Label.toUpper()) == found, step);
            }
        }
    };
    table_->Naroci("/p/a.jpg", 0);
    table_->Naroci("/p/b.jpg", 0);
    table_->Naroci("/p/./a.jpg", 1);
    table_->Naroci("/p/c.jpg", 2);
    table_->Naroci("/p/b.jpg", 1);
    check("added");
    table_->Odjavi("/p/a.jpg", "10x15");
    check("removed");
    table_->SortByColumn(ColFormat, false);
    check("sorted");
    // Rewrites a path cell directly, so the lookups must follow edits made through SetTextMatrix
    // too.
    table_->SetTextMatrix(table_->FindLine("/p/b.jpg", "13x18"), ColPath, "/p/c.jpg");
    check("photo replaced");
    table_->RemoveLine(1);
    check("line removed");
    table_->Naroci("/p/a.jpg", 2);
    check("added after removal");
    // The repeated path and the empty format check that removing several photos at once handles
    // duplicates.
    table_->OdjaviAll({"/p/b.jpg", "/p/c.jpg", "/p/b.jpg"}, QString());
    check("several removed");
    table_->InitOrderGrid();
    check("emptied");
    table_->Naroci("/p/c.jpg", 0);
    check("added after emptying");
}

// The 60 x 40 photo is 900 x 600 twips, 15 twips a pixel. A crop is x,y,width,height. Parts past
// an edge are cut, so 0,15,900,600 becomes 0,15,900,585. A negative start moves to 0 and shrinks
// the size by the same amount, so -30,-30,300,300 becomes 0,0,270,270. Numbers too large to parse
// clamp to the edge. A crop with nothing inside the photo, or on a file that is not an image, is
// dropped.
void TstOrderTable::orderTextCropsInsideThePhoto_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("crop");
    QTest::addColumn<QString>("kept"); // the photo is 60 x 40 pixels: 900 x 600 twips
    QTest::newRow("inside, kept as written") << "a.jpg" << "150,150,600,300" << "150,150,600,300";
    QTest::newRow("whole photo") << "a.jpg" << "0,0,900,600" << "0,0,900,600";
    QTest::newRow("blank") << "a.jpg" << "" << "";
    QTest::newRow("number past any integer") << "a.jpg" << "0,0,99999999999999999999,1" << "0,0,900,1";
    QTest::newRow("past the bottom") << "a.jpg" << "0,15,900,600" << "0,15,900,585";
    QTest::newRow("before the corner") << "a.jpg" << "-30,-30,300,300" << "0,0,270,270";
    QTest::newRow("huge negative") << "a.jpg" << "-99999999999999999999,0,15,15" << "";
    QTest::newRow("wholly outside") << "a.jpg" << "1200,0,15,15" << "";
    QTest::newRow("photo that cannot be measured") << "b.jpg" << "0,0,30,30" << "";
}

// A crop read from a saved order is brought inside its photo before the
// program computes anything with it; a crop with nothing inside is none.
void TstOrderTable::orderTextCropsInsideThePhoto()
{
    QFETCH(QString, name);
    QFETCH(QString, crop);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QImage photo(60, 40, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    QVERIFY(photo.save(folder + "a.jpg", "JPG"));
    // b.jpg exists but holds text, so it cannot be measured.
    WriteFile(folder + "b.jpg", "not a picture");
    const QByteArray text = (name + "; 10x15; 1; " + crop + "; \r\n").toLatin1();
    QVERIFY(ReadOrderText(text, folder, *table_));
    QCOMPARE(table_->ZapStev(), 2);
    QCOMPARE(table_->Line(1).crop, kept);
}

void TstOrderTable::openedPhotoMeasuredOnce()
{
    // A photo that several lines name is measured for its first line only:
    // gone after it, it still gets its second line without a question.
    QTemporaryDir dir;
    QImage image(QSize(20, 30), QImage::Format_RGB32);
    image.fill(Qt::gray);
    QVERIFY(image.save(dir.filePath("0001.jpg"), "JPEG"));
    // Any PhotoReadable call would be refused and logged, so the empty unreadable list shows that
    // neither line went through that check.
    host_.readable = false;
    // Deletes the photo after the first line's event point, before the second line is read.
    host_.onEvents = [&] { QFile::remove(dir.filePath("0001.jpg")); };
    QVERIFY(ReadOrderText("0001.jpg; 10x15; 1; ; \r\n0001.jpg; 13x18; 1; ; \r\n", dir.path() + "/", *table_));
    QCOMPARE(table_->LineCount(), 2);
    QVERIFY(host_.unreadable.isEmpty());
}

// Each left-out format and name is told once, in the order first met and
// as first spelt, however many lines name it.
void TstOrderTable::orderTextLeftOutOnceEach()
{
    // The folder "/nowhere/" holds none of these photos. Unknown formats are reported in their
    // first spelling ("9X13" later repeats as "9x13"). Of the names, only the two leaving the
    // folder are reported, and "../A.JPG" counts as the same as "../a.jpg".
    QByteArray text = "0001.jpg; 50x70; 1; ; \r\n"
                      "../a.jpg; 10x15; 1; ; \r\n"
                      "0002.jpg; 9X13; 1; ; \r\n"
                      "0003.jpg; 50X70; 1; ; \r\n"
                      "../A.JPG; 10x15; 1; ; \r\n"
                      "sub/b.jpg; 13x18; 1; ; \r\n"
                      "0004.jpg; 9x13; 1; ; \r\n"
                      "0005.jpg; \x8A\x9A; 1; ; \r\n" // "Šš"
                      "0006.jpg; \x9A\x8A; 1; ; \r\n";
    QStringList formats{"50x70", "9X13", QString::fromUtf8("Šš")};
    // 3000 more unknown labels, each met twice in different case, check that the duplicate check
    // holds at scale and keeps the first spelling.
    for (int i = 0; i < 3000; ++i) {
        const QByteArray label = "F" + QByteArray::number(i);
        text += "0001.jpg; " + label + "; 1; ; \r\n0002.jpg; " + label.toLower() + "; 1; ; \r\n";
        formats << QString::fromLatin1(label);
    }
    OrderTextLeftOut leftOut;
    QVERIFY(ReadOrderText(text, "/nowhere/", *table_, &leftOut));
    QCOMPARE(leftOut.formats, formats);
    QCOMPARE(leftOut.names, (QStringList{"../a.jpg", "sub/b.jpg"}));
    QCOMPARE(table_->LineCount(), 0);
}

// TextsOnce keeps each text only the first time it is added, in its first spelling.
// Case-insensitive, the three sigmas are one text, and "SS" equals "ss" while "ẞ" equals "ß", but
// "ß" differs from "ss". Letters past 16 bits fold as whole characters, and the empty text is kept
// once like any other.
void TstOrderTable::textsOnce_data()
{
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("first spelling stays") << false << QStringList{"10x15", "10X15", "9x13", "10x15"}
                                          << QStringList{"10x15", "9x13"};
    QTest::newRow("exact: two photos") << true << QStringList{"A.jpg", "a.jpg", "A.jpg"}
                                       << QStringList{"A.jpg", "a.jpg"};
    QTest::newRow("Central European letters")
        << false << QString::fromUtf8("Šola|šOLA|Čaj|ČAJ|čaj").split(u'|') << QString::fromUtf8("Šola|Čaj").split(u'|');
    QTest::newRow("three sigmas are one") << false << QString::fromUtf8("ΣΑ|σα|ςα").split(u'|')
                                          << QStringList{QString::fromUtf8("ΣΑ")};
    QTest::newRow("sharp s is no ss") << false << QString::fromUtf8("ß|ss|SS|ẞ").split(u'|')
                                      << QString::fromUtf8("ß|ss").split(u'|');
    QTest::newRow("beyond 16 bits") << false << QString::fromUtf8("𐐀x|𐐨X|𐐨").split(u'|')
                                    << QString::fromUtf8("𐐀x|𐐨").split(u'|');
    QTest::newRow("the empty text once") << false << QStringList{"", "", "a"} << QStringList{"", "a"};
}

void TstOrderTable::textsOnce()
{
    QFETCH(bool, exact);
    QFETCH(QStringList, added);
    QFETCH(QStringList, kept);
    TextsOnce once(exact ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QStringList appended;
    for (const QString& text : added)
        if (once.add(text))
            appended << text;
    // add must return true exactly for the texts that texts() keeps, in the same order.
    QCOMPARE(once.texts(), kept);
    QCOMPARE(appended, kept);
}

// Two texts are one exactly when QString::compare finds them the same.
void TstOrderTable::textsOnceAsCompareSays()
{
    // The pool adds lone surrogates and a null QString to the letters, so the comparison is also
    // checked on broken and empty input.
    const QStringList pool = QString::fromUtf8("a|A|ǅ|Ǆ|ǆ|ß|ss|ẞ|K|k|K|İ|i|ı|I|Σ|σ|ς|𐐀|𐐨|10x15|10X15|Ž|ž|ÿ|Ÿ").split(u'|')
        + QStringList{QString(QChar(0xD801)), QString(QChar(0xDC00)), QString()};
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const QString& a : pool)
            for (const QString& b : pool) {
                TextsOnce once(cs);
                QVERIFY(once.add(a));
                // A fresh set per pair: the second add succeeds exactly when QString::compare with
                // the same case rule finds the texts different, so adding a text twice always
                // fails.
                QVERIFY2(once.add(b) == (a.compare(b, cs) != 0),
                         qPrintable(QStringLiteral("%1 / %2 (%3)").arg(a, b).arg(int(cs))));
            }
}

// Generates main, which runs every slot above with a Qt application object in place.
QTEST_MAIN(TstOrderTable)
#include "tst_ordertable.moc"
