/*
 * Builds and runs the frameless photo editor window. Its face is one composed picture, and its hot
 * zones answer through a single hover label: a mouse move finds the zone under the pointer and
 * shows that zone's picture with its word in the label's Tag, and a click on the label runs
 * Command on that word. Edits keep imgXSource as a snapshot and show the snapshot plus one step in
 * the view, so undo brings the snapshot back. Back, forward and OK write the changes to the order
 * before leaving the photo.
 */
#include "frmfotka.h"

#include "editordialogs.h"
#include "editorhost.h"
#include "exifcopy.h"
#include "globals.h"
#include "helpers.h"
#include "imageops.h"
#include "loadres.h"
#include "messages.h"
#include "photoview.h"
#include "selvanskin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int WindowWidth = 750;
constexpr int WindowHeight = 550;
constexpr int DragStripHeight = 33;
const QRect ViewRect(153, 52, 443, 444);
const QRect OkBox(562, 522, 88, 22);
const QRect CancelBox(654, 522, 88, 22);
const QPoint CropPadAt(47, 324);
const QSize CropPadSize(90, 75);
constexpr int FormatRowTop = 61;
constexpr int FormatRowPitch = 30;
// Up to 15 formats stand 30 px apart; more share the column down to the OK
// plate, at least a button apart, and past that the column scrolls.
constexpr int DesignedFormatRows = 15;
constexpr int FormatButtonHeight = 22;
constexpr int FormatColumnBottom = 516; // above the OK and Cancel plates at 522
// A thin scroll bar at the window's right edge, running from the first row down to the column's
// bottom.
const QRect FormatScrollRect(741, FormatRowTop, 8, FormatColumnBottom - FormatRowTop);

// The step between row tops. Past 15 rows the column's free height, 516 - 61 - 22 = 433, is
// shared: 16 formats give 433 / 15 = 28 px, and 20 formats give 22, which is raised to the 23 px
// floor.
int RowPitch(int count)
{
    if (count <= DesignedFormatRows)
        return FormatRowPitch;
    return std::max(FormatButtonHeight + 1, (FormatColumnBottom - FormatRowTop - FormatButtonHeight) / (count - 1));
}

// The rows that fit between the top row and the column's bottom. With 16 formats, 433 / 28 + 1 =
// 16, so all are shown; with 20, 433 / 23 + 1 = 19, so one row must scroll.
int VisibleRows(int count)
{
    return std::min(count, (FormatColumnBottom - FormatRowTop - FormatButtonHeight) / RowPitch(count) + 1);
}
constexpr int FormatButtonLeft = 615;
constexpr int CopiesBoxLeft = 675;
constexpr int UnitTextLeft = 707;

// A hover spot: its word, its rectangle in window pixels as x1..x2 and y1..y2, and the bitmap
// shown over it. fillOnly zones exist only when FillEnabled, which is also what ComposeFace draws
// the crop pad for.
struct HotZone {
    const char* word;
    int16_t x1, x2, y1, y2;
    int bitmap;
    int caption; // text printed on the hover picture, 0 for none
    bool fillOnly;
};

// Tested in this order; the first zone holding the point wins.
const HotZone Zones[] = {
    {"Crop_UP", 82, 101, 347, 366, 1256, 0, true},
    {"Crop_DOWN", 82, 101, 369, 388, 1257, 0, true},
    {"Crop_LEFT", 60, 79, 369, 388, 1258, 0, true},
    {"Crop_RIGHT", 104, 123, 369, 388, 1259, 0, true},
    {"Zapri", 717, 738, 8, 27, 1223, 0, false},
    {"text", 103, 136, 61, 94, 1240, 0, false},
    {"ss", 103, 136, 104, 137, 1241, 0, false},
    {"bc", 103, 136, 148, 181, 1242, 0, false},
    {"hsl", 103, 136, 192, 225, 1243, 0, false},
    {"rgb", 103, 136, 236, 269, 1244, 0, false},
    {"rotate", 103, 136, 280, 313, 1245, 0, false},
    {"undo", 103, 136, 454, 487, 1246, 0, false},
    {"back", 261, 294, 518, 547, 1247, 0, false},
    {"forward", 455, 488, 518, 547, 1248, 0, false},
    {"Vredu", 562, 649, 522, 543, 1232, 1010, false},
    {"Preklici", 654, 741, 522, 543, 1232, 1204, false},
};

// Looks up a zone by its word, ignoring case; null when no zone carries that word.
const HotZone* FindZone(const QString& word)
{
    for (const HotZone& z : Zones)
        if (word.compare(QLatin1String(z.word), Qt::CaseInsensitive) == 0)
            return &z;
    return nullptr;
}

bool Is(const QString& word, const char* what) { return word.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; }

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QFont WindowFont() { return QFont(QStringLiteral("Verdana"), 8); }
} // namespace

frmFotka::frmFotka(EditorHost& host, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), host_(host) // Tool: not in the taskbar
{
    setObjectName(QStringLiteral("frmFotka"));
    Form_Load();
}

frmFotka::~frmFotka() = default;

void frmFotka::Form_Load()
{
    setFixedSize(WindowWidth, WindowHeight);
    setFont(WindowFont());
    setMouseTracking(true);
    setWindowTitle(ResText(1001));

    // Key presses on the view reach WindowKeyDown through this window's filter, and a hover over
    // the view hides the hover picture.
    imgXDest = new PhotoView(this);
    imgXDest->setObjectName(QStringLiteral("imgXDest"));
    imgXDest->setGeometry(ViewRect);
    connect(imgXDest, &PhotoView::hovered, this, &frmFotka::HideHover);
    imgXDest->installEventFilter(this);

    lblNaziv_ = new QLabel(this);
    lblNaziv_->setObjectName(QStringLiteral("lblNaziv"));
    lblNaziv_->setGeometry(300, 525, 150, 19);
    lblNaziv_->setAlignment(Qt::AlignCenter);
    lblNaziv_->setAttribute(Qt::WA_TranslucentBackground);
    QFont naziv(QStringLiteral("Verdana"));
    naziv.setPointSizeF(9.75);
    naziv.setBold(true);
    lblNaziv_->setFont(naziv);

    SelectedFormat_ = 0;
    // The rows come first: ComposeFace reads formatScroll_, which CreateFormatRows makes when the
    // formats do not fit, to know which rows get unit text.
    CreateFormatRows();
    ComposeFace();

    // The single hover label shared by all zones; ShowHover moves, fills and raises it, and its
    // Tag holds the zone's word.
    picButton_ = new QLabel(this);
    picButton_->setObjectName(QStringLiteral("picButton"));
    picButton_->hide();
    picButton_->installEventFilter(this);

    repeat_.setInterval(100);
    connect(&repeat_, &QTimer::timeout, this, &frmFotka::ArrowStep);
}

// All five arrays grow in step, so index i names the same format's button, copies box and crops;
// format r of Formats is row r + 1.
void frmFotka::CreateFormatRows()
{
    // Element 0 of each array is a hidden template of no format.
    picFormat_ = {nullptr};
    txtKolicina_ = {nullptr};
    ViewCrop_ = {QString()};
    loadedCrop_ = {QString()};
    loadedViewCrop_ = {QString()};
    // One validator serves every box: 0 to 3 digits, empty allowed.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    // Verdana 9: its digits fill the 10-px boxes whole, since the line
    // edit centres the taller text line on the box and the digits sit
    // between baseline and cap height.
    const QFont boxFont(QStringLiteral("Verdana"), 9);
    for (int r = 0; r < Formats.size(); ++r) {
        const int y = FormatRowTop;
        auto* button = new QLabel(this);
        button->setObjectName(QStringLiteral("picFormat(%1)").arg(r + 1));
        button->setGeometry(FormatButtonLeft, y, 56, 22);
        button->setProperty("formatIndex", r + 1);
        // Controls of their own: the window's hot zones do not see moves over them.
        button->setAttribute(Qt::WA_NoMousePropagation);
        button->installEventFilter(this);
        picFormat_.append(button);

        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtKolicina(%1)").arg(r + 1));
        box->setProperty("Tag", Formats[r].Label);
        box->setGeometry(CopiesBoxLeft, y, 30, 10);
        box->setAlignment(Qt::AlignRight);
        // At most 3 typed digits; a larger count set from the order still shows whole.
        box->setFrame(false);
        box->setFont(boxFont);
        box->setValidator(digits);
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setAttribute(Qt::WA_NoMousePropagation);
        box->installEventFilter(this);
        txtKolicina_.append(box);
        ViewCrop_.append(QString());
        loadedCrop_.append(QString());
        loadedViewCrop_.append(QString());
        SetFormatLook(r + 1, false);
    }
    const int count = int(Formats.size());
    // Made only when some rows do not fit: with 20 formats, 19 show, so the range is 0..1 and the
    // page step is 19.
    if (VisibleRows(count) < count) {
        formatScroll_ = new QScrollBar(Qt::Vertical, this);
        formatScroll_->setObjectName(QStringLiteral("formatScroll"));
        formatScroll_->setGeometry(FormatScrollRect);
        formatScroll_->setRange(0, count - VisibleRows(count));
        formatScroll_->setPageStep(VisibleRows(count));
        // Scrolling moves the rows and recomposes the face, because the unit text beside each row
        // is painted into the face rather than shown by a widget.
        connect(formatScroll_, &QScrollBar::valueChanged, this, [this] {
            PlaceFormatRows();
            ComposeFace();
            update();
        });
    }
    PlaceFormatRows();
}

// Rows before the first shown one get negative offsets and are hidden, as are rows past the shown
// count; the rest step down by RowPitch from the top row.
void frmFotka::PlaceFormatRows()
{
    const int count = int(Formats.size());
    const int first = formatScroll_ ? formatScroll_->value() : 0;
    const int shown = VisibleRows(count);
    for (int r = 0; r < count; ++r) {
        const bool visible = r >= first && r < first + shown;
        const int y = FormatRowTop + RowPitch(count) * (r - first);
        picFormat_[r + 1]->move(FormatButtonLeft, y);
        txtKolicina_[r + 1]->move(CopiesBoxLeft, y);
        picFormat_[r + 1]->setVisible(visible);
        txtKolicina_[r + 1]->setVisible(visible);
    }
}

void frmFotka::ComposeFace()
{
    QImage background = ResBitmap(1109);
    face_ = QImage(WindowWidth, WindowHeight, QImage::Format_RGB32);
    face_.fill(QColor(0xE6, 0xE9, 0xEA));
    QPainter p(&face_);
    if (!background.isNull())
        p.drawImage(0, 0, background);
    // The painter ends before PrintCaption draws on face_, because a picture takes only one active
    // painter at a time, and it starts again afterwards.
    p.end();
    PrintCaption(face_, OkBox, ResText(1010));
    PrintCaption(face_, CancelBox, ResText(1204));
    const QString unit = ResText(1088);
    p.begin(&face_);
    p.setFont(WindowFont());
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    const int first = formatScroll_ ? formatScroll_->value() : 0;
    const int shown = VisibleRows(int(Formats.size()));
    // Unit text goes beside the visible rows only, 4 px below each row top plus the font ascent,
    // in step with PlaceFormatRows.
    for (int r = first; r < first + shown; ++r)
        p.drawText(QPoint(UnitTextLeft, FormatRowTop + RowPitch(int(Formats.size())) * (r - first) + 4 + fm.ascent()),
                   unit);
    if (FillEnabled) {
        const QImage pad = ResBitmap(1255);
        if (!pad.isNull())
            p.drawImage(CropPadAt, pad, QRect(QPoint(0, 0), CropPadSize));
    }
}

void frmFotka::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, face_);
}

void frmFotka::ShowImage(int thumbIndex)
{
    if (thumbIndex < 0 || thumbIndex >= EditList.size())
        return;
    {
        WaitCursor wait;
        // An overlay belongs to the photo it was made for.
        EndTextOverlay(*this, false);
        Modified_ = false;
        SelectedFormat_ = 0;
        for (int i = 1; i <= FormatCount(); ++i) {
            SetFormatLook(i, false);
            // The crops are cleared here; LoadOrderQuantities refills them from the photo's order
            // lines.
            ViewCrop_[i].clear();
        }
        CurrentFile_ = EditList[thumbIndex].PhotoPath;
        // A photo that cannot be read leaves the view empty, and the
        // customer is told which one it is. Only the header is read now:
        // the view decodes at the size it shows, and the full picture is
        // decoded when an edit needs it.
        imgXSource = EditPicture::FromFile(CurrentFile_, spares_);
        // Taken now, so an edit held in memory keeps it should the file go.
        exifBlock_ = ReadExifBlock(CurrentFile_);
        quarterTurns_ = 0;
        ImagXpress1 = CurrentFile_;
        imgXDest->removeBand();
        imgXDest->setPicture(imgXSource);
        CurrentIndex_ = thumbIndex;
        // A long name keeps its start and its end: the dots stand in the middle.
        const QString name = FileNamePart(CurrentFile_);
        lblNaziv_->setText(lblNaziv_->fontMetrics().elidedText(name, Qt::ElideMiddle, lblNaziv_->width()));
        lblNaziv_->setToolTip(name);
        LoadOrderQuantities(CurrentFile_);
    }
    if (imgXSource.isNull() || imgXDest->shownImage().isNull())
        ShowNamedResMessage(1301, FileNamePart(CurrentFile_), MsgIcon::Warning);
    // Only the first call opens the dialog, centred on the primary screen, and exec returns when
    // the dialog closes. Back and forward call this again within that run and only change the
    // photo.
    if (!isVisible()) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect area = s->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
        exec();
    }
}

// The first zone holding the point gives its word. Back on the first photo and forward on the last
// give no word and set inert, and mouseMoveEvent then leaves the hover label as it is.
QString frmFotka::HotZoneAt(const QPointF& pos, bool* inert) const
{
    if (inert)
        *inert = false;
    for (const HotZone& z : Zones) {
        if (z.fillOnly && !FillEnabled)
            continue;
        if (!InRange(float(pos.x()), z.x1, z.x2) || !InRange(float(pos.y()), z.y1, z.y2))
            continue;
        const QString word = QLatin1String(z.word);
        const bool stuck = (Is(word, "back") && CurrentIndex_ < 1) ||
                           (Is(word, "forward") && CurrentIndex_ >= EditList.size() - 1);
        if (stuck) {
            if (inert)
                *inert = true;
            return {};
        }
        return word;
    }
    return {};
}

void frmFotka::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    picButton_->setProperty("Tag", QString());
    bool inert = false;
    const QString word = HotZoneAt(pos, &inert);
    if (inert)
        return;
    if (word.isEmpty())
        HideHover();
    else
        ShowHover(word);
}

void frmFotka::ShowHover(const QString& word)
{
    const HotZone* zone = FindZone(word);
    if (!zone)
        return;
    // The 88 x 22 caption fits the OK and Cancel plates, which are the only zones that have one.
    QImage picture = ResBitmap(zone->bitmap).convertToFormat(QImage::Format_RGB32);
    if (zone->caption != 0)
        PrintCaption(picture, QRect(0, 0, 88, 22), ResText(zone->caption));
    picButton_->setPixmap(QPixmap::fromImage(picture));
    picButton_->resize(picture.size());
    picButton_->move(zone->x1, zone->y1);
    picButton_->show();
    picButton_->raise();
    picButton_->setProperty("Tag", word);
}

void frmFotka::HideHover() { picButton_->hide(); }

void frmFotka::mousePressEvent(QMouseEvent* event)
{
    // The window has no frame, so a press in the top 33 px drags it.
    if (event->position().y() < DragStripHeight)
        DragWindow(this);
    QDialog::mousePressEvent(event);
}

void frmFotka::PicButtonClick()
{
    HideHover();
    Command(picButton_->property("Tag").toString());
    HideHover();
}

void frmFotka::Command(const QString& word)
{
    if (Is(word, "text")) {
        TextCommand();
    } else if (Is(word, "ss")) {
        ColourCommand(int(ColourDialogKind::SharpenSoften));
    } else if (Is(word, "bc")) {
        ColourCommand(int(ColourDialogKind::BrightContrast));
    } else if (Is(word, "hsl")) {
        ColourCommand(int(ColourDialogKind::HueSatLight));
    } else if (Is(word, "rgb")) {
        ColourCommand(int(ColourDialogKind::RedGreenBlue));
    } else if (Is(word, "rotate")) {
        Rotate();
    } else if (Is(word, "undo")) {
        // Undo shows the snapshot again: the picture as it was when the last colour dialog opened,
        // turned by any later turns. Modified_ is left as it is.
        imgXDest->setPicture(imgXSource);
    } else if (Is(word, "back")) {
        if (CurrentIndex_ < 1)
            return;
        // Back and forward commit the overlay and write this photo's changes to the order before
        // the neighbouring photo is shown.
        EndTextOverlay(*this, true);
        ApplyChanges();
        picButton_->setProperty("Tag", QString());
        ShowImage(CurrentIndex_ - 1);
    } else if (Is(word, "forward")) {
        if (CurrentIndex_ >= EditList.size() - 1)
            return;
        EndTextOverlay(*this, true);
        ApplyChanges();
        picButton_->setProperty("Tag", QString());
        ShowImage(CurrentIndex_ + 1);
    } else if (Is(word, "Zapri") || Is(word, "Preklici")) {
        // Closing or Cancel drops the overlay uncommitted and writes nothing.
        EndTextOverlay(*this, false);
        done(QDialog::Rejected);
    } else if (Is(word, "Vredu")) {
        // What the customer sees over the photo is what is saved.
        EndTextOverlay(*this, true);
        ApplyChanges();
        done(QDialog::Accepted);
    }
}

void frmFotka::TextCommand()
{
    strBesedilo.clear();
    // The photo changes only when the text is committed (the overlay marks it).
    RunTextDialog(*this);
}

// The view as the dialog opens becomes the snapshot, so each slider step starts again from it
// instead of stacking on the last one. If the dialog is accepted with a change but the photo
// cannot be held in full, the view and Modified_ go back to how they were.
void frmFotka::ColourCommand(int kind)
{
    imgXSource = imgXDest->picture();
    const bool wasModified = Modified_;
    // The steps are previewed on the view-sized picture; OK needs the photo.
    if (RunColourDialog(*this, ColourDialogKind(kind)) && !imgXDest->picture().sameAs(imgXSource) &&
        !HoldFullPicture()) {
        imgXDest->setPicture(imgXSource);
        Modified_ = wasModified;
    }
}

// Decodes the photo file under both the view and the snapshot, so OK, turns and the write-back no
// longer need the file. Returns false, after a warning, when a decode fails.
bool frmFotka::HoldFullPicture()
{
    // A photo that could not be read at opening was named then.
    if (imgXDest->picture().isNull())
        return true;
    if (imgXDest->picture().decodeSource() && (imgXSource.isNull() || imgXSource.decodeSource()))
        return true;
    ShowNamedResMessage(1301, FileNamePart(CurrentFile_), MsgIcon::Warning);
    return false;
}

void frmFotka::ApplyAdjustment(EditPicture::FullStep full, bool byNeighbours)
{
    // Redraw is off while the view takes the snapshot and then the snapshot plus the step. Each
    // call builds on the snapshot, so a new slider value replaces the last step instead of adding
    // to it; a null step leaves the snapshot shown.
    imgXDest->setAutoRedraw(false);
    imgXDest->setPicture(imgXSource);
    if (full)
        imgXDest->setPicture(imgXSource.then(std::move(full), false, byNeighbours));
    QCoreApplication::processEvents();
    imgXDest->setAutoRedraw(true);
    Modified_ = true;
}

void frmFotka::ApplyAdjustment(const std::function<QImage(const QImage&)>& adjust)
{
    if (!adjust) {
        ApplyAdjustment(EditPicture::FullStep());
        return;
    }
    ApplyAdjustment([adjust](const QImage& in, QImage) { return adjust(in); });
}

void frmFotka::Rotate()
{
    // A turn needs the full photo; when it cannot be decoded, nothing turns.
    if (!HoldFullPicture())
        return;
    imgXDest->removeBand();
    // The turned view invalidates every crop band, so each format goes back to unset and plain.
    // With loadedViewCrop_ cleared, CropForOrder converts the new crop instead of returning the
    // line's old text.
    for (int i = 1; i <= FormatCount(); ++i) {
        ViewCrop_[i] = UnsetViewCrop;
        // A turn resets every crop, also one that was empty.
        loadedViewCrop_[i] = QString();
        SetFormatLook(i, false);
    }
    QCoreApplication::processEvents();
    // A quarter turn clockwise, of the view and of the snapshot alike, so undo
    // keeps it; one turned picture when both are the same.
    const auto turn = [](const QImage& in, QImage) { return RotateQuarterTurns(in, 1); };
    const bool same = imgXDest->picture().sameAs(imgXSource);
    const EditPicture turned = imgXDest->picture().then(turn, true);
    imgXDest->setPicture(turned);
    imgXSource = same ? turned : imgXSource.then(turn, true);
    quarterTurns_ = (quarterTurns_ + 1) % 4;
    Modified_ = true;
}

bool frmFotka::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the hover label starts the arrow repeat, and ArrowStep ends it at once for a word
    // that is not an arrow. A release stops the repeat and counts as a click only for a left
    // button released inside the label after a press on it.
    if (watched == picButton_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressedOnButton_ = true;
            ArrowPressed();
            return true;
        case QEvent::MouseButtonRelease: {
            ArrowReleased();
            auto* me = static_cast<QMouseEvent*>(event);
            const bool click = pressedOnButton_ && me->button() == Qt::LeftButton &&
                               picButton_->rect().contains(me->position().toPoint());
            pressedOnButton_ = false;
            if (click)
                PicButtonClick();
            return true;
        }
        case QEvent::MouseMove:
            // A held arrow keeps its zone: moves while pressed stay with the
            // hover picture instead of reaching the window's zone test.
            return pressedOnButton_;
        default:
            return false;
        }
    }
    // Key presses on the view, the copies boxes and the format buttons all go to WindowKeyDown.
    if (event->type() == QEvent::KeyPress)
        return WindowKeyDown(watched, static_cast<QKeyEvent*>(event));
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && event->type() == QEvent::FocusIn) {
        QPointer<QLineEdit> guard(box);
        // Deferred to the event loop, so the selection comes after the line edit's own focus and
        // click handling; the guard skips it when the box is gone.
        QTimer::singleShot(0, box, [guard] {
            if (guard)
                guard->selectAll();
        });
        return false;
    }
    if (auto* button = qobject_cast<QLabel*>(watched); button && event->type() == QEvent::MouseButtonRelease) {
        const int index = button->property("formatIndex").toInt();
        auto* me = static_cast<QMouseEvent*>(event);
        if (index > 0 && me->button() == Qt::LeftButton && button->rect().contains(me->position().toPoint())) {
            FormatClick(index);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmFotka::keyPressEvent(QKeyEvent* event)
{
    // Accepted whatever WindowKeyDown returns, so QDialog never sees the key, and Escape or Enter
    // does not close the window.
    WindowKeyDown(this, event);
    event->accept();
}
