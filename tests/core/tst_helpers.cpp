/*
 * Qt Test cases for the program's helper functions: splitting text into fields, path parts,
 * counting matches, filtering keys, range checks, opening links and documents, editing a grid cell
 * in place, dragging a window, keeping a window on top, waiting and font choice. init gives each
 * test fresh globals and a new TestSeams, which cleanup deletes. The tests set what the seams
 * report, such as openSucceeds or a clock, and read back what the helpers opened or said through
 * seams_->opened and seams_->messages. Data-driven tests pair each _data row table with the
 * function that fetches its columns.
 */
#include "globals.h"
#include "helpers.h"
#include "testsupport.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>

class TstHelpers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        ResetGlobals();
        // A new TestSeams for each test and each data row means records of opened targets and
        // shown messages start empty.
        seams_ = new TestSeams;
    }
    void cleanup() { delete seams_; }
    void getField_data();
    void getField();
    void pathParts_data();
    void pathParts();
    void countOccurrences_data();
    void countOccurrences();
    void filterKey_data();
    void filterKey();
    void inRange_data();
    void inRange();
    void shellOpen_data();
    void shellOpen();
    void openOrSay_data();
    void openOrSay();
    void editKeyDown();
    void showCellEditor_data();
    void showCellEditor();
    void dragWindowWithoutSystemMove();
    void setTopMostKeepsGeometry();
    void delay();
    void windowFacesHaveTheirMetrics_data();
    void windowFacesHaveTheirMetrics();

private:
    // Owned by the test: made in init, deleted in cleanup, and replaced by delay, which keeps this
    // pointer on the object cleanup must delete.
    TestSeams* seams_ = nullptr;
};

void TstHelpers::getField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("piece");
    // Fields count from 1. Zero, a negative or a too-high number gives "". A text without the
    // delimiter gives "" even for field 1.
    QTest::newRow("a|b|c 1") << "a|b|c" << "|" << 1 << "a";
    QTest::newRow("a|b|c 2") << "a|b|c" << "|" << 2 << "b";
    QTest::newRow("a|b|c 3") << "a|b|c" << "|" << 3 << "c";
    QTest::newRow("a|b|c 4") << "a|b|c" << "|" << 4 << "";
    QTest::newRow("a|b|c 0") << "a|b|c" << "|" << 0 << "";
    QTest::newRow("a|b|c -1") << "a|b|c" << "|" << -1 << "";
    QTest::newRow("no delimiter 1") << "abc" << "|" << 1 << "";
    QTest::newRow("no delimiter 2") << "abc" << "|" << 2 << "";
    QTest::newRow("empty text") << "" << "|" << 1 << "";
    QTest::newRow("path|0| 1") << "C:\\Photos\\a.jpg|0|" << "|" << 1 << "C:\\Photos\\a.jpg";
    QTest::newRow("path|0| 2") << "C:\\Photos\\a.jpg|0|" << "|" << 2 << "0";
    QTest::newRow("path|0| 3") << "C:\\Photos\\a.jpg|0|" << "|" << 3 << "";
    // A delimiter in the first position does not split: "|a|b" gives "|a" then "b", while "|a"
    // gives nothing.
    QTest::newRow("|a|b 1") << "|a|b" << "|" << 1 << "|a";
    QTest::newRow("|a|b 2") << "|a|b" << "|" << 2 << "b";
    QTest::newRow("|a 1") << "|a" << "|" << 1 << "";
    QTest::newRow("|a 2") << "|a" << "|" << 2 << "";
    QTest::newRow("a||c 2") << "a||c" << "|" << 2 << "";
    QTest::newRow("a||c 3") << "a||c" << "|" << 3 << "c";
    QTest::newRow("blank|b 1") << " |b" << "|" << 1 << " ";
    QTest::newRow("blank|b 2") << " |b" << "|" << 2 << "b";
    // Fields are not trimmed, and the delimiter matches letters without regard to case, so "x"
    // splits "10X15" into "10" and "15".
    QTest::newRow("not trimmed") << "a| b |c" << "|" << 2 << " b ";
    QTest::newRow("label X on x") << "10X15" << "x" << 1 << "10";
    QTest::newRow("label X on x 2") << "10X15" << "x" << 2 << "15";
    QTest::newRow("label x on X") << "13x18" << "X" << 2 << "18";
    QTest::newRow("CR LF 1") << "one\r\ntwo\r\nthree" << "\r\n" << 1 << "one";
    QTest::newRow("CR LF 2") << "one\r\ntwo\r\nthree" << "\r\n" << 2 << "\ntwo";
    QTest::newRow("CR LF 3") << "one\r\ntwo\r\nthree" << "\r\n" << 3 << "\nthree";
    QTest::newRow("CR LF 4") << "one\r\ntwo\r\nthree" << "\r\n" << 4 << "";
    // Here the delimiter occurs twice, at positions 1 and 2, which overlap: field 2 is empty and
    // field 3 is "ab".
    QTest::newRow("overlapping delimiter") << "xaaab" << "aa" << 2 << "";
    QTest::newRow("overlapping delimiter 3") << "xaaab" << "aa" << 3 << "ab";
    QTest::newRow("empty delimiter") << "abc" << "" << 1 << "";
}

void TstHelpers::getField()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, n);
    QFETCH(QString, piece);
    QCOMPARE(GetField(text, delimiter, int16_t(n)), piece);
}

void TstHelpers::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    // The folder keeps its trailing separator, and either slash counts, so "C:/Photos\sub/img.jpg"
    // splits at its last '/'. A path ending in a separator has an empty file name.
    QTest::newRow("full path") << "C:\\Photos\\img 1.jpg" << "img 1.jpg" << "C:\\Photos\\";
    QTest::newRow("unix path") << "/home/ana/img.jpg" << "img.jpg" << "/home/ana/";
    QTest::newRow("mixed") << "C:/Photos\\sub/img.jpg" << "img.jpg" << "C:/Photos\\sub/";
    QTest::newRow("bare name") << "img.jpg" << "img.jpg" << "";
    QTest::newRow("folder path") << "C:\\Photos\\" << "" << "C:\\Photos\\";
    QTest::newRow("root and name") << "\\img.jpg" << "img.jpg" << "\\";
    QTest::newRow("empty") << "" << "" << "";
}

void TstHelpers::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QCOMPARE(FileNamePart(path), file);
    QCOMPARE(FolderPart(path), folder);
}

void TstHelpers::countOccurrences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("compare");
    QTest::addColumn<int>("count");
    // Overlapping matches are counted, so "aaa" holds "aa" twice. compare 0 matches case exactly,
    // 1 ignores it, and an empty search string counts 0.
    QTest::newRow("overlapping") << "aaa" << "aa" << 0 << 2;
    QTest::newRow("exact misses case") << "a.JPG;b.jpg" << ".jpg" << 0 << 1;
    QTest::newRow("without case") << "a.JPG;b.jpg" << ".jpg" << 1 << 2;
    QTest::newRow("none") << "abc" << "x" << 0 << 0;
    QTest::newRow("empty find") << "abc" << "" << 0 << 0;
    QTest::newRow("empty text") << "" << "a" << 1 << 0;
}

void TstHelpers::countOccurrences()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(int, compare);
    QFETCH(int, count);
    QCOMPARE(int(CountOccurrences(text, find, compare)), count);
}

void TstHelpers::filterKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<bool>("backspace");
    QTest::addColumn<int>("result");
    // An allowed key comes back unchanged and any other key becomes 0. Backspace (8) is governed
    // only by the flag, and letters match without case, including "č" against "Č".
    QTest::newRow("digit") << int('7') << "0123456789" << true << int('7');
    QTest::newRow("backspace allowed") << 8 << "0123456789" << true << 8;
    QTest::newRow("backspace refused") << 8 << "0123456789" << false << 0;
    QTest::newRow("letter refused") << int('a') << "0123456789" << true << 0;
    QTest::newRow("upper passes lower list") << int('B') << "abc" << false << int('B');
    QTest::newRow("lower passes upper list") << int('b') << "ABC" << false << int('b');
    QTest::newRow("cp letter") << int(u'č') << QString::fromUtf8("ČŠŽ") << false << int(u'č');
    QTest::newRow("nul") << 0 << "abc" << true << 0;
}

void TstHelpers::filterKey()
{
    QFETCH(int, key);
    QFETCH(QString, allowed);
    QFETCH(bool, backspace);
    QFETCH(int, result);
    QCOMPARE(int(FilterKey(int16_t(key), allowed, backspace)), result);
}

void TstHelpers::inRange_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("in");
    // Both bounds are inclusive: 10 and 20 pass, 9.99 and 20.01 do not.
    QTest::newRow("lo") << 10.f << true;
    QTest::newRow("hi") << 20.f << true;
    QTest::newRow("inside") << 15.5f << true;
    QTest::newRow("below") << 9.99f << false;
    QTest::newRow("above") << 20.01f << false;
}

void TstHelpers::inRange()
{
    QFETCH(float, value);
    QFETCH(bool, in);
    QCOMPARE(InRange(value, 10, 20), in);
}

void TstHelpers::shellOpen_data()
{
    QTest::addColumn<QString>("target"); // "@" stands for the program folder
    QTest::addColumn<QString>("opened"); // empty: refused
    // HTTP and HTTPS links are opened with the scheme lowercased. Other schemes and a host-less
    // link are refused.
    QTest::newRow("https") << "https://shop.example/?a=1&b=2" << "https://shop.example/?a=1&b=2";
    QTest::newRow("http upper case") << "HTTP://lab.example/register/" << "http://lab.example/register/";
    // Existing .pdf and .htm files are opened, with a bare name resolved in the program folder.
    // Missing files, other extensions, an executable-flagged pdf and a folder named like a
    // document are refused.
    QTest::newRow("pdf") << "@help.pdf" << "@help.pdf";
    QTest::newRow("htm relative to program") << "guide.htm" << "@guide.htm";
    QTest::newRow("file url") << "file:///bin/sh" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("mailto") << "mailto:a@b.example" << "";
    QTest::newRow("http without host") << "http://" << "";
    QTest::newRow("missing file") << "@nothing.pdf" << "";
    QTest::newRow("exe") << "@setup.exe" << "";
    QTest::newRow("script") << "@run.sh" << "";
    QTest::newRow("executable pdf") << "@tool.pdf" << "";
    QTest::newRow("folder") << "@docs.htm" << "";
    QTest::newRow("program itself") << "/bin/sh" << "";
    QTest::newRow("empty") << "" << "";
}

void TstHelpers::shellOpen()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    TempAppDir dir;
    for (const char* name : {"help.pdf", "guide.htm", "setup.exe", "run.sh", "tool.pdf"})
        dir.write(QLatin1String(name), "x");
    // tool.pdf gets the owner execute bit, and docs.htm is made a folder, so these rows fail on
    // the flag and the kind rather than on the name.
    QFile::setPermissions(dir.file(QStringLiteral("tool.pdf")), QFile::ReadOwner | QFile::ExeOwner);
    QDir().mkpath(dir.file(QStringLiteral("docs.htm")));
    target.replace(u'@', dir.path());
    opened.replace(u'@', dir.path());

    // The call's result must match whether the row expects an opening, and a refused target must
    // reach no opening at all.
    const bool accepted = ShellOpen(nullptr, target);
    QCOMPARE(accepted, !opened.isEmpty());
    if (opened.isEmpty())
        QVERIFY(seams_->opened.isEmpty());
    else
        QCOMPARE(QDir::fromNativeSeparators(seams_->opened.value(0)), opened);
}

void TstHelpers::openOrSay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<bool>("opened");
    // desktopOpens sets whether the seams report success. A target fails if the desktop fails, the
    // document is missing or the scheme is refused, even when the desktop would succeed.
    QTest::newRow("web page opens") << "https://shop.example/" << true << true;
    QTest::newRow("no browser") << "https://shop.example/" << false << false;
    QTest::newRow("document opens") << "guide.htm" << true << true;
    QTest::newRow("no viewer") << "guide.htm" << false << false;
    QTest::newRow("missing document") << "nothing.htm" << true << false;
    QTest::newRow("refused scheme") << "file:///bin/sh" << true << false;
}

// Help, the banner and the login links: what cannot be opened is said.
void TstHelpers::openOrSay()
{
    QFETCH(QString, target);
    QFETCH(bool, desktopOpens);
    QFETCH(bool, opened);
    TempAppDir dir;
    dir.write(QStringLiteral("guide.htm"), "x");
    seams_->openSucceeds = desktopOpens;
    QCOMPARE(OpenOrSay(nullptr, target), opened);
    if (opened) {
        QVERIFY(seams_->messages.isEmpty());
        return;
    }
    // Each failure gives exactly one OK-only warning, whose text ends with a CR LF and then the
    // target.
    QCOMPARE(seams_->messages.size(), 1);
    const RecordedMessage& m = seams_->messages[0];
    QVERIFY(m.text.endsWith("\r\n" + target));
    QCOMPARE(m.icon, MsgIcon::Warning);
    QCOMPARE(m.buttons, MsgButtons::Ok);
}

void TstHelpers::editKeyDown()
{
    QWidget window;
    auto* grid = new QTableWidget(3, 3, &window);
    auto* box = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Enter, Up and Down each move focus to the grid and leave the editor visible.
    for (int key : {KeyCodeEnter, KeyCodeUp, KeyCodeDown}) {
        box->show();
        box->setFocus();
        EditKeyDown(grid, box, int16_t(key), 0);
        QVERIFY(grid->hasFocus());
        QVERIFY(box->isVisible());
    }
    box->setFocus();
    // Any other key leaves focus in the editor. Escape, sent with 1 as the last argument, hides it
    // and focuses the grid.
    EditKeyDown(grid, box, int16_t('A'), 0);
    QVERIFY(box->hasFocus());
    EditKeyDown(grid, box, KeyCodeEscape, 1);
    QVERIFY(!box->isVisible());
    QVERIFY(grid->hasFocus());
}

void TstHelpers::showCellEditor_data()
{
    QTest::addColumn<int>("keyAscii");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selected");
    // A printable key replaces the cell text with that key and puts the cursor after it. Keys 32,
    // 8 and 0 keep the cell's "12" with all of it selected.
    QTest::newRow("digit") << int('5') << "5" << false;
    QTest::newRow("blank of a double click") << 32 << "12" << true;
    QTest::newRow("backspace") << 8 << "12" << true;
    QTest::newRow("swallowed") << 0 << "12" << true;
    // 0xC48D does not fit in int16_t and wraps to a negative value, yet the editor must still show
    // that character.
    QTest::newRow("wide character") << int(int16_t(0xC48D)) << QString(QChar(0xC48D)) << false;
}

void TstHelpers::showCellEditor()
{
    QFETCH(int, keyAscii);
    QFETCH(QString, text);
    QFETCH(bool, selected);

    QWidget window;
    window.resize(400, 300);
    auto* grid = new QTableWidget(3, 3, &window);
    grid->setGeometry(20, 30, 360, 250);
    auto* item = new QTableWidgetItem(QStringLiteral("12"));
    QFont cellFont(QStringLiteral("DejaVu Sans"), 13);
    cellFont.setBold(true);
    cellFont.setItalic(true);
    item->setFont(cellFont);
    grid->setItem(1, 2, item);
    auto* box = new QLineEdit(&window);
    box->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setCurrentCell(1, 2);

    ShowCellEditor(grid, box, int16_t(keyAscii));
    QVERIFY(box->isVisible());
    // The editor records which row it edits in a property, here row 1 of the current cell (1, 2).
    QCOMPARE(box->property(CellEditorRowProperty).toInt(), 1);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->hasSelectedText(), selected);
    if (!selected)
        QCOMPARE(box->cursorPosition(), 1);
    QVERIFY(box->hasFocus());
    // The editor takes the cell's own font: bold, italic, 13 points.
    QVERIFY(box->font().bold());
    QVERIFY(box->font().italic());
    QCOMPARE(box->font().pointSizeF(), 13.0);

    const QRect cell = grid->visualItemRect(item);
    const QPoint cellTopLeft = grid->viewport()->mapTo(&window, cell.topLeft());
    // The cell's rectangle is in viewport coordinates and is mapped into the window, the editor's
    // parent. The editor sits one pixel inside each side, so a 100x30 cell at (x, y) gives a 98x28
    // editor at (x+1, y+1).
    QCOMPARE(box->geometry(), QRect(cellTopLeft + QPoint(1, 1), cell.size() - QSize(2, 2)));
}

void TstHelpers::dragWindowWithoutSystemMove()
{
    // The offscreen platform has no system move, so the manual move takes over.
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    // The cursor is placed before DragWindow so the drag starts from (150, 110).
    QCursor::setPos(150, 110);
    DragWindow(&window);

    auto move = [&](QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, window.mapFromGlobal(global), global, Qt::NoButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&window, &e);
    };
    move(QPoint(180, 130), Qt::LeftButton);
    // Moving from (150, 110) to (180, 130) moves the window by the same (30, 20).
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(180, 130), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    move(QPoint(300, 300), Qt::LeftButton);
    QCOMPARE(window.pos(), start + QPoint(30, 20)); // released: no longer follows
}

void TstHelpers::setTopMostKeepsGeometry()
{
    QWidget window;
    window.setGeometry(50, 60, 220, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();
    // The return value mirrors the flag, 1 or 0. Changing window flags hides a Qt widget, so the
    // checks show the helper shows it again at its old geometry.
    QCOMPARE(SetTopMost(&window, true), 1);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), before);
    QCOMPARE(SetTopMost(&window, false), 0);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), before);
}

namespace {
// A clock that advances one millisecond each time it is read.
class CountingSeams : public TestSeams {
public:
    int reads = 0;
    qint64 tickMs() override
    {
        ++reads;
        // Each read returns the current tick and advances it, so a wait loop always moves time
        // forward and ends.
        return tick++;
    }
};
} // namespace

void TstHelpers::delay()
{
    // The seams from init are deleted before the counting clock takes their place, and seams_ now
    // points at the clock so cleanup deletes it.
    delete seams_;
    auto* clock = new CountingSeams;
    seams_ = clock;
    clock->tick = 1000;
    Delay(25);
    // From 1000, a 25 ms wait must read the clock until it reaches at least 1025.
    QVERIFY(clock->tick >= 1025);

    clock->tick = 0;
    clock->reads = 0;
    Delay(0); // target not above 0: no wait
    // For a zero or negative wait the clock is read once and no waiting loop runs.
    QCOMPARE(clock->reads, 1);
    Delay(-5);
    QCOMPARE(clock->reads, 2);
}

void TstHelpers::windowFacesHaveTheirMetrics_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("faces"); // the face itself, or the one with its metrics
    // QFontInfo reports the face actually used. It must be the requested face or the listed one
    // with the same metrics, and the default font must resolve to DejaVu Sans.
    QTest::newRow("Arial") << "Arial" << QStringList{"Arial", "Liberation Sans"};
    QTest::newRow("Verdana") << "Verdana" << QStringList{"Verdana", "DejaVu Sans"};
    QTest::newRow("default face") << QApplication::font().family() << QStringList{"DejaVu Sans"};
}

// The windows are laid out for these faces' metrics: other installed fonts
// (say Helvetica's stand-ins) never take their place.
void TstHelpers::windowFacesHaveTheirMetrics()
{
    QFETCH(QString, asked);
    QFETCH(QStringList, faces);
    const QString got = QFontInfo(QFont(asked, 9)).family();
    QVERIFY2(faces.contains(got), qPrintable(asked + " gives " + got));
}

QTEST_MAIN(TstHelpers)
#include "tst_helpers.moc"
