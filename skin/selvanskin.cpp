/*
 * Builds the main window's face by copying pixels, never scaling. ComposeSkin lays out the body,
 * repeats its last row and column into any added space, then places the right strip, the bottom
 * strip and the corner against the window's edges. ComposeWindowFace then prints the fixed-place
 * captions and copies the button pictures, whose positions follow the window's right and bottom
 * edges. DrawTabPair is drawn onto the finished face separately. Every picture is turned into
 * RGB32 first because CopyBlock moves four bytes per pixel.
 */
#include "selvanskin.h"

#include "loadres.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {
const QColor PlainFace(0xB7, 0xB7, 0xB7);

// Source copy of a w x h block, clipped to both images. Both are RGB32.
void CopyBlock(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h)
{
    // A negative start shifts both starts and shortens the block by the same amount: sx -3 with w
    // 10 becomes sx 0, dx + 3 and w 7.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    // Then the block is cut to what remains in both images, so an oversized request copies only
    // the overlap.
    w = std::min({w, src.width() - sx, dst.width() - dx});
    h = std::min({h, src.height() - sy, dst.height() - dy});
    if (w <= 0 || h <= 0)
        return;
    // Rows are copied one at a time, top down: a block read from the target
    // itself above where it is written stays intact.
    for (int row = 0; row < h; ++row)
        std::memmove(dst.scanLine(dy + row) + dx * 4, src.constScanLine(sy + row) + sx * 4, size_t(w) * 4);
}

// Repeats row sourceRow of img into count rows from firstRow; a count of zero or less copies
// nothing.
void CopyRowDown(QImage& img, int sourceRow, int firstRow, int count, int x, int w)
{
    for (int i = 0; i < count; ++i)
        CopyBlock(img, x, firstRow + i, img, x, sourceRow, w, 1);
}

QFont CaptionFont() { return QFont(QStringLiteral("Verdana"), 8); }

// A button picture with its caption printed on it, copied at its own size.
void DrawButton(QImage& face, const QImage& picture, QPoint at, const QString& caption, QSize box)
{
    if (picture.isNull())
        return;
    QImage button = picture.convertToFormat(QImage::Format_RGB32);
    if (!caption.isEmpty())
        PrintCaption(button, QRect(QPoint(0, 0), box), caption);
    CopyBlock(face, at.x(), at.y(), button, 0, 0, button.width(), button.height());
}
} // namespace

void PrintCaption(QImage& target, const QRect& box, const QString& text)
{
    if (text.isEmpty())
        return;
    QPainter p(&target);
    p.setFont(CaptionFont());
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    // Integer halves of the spare room: box width 84 and text width 41 give left = box.left() +
    // 21. Text wider than the box starts left of it.
    const int left = box.left() + (box.width() - fm.horizontalAdvance(text)) / 2;
    const int top = box.top() + (box.height() - fm.height()) / 2;
    p.drawText(QPoint(left, top + fm.ascent()), text);
}

QImage ComposeSkin(const QImage& skin, QSize size)
{
    // Sizes below 1 are raised to 1, so the image is never empty.
    const int W = std::max(1, size.width());
    const int H = std::max(1, size.height());
    const int extraWidth = W - SkinBaseWidth;
    const int extraHeight = H - SkinBaseHeight;
    QImage face(W, H, QImage::Format_RGB32);
    face.fill(PlainFace);
    if (skin.isNull())
        return face;
    const QImage src = skin.convertToFormat(QImage::Format_RGB32);
    const int lastBodyRow = SkinBodyHeight - 1;
    const int lastBodyColumn = SkinBodyWidth - 1;

    // For a height of 700, extraHeight is 100: rows 560-659 repeat row 559 and the bottom strip
    // lands at 660-699. For a height of 500, no row is repeated and the strip covers body rows
    // 460-499.
    CopyBlock(face, 0, 0, src, 0, 0, SkinBodyWidth, SkinBodyHeight);
    CopyRowDown(face, lastBodyRow, SkinBodyHeight, extraHeight, 0, SkinBodyWidth);
    CopyBlock(face, 0, SkinBodyHeight + extraHeight, src, 0, SkinBodyHeight, SkinBodyWidth, SkinBottomStrip);
    // Column 769 repeated to the right, row by row (same result as column copies).
    for (int y = 0; y < H && extraWidth > 0 && lastBodyColumn < W; ++y) {
        auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
        std::fill(line + lastBodyColumn + 1, line + std::min(W, lastBodyColumn + 1 + extraWidth), line[lastBodyColumn]);
    }
    // The right strip comes after the column fill so it covers the last 30 columns, and its row
    // 559 is then repeated down like the body's.
    CopyBlock(face, W - SkinRightStrip, 0, src, SkinBodyWidth, 0, SkinRightStrip, SkinBodyHeight);
    CopyRowDown(face, lastBodyRow, SkinBodyHeight, extraHeight, W - SkinRightStrip, SkinRightStrip);
    CopyBlock(face, W - SkinRightStrip, H - SkinBottomStrip, src, SkinBodyWidth, SkinBodyHeight, SkinRightStrip,
              SkinBottomStrip);
    return face;
}

SkinPictures SkinPictures::FromResources()
{
    return {ResBitmap(1000), ResBitmap(1114), ResBitmap(1115), ResBitmap(1116), ResBitmap(1111), ResBitmap(1122)};
}

SkinCaptions SkinCaptions::FromResources()
{
    return {ResText(1001), ResText(1212), ResText(1213), ResText(1050), ResText(1083), ResText(1085)};
}

// The title buttons stand 21 pixels apart, measured from the right edge: at width 800 they sit at
// x 722, 743 and 764.
QPoint MinimiseButtonPos(QSize size) { return {size.width() - 78, 9}; }
QPoint MaximiseButtonPos(QSize size) { return {size.width() - 57, 9}; }
QPoint CloseButtonPos(QSize size) { return {size.width() - 36, 9}; }
QPoint ZoomButtonPos(QSize size) { return {size.width() - 114, 60}; }
QPoint SendButtonPos(QSize size) { return {size.width() - 150, size.height() - 36}; }

QImage ComposeWindowFace(const SkinPictures& pictures, const SkinCaptions& captions, QSize size)
{
    QImage face = ComposeSkin(pictures.skin, size);
    const QSize s = face.size();
    PrintCaption(face, QRect(19, 14, 84, 22), captions.menu1);
    PrintCaption(face, QRect(106, 14, 84, 22), captions.menu2);
    PrintCaption(face, QRect(192, 14, 84, 22), captions.menu3);
    PrintCaption(face, QRect(35, 67, 148, 22), captions.addPhotos);
    // The title buttons carry no caption, so their box size is never used.
    DrawButton(face, pictures.minimise, MinimiseButtonPos(s), QString(), QSize());
    DrawButton(face, pictures.maximise, MaximiseButtonPos(s), QString(), QSize());
    DrawButton(face, pictures.close, CloseButtonPos(s), QString(), QSize());
    DrawButton(face, pictures.zoom, ZoomButtonPos(s), captions.zoom, QSize(84, 24));
    DrawButton(face, pictures.send, SendButtonPos(s), captions.send, QSize(113, 22));
    return face;
}

TabPictures TabPictures::FromResources()
{
    return {ResBitmap(1211), ResBitmap(1111), ResBitmap(1212), ResBitmap(1112), ResText(1007), ResText(1084)};
}

void DrawTabPair(QImage& face, const TabPictures& tabs, bool previewSelected)
{
    // Only one tab at a time gets its On picture; the preview tab is drawn first and the order tab
    // over it.
    DrawButton(face, previewSelected ? tabs.previewOn : tabs.previewOff, QPoint(PreviewTabLeft, TabTop),
               tabs.previewCaption, QSize(113, 24));
    DrawButton(face, previewSelected ? tabs.orderOff : tabs.orderOn, QPoint(OrderTabLeft, TabTop),
               tabs.orderCaption, QSize(84, 24));
}
