/*
 * Tests the AVI decoder and the animation widget against the two clips shipped beside the built
 * app, damaged copies of one of them, and a tiny uncompressed clip assembled in memory. The
 * little-endian helpers build RIFF chunks and lists so that DibClip can lay out a whole file. A
 * damaged clip must fail both in DecodeAvi's info.ok and in AnimationWidget refusing to open or
 * play. Playback is checked by waiting for the frame to advance, wrap back to 0 and then hold
 * after stop.
 */
#include "aviplayer.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

void Put32(QByteArray& b, qint64 at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void Add32(QByteArray& b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }
void Add16(QByteArray& b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }

QByteArray Chunk(const char* id, const QByteArray& data)
{
    QByteArray b(id, 4);
    Add32(b, quint32(data.size()));
    // The size field leaves out the pad byte that keeps the next chunk at an even offset.
    return b + data + (data.size() & 1 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray List(const char* type, const QByteArray& data)
{
    QByteArray b("LIST", 4);
    // A list's size counts its 4-byte type as well as its contents.
    Add32(b, quint32(data.size() + 4));
    return b + QByteArray(type, 4) + data;
}

// A tiny uncompressed 24-bit clip: 2 x 2 pixels, one frame per colour, bottom-up rows.
QByteArray DibClip(const QList<QRgb>& colours)
{
    QByteArray avih;
    Add32(avih, 100000);
    for (int i = 0; i < 13; ++i)
        Add32(avih, i == 3 ? colours.size() : i == 7 ? 2 : i == 8 ? 2 : 0);
    QByteArray strh("vidsDIB ", 8);
    for (int i = 0; i < 10; ++i)
        Add32(strh, i == 3 ? 1 : i == 4 ? 5 : 0); // scale 1, rate 5
    for (int i = 0; i < 4; ++i)
        Add16(strh, 0);
    QByteArray strf;
    Add32(strf, 40);
    Add32(strf, 2);
    Add32(strf, 2);
    Add16(strf, 1);
    Add16(strf, 24);
    for (int i = 0; i < 6; ++i)
        Add32(strf, 0);
    QByteArray movi;
    for (QRgb c : colours) {
        QByteArray px;
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 2; ++x)
                px.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            // Each row is 2 pixels of 3 bytes padded to 8, so a frame is 16 bytes; each frame is
            // one solid colour, so row order does not matter to the tests.
            px.append(2, '\0'); // rows padded to 4 bytes
        }
        movi += Chunk("00db", px);
    }
    QByteArray body("AVI ", 4);
    body += List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));
    body += List("movi", movi);
    QByteArray file("RIFF", 4);
    Add32(file, quint32(body.size()));
    return file + body;
}

} // namespace

class TstAviPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LUMORA_REQUIRE_BUILT_APP(); }
    void shippedHeader_data();
    void shippedHeader();
    void damagedClipRefused_data();
    void damagedClipRefused();
    void uncompressedFrames();
    void playsAndLoops();
};

void TstAviPlayer::shippedHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("download") << "download.avi";
    QTest::newRow("upload") << "upload.avi";
}

void TstAviPlayer::shippedHeader()
{
    QFETCH(QString, name);
    const QString path = QDir(BuiltAppDir()).filePath(name);
    const AviInfo info = ReadAviHeader(path);
    QVERIFY2(info.ok, qPrintable(info.error));
    QCOMPARE(info.width, 260);
    QCOMPARE(info.height, 60);
    QVERIFY(info.frameCount > 1);
    QVERIFY(info.fps >= 1 && info.fps <= 60);
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    const AviClip clip = DecodeAvi(ReadFileBytes(path));
    QVERIFY(clip.info.ok);
    QCOMPARE(clip.frames.size(), info.frameCount);
    QCOMPARE(clip.frames.first().size(), QSize(260, 60));
}

void TstAviPlayer::damagedClipRefused_data()
{
    const QByteArray good = ReadFileBytes(QDir(BuiltAppDir()).filePath(QStringLiteral("download.avi")));
    QVERIFY(!good.isEmpty());
    // Backing up 8 bytes skips the LIST tag and its size, so movi + 4 addresses the size field of
    // the frames list.
    const qint64 movi = good.indexOf("movi") - 8;  // the LIST header of the frames
    const qint64 frame = good.indexOf("00dc", movi);
    QVERIFY(movi > 0 && frame > movi);

    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not riff") << QByteArray("RIFX") + good.mid(4);
    QTest::newRow("half") << good.left(good.size() / 2);
    QTest::newRow("last byte cut") << good.left(good.size() - 1);
    QTest::newRow("header only") << good.left(movi);
    QByteArray b = good;
    Put32(b, movi + 4, 0xFFFFFF00u);
    QTest::newRow("movi list too long") << b;
    b = good;
    Put32(b, frame + 4, 0x7FFFFFF0u);
    QTest::newRow("frame too long") << b;
    b = good;
    // The length is kept, so only the first 64 bytes of frame data become unreadable.
    b.replace(frame + 8, 64, QByteArray(64, 'x'));
    QTest::newRow("frame not a picture") << b;
    b = good;
    // Skips the chunk tag and size, then the first 32-bit field, landing on the width as DibClip
    // lays it out.
    Put32(b, good.indexOf("strf") + 8 + 4, 0);
    QTest::newRow("zero width") << b;
    b = good;
    b.replace(good.indexOf("vids"), 4, "auds");
    QTest::newRow("no video stream") << b;
}

void TstAviPlayer::damagedClipRefused()
{
    QFETCH(QByteArray, bytes);
    TempAppDir dir;
    dir.write(QStringLiteral("bad.avi"), bytes);
    // Both paths are checked: decoding the bytes directly and opening the written file through the
    // widget.
    QVERIFY(!DecodeAvi(bytes).info.ok);
    AnimationWidget w;
    QVERIFY(!w.open(dir.file(QStringLiteral("bad.avi"))));
    QVERIFY(!w.isOpen());
    w.play(); // nothing to play: stays still
    QVERIFY(!w.isPlaying());
}

void TstAviPlayer::uncompressedFrames()
{
    const AviClip clip = DecodeAvi(DibClip({qRgb(200, 10, 20), qRgb(5, 100, 250)}));
    QVERIFY2(clip.info.ok, qPrintable(clip.info.error));
    QCOMPARE(clip.info.codec, QByteArray("DIB "));
    QCOMPARE(clip.info.fps, 5.0);
    QCOMPARE(clip.frames.size(), 2);
    // Each frame is one solid colour, so a single pixel shows whether channel order and row layout
    // were decoded.
    QCOMPARE(clip.frames[0].pixel(1, 1), qRgb(200, 10, 20));
    QCOMPARE(clip.frames[1].pixel(0, 0), qRgb(5, 100, 250));
    // A frame shorter than its rows is refused.
    QByteArray cut = DibClip({qRgb(1, 2, 3)});
    const qint64 f = cut.indexOf("00db");
    // Claims 4 bytes where one 2 x 2 frame needs 16.
    Put32(cut, f + 4, 4);
    QVERIFY(!DecodeAvi(cut).info.ok);
}

void TstAviPlayer::playsAndLoops()
{
    AnimationWidget w;
    QVERIFY(w.open(QDir(BuiltAppDir()).filePath(QStringLiteral("upload.avi"))));
    QVERIFY(w.frameCount() > 1);
    QCOMPARE(w.currentFrame(), 0);
    w.resize(260, 60);
    w.show();
    w.play();
    QVERIFY(w.isPlaying());
    // Polls up to 5 s for the first advance, then up to 10 s more for the loop back to frame 0.
    QTRY_VERIFY_WITH_TIMEOUT(w.currentFrame() > 0, 5000);
    // Runs past the last frame and starts again.
    QTRY_VERIFY_WITH_TIMEOUT(w.currentFrame() == 0, 10000);
    w.stop();
    // After stop the frame must stay the same through a 200 ms wait.
    const int held = w.currentFrame();
    QTest::qWait(200);
    QCOMPARE(w.currentFrame(), held);
    w.close();
    QVERIFY(!w.isOpen());
    QVERIFY(!w.isPlaying());
}

QTEST_MAIN(TstAviPlayer)
#include "tst_aviplayer.moc"
