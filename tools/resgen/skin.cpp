// The skin: main window, dialogs, buttons and their hover looks.

#include "generators.h"
#include "painting.h"

#include <QPainterPath>
#include <cmath>

namespace {

// Every pictogram that DrawGlyph can draw. Back and Left share one drawing, as do Forward and
// Right, while Rotate and Undo share their code but use different arcs.
enum class Glyph {
    New, Open, Save, SelectAll, Deselect, PriceList, AddPhoto,
    Minimize, Maximize, Close,
    Text, SharpenSoften, BrightContrast, HueSat, Rgb, Rotate, Undo, Back, Forward,
    Bold, Underline, Italic, Colour, Date,
    Up, Down, Left, Right,
};

// The default ink pen is 1.4 pixels wide with round caps and joins. The glyphs pass other widths,
// and an accent or white colour, where they need them.
QPen InkPen(qreal w = 1.4, const QColor& c = pal::ink)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void DrawLetter(QPainter& p, const QRectF& r, const QString& s, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The letter height is 80% of the glyph square, so a 21-pixel button gives s = 15 and a
    // 12-pixel letter.
    f.setPixelSize(int(r.height() * 0.8));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(pal::ink);
    p.drawText(r, Qt::AlignCenter, s);
}

// A simple arrow head pointing along (dx, dy) at point tip.
void ArrowHead(QPainter& p, QPointF tip, qreal dx, qreal dy, qreal size)
{
    // (dx, dy) must be non-zero. After normalising it, size alone sets how far the head reaches
    // back from the tip.
    const qreal len = std::hypot(dx, dy);
    dx /= len;
    dy /= len;
    QPolygonF tri;
    // The two base corners lie size back from the tip along the direction and 0.6 * size to either
    // side, so the head is 1.2 * size wide.
    tri << tip << tip + QPointF(-dx * size - dy * size * 0.6, -dy * size + dx * size * 0.6)
        << tip + QPointF(-dx * size + dy * size * 0.6, -dy * size - dx * size * 0.6);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(pal::ink);
    p.drawPolygon(tri);
    p.restore();
}

// Draws glyph g centred in box (a square area of about s pixels).
void DrawGlyph(QPainter& p, const QRect& box, Glyph g, bool active = false)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // s is the shorter side minus 6, which leaves at least 3 pixels around the square r. A 34 x 34
    // tool box draws into a 28-pixel square, and a 21-pixel title button into a 15-pixel one.
    const qreal s = std::min(box.width(), box.height()) - 6.0;
    const QPointF c = QRectF(box).center();
    const QRectF r(c.x() - s / 2, c.y() - s / 2, s, s);
    p.setPen(InkPen());
    p.setBrush(Qt::NoBrush);
    const QColor fillLight = pal::panel;
    switch (g) {
    case Glyph::New: {
        QPolygonF page;
        page << r.topLeft() + QPointF(s * 0.2, 0) << r.topLeft() + QPointF(s * 0.62, 0)
             << r.topLeft() + QPointF(s * 0.82, s * 0.22) << r.topLeft() + QPointF(s * 0.82, s)
             << r.topLeft() + QPointF(s * 0.2, s);
        p.setBrush(fillLight);
        p.drawPolygon(page);
        // These two strokes form the folded corner of the page, from the top edge at 0.62 * s down
        // and across to the right edge.
        p.drawLine(r.topLeft() + QPointF(s * 0.62, 0), r.topLeft() + QPointF(s * 0.62, s * 0.22));
        p.drawLine(r.topLeft() + QPointF(s * 0.62, s * 0.22), r.topLeft() + QPointF(s * 0.82, s * 0.22));
        break;
    }
    case Glyph::Open: {
        QPolygonF back;
        back << r.topLeft() + QPointF(0, s * 0.15) << r.topLeft() + QPointF(s * 0.35, s * 0.15)
             << r.topLeft() + QPointF(s * 0.45, s * 0.28) << r.topLeft() + QPointF(s * 0.9, s * 0.28)
             << r.topLeft() + QPointF(s * 0.9, s * 0.9) << r.topLeft() + QPointF(0, s * 0.9);
        // A darker back folder and a lighter front flap overlap. The flap's slanted sides give the
        // open look.
        p.setBrush(QColor(0xF3, 0xD9, 0x8B));
        p.drawPolygon(back);
        QPolygonF front;
        front << r.topLeft() + QPointF(s * 0.15, s * 0.45) << r.topLeft() + QPointF(s, s * 0.45)
              << r.topLeft() + QPointF(s * 0.9, s * 0.9) << r.topLeft() + QPointF(0, s * 0.9);
        p.setBrush(QColor(0xF8, 0xE6, 0xAE));
        p.drawPolygon(front);
        break;
    }
    case Glyph::Save: {
        p.setBrush(pal::accentLight);
        p.drawRoundedRect(r.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05), 1.5, 1.5);
        p.setBrush(fillLight);
        p.drawRect(QRectF(r.left() + s * 0.25, r.top() + s * 0.05, s * 0.5, s * 0.3));
        p.drawRect(QRectF(r.left() + s * 0.2, r.top() + s * 0.55, s * 0.6, s * 0.4));
        break;
    }
    case Glyph::SelectAll:
    case Glyph::Deselect: {
        // Four cells of 0.42 * s sit in the square's corners. For SelectAll each cell gets an
        // accent tick, and the ink pen is set back before the next cell is outlined.
        const qreal b = s * 0.42;
        for (int i = 0; i < 4; ++i) {
            const QRectF cell(r.left() + (i % 2) * (s - b), r.top() + (i / 2) * (s - b), b, b);
            p.setBrush(fillLight);
            p.drawRect(cell);
            if (g == Glyph::SelectAll) {
                p.setPen(InkPen(1.5, pal::accent));
                p.drawLine(cell.topLeft() + QPointF(b * 0.2, b * 0.5), cell.topLeft() + QPointF(b * 0.45, b * 0.78));
                p.drawLine(cell.topLeft() + QPointF(b * 0.45, b * 0.78), cell.topLeft() + QPointF(b * 0.85, b * 0.2));
                p.setPen(InkPen());
            }
        }
        break;
    }
    case Glyph::PriceList: {
        p.setBrush(fillLight);
        p.drawRect(r.adjusted(s * 0.1, 0, -s * 0.1, 0));
        for (int i = 0; i < 4; ++i) {
            // Four rows at 22%, 42%, 62% and 82% of the height, each with a longer and a shorter
            // stroke.
            const qreal y = r.top() + s * (0.22 + 0.2 * i);
            p.drawLine(QPointF(r.left() + s * 0.25, y), QPointF(r.left() + s * 0.5, y));
            p.drawLine(QPointF(r.left() + s * 0.62, y), QPointF(r.left() + s * 0.75, y));
        }
        break;
    }
    case Glyph::AddPhoto: {
        p.setBrush(fillLight);
        p.drawRect(r.adjusted(0, s * 0.15, -s * 0.2, -s * 0.05));
        p.setPen(Qt::NoPen);
        p.setBrush(pal::accentLight);
        QPolygonF hill;
        hill << QPointF(r.left() + 1, r.bottom() - s * 0.06) << QPointF(r.left() + s * 0.3, r.top() + s * 0.55)
             << QPointF(r.left() + s * 0.55, r.bottom() - s * 0.06);
        p.drawPolygon(hill);
        p.setPen(InkPen(1.8, pal::accent));
        // The plus is centred near the top right with arms 0.18 * s long, so it overlaps the
        // photo's top-right corner.
        const QPointF pc(r.right() - s * 0.12, r.top() + s * 0.2);
        p.drawLine(pc - QPointF(s * 0.18, 0), pc + QPointF(s * 0.18, 0));
        p.drawLine(pc - QPointF(0, s * 0.18), pc + QPointF(0, s * 0.18));
        break;
    }
    case Glyph::Minimize:
        p.setPen(InkPen(2));
        p.drawLine(QPointF(r.left() + s * 0.2, r.bottom() - s * 0.2), QPointF(r.right() - s * 0.2, r.bottom() - s * 0.2));
        break;
    case Glyph::Maximize:
        p.setPen(InkPen(1.5));
        p.drawRect(r.adjusted(s * 0.18, s * 0.18, -s * 0.18, -s * 0.18));
        p.drawLine(QPointF(r.left() + s * 0.18, r.top() + s * 0.3), QPointF(r.right() - s * 0.18, r.top() + s * 0.3));
        break;
    case Glyph::Close:
        // active is true only for a hovered title button, where the cross is drawn white on the
        // hover plate.
        p.setPen(InkPen(2, active ? pal::panel : pal::ink));
        p.drawLine(r.topLeft() + QPointF(s * 0.22, s * 0.22), r.bottomRight() - QPointF(s * 0.22, s * 0.22));
        p.drawLine(r.topRight() + QPointF(-s * 0.22, s * 0.22), r.bottomLeft() + QPointF(s * 0.22, -s * 0.22));
        break;
    case Glyph::Text:
        DrawLetter(p, r, QStringLiteral("T"), true, false, false);
        break;
    case Glyph::Bold:
        DrawLetter(p, r, QStringLiteral("B"), true, false, false);
        break;
    case Glyph::Underline:
        DrawLetter(p, r, QStringLiteral("U"), false, false, true);
        break;
    case Glyph::Italic:
        DrawLetter(p, r, QStringLiteral("I"), false, true, false);
        break;
    case Glyph::SharpenSoften: {
        // a crisp triangle beside a soft dot
        QPolygonF tri;
        tri << QPointF(r.left(), r.bottom() - s * 0.1) << QPointF(r.left() + s * 0.28, r.top() + s * 0.15)
            << QPointF(r.left() + s * 0.56, r.bottom() - s * 0.1);
        p.setBrush(pal::ink);
        p.drawPolygon(tri);
        // The soft dot fades from ink at its centre to transparent at radius 0.3 * s.
        QRadialGradient rg(QPointF(r.right() - s * 0.2, r.center().y()), s * 0.3);
        rg.setColorAt(0, pal::ink);
        rg.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(rg);
        p.drawEllipse(QPointF(r.right() - s * 0.2, r.center().y()), s * 0.3, s * 0.3);
        break;
    }
    case Glyph::BrightContrast: {
        p.setBrush(fillLight);
        p.drawEllipse(r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12));
        QPainterPath half;
        half.moveTo(r.center());
        // Qt angles run counter-clockwise from three o'clock, so an arc from 90° sweeping 180°
        // covers the left half. The left half is filled with ink while the right stays white.
        half.arcTo(r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12), 90, 180);
        half.closeSubpath();
        p.setBrush(pal::ink);
        p.drawPath(half);
        break;
    }
    case Glyph::HueSat: {
        p.setPen(Qt::NoPen);
        // The conical gradient starts at 90° with hue 0 and moves 60° of hue per sixth of the
        // turn. It ends at 360 % 360 = 0, so the colours meet without a seam.
        QConicalGradient cg(r.center(), 90);
        for (int i = 0; i <= 6; ++i)
            cg.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 170, 230));
        p.setBrush(cg);
        p.drawEllipse(r.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05));
        p.setPen(InkPen(1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05));
        break;
    }
    case Glyph::Rgb: {
        const qreal d = s * 0.58;
        // The discs are translucent (alpha 190), so the mixed colours show where they overlap.
        const QColor cols[3] = {QColor(220, 70, 70, 190), QColor(70, 170, 90, 190), QColor(70, 110, 210, 190)};
        const QPointF pts[3] = {QPointF(r.left() + s * 0.5, r.top() + s * 0.32), QPointF(r.left() + s * 0.32, r.top() + s * 0.66),
                                QPointF(r.left() + s * 0.68, r.top() + s * 0.66)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(cols[i]);
            p.drawEllipse(pts[i], d / 2, d / 2);
        }
        break;
    }
    case Glyph::Rotate:
    case Glyph::Undo: {
        const QRectF arc = r.adjusted(s * 0.15, s * 0.15, -s * 0.15, -s * 0.15);
        QPainterPath path;
        if (g == Glyph::Rotate) {
            // A negative sweep runs clockwise, so Rotate runs from 200° to 200 - 250 = -50°, and
            // Undo runs counter-clockwise from -40° to 180°.
            path.arcMoveTo(arc, 200);
            path.arcTo(arc, 200, -250); // clockwise, ending at the left-bottom
        } else {
            path.arcMoveTo(arc, -40);
            path.arcTo(arc, -40, 220);  // counter-clockwise, ending at the left
        }
        p.setPen(InkPen(2));
        p.drawPath(path);
        // The head is pushed slightly past the arc's end and points along the last tenth of the
        // path, so it follows whichever way the arc was swept.
        const QPointF end = path.pointAtPercent(1.0);
        const QPointF before = path.pointAtPercent(0.9);
        ArrowHead(p, end + (end - before) * 0.6, end.x() - before.x(), end.y() - before.y(), s * 0.3);
        break;
    }
    case Glyph::Back:
    case Glyph::Forward:
    case Glyph::Left:
    case Glyph::Right:
    case Glyph::Up:
    case Glyph::Down: {
        QPolygonF tri;
        const qreal a = s * 0.38;
        const QPointF m = r.center();
        // a = 0.38 * s is the reach from the centre to the point. The back edge sits 0.6 * a on
        // the opposite side and spans ±a.
        if (g == Glyph::Back || g == Glyph::Left)
            tri << m + QPointF(-a, 0) << m + QPointF(a * 0.6, -a) << m + QPointF(a * 0.6, a);
        else if (g == Glyph::Forward || g == Glyph::Right)
            tri << m + QPointF(a, 0) << m + QPointF(-a * 0.6, -a) << m + QPointF(-a * 0.6, a);
        else if (g == Glyph::Up)
            tri << m + QPointF(0, -a) << m + QPointF(-a, a * 0.6) << m + QPointF(a, a * 0.6);
        else
            tri << m + QPointF(0, a) << m + QPointF(-a, -a * 0.6) << m + QPointF(a, -a * 0.6);
        p.setPen(Qt::NoPen);
        p.setBrush(pal::accent);
        p.drawPolygon(tri);
        break;
    }
    case Glyph::Colour: {
        const qreal b = s * 0.45;
        const QColor cols[4] = {QColor(220, 80, 80), QColor(240, 190, 60), QColor(70, 160, 90), QColor(70, 110, 210)};
        p.setPen(InkPen(1));
        for (int i = 0; i < 4; ++i) {
            p.setBrush(cols[i]);
            // The swatches form a 2 x 2 grid: i % 2 picks the column and i / 2 picks the row, each
            // placed at offset 0 or s - b.
            p.drawRect(QRectF(r.left() + (i % 2) * (s - b), r.top() + (i / 2) * (s - b), b, b));
        }
        break;
    }
    case Glyph::Date: {
        p.setBrush(fillLight);
        p.drawRect(r.adjusted(0, s * 0.1, 0, 0));
        // The accent strip covers the first quarter of the page below its 10% offset, and the six
        // dots form three columns and two rows under it.
        p.fillRect(QRectF(r.left(), r.top() + s * 0.1, s, s * 0.25), pal::accent);
        p.setPen(InkPen(1));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                p.drawPoint(QPointF(r.left() + s * (0.22 + 0.28 * i), r.top() + s * (0.55 + 0.25 * j)));
        break;
    }
    }
    p.restore();
}

// A button face of the given look with a glyph.
QImage GlyphButton(int w, int h, Glyph g, Face face)
{
    // A normal face is only the glyph on the body colour. Hover and selected faces add a plate and
    // pass active = true to DrawGlyph, which only the close glyph uses.
    QImage img = NewImage(w, h, pal::base);
    QPainter p(&img);
    if (face != Face::Normal)
        DrawPlate(p, img.rect(), face);
    DrawGlyph(p, img.rect(), g, face != Face::Normal);
    return img;
}

// around is the colour that shows in the plate's rounded corners, so it matches the surface the
// image is placed on.
QImage PlateImage(int w, int h, Face face, const QColor& around = pal::base)
{
    QImage img = NewImage(w, h, around);
    QPainter p(&img);
    DrawPlate(p, img.rect(), face);
    return img;
}

// Face of a dialog's close zone (the band colour with a white cross), or its hover.
QImage CloseFace(int w, int h, bool hover)
{
    QImage img = NewImage(w, h, pal::accent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Without hover the zone is plain accent, the same as the dialog band it sits in.
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal::accentLight);
        p.drawRoundedRect(QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    const QPointF c = QRectF(img.rect()).center();
    p.setPen(InkPen(2, pal::panel));
    // The white cross reaches 4.5 pixels from the centre in each direction, whatever the size of
    // the zone.
    p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
    p.drawLine(c + QPointF(4.5, -4.5), c + QPointF(-4.5, 4.5));
    return img;
}

// All positions are in dialog pixels. The initialisers in DrawSkin fill the fields in declaration
// order, and title may be left out, which leaves it empty.
struct DialogLayout {
    int w, h;
    bool bordered;                // thin border drawn by the system: keep edges plain
    QPoint close;                 // top-left of the 22 x 20 close zone
    QList<QRect> fields;          // white fields for borderless text boxes
    QList<QRect> buttons;         // normal button plates (captions printed by the window)
    QList<QRect> groups;          // light framed groups
    QString title = {};           // what the window is, in the band
};

constexpr int kBand = 33;         // the dragging band at the top of every skinned dialog

// Paints in layers: the body, the accent band with a lighter 2-pixel line under it, the brand
// mark, the title, the close face, and then groups, fields and button plates, so later items cover
// earlier ones. Only borderless dialogs get the outer frame.
QImage Dialog(const DialogLayout& d)
{
    QImage img = NewImage(d.w, d.h, pal::base);
    QPainter p(&img);
    p.fillRect(0, 0, d.w, kBand, pal::accent);
    p.fillRect(0, kBand, d.w, 2, pal::accentLight);
    // A small brand mark at the left of the band.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::accentPale);
    p.drawEllipse(QPointF(17, 16.5), 6, 6);
    p.setBrush(pal::accent);
    p.drawEllipse(QPointF(17, 16.5), 2.5, 2.5);
    if (!d.title.isEmpty())
        DrawTextLine(p, QRect(30, 0, d.close.x() - 36, kBand), 12, true, pal::panel, d.title);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(d.close, CloseFace(22, 20, false));
    for (const QRect& g : d.groups) {
        p.fillRect(g, QColor(0xE6, 0xE9, 0xEA));
        FrameRect(p, g, pal::frame);
    }
    for (const QRect& f : d.fields)
        DrawField(p, f);
    for (const QRect& b : d.buttons)
        DrawPlate(p, b, Face::Normal);
    if (!d.bordered)
        FrameRect(p, img.rect(), pal::outer);
    return img;
}

// Every dialog button plate is 88 x 22, the same size as the hover plates 1225, 1230 and 1232.
QRect Btn(int x, int y) { return QRect(x, y, 88, 22); }

// Main window skin, 800 x 600; the strips and the repeated row 559 and
// column 769 are laid out so that stretching keeps every line straight.
QImage MainBackground()
{
    QImage img = NewImage(800, 600, pal::base);
    QPainter p(&img);
    // Top band with the menu headers; the header banner sits at x 293.
    p.fillRect(0, 0, 800, 50, pal::band);
    // A 1-pixel line closes the 50-pixel band, and the accent stripe is then painted over the
    // band's top 3 rows.
    p.fillRect(0, 50, 800, 1, pal::bandLine);
    p.fillRect(0, 0, 800, 3, pal::accent);
    // Three menu-header plates, each 84 wide, at x 19, 106 and 192, the same size as the hover
    // plate 1201.
    for (int x : {19, 106, 192})
        DrawPlate(p, QRect(x, 14, 84, 22), Face::Normal);
    // Toolbar: add photos and six tool buttons.
    DrawPlate(p, QRect(35, 67, 148, 22), Face::Normal);
    // The add-photos glyph takes the left 22 pixels of its 148-wide plate, 2 pixels in from the
    // plate's edge.
    DrawGlyph(p, QRect(37, 67, 22, 22), Glyph::AddPhoto);
    p.fillRect(197, 74, 1, 28, pal::frame);
    // Each glyph box has the same size as its hover image: New at x 210 is 23 x 21, like image
    // 1205.
    const struct { int x, w; Glyph g; } tools[] = {
        {210, 23, Glyph::New}, {235, 22, Glyph::Open}, {260, 23, Glyph::Save},
        {285, 23, Glyph::SelectAll}, {309, 23, Glyph::Deselect}, {355, 23, Glyph::PriceList}};
    for (const auto& t : tools)
        DrawGlyph(p, QRect(t.x, 78, t.w, 21), t.g);
    // A vertical divider at x 343 separates the price-list glyph from the selection glyphs.
    p.fillRect(343, 79, 1, 19, pal::frame);
    // Photo browser well (the browser itself covers 19..375 x 115..).
    p.fillRect(QRect(18, 114, 359, 452), pal::well);
    // The frame sits one pixel outside the well on every side: the well covers 18..376 x 114..565
    // and the frame is drawn on 17..377 x 113..566.
    FrameRect(p, QRect(17, 113, 361, 454), pal::frame);
    // Order panel under the tabs; its top edge is row 83, which the selected tab covers.
    p.fillRect(QRect(396, 83, 391, 479), pal::panel);
    FrameRect(p, QRect(396, 83, 391, 479), pal::frame);
    // Window edge.
    FrameRect(p, img.rect(), pal::outer);
    return img;
}

// The rounded shape is 26 pixels high on a 24-pixel image, so its lower corners fall outside and
// the tab is open at the bottom.
QImage Tab(int w, bool selected)
{
    QImage img = NewImage(w, 24, pal::base);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    const QRectF r(0.5, 0.5, w - 1.0, 26);
    path.addRoundedRect(r, 4, 4);
    p.setPen(QPen(selected ? pal::frame : pal::plateEdge, 1));
    p.setBrush(selected ? pal::panel : pal::tabOff);
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A selected tab gets a 3-pixel accent strip along its top, 2 pixels in from each side.
    if (selected)
        p.fillRect(2, 0, w - 4, 3, pal::accent);
    else
        p.fillRect(0, 23, w, 1, pal::frame); // the panel's top edge continues below an unselected tab
    return img;
}

// Drawn on the band colour. Hover adds a rounded plate, white for minimise and maximise and a
// colour of its own for close, and the close glyph turns white on it.
QImage TitleButton(Glyph g, bool hover)
{
    QImage img = NewImage(21, 21, pal::band);
    QPainter p(&img);
    if (hover) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(g == Glyph::Close ? QColor(0xC8, 0x55, 0x4F) : pal::panel);
        p.drawRoundedRect(QRectF(0.5, 0.5, 20, 20), 3, 3);
    }
    DrawGlyph(p, img.rect(), g, hover && g == Glyph::Close);
    return img;
}

QImage SendButton(Face face)
{
    // Caption box is the top-left 113 x 22; the rest is a soft shadow on the bottom strip.
    QImage img = NewImage(119, 31, pal::base);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // The shadow is a plate offset down and to the right, behind the face drawn next.
    p.setBrush(QColor(0xC4, 0xC9, 0xCB));
    p.drawRoundedRect(QRectF(3, 3, 113, 22), 4, 4);
    p.setPen(QPen(face == Face::Normal ? pal::accentLight : pal::accent, 1.5));
    p.setBrush(face == Face::Normal ? pal::accentPale : pal::hover);
    // The 1.5-pixel pen is inset by 0.75, so its whole width stays inside the image.
    p.drawRoundedRect(QRectF(0.75, 0.75, 111.5, 20.5), 4, 4);
    if (face != Face::Normal) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // Non-normal faces get a 2-pixel accent bar near the bottom of the caption box.
        p.fillRect(4, 19, 105, 2, pal::accent);
    }
    return img;
}

// The bar colour with a white top line and a frame-coloured bottom line, which keeps both edges
// straight when the image is stretched sideways.
QImage FormatBarBackground(int w)
{
    QImage img = NewImage(w, 31, QColor(0xCF, 0xD7, 0xDA));
    QPainter p(&img);
    p.fillRect(0, 0, w, 1, pal::panel);
    p.fillRect(0, 30, w, 1, pal::frame);
    return img;
}

// The same 31-pixel bar ended by a frame-coloured line at x 3 and a white line at x 4.
QImage FormatBarEnd()
{
    QImage img = NewImage(5, 31, QColor(0xCF, 0xD7, 0xDA));
    QPainter p(&img);
    p.fillRect(0, 0, 5, 1, pal::panel);
    p.fillRect(0, 30, 5, 1, pal::frame);
    p.fillRect(3, 0, 1, 31, pal::frame);
    p.fillRect(4, 0, 1, 31, pal::panel);
    return img;
}

// A 56 x 22 plate on the given background. DrawSkin uses the bar colour and the editor's
// format-column colour.
QImage Cell(Face face, const QColor& around)
{
    QImage img = NewImage(56, 22, around);
    QPainter p(&img);
    DrawPlate(p, img.rect(), face);
    return img;
}

QImage EditorBackground()
{
    // Borderless, so Dialog draws the outer frame. The two buttons sit at the bottom right, and
    // the close zone is at (717, 8).
    DialogLayout d{750, 550, false, QPoint(717, 8), {}, {Btn(562, 522), Btn(654, 522)}, {}};
    QImage img = Dialog(d);
    QPainter p(&img);
    // Photo view frame.
    p.fillRect(QRect(153, 52, 443, 444), pal::well);
    FrameRect(p, QRect(151, 50, 447, 448), pal::frame);
    // Tool buttons; the crop pad, when shown, lies beside them at (47, 324).
    const struct { int y; Glyph g; } tools[] = {
        {61, Glyph::Text}, {104, Glyph::SharpenSoften}, {148, Glyph::BrightContrast}, {192, Glyph::HueSat},
        {236, Glyph::Rgb}, {280, Glyph::Rotate}, {454, Glyph::Undo}};
    // Each tool glyph gets a 34 x 34 box at x 103, the size of the hover images 1240 to 1246.
    for (const auto& t : tools)
        DrawGlyph(p, QRect(103, t.y, 34, 34), t.g);
    // Previous and next photo, file name between them.
    DrawGlyph(p, QRect(261, 518, 34, 30), Glyph::Back);
    DrawGlyph(p, QRect(455, 518, 34, 30), Glyph::Forward);
    // Format column: buttons at x 615, copies boxes at 675.
    p.fillRect(QRect(608, 52, 134, 444), QColor(0xE6, 0xE9, 0xEA));
    FrameRect(p, QRect(608, 52, 134, 444), pal::frame);
    return img;
}

// fullFace adds the rounded backing. Without it only the four arrows are drawn on the body colour.
QImage CropPad(bool fullFace)
{
    QImage img = NewImage(90, 75, pal::base);
    QPainter p(&img);
    if (fullFace) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(pal::frame, 1));
        p.setBrush(QColor(0xE6, 0xE9, 0xEA));
        p.drawRoundedRect(QRectF(3.5, 16.5, 83, 55), 6, 6);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    // Arrow positions match the hover zones (window minus the pad's 47, 324).
    DrawGlyph(p, QRect(35, 23, 20, 20), Glyph::Up);
    // Each arrow box is 20 x 20, the size of the hover images 1256 to 1259.
    DrawGlyph(p, QRect(35, 45, 20, 20), Glyph::Down);
    DrawGlyph(p, QRect(13, 45, 20, 20), Glyph::Left);
    DrawGlyph(p, QRect(57, 45, 20, 20), Glyph::Right);
    return img;
}

// A 172-pixel groove with 11 ticks 16 pixels apart from x 6 to x 166. The middle tick (i = 5, x
// 86) starts a row higher and is 6 pixels long instead of 4.
QImage Track()
{
    QImage img = NewImage(172, 24, pal::base);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal::frame, 1));
    p.setBrush(pal::panel);
    p.drawRoundedRect(QRectF(2.5, 9.5, 167, 5), 2.5, 2.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= 10; ++i)
        p.fillRect(6 + i * 16, i == 5 ? 17 : 18, 1, i == 5 ? 6 : 4, pal::frame);
    return img;
}

QImage Knob()
{
    QImage img = NewImage(12, 16, pal::base);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal::accent, 1));
    p.setBrush(pal::accentLight);
    p.drawRoundedRect(QRectF(0.5, 0.5, 11, 15), 3, 3);
    p.setPen(QPen(pal::panel, 1));
    p.drawLine(QPointF(6, 4), QPointF(6, 12));
    return img;
}

QImage Logo()
{
    // On the about box's own colour (the dialog face of the program's style).
    QImage img = NewImage(185, 64, pal::dialogFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(pal::accent);
    // The same mark as the splash: a pale disc, an accent centre and a white dot up and to the
    // left, set here on a rounded accent square.
    p.drawRoundedRect(QRectF(6, 6, 52, 52), 10, 10);
    p.setBrush(pal::accentPale);
    p.drawEllipse(QPointF(32, 32), 17, 17);
    p.setBrush(pal::accent);
    p.drawEllipse(QPointF(32, 32), 9, 9);
    p.setBrush(pal::panel);
    p.drawEllipse(QPointF(28, 28), 3, 3);
    DrawTextLine(p, QRect(66, 4, 117, 40), 25, true, pal::accent, QStringLiteral("Lumora"));
    DrawTextLine(p, QRect(67, 40, 118, 16), 11, false, pal::ink, QStringLiteral("photo prints"));
    return img;
}

} // namespace

// Draws the icon at 32 pixels and then at 16, which is the order main relies on for the manifest
// size. The corners are left transparent, and WriteIco turns them into mask bits.
QList<QImage> DrawAppIcons()
{
    QList<QImage> out;
    for (int s : {32, 16}) {
        QImage img(s, s, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(pal::accent);
        // The corner radius scales with the size as s / 6, about 5.3 at 32 pixels and 2.7 at 16.
        p.drawRoundedRect(QRectF(0.5, 0.5, s - 1.0, s - 1.0), s / 6.0, s / 6.0);
        p.setBrush(pal::accentPale);
        p.drawEllipse(QPointF(s / 2.0, s / 2.0), s * 0.33, s * 0.33);
        p.setBrush(pal::accent);
        p.drawEllipse(QPointF(s / 2.0, s / 2.0), s * 0.17, s * 0.17);
        // end() finishes painting before the image is appended to the list.
        p.end();
        out.append(img);
    }
    return out;
}

// Keys are the bitmap ids that main writes as bmp/<id>.bmp and lists in the resource script. Many
// ids pair a normal look with an alternate look 100 higher, such as 1111/1211 and 1150/1250.
QMap<int, QImage> DrawSkin()
{
    QMap<int, QImage> m;
    m[999] = Logo();
    m[1000] = MainBackground();
    m[1001] = Cell(Face::Normal, QColor(0xCF, 0xD7, 0xDA));
    m[1002] = FormatBarEnd();
    // Wide enough to cover the bar of a 3840-pixel-wide window (W - 419).
    m[1004] = FormatBarBackground(3840 - 419);

    // A borderless dialog with two 15-pixel fields and two buttons at the bottom, so it also gets
    // the outer frame.
    m[1007] = Dialog({294, 191, false, QPoint(267, 7), {QRect(115, 54, 162, 15), QRect(115, 81, 162, 15)},
                      {Btn(104, 162), Btn(196, 162)}, {}, QStringLiteral("Log in")});
    {
        // A bordered dialog with a large text field and a small one at (160, 46). The formatting
        // glyphs are painted straight onto it at y 44, below the band.
        DialogLayout d{500, 400, true, QPoint(473, 7),
                       {QRect(15, 80, 472, 263), QRect(160, 46, 29, 16)}, {Btn(310, 371), Btn(402, 371)}, {}};
        QImage img = Dialog(d);
        QPainter p(&img);
        DrawGlyph(p, QRect(200, 44, 22, 22), Glyph::Colour);
        DrawGlyph(p, QRect(224, 44, 21, 21), Glyph::Bold);
        DrawGlyph(p, QRect(248, 44, 21, 21), Glyph::Underline);
        DrawGlyph(p, QRect(272, 44, 21, 21), Glyph::Italic);
        DrawGlyph(p, QRect(422, 44, 22, 22), Glyph::Date);
        m[1008] = img;
    }
    {
        // A group with a pale header row and a divider line under it, then a field and one
        // 103-wide plate that matches the hover image 1224.
        DialogLayout d{254, 419, true, QPoint(222, 7), {}, {}, {QRect(6, 76, 240, 264)}};
        QImage img = Dialog(d);
        QPainter p(&img);
        p.fillRect(QRect(7, 77, 238, 19), pal::accentPale);
        p.fillRect(QRect(7, 96, 238, 1), pal::frame);
        DrawField(p, QRect(8, 350, 235, 15));
        DrawPlate(p, QRect(76, 390, 103, 22), Face::Normal);
        m[1105] = img;
    }
    {
        QList<QRect> fields;
        // Four single-line fields at x 112, then a tall field and a normal one at the same x, and
        // a wide field further left.
        for (int y : {54, 81, 116, 142})
            fields << QRect(112, y, 165, 13);
        fields << QRect(112, 166, 165, 53) << QRect(112, 228, 165, 15) << QRect(15, 354, 265, 58);
        DialogLayout d{296, 454, true, QPoint(267, 7), fields, {Btn(104, 426), Btn(196, 426), Btn(190, 284)},
                       {}, QStringLiteral("Your details")};
        QImage img = Dialog(d);
        QPainter p(&img);
        p.fillRect(QRect(12, 249, 270, 1), pal::frame);
        p.fillRect(QRect(12, 333, 270, 1), pal::frame); // under the shipping text's two lines
        m[1106] = img;
    }
    m[1107] = Dialog({294, 191, true, QPoint(267, 7), {QRect(15, 50, 262, 83)}, {Btn(104, 162), Btn(196, 162)}, {}});
    // The first group ends at x 147, where the second begins, so their frames share a column.
    m[1108] = Dialog({294, 157, true, QPoint(267, 7), {}, {Btn(104, 128), Btn(196, 128)},
                      {QRect(8, 42, 140, 64), QRect(147, 42, 136, 64)}, QStringLiteral("Paper")});
    m[1109] = EditorBackground();
    m[1231] = Dialog({352, 402, true, QPoint(323, 7), {QRect(15, 50, 314, 290)}, {Btn(160, 371), Btn(252, 371)}, {},
                      QStringLiteral("Order summary")});
    m[1233] = Dialog({202, 253, true, QPoint(167, 7), {}, {Btn(11, 226), Btn(103, 226)}, {}});
    m[1236] = Dialog({202, 198, true, QPoint(167, 7), {}, {Btn(11, 171), Btn(103, 171)}, {}});

    // Tabs come in widths of 84 and 113, unselected at 1111/1112 and selected at 1211/1212.
    m[1111] = Tab(84, false);
    m[1112] = Tab(113, false);
    m[1211] = Tab(84, true);
    m[1212] = Tab(113, true);
    m[1114] = TitleButton(Glyph::Minimize, false);
    m[1115] = TitleButton(Glyph::Maximize, false);
    m[1116] = TitleButton(Glyph::Close, false);
    m[1214] = TitleButton(Glyph::Minimize, true);
    m[1215] = TitleButton(Glyph::Maximize, true);
    m[1216] = TitleButton(Glyph::Close, true);

    m[1117] = Cell(Face::Hover, QColor(0xCF, 0xD7, 0xDA));
    m[1217] = Cell(Face::Selected, QColor(0xCF, 0xD7, 0xDA));
    m[1118] = Cell(Face::Normal, QColor(0xE6, 0xE9, 0xEA));
    m[1218] = Cell(Face::Selected, QColor(0xE6, 0xE9, 0xEA));
    m[1122] = SendButton(Face::Normal);
    m[1222] = SendButton(Face::Hover);

    m[1150] = GlyphButton(21, 21, Glyph::Bold, Face::Normal);
    m[1151] = GlyphButton(21, 21, Glyph::Underline, Face::Normal);
    m[1152] = GlyphButton(21, 21, Glyph::Italic, Face::Normal);
    m[1250] = GlyphButton(21, 21, Glyph::Bold, Face::Selected);
    m[1251] = GlyphButton(21, 21, Glyph::Underline, Face::Selected);
    m[1252] = GlyphButton(21, 21, Glyph::Italic, Face::Selected);
    // The colour and date buttons have only hover looks here; their normal look is the glyph
    // painted on dialog 1008 in a box of the same 22 x 22 size.
    m[1249] = GlyphButton(22, 22, Glyph::Colour, Face::Hover);
    m[1253] = GlyphButton(22, 22, Glyph::Date, Face::Hover);

    {
        // The menu-header hover plate is drawn on the band colour, because the headers sit in the
        // top band.
        QImage img = NewImage(84, 22, pal::band);
        QPainter p(&img);
        DrawPlate(p, img.rect(), Face::Hover);
        m[1201] = img;
    }
    {
        QImage img = PlateImage(148, 22, Face::Hover);
        QPainter p(&img);
        // The glyph box is offset 2 pixels, matching MainBackground's glyph at x 37 on the plate
        // at x 35.
        DrawGlyph(p, QRect(2, 0, 22, 22), Glyph::AddPhoto, true);
        m[1204] = img;
    }
    m[1205] = GlyphButton(23, 21, Glyph::New, Face::Hover);
    m[1206] = GlyphButton(22, 21, Glyph::Open, Face::Hover);
    m[1207] = GlyphButton(23, 21, Glyph::Save, Face::Hover);
    m[1208] = GlyphButton(23, 21, Glyph::SelectAll, Face::Hover);
    m[1209] = GlyphButton(23, 21, Glyph::Deselect, Face::Hover);
    m[1210] = GlyphButton(23, 21, Glyph::PriceList, Face::Hover);

    m[1223] = CloseFace(22, 20, true);
    m[1224] = PlateImage(103, 22, Face::Hover);
    m[1225] = PlateImage(88, 22, Face::Hover);
    m[1230] = PlateImage(88, 22, Face::Hover);
    m[1232] = PlateImage(88, 22, Face::Hover);
    m[1234] = Track();
    m[1235] = Knob();

    const Glyph editorTools[] = {Glyph::Text, Glyph::SharpenSoften, Glyph::BrightContrast, Glyph::HueSat,
                                 Glyph::Rgb, Glyph::Rotate, Glyph::Undo};
    // editorTools lists the same glyphs in the same order as the tools table of EditorBackground,
    // so 1240 + i matches row i.
    for (int i = 0; i < 7; ++i) {
        QImage img = NewImage(34, 34, pal::base);
        QPainter p(&img);
        DrawPlate(p, img.rect(), Face::Hover);
        DrawGlyph(p, img.rect(), editorTools[i], true);
        m[1240 + i] = img;
    }
    m[1247] = GlyphButton(34, 30, Glyph::Back, Face::Hover);
    m[1248] = GlyphButton(34, 30, Glyph::Forward, Face::Hover);

    m[1255] = CropPad(true);
    const Glyph arrows[] = {Glyph::Up, Glyph::Down, Glyph::Left, Glyph::Right};
    for (int i = 0; i < 4; ++i) {
        // The arrow hovers sit on the crop pad's backing colour with radius 4, and ids 1256 to
        // 1259 are up, down, left and right.
        QImage img = NewImage(20, 20, QColor(0xE6, 0xE9, 0xEA));
        QPainter p(&img);
        DrawPlate(p, img.rect(), Face::Hover, 4);
        DrawGlyph(p, img.rect(), arrows[i], true);
        m[1256 + i] = img;
    }
    return m;
}
