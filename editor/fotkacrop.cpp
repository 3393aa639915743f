// The editor's crop tool: format buttons, the band of each format's crop,
// its moves by the arrow keys and the pad arrows (repeating while held).
#include "frmfotka.h"

#include "globals.h"
#include "helpers.h"
#include "loadres.h"
#include "photoview.h"
#include "selvanskin.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// The index counts from 1 and Formats from 0. QList::value gives an empty entry past the end, so
// an unknown index prints no label; a missing bitmap leaves a flat grey or white button.
void frmFotka::SetFormatLook(int index, bool selected)
{
    QLabel* button = picFormat(index);
    if (!button)
        return;
    QImage picture = ResBitmap(selected ? 1218 : 1118).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        picture = QImage(button->size(), QImage::Format_RGB32);
        picture.fill(selected ? Qt::lightGray : Qt::white);
    }
    PrintCaption(picture, QRect(QPoint(0, 0), button->size()), Formats.value(index - 1).Label);
    button->setPixmap(QPixmap::fromImage(picture));
}

// Element 0 is the template row, so index 0 and any index past the last format are ignored.
void frmFotka::setViewCrop(int index, const QString& viewCrop)
{
    if (index >= 1 && index < ViewCrop_.size())
        ViewCrop_[index] = viewCrop;
}

// Every button is drawn plain, then the chosen one is drawn selected. SelectedFormat_ is set last,
// and later band moves are stored into this format's crop.
void frmFotka::FormatClick(int index)
{
    if (index < 1 || index > FormatCount())
        return;
    for (int i = 1; i <= FormatCount(); ++i)
        SetFormatLook(i, false);
    SetFormatLook(index, true);
    const QSizeF wh = FormatProportions(Formats[index - 1]);
    ShowCrop(float(wh.width()), float(wh.height()), index);
    SelectedFormat_ = index;
}

void frmFotka::ShowCrop(float W, float H, int index)
{
    // With no stored crop, a default band is made from the proportions W:H; a stored crop is put
    // back as it was, and W and H go unused.
    if (IsUnsetCrop(ViewCrop(index))) {
        SetDefaultCrop(W, H, index);
        return;
    }
    const BandPlacement band = StoredCropPlacement(imgXDest->geometryInfo(), ViewCrop(index));
    imgXDest->startBand(band.start);
    imgXDest->extendBand(band.end);
}

void frmFotka::SetDefaultCrop(float W, float H, int index)
{
    // A format without proportions has no default: the band stays as it is.
    if (!(W > 0) || !(H > 0))
        return;
    const BandPlacement band = DefaultCropPlacement(imgXDest->geometryInfo(), W, H);
    // Stored first, so the format keeps its default crop even if the band is never moved.
    setViewCrop(index, band.viewCrop);
    imgXDest->startBand(band.start);
    imgXDest->extendBand(band.end);
}

void frmFotka::MoveCrop(CropMove move)
{
    // Without a band (none drawn since the photo was shown or turned) there
    // is nothing to move, and no format's crop is touched.
    if (!imgXDest->hasBand())
        return;
    const std::optional<BandPlacement> band = StepBand(imgXDest->geometryInfo(), imgXDest->bandRect(), move);
    // StepBand gives no placement for some moves; then the band and the crops stay as they are.
    if (!band)
        return;
    imgXDest->removeBand();
    QCoreApplication::processEvents();
    imgXDest->startBand(band->start);
    imgXDest->extendBand(band->end);
    // Focus returns to the view, whose key presses this window filters, so the next arrow key
    // moves the band again.
    imgXDest->setFocus();
    StoreMoveCrop(*band);
}

void frmFotka::StoreMoveCrop(const BandPlacement& band)
{
    // With no format chosen (0), the band moves alone and no crop changes.
    if (SelectedFormat_ > 0)
        setViewCrop(SelectedFormat_, band.viewCrop);
}

void frmFotka::MoveCropUp() { MoveCrop(CropMove::Up); }
void frmFotka::MoveCropDown() { MoveCrop(CropMove::Down); }
void frmFotka::MoveCropLeft() { MoveCrop(CropMove::Left); }
void frmFotka::MoveCropRight() { MoveCrop(CropMove::Right); }

// Returning true consumes the key. Tab and Backtab pass on, so focus still moves between the
// copies boxes.
bool frmFotka::WindowKeyDown(QObject* target, QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCropUp();
        return true;
    case Qt::Key_Down:
        MoveCropDown();
        return true;
    case Qt::Key_Left:
        MoveCropLeft();
        return true;
    case Qt::Key_Right:
        MoveCropRight();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    // Every other key is consumed here, but typed characters still reach the
    // copies boxes, whose filter lets only digits and Backspace through.
    if (!qobject_cast<QLineEdit*>(target))
        return true;
    const QString text = event->text();
    if (text.size() != 1)
        return true;
    const ushort ch = text.at(0).unicode();
    // Other control characters are consumed; a character passes on only when FilterKey gives 0 for
    // it.
    if (ch < 32 && ch != KeyAsciiBackspace)
        return true;
    return FilterKey(int16_t(ch), QStringLiteral("0123456789"), true) == 0;
}

void frmFotka::ArrowPressed()
{
    ArrowHeld_ = true;
    ArrowStep();
    // ArrowStep may already have released the arrow (when the hover word was not an arrow), so the
    // 100 ms repeat starts only if the arrow is still held.
    if (ArrowHeld_)
        repeat_.start();
}

void frmFotka::ArrowReleased()
{
    ArrowHeld_ = false;
    repeat_.stop();
}

void frmFotka::ArrowStep()
{
    if (!ArrowHeld_) {
        repeat_.stop();
        return;
    }
    // The hover label's Tag names the arrow under the pointer; any other word ends the repeat as a
    // release would.
    const QString word = picButton_->property("Tag").toString();
    auto is = [&word](const char* w) { return word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    if (is("Crop_UP"))
        MoveCropUp();
    else if (is("Crop_DOWN"))
        MoveCropDown();
    else if (is("Crop_LEFT"))
        MoveCropLeft();
    else if (is("Crop_RIGHT"))
        MoveCropRight();
    else
        ArrowReleased();
}
