/*
 * Reads an AVI clip of at most 64 MiB whole into memory, walks its RIFF chunks to find the video
 * stream's header, bitmap format and frame chunks, and decodes every frame up front into 32-bit
 * images. Frames are either JPEG (MJPG) or uncompressed 24- or 32-bit DIB rows. Parse checks the
 * file and fills AviInfo; DecodeAvi decodes the recorded frame spans and fails as a whole when any
 * frame fails. AnimationWidget keeps the decoded clip, steps through its frames on a timer at the
 * clip's rate and draws the current frame centred. pump takes the same step and repaints at once
 * when an interval has passed since the last step, without waiting for the timer.
 */
#include "aviplayer.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <cstring>

namespace {

// These limits bound memory, since a clip is read whole and every decoded frame is kept.
constexpr qint64 kMaxClipBytes = 64 * 1024 * 1024;
constexpr int kMaxFrames = 100000;
constexpr int kMaxSide = 4096;

// These readers do no bounds check: every caller first makes sure the bytes lie inside the data,
// through the at + 8 <= end loop tests and the minimum chunk sizes.
quint32 U32(const QByteArray& d, qint64 at) { return qFromLittleEndian<quint32>(d.constData() + at); }
quint16 U16(const QByteArray& d, qint64 at) { return qFromLittleEndian<quint16>(d.constData() + at); }
bool Is(const QByteArray& d, qint64 at, const char* id) { return std::memcmp(d.constData() + at, id, 4) == 0; }

// Byte offset and length of one frame's data within the file bytes.
struct Span {
    qint64 at = 0;
    qint64 size = 0;
};

struct Parsed {
    AviInfo info;
    quint32 usPerFrame = 0;
    quint32 rate = 0, scale = 0;
    quint32 compression = 0;
    int bitCount = 0;
    bool topDown = false; // a negative DIB height means rows run top-down
    QList<Span> frames;
};

// Walks the chunks in [begin, end); every chunk must fit inside its parent.
bool Walk(const QByteArray& d, qint64 begin, qint64 end, Parsed& p, int depth, QString& err);

// A strh whose type is "vids" marks the stream as video, and only then is the following strf read
// as a bitmap header; a later non-video strh clears the flag, so its strf is skipped.
bool ReadStrl(const QByteArray& d, qint64 begin, qint64 end, Parsed& p, QString& err)
{
    bool video = false;
    for (qint64 at = begin; at + 8 <= end;) {
        const qint64 size = U32(d, at + 4);
        // A chunk must fit inside its list, or the reads below would leave the data.
        if (size > end - at - 8) {
            err = QStringLiteral("stream header chunk runs past its list");
            return false;
        }
        if (Is(d, at, "strh")) {
            if (size < 48) {
                err = QStringLiteral("short stream header");
                return false;
            }
            video = Is(d, at + 8, "vids");
            if (video) {
                // Scale sits at body offset 20 and rate at 24; Parse takes rate / scale as frames
                // per second.
                p.scale = U32(d, at + 8 + 20);
                p.rate = U32(d, at + 8 + 24);
            }
        } else if (Is(d, at, "strf") && video) {
            if (size < 40) {
                err = QStringLiteral("short stream format");
                return false;
            }
            const qint64 b = at + 8;
            // Height is signed (negative means top-down). The compression word at offset 16
            // doubles as the codec's four characters, and compression 0 (BI_RGB) is shown as "DIB
            // ".
            p.info.width = qint32(U32(d, b + 4));
            p.info.height = qint32(U32(d, b + 8));
            p.bitCount = U16(d, b + 14);
            p.compression = U32(d, b + 16);
            p.info.codec = d.mid(b + 16, 4);
            if (p.compression == 0)
                p.info.codec = "DIB ";
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return true;
}

bool Walk(const QByteArray& d, qint64 begin, qint64 end, Parsed& p, int depth, QString& err)
{
    // The depth limit bounds recursion on nested lists.
    if (depth > 4) {
        err = QStringLiteral("lists nested too deep");
        return false;
    }
    for (qint64 at = begin; at + 8 <= end;) {
        const qint64 size = U32(d, at + 4);
        if (size > end - at - 8) {
            err = QStringLiteral("chunk runs past its parent");
            return false;
        }
        const qint64 body = at + 8;
        if (Is(d, at, "LIST")) {
            if (size < 4) {
                err = QStringLiteral("list without type");
                return false;
            }
            if (Is(d, body, "strl")) {
                if (!ReadStrl(d, body + 4, body + size, p, err))
                    return false;
            } else if (Is(d, body, "movi")) {
                // Frame chunk ids end in "dc" or "db". A nested LIST is walked from its own
                // header, so its chunks are met two levels deeper and picked up by the depth > 0
                // branch below.
                for (qint64 c = body + 4; c + 8 <= body + size;) {
                    const qint64 csize = U32(d, c + 4);
                    if (csize > body + size - c - 8) {
                        err = QStringLiteral("frame runs past the movie list");
                        return false;
                    }
                    const QByteArray id = d.mid(c, 4);
                    if (id.endsWith("dc") || id.endsWith("db")) {
                        if (p.frames.size() >= kMaxFrames) {
                            err = QStringLiteral("too many frames");
                            return false;
                        }
                        if (csize > 0)
                            p.frames.append({c + 8, csize});
                    } else if (id == "LIST") {
                        // "rec " groups: look inside
                        if (csize >= 4 && !Walk(d, c, c + 8 + csize, p, depth + 1, err))
                            return false;
                    }
                    c += 8 + csize + (csize & 1);
                }
            } else if (!Walk(d, body + 4, body + size, p, depth + 1, err)) {
                return false;
            }
        } else if (Is(d, at, "avih")) {
            if (size < 40) {
                err = QStringLiteral("short main header");
                return false;
            }
            // The first avih field, microseconds per frame, is the fallback for the frame rate.
            p.usPerFrame = U32(d, body);
        } else if (depth > 0 && (d.mid(at, 4).endsWith("dc") || d.mid(at, 4).endsWith("db"))) {
            // frames inside a "rec " list
            if (size > 0)
                p.frames.append({body, size});
        }
        at += 8 + size + (size & 1);
    }
    return true;
}

Parsed Parse(const QByteArray& d)
{
    Parsed p;
    QString err;
    if (d.size() < 12 || !Is(d, 0, "RIFF") || !Is(d, 8, "AVI ")) {
        p.info.error = QStringLiteral("not an AVI file");
        return p;
    }
    const qint64 riffSize = U32(d, 4);
    // The RIFF size counts from offset 8, so it must fit in the remaining bytes; the walk ends at
    // 8 + riffSize.
    if (riffSize < 4 || riffSize > d.size() - 8) {
        p.info.error = QStringLiteral("file is truncated");
        return p;
    }
    if (!Walk(d, 12, 8 + riffSize, p, 0, err)) {
        p.info.error = err;
        return p;
    }
    AviInfo& i = p.info;
    i.frameCount = int(p.frames.size());
    if (i.codec.isEmpty())
        i.error = QStringLiteral("no video stream");
    else if (i.width <= 0 || i.width > kMaxSide || i.height == 0 || i.height > kMaxSide || i.height < -kMaxSide)
        i.error = QStringLiteral("bad frame size");
    else if (i.codec != "MJPG" && !(p.compression == 0 && (p.bitCount == 24 || p.bitCount == 32)))
        i.error = QStringLiteral("unsupported frame format");
    else if (i.frameCount == 0)
        i.error = QStringLiteral("no frames");
    if (!i.error.isEmpty())
        return p;
    p.topDown = i.height < 0;
    i.height = qAbs(i.height);
    // rate 30000 with scale 1001 gives 29.97; without them, 40000 microseconds per frame gives 25;
    // with neither, 10. The result is then held between 1 and 60.
    if (p.rate > 0 && p.scale > 0)
        i.fps = double(p.rate) / p.scale;
    else if (p.usPerFrame > 0)
        i.fps = 1e6 / p.usPerFrame;
    else
        i.fps = 10;
    i.fps = qBound(1.0, i.fps, 60.0);
    i.ok = true;
    return p;
}

// Rows are padded to 4 bytes: width 3 at 24 bits is 9 bytes, so the stride is 12. A span shorter
// than stride × height yields a null image.
QImage DecodeDib(const QByteArray& d, const Span& s, int w, int h, bool bottomUp, int bits)
{
    const qint64 bpp = bits / 8;
    const qint64 stride = (w * bpp + 3) & ~qint64(3);
    if (s.size < stride * h)
        return {};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Bottom-up data stores the last screen row first, so output row y reads source row h - 1
        // - y.
        const uchar* src = reinterpret_cast<const uchar*>(d.constData() + s.at + stride * (bottomUp ? h - 1 - y : y));
        QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x, src += bpp)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return img;
}

// Empty on an open failure or an oversized file; ReadAviHeader reports that as unreadable.
QByteArray ReadClipFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxClipBytes)
        return {};
    return f.readAll();
}

} // namespace

AviInfo ReadAviHeader(const QString& path)
{
    const QByteArray d = ReadClipFile(path);
    if (d.isEmpty()) {
        AviInfo i;
        i.error = QStringLiteral("cannot read the file");
        return i;
    }
    return Parse(d).info;
}

AviClip DecodeAvi(const QByteArray& data)
{
    const Parsed p = Parse(data);
    AviClip clip;
    clip.info = p.info;
    if (!p.info.ok)
        return clip;
    const int w = p.info.width, h = p.info.height;
    for (const Span& s : p.frames) {
        QImage img;
        if (p.info.codec == "MJPG") {
            img = QImage::fromData(QByteArrayView(data.constData() + s.at, s.size), "JPG");
            // A JPEG frame of another size is scaled to the header size, so every frame matches
            // the widget's size hint.
            if (!img.isNull() && img.size() != QSize(w, h))
                img = img.scaled(w, h);
        } else {
            img = DecodeDib(data, s, w, h, !p.topDown, p.bitCount);
        }
        // One undecodable frame rejects the whole clip, with its frames cleared.
        if (img.isNull()) {
            clip.info.ok = false;
            clip.info.error = QStringLiteral("a frame cannot be decoded");
            clip.frames.clear();
            return clip;
        }
        clip.frames.append(img.convertToFormat(QImage::Format_RGB32));
    }
    return clip;
}

AnimationWidget::AnimationWidget(QWidget* parent) : QWidget(parent)
{
    connect(&timer_, &QTimer::timeout, this, &AnimationWidget::advance);
}

bool AnimationWidget::open(const QString& path)
{
    // Closing first means a failed open leaves the widget empty and stopped.
    close();
    AviClip clip = DecodeAvi(ReadClipFile(path));
    if (!clip.info.ok)
        return false;
    clip_ = std::move(clip);
    update();
    return true;
}

void AnimationWidget::play()
{
    if (!isOpen())
        return;
    // The interval is rounded to whole milliseconds: 29.97 fps gives 33 ms; it is never below 1.
    timer_.start(qMax(1, int(1000.0 / clip_.info.fps + 0.5)));
    sinceFrame_.start();
}

void AnimationWidget::pump()
{
    // advance restarts sinceFrame_, so the timer and pump measure from the same last step and do
    // not double-step a frame.
    if (!isPlaying() || !sinceFrame_.isValid() || sinceFrame_.elapsed() < timer_.interval())
        return;
    advance();
    repaint();
}

void AnimationWidget::stop() { timer_.stop(); }

void AnimationWidget::close()
{
    timer_.stop();
    clip_ = AviClip();
    frame_ = 0;
    update();
}

QSize AnimationWidget::sizeHint() const
{
    return isOpen() ? QSize(clip_.info.width, clip_.info.height) : QSize(260, 60);
}

void AnimationWidget::advance()
{
    if (clip_.frames.isEmpty())
        return;
    // After the last frame playback wraps to frame 0.
    frame_ = (frame_ + 1) % int(clip_.frames.size());
    sinceFrame_.restart();
    update();
}

void AnimationWidget::paintEvent(QPaintEvent*)
{
    if (clip_.frames.isEmpty())
        return;
    QPainter p(this);
    const QImage& img = clip_.frames.at(frame_);
    // Centred; when the widget is smaller than the frame, the offsets go negative and the frame is
    // cut evenly on both sides.
    p.drawImage(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
}
