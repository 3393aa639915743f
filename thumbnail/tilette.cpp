/*
 * Builds the tile from four children (a self-drawn check box, a picture label that scales at paint
 * time, a caption label and a button label) and routes each change through a setter that stores a
 * field, refreshes the affected child and emits PropertyChanged. Geometry comes from
 * ComputeTileLayout inside Arrange, fed with the children's current rectangles, so the caption
 * must be resized by SizeLabelToText before Arrange reads its height. An event filter on the
 * children funnels their keys, mouse events and drops into HandleKey, HandleMouse and HandleDrop,
 * which turn them into the tile's signals. InitProperties and ShowStoredState write fields without
 * setters and so raise no PropertyChanged, while ReadProperties goes through the setters.
 */
#include "tilette.h"

#include "colorvalue.h"
#include "inputcodes.h"
#include "numbers.h"
#include "tilebevel.h"
#include "tilelayout.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace {

// The style's indicator is larger than the tile's 13 x 13 slot and would be
// cut: this box draws itself whole in whatever square it is given.
class TileCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Draws a framed square and, when ticked, a polyline check mark; the style's own indicator is
    // never drawn.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Shrinking by one pixel keeps the right and bottom frame lines inside the widget, since a
        // 1-pixel pen drawRect covers width + 1 pixels.
        const QRect box = rect().adjusted(0, 0, -1, -1);
        p.setPen(isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0x90, 0x90, 0x90));
        p.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xE8, 0xE8, 0xE8));
        p.drawRect(box);
        if (!isChecked())
            return;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The mark is laid out on a 12-unit grid: in the 13 x 13 slot the box is 12 wide, so s is
        // 1 and the points fall at (3, 6.5), (5.3, 9) and (9.6, 3.4).
        const qreal s = box.width() / 12.0;
        const QPointF mark[] = {{3 * s, 6.5 * s}, {5.3 * s, 9 * s}, {9.6 * s, 3.4 * s}};
        p.drawPolyline(mark, 3);
    }
    // The whole square counts as the button, so a press anywhere in the slot toggles the box.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The picture area: draws the tile's picture scaled into its frame as a
// label with scaled contents does, but scales at each paint instead of
// keeping a scaled copy, which would nearly double each tile's memory.
class TilePicture : public QLabel {
public:
    using QLabel::QLabel;
    // Only the unscaled image is kept; update() schedules a paint that scales it afresh.
    void setPicture(const QImage& picture)
    {
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect inside = contentsRect();
        if (picture_.isNull() || inside.isEmpty())
            return;
        // Scaling to device pixels keeps the picture sharp on high-density screens: a 90 x 72 area
        // at ratio 2 gives a 180 x 144 image, then tagged with ratio 2 so it is drawn at 90 x 72.
        const qreal dpr = devicePixelRatio();
        QPixmap pix = QPixmap::fromImage(
            picture_.scaled(inside.size() * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pix.setDevicePixelRatio(dpr);
        // A disabled tile shows the style's greyed version of the picture, as an icon would.
        if (!isEnabled()) {
            QStyleOption opt;
            opt.initFrom(this);
            pix = style()->generatedIconPixmap(QIcon::Disabled, pix, &opt);
        }
        style()->drawItemPixmap(&painter, inside, QStyle::visualAlignment(layoutDirection(), alignment()), pix);
    }

private:
    QImage picture_;
};

// Every tile of a browser shows the template's edit-button picture: one
// pixmap of it serves them all.
QPixmap SharedPixmap(const QImage& image)
{
    // A null image yields a null pixmap, which clears the button's picture.
    if (image.isNull())
        return {};
    // QImage copies that share data share a cacheKey, so all tiles given the same image hit one
    // cache entry; if the cache has evicted it, the pixmap is rebuilt and stored again.
    const QString key = QStringLiteral("Tilette/%1").arg(image.cacheKey());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// Widget palettes are copies: the role is changed on a copy and set back, so other roles stay as
// they were.
void SetRoleColor(QWidget* w, QPalette::ColorRole role, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}

} // namespace

Tilette::Tilette(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    // The tile takes keyboard focus itself; HandleKey reports what it receives.
    setFocusPolicy(Qt::StrongFocus);

    // Created in this order so that the edit button lies above a long caption.
    image1_ = new TilePicture(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setAcceptDrops(true);
    image1_->setMouseTracking(true);
    image1_->setFrameShadow(QFrame::Plain);
    image1_->setLineWidth(1);
    SetRoleColor(image1_, QPalette::WindowText, Qt::black);

    // The box is fixed at the layout's button size, so Arrange only moves it.
    chkBox_ = new TileCheckBox(this);
    chkBox_->setObjectName(QStringLiteral("chkBox"));
    chkBox_->setFixedSize(TileButtonSize, TileButtonSize);
    chkBox_->setFocusPolicy(Qt::NoFocus); // keys are the tile's, never the box's
    chkBox_->setAcceptDrops(false);
    chkBox_->setMouseTracking(true);
    // Filling its background with the palette's Window role lets ApplyBackColor give the box the
    // tile's current background.
    chkBox_->setAutoFillBackground(true);
    // clicked fires only on a user toggle; setChkValue calls OnBoxClicked itself for programmatic
    // changes.
    connect(chkBox_, &QCheckBox::clicked, this, &Tilette::OnBoxClicked);

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setTextFormat(Qt::PlainText);
    label1_->setAcceptDrops(true);
    label1_->setMouseTracking(true);

    imgButton_ = new QLabel(this);
    imgButton_->setObjectName(QStringLiteral("imgButton"));
    imgButton_->setScaledContents(true);
    imgButton_->setAcceptDrops(false);
    imgButton_->resize(TileButtonSize, TileButtonSize);

    // The filter routes each child's keys, drops and mouse events through eventFilter so the host
    // sees them as the tile's.
    for (QWidget* w : {static_cast<QWidget*>(image1_), static_cast<QWidget*>(chkBox_),
                       static_cast<QWidget*>(label1_), static_cast<QWidget*>(imgButton_)})
        w->installEventFilter(this);

    // labelSlot_ is still -1 here, so the caption is sized to its full text until the first
    // layout.
    ShowStoredState();
}

Tilette::~Tilette() = default;

// Brings every child in line with the stored values without running setters.
void Tilette::ShowStoredState()
{
    image1_->setFrameShape(imgBorder_ ? QFrame::Box : QFrame::NoFrame);
    static_cast<TilePicture*>(image1_)->setPicture(picture_);
    imgButton_->setPixmap(SharedPixmap(buttonPicture_));
    SetRoleColor(label1_, QPalette::WindowText, ColorFromValue(foreColor_));
    chkBox_->setChecked(chkValue_ != 0);
    // The caption is sized before ApplyBackColor, whose Repaint runs Arrange and reads the label's
    // height as the caption line height.
    SizeLabelToText();
    ApplyBackColor();
}

// Fields are assigned directly rather than through the setters, so a new control emits no
// PropertyChanged or CheckBoxClick while being set up.
void Tilette::InitProperties(const QString& hostName, const QFont& ambientFont)
{
    innerBevel_ = 0;
    innerBevelCol1_ = 0x808080;
    innerBevelCol2_ = 0xFFFFFF;
    innerBevelWidth_ = 1;
    outerBevel_ = 0;
    outerBevelCol1_ = 0x808080;
    outerBevelCol2_ = 0xFFFFFF;
    outerBevelWidth_ = 1;
    showCheckBox_ = showLabel_ = showButton_ = true;
    foreColor_ = 0;
    backColor_ = 0xC0C0C0;
    backColorSel_ = 0x808080;
    imgBorder_ = false;
    imgOffset_ = 5;
    chkValue_ = 0;
    selected_ = false;
    picture_ = QImage();
    buttonPicture_ = QImage();
    font_.reset(); // the caption shows the host's font; the field stays unset
    // QWidget::setEnabled is called directly to skip the override that reports a change.
    QWidget::setEnabled(true);
    // Font and text go to the label before ShowStoredState so that SizeLabelToText measures the
    // host's font and name.
    label1_->setFont(ambientFont);
    label1_->setText(hostName);
    ShowStoredState();
}

void Tilette::ReadProperties(const PropertyBag& bag, const QString& hostName, const QFont& ambientFont)
{
    // A value that is not a number or does not fit its type counts as missing.
    auto number = [&bag](const char* key, auto def) {
        auto out = def;
        bool ok = false;
        // The default is passed as the fallback, so a missing key reads back as the default; a
        // value such as 70000 for ImgOffset does not fit int16_t and also gives the default 5.
        const double v = bag.ReadProperty(QLatin1String(key), double(def)).toDouble(&ok);
        if (!ok || !FitInto(v, out))
            out = def;
        return out;
    };
    auto flag = [&bag](const char* key, bool def) {
        const QVariant v = bag.ReadProperty(QLatin1String(key));
        // Only a missing key (an invalid variant) takes the default; any stored value is converted
        // with toBool.
        return v.isValid() ? v.toBool() : def;
    };
    auto image = [&bag](const char* key) { return qvariant_cast<QImage>(bag.ReadProperty(QLatin1String(key))); };

    // Each setter emits PropertyChanged and the bevel, colour and visibility setters lay the tile
    // out again, so reading emits one notification per key.
    setInnerBevel(number("InnerBevel", int32_t(0)));
    setInnerBevelCol1(number("InnerBevelCol1", int32_t(0x808080)));
    setInnerBevelCol2(number("InnerBevelCol2", int32_t(0xFFFFFF)));
    setInnerBevelWidth(number("InnerBevelWidth", int16_t(1)));
    setOuterBevel(number("OuterBevel", int32_t(0)));
    setOuterBevelCol1(number("OuterBevelCol1", int32_t(0x808080)));
    setOuterBevelCol2(number("OuterBevelCol2", int32_t(0xFFFFFF)));
    setOuterBevelWidth(number("OuterBevelWidth", int16_t(1)));
    setShowCheckBox(flag("ShowCheckBox", true));
    setShowLabel(flag("ShowLabel", true));
    setShowButton(flag("ShowButton", true));
    setForeColor(number("ForeColor", int32_t(0)));
    setBackColor(number("BackColor", int32_t(0xC0C0C0)));
    setBackColorSel(number("BackColorSel", int32_t(0x808080)));
    setImgBorder(flag("ImgBorder", false));
    setImgOffset(number("ImgOffset", int16_t(5)));
    // If the stored tick differs from the box, this raises CheckBoxClick during reading.
    setChkValue(number("ChkValue", int32_t(0)));
    setSelected(flag("Selected", false));
    setPicture(image("Picture"));
    setButtonPicture(image("ButtonPicture"));
    setEnabled(flag("Enabled", true));
    setCaption(bag.ReadProperty(QStringLiteral("Caption"), hostName).toString());
    const QVariant f = bag.ReadProperty(QStringLiteral("Font"));
    // Font is applied last; its setter ends with Arrange, so the final layout uses the stored
    // caption height.
    setFont(f.canConvert<QFont>() ? qvariant_cast<QFont>(f) : ambientFont);
}

// Not const because Font() fills an unset font; writing therefore stores a default QFont in font_
// when none was set.
void Tilette::WriteProperties(PropertyBag& bag)
{
    bag.WriteProperty(QStringLiteral("InnerBevel"), innerBevel_);
    bag.WriteProperty(QStringLiteral("InnerBevelCol1"), innerBevelCol1_);
    bag.WriteProperty(QStringLiteral("InnerBevelCol2"), innerBevelCol2_);
    bag.WriteProperty(QStringLiteral("InnerBevelWidth"), innerBevelWidth_);
    bag.WriteProperty(QStringLiteral("OuterBevel"), outerBevel_);
    bag.WriteProperty(QStringLiteral("OuterBevelCol1"), outerBevelCol1_);
    bag.WriteProperty(QStringLiteral("OuterBevelCol2"), outerBevelCol2_);
    bag.WriteProperty(QStringLiteral("OuterBevelWidth"), outerBevelWidth_);
    bag.WriteProperty(QStringLiteral("ShowCheckBox"), showCheckBox_);
    bag.WriteProperty(QStringLiteral("ShowLabel"), showLabel_);
    bag.WriteProperty(QStringLiteral("ShowButton"), showButton_);
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_);
    bag.WriteProperty(QStringLiteral("BackColorSel"), backColorSel_);
    bag.WriteProperty(QStringLiteral("ImgBorder"), imgBorder_);
    bag.WriteProperty(QStringLiteral("ImgOffset"), imgOffset_);
    bag.WriteProperty(QStringLiteral("ChkValue"), chkValue_);
    bag.WriteProperty(QStringLiteral("Selected"), selected_);
    bag.WriteProperty(QStringLiteral("Picture"), picture_);
    bag.WriteProperty(QStringLiteral("ButtonPicture"), buttonPicture_);
    // Enabled and Caption are read from the widget and label, which hold those values; no field
    // mirrors them.
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled());
    bag.WriteProperty(QStringLiteral("Caption"), Caption());
    bag.WriteProperty(QStringLiteral("Font"), Font());
}

// A bevel style change moves the picture, since a bevel of any non-zero style takes its width in
// the layout; Repaint lays out and redraws.
void Tilette::setInnerBevel(int32_t v)
{
    innerBevel_ = v;
    Repaint();
    emit PropertyChanged(QStringLiteral("InnerBevel"));
}

void Tilette::setOuterBevel(int32_t v)
{
    outerBevel_ = v;
    Repaint();
    emit PropertyChanged(QStringLiteral("OuterBevel"));
}

void Tilette::setInnerBevelWidth(int16_t v)
{
    // Negative widths are stored as 0, so the layout offset never shrinks below ImgOffset because
    // of a bevel width.
    innerBevelWidth_ = v < 0 ? int16_t(0) : v;
    Repaint();
    emit PropertyChanged(QStringLiteral("InnerBevelWidth"));
}

void Tilette::setOuterBevelWidth(int16_t v)
{
    outerBevelWidth_ = v < 0 ? int16_t(0) : v;
    Repaint();
    emit PropertyChanged(QStringLiteral("OuterBevelWidth"));
}

void Tilette::setInnerBevelCol1(int32_t v)
{
    innerBevelCol1_ = v;
    Repaint();
    emit PropertyChanged(QStringLiteral("InnerBevelCol1"));
}

void Tilette::setInnerBevelCol2(int32_t v)
{
    innerBevelCol2_ = v;
    Repaint();
    emit PropertyChanged(QStringLiteral("InnerBevelCol2"));
}

void Tilette::setOuterBevelCol1(int32_t v)
{
    outerBevelCol1_ = v;
    Repaint();
    emit PropertyChanged(QStringLiteral("OuterBevelCol1"));
}

void Tilette::setOuterBevelCol2(int32_t v)
{
    outerBevelCol2_ = v;
    Repaint();
    emit PropertyChanged(QStringLiteral("OuterBevelCol2"));
}

// ApplyBackColor recolours the box and repaints; the surface picks the colour up in paintEvent.
void Tilette::setBackColor(int32_t v)
{
    backColor_ = v;
    ApplyBackColor();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

// Any non-zero value becomes 1, so -1 and 5 are both stored as 1.
void Tilette::setChkValue(int32_t v)
{
    chkValue_ = v != 0 ? 1 : 0;
    // CheckBoxClick is raised only when the tick really changes; PropertyChanged is emitted either
    // way.
    if (chkBox_->isChecked() != (chkValue_ != 0)) {
        chkBox_->setChecked(chkValue_ != 0); // setChecked emits no click: run it here
        OnBoxClicked();
    }
    emit PropertyChanged(QStringLiteral("ChkValue"));
}

void Tilette::setImgBorder(bool v)
{
    imgBorder_ = v;
    // The Box frame narrows the picture's contentsRect by its one-pixel line width, so the next
    // paint scales the picture into the smaller area without a new layout.
    image1_->setFrameShape(v ? QFrame::Box : QFrame::NoFrame);
    emit PropertyChanged(QStringLiteral("ImgBorder"));
}

void Tilette::setImgOffset(int16_t v)
{
    // The offset is part of the layout's d, so every child moves.
    imgOffset_ = v;
    Arrange();
    emit PropertyChanged(QStringLiteral("ImgOffset"));
}

void Tilette::setShowCheckBox(bool v)
{
    showCheckBox_ = v;
    Arrange();
    emit PropertyChanged(QStringLiteral("ShowCheckBox"));
}

void Tilette::setShowButton(bool v)
{
    showButton_ = v;
    Arrange();
    emit PropertyChanged(QStringLiteral("ShowButton"));
}

void Tilette::setShowLabel(bool v)
{
    showLabel_ = v;
    Arrange();
    emit PropertyChanged(QStringLiteral("ShowLabel"));
}

QString Tilette::Caption() const { return label1_->text(); }

void Tilette::setCaption(const QString& v)
{
    // The label is resized to the new text before anything else; no new layout runs, so the
    // caption keeps its current place.
    label1_->setText(v);
    SizeLabelToText();
    emit PropertyChanged(QStringLiteral("Caption"));
}

void Tilette::setForeColor(int32_t v)
{
    foreColor_ = v;
    // Only the caption's text colour changes; the picture frame keeps the black set in the
    // constructor.
    SetRoleColor(label1_, QPalette::WindowText, ColorFromValue(v));
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void Tilette::setBackColorSel(int32_t v)
{
    backColorSel_ = v;
    ApplyBackColor();
    emit PropertyChanged(QStringLiteral("BackColorSel"));
}

void Tilette::setEnabled(bool v)
{
    // Disabling the tile also disables its children, which greys the picture and the box.
    QWidget::setEnabled(v);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

// Not const: it stores the default font it creates, so later reads and WriteProperties return that
// same font.
QFont Tilette::Font()
{
    if (!font_)
        font_ = QFont();
    return *font_;
}

void Tilette::setFont(const QFont& f)
{
    font_ = f;
    label1_->setFont(f);
    SizeLabelToText();
    emit PropertyChanged(QStringLiteral("Font"));
    Arrange(); // the caption's line height may have changed
}

void Tilette::setPicture(const QImage& v)
{
    picture_ = v;
    // Both the field and the picture widget keep the image: the field feeds Picture() and
    // WriteProperties, the widget paints it.
    static_cast<TilePicture*>(image1_)->setPicture(v);
    emit PropertyChanged(QStringLiteral("Picture"));
}

void Tilette::setSelected(bool v)
{
    selected_ = v;
    ApplyBackColor();
    emit PropertyChanged(QStringLiteral("Selected"));
}

int16_t Tilette::PictureWidth() const { return int16_t(image1_->width()); }

float Tilette::PictureHeight() const { return float(image1_->height()); }

void Tilette::setButtonPicture(const QImage& v)
{
    buttonPicture_ = v;
    imgButton_->setPixmap(SharedPixmap(v));
    emit PropertyChanged(QStringLiteral("ButtonPicture"));
}

// Takes the tile size, the settings and the children's current rectangles, and applies whatever
// ComputeTileLayout keeps or moves.
void Tilette::Arrange()
{
    TileLayoutInput in;
    in.width = width();
    in.height = height();
    in.innerBevel = innerBevel_;
    in.innerBevelWidth = innerBevelWidth_;
    in.outerBevel = outerBevel_;
    in.outerBevelWidth = outerBevelWidth_;
    in.imgOffset = imgOffset_;
    in.showCheckBox = showCheckBox_;
    in.showLabel = showLabel_;
    in.showButton = showButton_;
    // Current geometries go in because the layout leaves a child in place when it cannot fit it,
    // and reads the label's height as the caption line height.
    in.picture = image1_->geometry();
    in.checkBox = chkBox_->geometry();
    in.button = imgButton_->geometry();
    in.label = label1_->geometry();
    // Example: a 100 x 100 tile with no bevels, ImgOffset 5 and a 16-pixel caption gives d = 5,
    // picture (5, 5, 90, 72), row y = 79, box at (5, 79), button (82, 79, 13, 13) and label (20,
    // 79, 60, 16).
    const TileLayout out = ComputeTileLayout(in);

    image1_->setGeometry(out.picture);
    chkBox_->move(out.checkBox.topLeft());
    chkBox_->setVisible(out.checkBoxVisible);
    imgButton_->setGeometry(out.button);
    imgButton_->setVisible(out.buttonVisible);
    label1_->setGeometry(out.label);
    // The slot is remembered only while the caption shows, so SizeLabelToText clips to the last
    // visible width.
    if (out.labelVisible)
        labelSlot_ = out.label.width();
    label1_->setVisible(out.labelVisible);
}

void Tilette::ApplyBackColor()
{
    const QColor c = ColorFromValue(selected_ ? backColorSel_ : backColor_);
    // Only the box needs the colour as a palette role; the surface is drawn from the same field by
    // PaintTileSurface.
    SetRoleColor(chkBox_, QPalette::Window, c);
    Repaint();
}

// The paint routine ends with a layout; the pixels follow on the next paint.
void Tilette::Repaint()
{
    Arrange();
    update();
}

// One line of text; a caption longer than its slot is cut at the slot.
// Measured here: QLabel keeps a stale size hint across a font change while
// its text is empty. The height is the line's unrounded ascent plus descent,
// rounded up as QLabel does: whole descenders in faces whose two parts each
// round down.
void Tilette::SizeLabelToText()
{
    const QFontMetrics fm(label1_->font());
    const int textW = fm.boundingRect(QRect(), Qt::AlignLeft | Qt::TextSingleLine, label1_->text()).width();
    // The label is never wider than the last layout's slot: a 120-pixel caption in a 60-pixel slot
    // gets width 60.
    const int w = labelSlot_ >= 0 ? qMin(textW, labelSlot_) : textW;
    // Example: a face whose metrics give a height of 15.4 gets a 16-pixel label.
    label1_->resize(w, qCeil(QFontMetricsF(label1_->font()).height()));
}

void Tilette::OnBoxClicked()
{
    // The stored value follows the box, so after a handler of CheckBoxClick changes Value the
    // field and the box can differ.
    chkValue_ = chkBox_->isChecked() ? 1 : 0;
    emit CheckBoxClick(chkValue_);
}

void Tilette::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background follows the selection; both bevels are built from the stored style, width and
    // two colours on each paint.
    PaintTileSurface(p, size(), ColorFromValue(selected_ ? backColorSel_ : backColor_),
                     {outerBevel_, outerBevelWidth_, ColorFromValue(outerBevelCol1_), ColorFromValue(outerBevelCol2_)},
                     {innerBevel_, innerBevelWidth_, ColorFromValue(innerBevelCol1_), ColorFromValue(innerBevelCol2_)});
}

void Tilette::resizeEvent(QResizeEvent*) { Arrange(); }

void Tilette::HandleMouse(QWidget* source, QMouseEvent* event)
{
    // Events from a child are mapped into the tile's pixels, so every mouse signal uses one
    // coordinate system.
    const QPointF p = source == this ? event->position() : source->mapTo(this, event->position());
    const float x = float(p.x());
    const float y = float(p.y());
    const int16_t shift = ShiftValue(event->modifiers());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emit MouseDown(ButtonValue(event->button()), shift, x, y);
        break;
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton) {
            afterDblClick_ = true;
            emit DblClick();
        } else {
            emit MouseDown(ButtonValue(event->button()), shift, x, y);
        }
        break;
    case QEvent::MouseButtonRelease: {
        // A left release is a click only inside the widget that got the press and not as the end
        // of a double-click; the rect test uses the source's own coordinates, not the mapped ones.
        const bool click = event->button() == Qt::LeftButton && !afterDblClick_
            && source->rect().contains(event->position().toPoint());
        // The flag is cleared on the left release that ends the double-click, so the next ordinary
        // click counts again.
        if (event->button() == Qt::LeftButton)
            afterDblClick_ = false;
        emit MouseUp(ButtonValue(event->button()), shift, x, y);
        if (click)
            emit Click();
        break;
    }
    case QEvent::MouseMove:
        // Moves report the buttons held down, while press and release report the single button
        // that changed.
        emit MouseMove(ButtonValue(event->buttons()), shift, x, y);
        break;
    default:
        break;
    }
    event->accept();
}

void Tilette::mousePressEvent(QMouseEvent* event) { HandleMouse(this, event); }
void Tilette::mouseMoveEvent(QMouseEvent* event) { HandleMouse(this, event); }
void Tilette::mouseReleaseEvent(QMouseEvent* event) { HandleMouse(this, event); }
void Tilette::mouseDoubleClickEvent(QMouseEvent* event) { HandleMouse(this, event); }

void Tilette::HandleKey(QKeyEvent* event)
{
    const int16_t code = VirtualKeyCode(event->key(), event->modifiers());
    const int16_t shift = ShiftValue(event->modifiers());
    if (event->type() == QEvent::KeyPress) {
        emit KeyDown(code, shift);
        // KeyPress is raised only when KeyAsciiOf gives a non-zero value.
        if (const int16_t ascii = KeyAsciiOf(*event))
            emit KeyPress(ascii);
    } else if (!event->isAutoRepeat()) {
        // Auto-repeated releases are dropped, so a held key gives repeated KeyDown but only one
        // KeyUp.
        emit KeyUp(code, shift);
    }
    event->accept(); // reported, then consumed
}

void Tilette::keyPressEvent(QKeyEvent* event) { HandleKey(event); }
void Tilette::keyReleaseEvent(QKeyEvent* event) { HandleKey(event); }

// The check box and the edit button take no drops, also where a drag that
// they refuse falls through to the surface beneath them.
bool Tilette::AcceptsDropAt(QWidget* target, const QPointF& pos) const
{
    // These two are checked first because a drag over them is refused even when it reaches them
    // directly.
    if (target == chkBox_ || target == imgButton_)
        return false;
    if (target != this)
        return true;
    // On the surface itself the child under the cursor decides, covering drags that fall through
    // from the box or the button.
    const QWidget* child = childAt(pos.toPoint());
    return child != chkBox_ && child != imgButton_;
}

void Tilette::HandleDrop(QWidget* target, QDropEvent* event)
{
    if (!AcceptsDropAt(target, event->position())) {
        event->ignore();
        return;
    }
    // Unlike the mouse events, a drop keeps the position in the receiving child's own pixels.
    const QPointF p = event->position();
    // The signal receives the effect by reference; whatever a handler leaves in it decides the
    // drop action below.
    int32_t effect = DropEffectValue(event->possibleActions());
    emit OleDragDrop(event->mimeData(), effect, ButtonValue(event->buttons()), ShiftValue(event->modifiers()),
                     float(p.x()), float(p.y()));
    // A handler that narrows the effect to one that maps to IgnoreAction makes the drop refused.
    const Qt::DropAction action = DropActionOf(effect);
    if (action == Qt::IgnoreAction) {
        event->ignore();
    } else {
        event->setDropAction(action);
        event->accept();
    }
}

void Tilette::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering and moving use the same rule as the drop, so the cursor shows a refusal over the
    // box and the button.
    if (AcceptsDropAt(this, event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Tilette::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDropAt(this, event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Tilette::dropEvent(QDropEvent* event) { HandleDrop(this, event); }

bool Tilette::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* child = qobject_cast<QWidget*>(watched);
    // Events of any other object pass on untouched.
    if (child != image1_ && child != chkBox_ && child != label1_ && child != imgButton_)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    // Child keys are reported through the tile and never reach the child.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        HandleKey(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // A drag over the picture or the caption is accepted at every position, since
        // AcceptsDropAt approves any child other than the box and the button.
        if (AcceptsDropAt(child, static_cast<QDropEvent*>(event)->position()))
            static_cast<QDropEvent*>(event)->acceptProposedAction();
        else
            event->ignore();
        return true;
    case QEvent::Drop:
        HandleDrop(child, static_cast<QDropEvent*>(event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        // Everything else, painting included, reaches the child as usual.
        return false;
    }

    auto* me = static_cast<QMouseEvent*>(event);
    if (child == chkBox_) {
        // The box ticks itself on press and release and reports only moves.
        if (event->type() != QEvent::MouseMove)
            return false;
        HandleMouse(chkBox_, me);
        return true;
    }
    if (child == imgButton_) {
        // A double-click on the button sets the same flag HandleMouse uses, so its closing release
        // raises no ButtonClick.
        if (event->type() == QEvent::MouseButtonDblClick)
            afterDblClick_ = true;
        if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            // The button reports only ButtonClick; its presses, moves and releases raise no mouse
            // signals.
            const bool click = !afterDblClick_ && imgButton_->rect().contains(me->position().toPoint());
            afterDblClick_ = false;
            if (click)
                emit ButtonClick();
        }
        // All button mouse events are consumed so the label does nothing else with them.
        return true;
    }
    // The picture and the caption report every mouse event as the tile's, mapped into tile pixels.
    HandleMouse(child, me);
    return true;
}
