/*
 * A tool window that shows one photo at a chosen zoom over a dark panel, with scroll bars and a
 * drag handle that hands the photo's file and pixels to a drop target. ShowZoom loads the single
 * instance at first use; closing deletes it. ShowPic loads and turns the photo, then sets 50 %.
 * The picture is a ZoomImage inside the panel's inner area that stretches the photo to its own
 * size. SetZoom resizes it, Layout places the bars, panel and picture, and the scroll bars move
 * it. Busy keeps ZoomChosen from acting while ShowPic sets the list.
 */
#include "frmzoom.h"
#include "zoomwindow.h"

#include "imageops.h"
#include "loadres.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDrag>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {
// Item data holds the percentage. ShowPic selects index 4, the 50 % entry.
const int Percentages[] = {150, 125, 100, 75, 50};
constexpr int ToolbarPadding = 3; // below the tallest control of the tool bar

// A QPointer, so it reads null after the window deletes itself on close, and ShowZoom then builds
// a new one.
QPointer<frmZoom>& Instance()
{
    static QPointer<frmZoom> instance;
    return instance;
}

// The window's own drag picture and icon: a small framed landscape.
QPixmap DragPicture()
{
    // 25 by 25, the size of Picture1's place on the tool bar.
    QPixmap pm(25, 25);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3C, 0x4A, 0x55), 1));
    p.setBrush(QColor(0xF4, 0xF6, 0xF7));
    p.drawRoundedRect(QRectF(2.5, 4.5, 20, 16), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9C, 0xC8, 0xE8));
    p.drawRect(QRectF(4, 6, 17, 13));
    p.setBrush(QColor(0x4E, 0x8F, 0x5A));
    p.drawPolygon(QPolygonF({QPointF(4, 19), QPointF(10, 11), QPointF(15, 16), QPointF(18, 13), QPointF(21, 19)}));
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawEllipse(QPointF(16.5, 9.5), 2, 2);
    return pm;
}

// Restores the cursor on every way out of ShowPic.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

// Opaque painting is set because paintEvent covers every pixel, with grey or with the stretched
// photo.
ZoomImage::ZoomImage(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ZoomImage::setImage(const QImage& image)
{
    image_ = image;
    update();
}

// The image is drawn stretched to the widget's rectangle, so zooming is done by resizing the
// widget; smooth transform softens the scaling.
void ZoomImage::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image_.isNull())
        p.fillRect(rect(), QColor(64, 64, 64));
    else
        p.drawImage(rect(), image_);
}

frmZoom::frmZoom() : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("frmZoom"));
    Form_Load();
}

void frmZoom::Form_Load()
{
    setWindowTitle(ResText(1083));
    setWindowIcon(QIcon(DragPicture()));

    // The list and the drag picture sit at fixed places on the tool bar, not
    // in its layout, whose margins and spacing would shift them.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    cmbZoom = new QComboBox(Toolbar1);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    for (int percent : Percentages)
        cmbZoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
    cmbZoom->setGeometry(16, 0, 75, cmbZoom->sizeHint().height());
    Picture1 = new QLabel(Toolbar1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(104, 0, 25, 25);
    Picture1->setPixmap(DragPicture());
    Picture1->setCursor(Qt::OpenHandCursor);
    Picture1->installEventFilter(this);
    Toolbar1->setFixedHeight(std::max(Picture1->height(), cmbZoom->height()) + ToolbarPadding);
    // Connected after the items are added, so filling the list calls no ZoomChosen.
    connect(cmbZoom, &QComboBox::currentIndexChanged, this, &frmZoom::ZoomChosen);

    picHolder = new QFrame(this);
    picHolder->setObjectName(QStringLiteral("picHolder"));
    picHolder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picHolder->setLineWidth(2);
    picHolder->setAutoFillBackground(true);
    QPalette dark = picHolder->palette();
    dark.setColor(QPalette::Window, QColor(64, 64, 64));
    picHolder->setPalette(dark);
    // An inner widget on the frame's contents rectangle; the picture, as its child, is clipped
    // there and never paints over the sunken border.
    area_ = new QWidget(picHolder);
    fxZoom = new ZoomImage(area_);
    fxZoom->setObjectName(QStringLiteral("fxZoom"));
    fxZoom->hide();

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // A value v shows the picture from pixel v on: at 30, the picture sits 30 pixels left of the
    // area's edge.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { fxZoom->move(-v, fxZoom->y()); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { fxZoom->move(fxZoom->x(), -v); });

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->geometry();
        // Each side is two thirds of the screen: a 1920 by 1080 screen gives 1280 by 720, then
        // centred.
        resize(int(screen.width() / 1.5), int(screen.height() / 1.5));
        move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
    }
    Layout();
}

void frmZoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        Layout();
}

// Restoring the minimised window lays it out again, as a resize does.
void frmZoom::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !isMinimized())
        Layout();
}

// The vertical bar takes the right edge and the horizontal bar the bottom, each at its hinted
// thickness; the panel fills the rest below the tool bar. The picture is centred again and the
// bars' values are set back to 0.
void frmZoom::Layout()
{
    const int W = width(), H = height();
    Toolbar1->setGeometry(0, 0, W, Toolbar1->height());
    const int T = Toolbar1->height();
    const int vw = VScroll1->sizeHint().width(), hh = HScroll1->sizeHint().height();
    // A window too small for the panel leaves it at zero size.
    const int pw = std::max(0, W - vw), ph = std::max(0, H - T - hh);
    picHolder->setGeometry(0, T, pw, ph);
    area_->setGeometry(picHolder->contentsRect());
    VScroll1->setGeometry(W - vw, T, vw, ph);
    HScroll1->setGeometry(0, H - hh, pw, hh);
    CenterPicture();
    SetupScrollBars();
}

// A picture larger than the area gets a negative offset, showing its middle: 1000 wide in 800
// gives x = -100.
void frmZoom::CenterPicture()
{
    fxZoom->move((area_->width() - fxZoom->width()) / 2, (area_->height() - fxZoom->height()) / 2);
}

// Each bar's range is how far the picture overflows the area: 1000 in 800 gives a maximum of 200
// and a page step of 20. A picture that fits leaves its bar disabled at 0.
void frmZoom::SetupScrollBars()
{
    const struct {
        QScrollBar* bar;
        int photo, inner;
    } bars[] = {{VScroll1, fxZoom->height(), area_->height()}, {HScroll1, fxZoom->width(), area_->width()}};
    for (const auto& b : bars) {
        b.bar->setValue(0);
        b.bar->setMinimum(0);
        const int maximum = b.photo - b.inner;
        if (maximum <= 0) {
            b.bar->setMaximum(0);
            b.bar->setEnabled(false);
        } else {
            b.bar->setMaximum(maximum);
            b.bar->setEnabled(true);
            b.bar->setPageStep(std::max(1, maximum / 10));
        }
        b.bar->setSingleStep(1);
    }
}

// pixels_ holds the unturned size, so an odd number of quarter turns swaps the sides: 4000 by 3000
// turned once at 50 % gives 1500 by 2000. Percent 0 keeps the current size. The picture is shown
// again only when there is an image, so an unreadable file keeps the panel empty.
void frmZoom::SetZoom(int16_t percent)
{
    fxZoom->hide();
    if (percent != 0) {
        const bool turned = rotation_ % 2 != 0;
        const int pw = turned ? pixels_.height() : pixels_.width();
        const int ph = turned ? pixels_.width() : pixels_.height();
        fxZoom->resize(int(std::lround(percent / 100.0 * pw)), int(std::lround(percent / 100.0 * ph)));
    }
    fxZoom->move(0, 0);
    SetupScrollBars();
    if (!fxZoom->image().isNull())
        fxZoom->show();
}

void frmZoom::ZoomChosen(int index)
{
    // Busy is set while ShowPic selects 50 %; index -1 comes when the list is cleared.
    if (Busy || index < 0)
        return;
    SetZoom(int16_t(cmbZoom->itemData(index).toInt()));
    CenterPicture();
}

void frmZoom::ShowPic(const QString& FileName, int16_t RotateAngle)
{
    WaitCursor wait;
    // A window left minimised or behind the main window (it has no taskbar
    // entry to find it by) comes back to the front for the new photo.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Lets the window paint before the load blocks the event loop.
    QCoreApplication::processEvents();
    // The angle counts quarter turns, as SetZoom's odd test and RotateQuarterTurns use it.
    rotation_ = RotateAngle;
    file_ = FileName;
    // One loader for every photo: the format is found from the content, so
    // a file with a misleading extension still shows. An unreadable file
    // leaves the panel empty.
    const QImage photo = LoadImageFile(FileName);
    // Stored before turning, the unturned size that SetZoom swaps for odd turns.
    pixels_ = photo.size();
    fxZoom->setImage(RotateQuarterTurns(photo, RotateAngle));
    // setCurrentIndex emits nothing if the list already stands at 50 %, so SetZoom is called
    // directly; Busy stops a second SetZoom when it does emit.
    Busy = true;
    SetZoom(50);
    cmbZoom->setCurrentIndex(4);
    CenterPicture();
    Busy = false;
}

// The drag carries the file as a local URL and the shown, turned pixels as image data; either is
// left out when absent.
QMimeData* frmZoom::DragData() const
{
    auto* data = new QMimeData;
    if (!file_.isEmpty())
        data->setUrls({QUrl::fromLocalFile(file_)});
    if (!fxZoom->image().isNull())
        data->setImageData(fxZoom->image());
    return data;
}

void frmZoom::StartDrag()
{
    if (file_.isEmpty())
        return;
    // QDrag takes ownership of the mime data; exec runs until the drop ends and offers a copy
    // only.
    auto* drag = new QDrag(Picture1);
    drag->setMimeData(DragData());
    drag->setPixmap(DragPicture());
    drag->exec(Qt::CopyAction);
}

bool frmZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Picture1)
        return QWidget::eventFilter(watched, event);
    // For the three mouse cases the event is a QMouseEvent, so me is not null there.
    auto* me = dynamic_cast<QMouseEvent*>(event); // null for other events
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only a left press arms the drag; the press point is kept to measure the drag distance.
        pressed_ = me->button() == Qt::LeftButton;
        pressAt_ = me->position().toPoint();
        return true;
    case QEvent::MouseMove:
        // The drag starts once the Manhattan distance from the press reaches the system drag
        // distance, and then only once per press.
        if (pressed_ && (me->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            pressed_ = false;
            StartDrag();
        }
        return true;
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        return true;
    default:
        return false;
    }
}

// Null while no zoom window is open.
frmZoom* ZoomWindow() { return Instance(); }

void ShowZoom(QWidget&, const QString& path)
{
    if (!Instance()) {
        Instance() = new frmZoom;
        // Closing deletes the window, which leaves Instance null for the next call.
        Instance()->setAttribute(Qt::WA_DeleteOnClose);
    }
    Instance()->ShowPic(path, 0);
}
