// The tile widget: ticks by code and by hand, keys, mouse positions, drops,
// settings in the property bag, the template and the painted surface.

#include "colorvalue.h"
#include "propertybag.h"
#include "tilette.h"
#include "tilettetemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

// Builds a 105 x 105 tile from the template with a fixed caption. With show set, it also waits for
// the window to be exposed and returns null if that fails, which callers check with QVERIFY.
std::unique_ptr<Tilette> TemplateTile(bool show = true)
{
    auto tile = std::make_unique<Tilette>();
    tile->resize(105, 105);
    PropertyBag bag = TemplateTileSettings();
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral(" img_0001.jpg"));
    tile->ReadProperties(bag, QStringLiteral("Thumbnail1"), QFont());
    if (show) {
        tile->show();
        if (!QTest::qWaitForWindowExposed(tile.get()))
            return nullptr;
    }
    return tile;
}

// Every event of a tile as one line of text, in the order raised.
struct EventLog {
    QStringList lines;
    // Connects every tile signal to a lambda that appends one line, so tests can compare the exact
    // order and arguments of the signals.
    explicit EventLog(Tilette* t)
    {
        // pos makes one handler per mouse signal, recording name, button, shift and x,y. For
        // example, a left press at 8,8 gives "MouseDown 1 0 8,8".
        auto pos = [this](const char* name) {
            return [this, name](int16_t b, int16_t s, float x, float y) {
                lines << QStringLiteral("%1 %2 %3 %4,%5").arg(name).arg(b).arg(s).arg(x).arg(y);
            };
        };
        QObject::connect(t, &Tilette::Click, [this] { lines << "Click"; });
        QObject::connect(t, &Tilette::DblClick, [this] { lines << "DblClick"; });
        QObject::connect(t, &Tilette::ButtonClick, [this] { lines << "ButtonClick"; });
        QObject::connect(t, &Tilette::MouseDown, pos("MouseDown"));
        QObject::connect(t, &Tilette::MouseMove, pos("MouseMove"));
        QObject::connect(t, &Tilette::MouseUp, pos("MouseUp"));
        QObject::connect(t, &Tilette::KeyDown,
                         [this](int16_t k, int16_t s) { lines << QStringLiteral("KeyDown %1 %2").arg(k).arg(s); });
        QObject::connect(t, &Tilette::KeyPress, [this](int16_t a) { lines << QStringLiteral("KeyPress %1").arg(a); });
        QObject::connect(t, &Tilette::KeyUp,
                         [this](int16_t k, int16_t s) { lines << QStringLiteral("KeyUp %1 %2").arg(k).arg(s); });
        // CheckBoxClick passes its value by reference, and the log records it as it stands when
        // the signal is raised.
        QObject::connect(t, &Tilette::CheckBoxClick,
                         [this](int32_t& v) { lines << QStringLiteral("CheckBoxClick %1").arg(v); });
    }
};

// Straight to the widget, so that a point at (0, 0) stays (0, 0).
void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton which = Qt::LeftButton)
{
    // Press and double-click carry the button among the held buttons. Release and move carry none,
    // and a move has no triggering button.
    const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const Qt::MouseButtons held = down ? Qt::MouseButtons(which) : Qt::NoButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : which;
    // The global position is mapped from the widget, so it agrees with the local point if the
    // handler uses either.
    QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// As a drag does it: the drop reaches only a widget that took the drag's
// enter. Returns whether the drop was accepted.
bool SendDrop(QWidget* enterAt, QPoint enterPoint, QWidget* dropAt, QPoint dropPoint, const QMimeData& mime)
{
    // Offers copy and move with the left button and Shift held. The tile reports these as button 1
    // and shift 1.
    QDragEnterEvent enter(enterPoint, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(enterAt, &enter);
    QDropEvent drop(QPointF(dropPoint), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    // The drop starts ignored, so isAccepted reflects only what the receiver did.
    drop.ignore();
    QApplication::sendEvent(dropAt, &drop);
    // Only a copy counts. A receiver that accepts with another action is counted as refusing.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

QWidget* Child(Tilette& tile, const QString& name)
{
    // "surface" means the tile itself. Other names are looked up by objectName among its children,
    // giving null if none matches.
    if (name == "surface")
        return &tile;
    return tile.findChild<QWidget*>(name);
}

// The keys in the order WriteProperties writes them. settingsRoundTrip compares the written list
// to this one exactly.
const QStringList AllKeys = {"InnerBevel", "InnerBevelCol1", "InnerBevelCol2", "InnerBevelWidth", "OuterBevel",
                             "OuterBevelCol1", "OuterBevelCol2", "OuterBevelWidth", "ShowCheckBox", "ShowLabel",
                             "ShowButton", "ForeColor", "BackColor", "BackColorSel", "ImgBorder", "ImgOffset",
                             "ChkValue", "Selected", "Picture", "ButtonPicture", "Enabled", "Caption", "Font"};

} // namespace

// Tests of a single tile widget, mostly driven by events sent straight to it and by signals
// recorded with EventLog.
class TstTilette : public QObject {
    Q_OBJECT
private slots:
    void chkValueByCode_data();
    void chkValueByCode();
    void handlerValueLandsInChkValue();
    void boxClickedByHand();
    void keys_data();
    void keys();
    void mousePositions_data();
    void mousePositions();
    void clicks();
    void drops_data();
    void drops();
    void settersReportTheirName();
    void captionCutAtItsSlot();
    void newTileDefaults();
    void missingKeysTakeDefaults_data();
    void missingKeysTakeDefaults();
    void settingsRoundTrip();
    void keysWithoutCase();
    void templateTile();
    void paintsBackgroundAndBevel();
    void pictureDrawnIntoFrame_data();
    void pictureDrawnIntoFrame();
    void checkBoxDrawnWhole_data();
    void checkBoxDrawnWhole();
};

void TstTilette::chkValueByCode_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("stored");

    // The columns are the value before, the value set, the events expected and the value stored.
    // The event fires only when the tick state changes, with its value reduced to 0 or 1. Setting
    // the same state again raises nothing.
    QTest::newRow("tick") << 0 << 1 << QStringList{"CheckBoxClick 1"} << 1;
    QTest::newRow("untick") << 1 << 0 << QStringList{"CheckBoxClick 0"} << 0;
    QTest::newRow("ticked again") << 1 << 1 << QStringList{} << 1;
    QTest::newRow("unticked again") << 0 << 0 << QStringList{} << 0;
    // -3 ticks an unticked box, and 1 is stored and reported.
    QTest::newRow("any non-zero ticks") << 0 << -3 << QStringList{"CheckBoxClick 1"} << 1;
    QTest::newRow("non-zero on a ticked box") << 1 << 5 << QStringList{} << 1;
}

void TstTilette::chkValueByCode()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, events);
    QFETCH(int, stored);

    // Not shown: the setter needs no window.
    auto tile = TemplateTile(false);
    // The first value is set before the log connects, so only the second setter's events are
    // recorded.
    tile->setChkValue(from);
    EventLog log(tile.get());
    tile->setChkValue(to);
    // Raised before the setter returned: nothing ran in between.
    QCOMPARE(log.lines, events);
    // Both the stored value and the box's tick follow the reduced value.
    QCOMPARE(tile->ChkValue(), stored);
    QCOMPARE(tile->chkBox()->isChecked(), stored != 0);
}

void TstTilette::handlerValueLandsInChkValue()
{
    auto tile = TemplateTile(false);
    int32_t seenDuring = -1;
    // The handler sees the new value already stored, then writes 0 back through the reference.
    connect(tile.get(), &Tilette::CheckBoxClick, [&](int32_t& value) {
        seenDuring = tile->ChkValue();
        value = 0;
    });
    tile->setChkValue(1);
    QCOMPARE(seenDuring, 1);
    // What the handler writes becomes ChkValue, while the box keeps the tick from the setter, so
    // the two differ here.
    QCOMPARE(tile->ChkValue(), 0);
    QVERIFY(tile->chkBox()->isChecked());
}

void TstTilette::boxClickedByHand()
{
    auto tile = TemplateTile();
    QVERIFY(tile);
    EventLog log(tile.get());
    // A real click in the middle of the 13 x 13 box ticks it and reports one event with value 1.
    QTest::mouseClick(tile->chkBox(), Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(log.lines, QStringList{"CheckBoxClick 1"});
    QCOMPARE(tile->ChkValue(), 1);
}

void TstTilette::keys_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("events");

    // The tile reports KeyDown with a key code and shift state, and KeyPress only for keys that
    // carry text. The expected numbers are the ones the tile gives: Shift is 1 and Control is 2.
    QTest::newRow("space") << "surface" << int(Qt::Key_Space) << 0 << " "
                           << QStringList{"KeyDown 32 0", "KeyPress 32", "KeyUp 32 0"};
    QTest::newRow("enter") << "surface" << int(Qt::Key_Return) << 0 << "\r"
                           << QStringList{"KeyDown 13 0", "KeyPress 13", "KeyUp 13 0"};
    // Delete has no text, so there is KeyDown and KeyUp but no KeyPress between them.
    QTest::newRow("delete") << "surface" << int(Qt::Key_Delete) << 0 << ""
                            << QStringList{"KeyDown 46 0", "KeyUp 46 0"};
    QTest::newRow("shift page down") << "surface" << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << ""
                                     << QStringList{"KeyDown 34 1", "KeyUp 34 1"};
    // KeyPress reports the text's character code and KeyDown the key. With Control held they
    // differ (1 and 65), as they do for "b" (98 and 66).
    QTest::newRow("ctrl+a") << "surface" << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01"
                            << QStringList{"KeyDown 65 2", "KeyPress 1", "KeyUp 65 2"};
    QTest::newRow("letter") << "surface" << int(Qt::Key_B) << 0 << "b"
                            << QStringList{"KeyDown 66 0", "KeyPress 98", "KeyUp 66 0"};
    QTest::newRow("space to the box") << "chkBox" << int(Qt::Key_Space) << 0 << " "
                                      << QStringList{"KeyDown 32 0", "KeyPress 32", "KeyUp 32 0"};
    // Keypad Enter reports the same 13 as Return, and shift 0: the keypad modifier is not
    // reported.
    QTest::newRow("enter to the box") << "chkBox" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r"
                                      << QStringList{"KeyDown 13 0", "KeyPress 13", "KeyUp 13 0"};
}

void TstTilette::keys()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QStringList, events);

    auto tile = TemplateTile();
    QVERIFY(tile);
    EventLog log(tile.get());
    QWidget* w = Child(*tile, target);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // Both events start ignored, so isAccepted shows that the tile consumed them.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    press.ignore();
    release.ignore();
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);

    QCOMPARE(log.lines, events);
    QVERIFY(press.isAccepted());   // consumed: no child sees it
    QVERIFY(release.isAccepted());
    // Keys sent to the box only raise the tile's key events. Space never ticks it.
    QVERIFY(!tile->chkBox()->isChecked());
    QCOMPARE(tile->ChkValue(), 0);
}

void TstTilette::mousePositions_data()
{
    // The template tile at 105 x 105 with a caption line h px high: picture at
    // (7, 7), check box at (7, 98 - h), caption at (22, 98 - h).
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("imgBorder");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QPoint>("point");    // in the source's own client area
    QTest::addColumn<QString>("expected"); // the event, with Y's "-h" still to apply

    // With a border the picture's client area starts 1 px inside it, so (0, 0) reports 8,8 in tile
    // pixels, and 7,7 without the border.
    QTest::newRow("picture client origin, border") << "Image1" << true << "press" << QPoint(0, 0)
                                                   << "MouseDown 1 0 8,8";
    QTest::newRow("picture client origin, no border") << "Image1" << false << "press" << QPoint(0, 0)
                                                      << "MouseDown 1 0 7,7";
    QTest::newRow("picture release") << "Image1" << true << "release" << QPoint(10, 20) << "MouseUp 1 0 18,28";
    QTest::newRow("picture move") << "Image1" << false << "move" << QPoint(3, 4) << "MouseMove 0 0 10,11";
    // Caption points add the caption's origin (22, 98 - h): (2, 3) reports 24 and 101 - h.
    QTest::newRow("caption press") << "Label1" << true << "press" << QPoint(2, 3) << "MouseDown 1 0 24,101-h";
    QTest::newRow("caption move") << "Label1" << true << "move" << QPoint(5, 1) << "MouseMove 0 0 27,99-h";
    // The check box origin is (7, 98 - h), so (4, 5) reports 11 and 103 - h.
    QTest::newRow("check box move") << "chkBox" << true << "move" << QPoint(4, 5) << "MouseMove 0 0 11,103-h";
    // Points on the surface are reported unchanged.
    QTest::newRow("surface press") << "surface" << true << "press" << QPoint(3, 2) << "MouseDown 1 0 3,2";
    QTest::newRow("surface move") << "surface" << true << "move" << QPoint(100, 1) << "MouseMove 0 0 100,1";
}

void TstTilette::mousePositions()
{
    QFETCH(QString, source);
    QFETCH(bool, imgBorder);
    QFETCH(QString, action);
    QFETCH(QPoint, point);
    QFETCH(QString, expected);

    auto tile = TemplateTile();
    QVERIFY(tile);
    // The border is set before contentsRect is read, because the border moves it.
    tile->setImgBorder(imgBorder);
    QWidget* w = Child(*tile, source);
    const int h = tile->label1()->sizeHint().height();
    // The picture's client area lies inside its border.
    const QPoint at = (w == tile->image1() ? tile->image1()->contentsRect().topLeft() : QPoint()) + point;

    EventLog log(tile.get());
    // Only "press" and "release" are named; every other action sends a move.
    SendMouse(w, action == "press" ? QEvent::MouseButtonPress
                 : action == "release" ? QEvent::MouseButtonRelease : QEvent::MouseMove, at);

    QString want = expected;
    // Replaces "N-h" after the last comma with N minus the measured h. With h = 14, "24,101-h"
    // becomes "24,87".
    const int minus = want.indexOf("-h");
    if (minus >= 0) {
        const int comma = want.lastIndexOf(',');
        const int y = want.mid(comma + 1, minus - comma - 1).toInt() - h;
        want = want.left(comma + 1) + QString::number(y);
    }
    // Uses contains rather than equality, since one action may raise more than one line. On
    // failure the whole log is printed.
    QVERIFY2(log.lines.contains(want), qPrintable(log.lines.join(" | ")));
}

void TstTilette::clicks()
{
    auto tile = TemplateTile();
    QVERIFY(tile);
    EventLog log(tile.get());
    const QPoint in(5, 5);
    // Keeps the first word of each line except moves, then empties the log, so every step below is
    // checked on its own.
    auto only = [&](const char* kind) {
        QStringList picked;
        for (const QString& l : log.lines)
            if (!l.startsWith("MouseMove") && (kind == nullptr || l.startsWith(kind)))
                picked << l.section(' ', 0, 0);
        log.lines.clear();
        return picked;
    };

    // A press and a release at the same point, making a click.
    auto click = [](QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        SendMouse(w, QEvent::MouseButtonPress, p, b);
        SendMouse(w, QEvent::MouseButtonRelease, p, b);
    };
    // The press and release of a double-click as the window system sends them.
    auto dblClick = [](QWidget* w, QPoint p) {
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease})
            SendMouse(w, t, p);
    };

    // Picture, caption and surface each turn a press and release into MouseDown, MouseUp and
    // Click.
    click(tile->image1(), in);
    QCOMPARE(only(nullptr), (QStringList{"MouseDown", "MouseUp", "Click"}));
    click(tile->label1(), QPoint(2, 2));
    QCOMPARE(only(nullptr), (QStringList{"MouseDown", "MouseUp", "Click"}));
    click(tile.get(), QPoint(2, 2));
    QCOMPARE(only(nullptr), (QStringList{"MouseDown", "MouseUp", "Click"}));
    // A right click reports its button but is no click.
    click(tile->image1(), in, Qt::RightButton);
    // (5, 5) in the picture widget's own pixels reports 12,12 in the tile, since the picture sits
    // at (7, 7). The right button shows as 2.
    QCOMPARE(log.lines, (QStringList{"MouseDown 2 0 12,12", "MouseUp 2 0 12,12"}));
    log.lines.clear();
    // A release away from where the press was is no click either.
    SendMouse(tile->image1(), QEvent::MouseButtonPress, in);
    // Releasing at (-3, 5), outside the picture, ends the press without a Click.
    SendMouse(tile->image1(), QEvent::MouseButtonRelease, QPoint(-3, 5));
    QCOMPARE(only(nullptr), (QStringList{"MouseDown", "MouseUp"}));

    dblClick(tile->image1(), in);
    // The first press and release give MouseDown, MouseUp and Click. The double-click gives
    // DblClick instead of a second MouseDown, and the last release gives MouseUp.
    QCOMPARE(only(nullptr), (QStringList{"MouseDown", "MouseUp", "Click", "DblClick", "MouseUp"}));

    // The edit button raises its own click and nothing else, once per double-click.
    click(tile->imgButton(), QPoint(6, 6));
    QCOMPARE(only(nullptr), QStringList{"ButtonClick"});
    dblClick(tile->imgButton(), QPoint(6, 6));
    // A double-click on the button is one ButtonClick. Its moves raise nothing at all.
    QCOMPARE(only(nullptr), QStringList{"ButtonClick"});
    SendMouse(tile->imgButton(), QEvent::MouseMove, QPoint(3, 3));
    QCOMPARE(log.lines, QStringList{});

    // The box's press and release report nothing but the tick.
    click(tile->chkBox(), QPoint(6, 6));
    // Only CheckBoxClick, with the value now 1; the press and release give no mouse events.
    QCOMPARE(only(nullptr), QStringList{"CheckBoxClick"});
    QCOMPARE(tile->ChkValue(), 1);
}

void TstTilette::drops_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("point");  // in the target's own coordinates
    QTest::addColumn<bool>("reported");

    // Picture, caption and surface report drops. The check box and edit button neither report nor
    // accept them.
    QTest::newRow("picture") << "Image1" << QPoint(4, 6) << true;
    QTest::newRow("caption") << "Label1" << QPoint(3, 2) << true;
    QTest::newRow("surface") << "surface" << QPoint(2, 3) << true;
    QTest::newRow("check box") << "chkBox" << QPoint(3, 3) << false;
    QTest::newRow("edit button") << "imgButton" << QPoint(3, 3) << false;
}

void TstTilette::drops()
{
    QFETCH(QString, target);
    QFETCH(QPoint, point);
    QFETCH(bool, reported);

    auto tile = TemplateTile();
    QVERIFY(tile);
    QWidget* w = Child(*tile, target);
    // The position stays in the receiving child's own pixels.
    const QPointF expected(point);

    QStringList seen;
    connect(tile.get(), &Tilette::OleDragDrop,
            [&](const QMimeData* data, int32_t& effect, int16_t button, int16_t shift, float x, float y) {
                QStringList files;
                // Dropped URLs become local paths joined by ';'.
                for (const QUrl& u : data->urls())
                    files << u.toLocalFile();
                seen << QStringLiteral("%1 %2 %3 %4 %5,%6").arg(files.join(';')).arg(effect).arg(button).arg(shift)
                            .arg(x).arg(y);
                // Setting effect to 1 makes the drop a copy, which SendDrop counts as accepted.
                effect = 1; // copied
            });

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/photos/a.jpg"), QUrl::fromLocalFile("/photos/b.jpg")});
    // The drag enters and drops on the same child at the same point.
    const bool accepted = SendDrop(w, point, w, point, mime);

    if (reported) {
        // The handler sees effect 3, button 1 and shift 1 from what SendDrop offers, and the
        // position in the child's own pixels.
        QCOMPARE(seen, QStringList{QStringLiteral("/photos/a.jpg;/photos/b.jpg 3 1 1 %1,%2")
                                       .arg(expected.x()).arg(expected.y())});
        QVERIFY(accepted);
        return;
    }
    QCOMPARE(seen, QStringList{});
    QVERIFY(!accepted);

    // A drag that the box or the button refuses falls through to the surface
    // beneath them; it is not reported there either.
    const QPoint over = w->mapTo(tile.get(), point);
    QVERIFY(!SendDrop(tile.get(), over, tile.get(), over, mime));
    // Nor when the drag entered the surface elsewhere first.
    QVERIFY(!SendDrop(tile.get(), QPoint(2, 2), tile.get(), over, mime));
    QCOMPARE(seen, QStringList{});
}

void TstTilette::settersReportTheirName()
{
    auto tile = TemplateTile(false);
    QStringList changed;
    connect(tile.get(), &Tilette::PropertyChanged, [&](const QString& n) { changed << n; });

    // Negative widths are stored as 0 and still report their name.
    tile->setInnerBevelWidth(-3);
    QCOMPARE(tile->InnerBevelWidth(), int16_t(0));
    tile->setOuterBevelWidth(-1);
    QCOMPARE(tile->OuterBevelWidth(), int16_t(0));
    tile->setSelected(true);
    tile->setEnabled(false);
    QVERIFY(!tile->isEnabled());
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(14);
    tile->setFont(f);
    QCOMPARE(tile->label1()->font(), f);
    // The caption's line in the new font, as the label itself measures it.
    QCOMPARE(tile->label1()->height(), tile->label1()->sizeHint().height());
    // The label's height is at least the font's line height, so the 14-point font makes the
    // caption line taller.
    QVERIFY(tile->label1()->height() >= QFontMetrics(f).height());
    // Each setter called reports its name once, in call order.
    QCOMPARE(changed, (QStringList{"InnerBevelWidth", "OuterBevelWidth", "Selected", "Enabled", "Font"}));
}

void TstTilette::captionCutAtItsSlot()
{
    auto tile = TemplateTile(false);
    // 61 is the template's caption slot: 85 - 2 - 22. A longer caption is cut to it.
    QCOMPARE(tile->label1()->width(), 61);
    tile->setCaption(QStringLiteral(" a_rather_long_file_name_of_a_photo.jpg"));
    QCOMPARE(tile->label1()->width(), 61);
    tile->setCaption(QStringLiteral("a"));
    // A short caption shrinks the label below its slot. Its x stays at 22 because the layout is
    // not redone.
    QVERIFY(tile->label1()->width() < 61);
    QCOMPARE(tile->label1()->x(), 22); // no re-layout
}

void TstTilette::newTileDefaults()
{
    Tilette tile;
    QStringList changed;
    int ticks = 0;
    connect(&tile, &Tilette::PropertyChanged, [&](const QString& n) { changed << n; });
    connect(&tile, &Tilette::CheckBoxClick, [&](int32_t&) { ++ticks; });
    QFont ambient(QStringLiteral("DejaVu Serif"));
    ambient.setPointSize(11);
    // The name passed becomes the caption, and the ambient font becomes the label's font.
    tile.InitProperties(QStringLiteral("Tilette1"), ambient);

    QCOMPARE(changed, QStringList{}); // stored directly, no setter ran
    QCOMPARE(ticks, 0);
    QCOMPARE(tile.Caption(), QStringLiteral("Tilette1"));
    QCOMPARE(tile.label1()->text(), QStringLiteral("Tilette1"));
    QCOMPARE(tile.label1()->font(), ambient);
    // Colours are compared as integer values. 0xC0C0C0 is the background of a new tile.
    QCOMPARE(tile.BackColor(), 0xC0C0C0);
    QCOMPARE(tile.ImgOffset(), int16_t(5));
    QVERIFY(tile.ShowCheckBox() && tile.ShowLabel() && tile.ShowButton());
    QVERIFY(tile.Picture().isNull());
}

void TstTilette::missingKeysTakeDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    // The value each key takes when missing from the bag. Caption falls back to the name passed to
    // ReadProperties.
    const QList<QPair<QString, QVariant>> defaults = {
        {"InnerBevel", 0},          {"InnerBevelCol1", 0x808080}, {"InnerBevelCol2", 0xFFFFFF},
        {"InnerBevelWidth", 1},     {"OuterBevel", 0},            {"OuterBevelCol1", 0x808080},
        {"OuterBevelCol2", 0xFFFFFF}, {"OuterBevelWidth", 1},     {"ShowCheckBox", true},
        {"ShowLabel", true},        {"ShowButton", true},         {"ForeColor", 0},
        {"BackColor", 0xC0C0C0},    {"BackColorSel", 0x808080},   {"ImgBorder", false},
        {"ImgOffset", 5},           {"ChkValue", 0},              {"Selected", false},
        {"Enabled", true},          {"Caption", QStringLiteral("Thumbnail1")},
    };
    for (const auto& [k, v] : defaults)
        QTest::newRow(qPrintable(k)) << k << v;
}

void TstTilette::missingKeysTakeDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    // Every other key carries a value unlike its default.
    PropertyBag bag;
    // Every donor setting differs from its default, so a key left out of the bag shows its
    // fallback rather than the donor's value.
    Tilette donor;
    donor.resize(105, 105);
    donor.setInnerBevel(2);
    donor.setInnerBevelCol1(1);
    donor.setInnerBevelCol2(2);
    donor.setInnerBevelWidth(3);
    donor.setOuterBevel(1);
    donor.setOuterBevelCol1(4);
    donor.setOuterBevelCol2(5);
    donor.setOuterBevelWidth(2);
    donor.setShowCheckBox(false);
    donor.setShowLabel(false);
    donor.setShowButton(false);
    donor.setForeColor(6);
    donor.setBackColor(7);
    donor.setBackColorSel(8);
    donor.setImgBorder(true);
    donor.setImgOffset(9);
    donor.setChkValue(1);
    donor.setSelected(true);
    donor.setEnabled(false);
    donor.setCaption(QStringLiteral("donor"));
    PropertyBag full;
    donor.WriteProperties(full);
    // Copies every key but the one under test, so only that key is missing.
    for (const QString& k : full.Keys())
        if (k != key)
            bag.WriteProperty(k, full.ReadProperty(k));

    Tilette tile;
    tile.ReadProperties(bag, QStringLiteral("Thumbnail1"), QFont());
    PropertyBag out;
    tile.WriteProperties(out);
    QCOMPARE(out.ReadProperty(key), value);
    // Checks the row itself: the donor's value must differ from the default, or the test would
    // prove nothing.
    QVERIFY(out.ReadProperty(key) != full.ReadProperty(key));
}

void TstTilette::settingsRoundTrip()
{
    // A picture, a non-ASCII caption, a tick, selection and colour changes all go through one
    // write and read.
    auto a = TemplateTile(false);
    QImage photo(8, 6, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    a->setPicture(photo);
    a->setOuterBevel(1);
    a->setOuterBevelWidth(3);
    a->setCaption(QStringLiteral(" ščž.jpg"));
    a->setChkValue(1);
    a->setSelected(true);
    a->setBackColorSel(0x123456);

    PropertyBag bag;
    a->WriteProperties(bag);
    // The written keys and their order must match AllKeys exactly.
    QCOMPARE(bag.Keys(), AllKeys);

    Tilette b;
    b.resize(105, 105);
    // The name "other" is not used for the caption, because the bag has a Caption.
    b.ReadProperties(bag, QStringLiteral("other"), QFont());
    PropertyBag again;
    b.WriteProperties(again);
    for (const QString& k : AllKeys)
        QVERIFY2(again.ReadProperty(k) == bag.ReadProperty(k), qPrintable(k));
    QCOMPARE(b.Picture(), photo);
    QCOMPARE(b.Caption(), QStringLiteral(" ščž.jpg"));
    // The same settings at the same size give the same picture geometry.
    QCOMPARE(b.image1()->geometry(), a->image1()->geometry());

    // Missing Font and Caption: the host's font and name.
    PropertyBag empty;
    Tilette c;
    QFont ambient(QStringLiteral("DejaVu Serif"));
    ambient.setPointSize(13);
    c.ReadProperties(empty, QStringLiteral("Thumbnail7"), ambient);
    QCOMPARE(c.Caption(), QStringLiteral("Thumbnail7"));
    QCOMPARE(c.Font(), ambient);
    QCOMPARE(c.label1()->font(), ambient);
    QVERIFY(c.Picture().isNull());
    QVERIFY(c.ButtonPicture().isNull());
}

void TstTilette::keysWithoutCase()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("innerbevelwidth"), 3);
    bag.WriteProperty(QStringLiteral("INNERBEVEL"), 1);
    bag.WriteProperty(QStringLiteral("showLABEL"), false);
    bag.WriteProperty(QStringLiteral("caption"), QStringLiteral("x"));
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("y")); // same key
    // Keys match without regard to case. "caption" and "Caption" are one entry, which keeps the
    // first spelling and the last value.
    QCOMPARE(bag.Count(), 4);
    QCOMPARE(bag.Keys().last(), QStringLiteral("caption"));

    Tilette tile;
    tile.ReadProperties(bag, QStringLiteral("T"), QFont());
    QCOMPARE(tile.InnerBevelWidth(), int16_t(3));
    QCOMPARE(tile.InnerBevel(), 1);
    QVERIFY(!tile.ShowLabel());
    QCOMPARE(tile.Caption(), QStringLiteral("y"));

    // A value that does not fit its type counts as missing.
    PropertyBag odd;
    // 70000 does not fit int16_t and "two" is not a number, so both count as missing and take the
    // defaults 5 and 1.
    odd.WriteProperty(QStringLiteral("ImgOffset"), 70000);
    odd.WriteProperty(QStringLiteral("InnerBevelWidth"), QStringLiteral("two"));
    tile.ReadProperties(odd, QStringLiteral("T"), QFont());
    QCOMPARE(tile.ImgOffset(), int16_t(5));
    QCOMPARE(tile.InnerBevelWidth(), int16_t(1));
}

void TstTilette::templateTile()
{
    auto tile = TemplateTile(false);
    // Template values that differ from a new tile's: inner style 2 at width 2, a white background,
    // a black selection background and a border.
    QCOMPARE(tile->InnerBevel(), 2);
    QCOMPARE(tile->InnerBevelCol1(), 0x404040);
    QCOMPARE(tile->InnerBevelWidth(), int16_t(2));
    QCOMPARE(tile->BackColor(), 0xFFFFFF);
    QCOMPARE(tile->BackColorSel(), 0);
    QVERIFY(tile->ImgBorder());
    // ImgBorder shows as a 1 px frame around the picture widget.
    QCOMPARE(tile->image1()->frameWidth(), 1);
    QCOMPARE(tile->Font().family(), QStringLiteral("Arial"));
    QCOMPARE(tile->Font().pointSizeF(), 8.25);
    const QImage pic = tile->ButtonPicture();
    QCOMPARE(pic.size(), QSize(13, 13));
    QCOMPARE(pic.format(), QImage::Format_Indexed8);
    QVERIFY(pic.colorCount() <= 256);
    // Yellow inside a darker rim, with a red, a green and a blue stroke.
    const QColor fill = pic.pixelColor(10, 2), rim = pic.pixelColor(0, 0);
    // Thresholds rather than exact colours, so the check only needs roughly yellow inside a darker
    // rim.
    QVERIFY(fill.red() > 200 && fill.green() > 180 && fill.blue() < 80);
    QVERIFY(rim.lightness() < fill.lightness());
    QCOMPARE(pic.pixelColor(4, 4).red() > 200, true);
    QCOMPARE(pic.pixelColor(6, 6).green() > 120 && pic.pixelColor(6, 6).red() < 80, true);
    QCOMPARE(pic.pixelColor(8, 8).blue() > 200, true);
}

void TstTilette::paintsBackgroundAndBevel()
{
    auto tile = TemplateTile(false);
    // An unselected tile still shows its white BackColor at (4, 4), so BackColorSel has no effect
    // yet.
    tile->setBackColorSel(0x0000FF); // red
    QImage img = tile->grab().toImage();
    QCOMPARE(img.pixelColor(4, 4), QColor(Qt::white));
    QCOMPARE(img.pixelColor(104, 104), ColorFromValue(0x404040)); // style 2: first colour bottom-right
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));

    tile->setSelected(true);
    img = tile->grab().toImage();
    // Selecting switches the background to BackColorSel, including the window colour of the check
    // box.
    QCOMPARE(img.pixelColor(4, 4), QColor(Qt::red));
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white)); // the bevel stays
    QCOMPARE(tile->chkBox()->palette().color(QPalette::Window), QColor(Qt::red));
}

void TstTilette::pictureDrawnIntoFrame_data()
{
    QTest::addColumn<bool>("imgBorder");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("border") << true << true;
    QTest::newRow("no border") << false << true;
    QTest::newRow("border, disabled") << true << false;
}

// The picture looks as in a label with scaled contents, but the tile keeps
// no second picture for it: no label pixmap and so no scaled copy of one.
void TstTilette::pictureDrawnIntoFrame()
{
    QFETCH(bool, imgBorder);
    QFETCH(bool, enabled);
    auto tile = TemplateTile(false);
    tile->setImgBorder(imgBorder);
    tile->setEnabled(enabled);
    // The picture is made at the frame's exact size, with an ellipse and a red bar whose edges
    // would reveal any difference in scaling.
    QImage picture(tile->PictureWidth(), int(tile->PictureHeight()), QImage::Format_RGB32);
    QPainter p(&picture);
    p.fillRect(picture.rect(), Qt::white);
    p.setPen(QPen(Qt::darkBlue, 3));
    p.drawEllipse(picture.rect().adjusted(4, 4, -4, -4));
    p.fillRect(QRect(0, 0, picture.width() / 2, 7), Qt::red);
    p.end();
    tile->setPicture(picture);
    // grab draws only the picture widget, frame included.
    const QImage drawn = tile->image1()->grab().toImage();

    // A plain QLabel with scaled contents, at the same geometry, frame and palette, is the
    // reference. Disabling its parent gives the disabled look.
    QWidget holder;
    auto* reference = new QLabel(&holder);
    reference->setGeometry(tile->image1()->geometry());
    reference->setScaledContents(true);
    reference->setFrameShape(imgBorder ? QFrame::Box : QFrame::NoFrame);
    reference->setFrameShadow(QFrame::Plain);
    reference->setPalette(tile->image1()->palette());
    reference->setPixmap(QPixmap::fromImage(picture));
    holder.setEnabled(enabled);
    // Compared pixel for pixel, so any difference in scaling or frame drawing fails.
    QCOMPARE(drawn, reference->grab().toImage());
    // The label holds no pixmap: the tile paints the picture itself.
    QVERIFY(tile->image1()->pixmap().isNull());
}

void TstTilette::checkBoxDrawnWhole_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("unticked") << false;
    QTest::newRow("ticked") << true;
}

// The tile's 13 x 13 slot shows the whole box: a dark frame on all four
// sides, white inside, and a mark only when ticked.
void TstTilette::checkBoxDrawnWhole()
{
    QFETCH(bool, ticked);
    Tilette tile;
    // A bare tile without the template, at 110 x 110.
    tile.resize(110, 110);
    tile.setChkValue(ticked ? 1 : 0);
    QCheckBox* box = tile.chkBox();
    QCOMPARE(box->size(), QSize(13, 13));
    const QImage img = box->grab().toImage();
    QCOMPARE(img.size(), QSize(13, 13));
    // Every pixel on the outer ring of the 13 x 13 image must be dark.
    for (int i = 0; i < 13; ++i)
        for (QPoint p : {QPoint(i, 0), QPoint(i, 12), QPoint(0, i), QPoint(12, i)})
            QVERIFY2(qGray(img.pixel(p)) < 128, qPrintable(QStringLiteral("frame at %1,%2").arg(p.x()).arg(p.y())));
    // (2, 10) lies inside the frame and is white whether the box is ticked or not.
    QCOMPARE(QColor(img.pixel(2, 10)), QColor(Qt::white));
    int dark = 0;
    for (int y = 2; y <= 10; ++y)
        for (int x = 2; x <= 10; ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    // More than five dark pixels inside the frame counts as a mark. An unticked box must have five
    // or fewer.
    QCOMPARE(dark > 5, ticked);
}

// Supplies main() with the QApplication that the tile widgets need.
QTEST_MAIN(TstTilette)
#include "tst_tilette.moc"
