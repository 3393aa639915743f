// The order and preview tabs of frmSelvan, the fitted preview of the current
// photo, the zoom button and closing the program.

#include "frmselvan.h"

#include "globals.h"
#include "helpers.h"
#include "imagecontrol.h"
#include "numbers.h"
#include "seams.h"
#include "selvanskin.h"
#include "startup.h"
#include "windowhooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QTransform>

#include <utility>

namespace {
// Top-left corner of the preview area in the window; the area's size is the two extents below plus
// the window's ExtraWidth_ and ExtraHeight_, as FitPreview passes them.
constexpr int PreviewLeft = 405;
constexpr int PreviewTop = 125;
constexpr int PreviewExtraW = 375;
constexpr int PreviewExtraH = 435;

int Round(double v) { return int(RoundHalfEven(v)); }

// The photo decoded straight at the size it is shown (DCT scaling for JPEG)
// and turned by quarter turns.
QImage LoadPreview(const QString& path, QSize shown, int rotation)
{
    QImageReader reader(path);
    // EXIF orientation is not applied, so the rotation argument's quarter turns are the only
    // turning the preview gets.
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    // The scaled size applies before turning, so an odd number of quarter turns transposes the
    // box: a 300x200 box decodes at 200x300 and is 300x200 after the 90 degree turn.
    if (!shown.isEmpty())
        reader.setScaledSize(rotation % 2 ? shown.transposed() : shown);
    QImage photo = reader.read();
    if (photo.isNull() || rotation % 4 == 0)
        return photo;
    return photo.transformed(QTransform().rotate(90.0 * (rotation % 4)));
}
} // namespace

// Sides are swapped for odd quarter turns. The photo first takes the area's full width; if that is
// too tall, it takes the full height instead, and it is then centred. Example: 4000x3000, no turn,
// no extra: the area is 375x435, the height is round(281.25)=281, and the result is
// (405,202,375,281). An unknown size or an empty area gives the whole area, its sides clamped at
// 0.
QRect frmSelvan::PreviewRect(QSize photo, int rotation, int extraWidth, int extraHeight)
{
    double w = photo.width(), h = photo.height();
    if (rotation == 1 || rotation == 3)
        std::swap(w, h);
    const int areaW = extraWidth + PreviewExtraW;
    const int areaH = extraHeight + PreviewExtraH;
    if (w <= 0 || h <= 0 || areaW <= 0 || areaH <= 0)
        return QRect(PreviewLeft, PreviewTop, std::max(0, areaW), std::max(0, areaH));
    int width = areaW;
    int height = Round(h / w * areaW);
    if (areaH < height) {
        width = Round(w * areaH / h);
        height = areaH;
    }
    const int left = Round((areaW - width) / 2.0 + PreviewLeft);
    const int top = Round((areaH - height) / 2.0 + PreviewTop);
    return QRect(left, top, width, height);
}

void frmSelvan::ShowPreviewTab()
{
    // The wait cursor stays until the matching restore at the end, which every path through this
    // method reaches.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    picFormat_->hide();
    flgNarocilo_->hide();
    lblVrednost_->hide();
    lblZnesek_->hide();
    lblNarocilo_->hide();
    if (!PreviewMode_) {
        DrawTabPair(face_, TabPictures::FromResources(), true);
        update();
    }
    // Lets the hidden widgets and the drawn tabs paint before the slow measuring and decoding.
    QCoreApplication::processEvents();
    const QString path = PathOfTag(fileNameTag_);
    FitInto(LeadingNumber(GetField(fileNameTag_, QStringLiteral("|"), 2)), previewRotation_);
    // Reset first, so an empty path or an unreadable header leaves no size from the previous photo
    // and FitPreview shows nothing.
    previewPixels_ = QSize();
    if (!path.isEmpty())
        previewPixels_ = ImagePixelSize(path).value_or(QSize());
    FitPreview();
    fxPredogled_->show();
    PreviewMode_ = true;
    QApplication::restoreOverrideCursor();
}

void frmSelvan::FitPreview()
{
    const QRect r = PreviewRect(previewPixels_, previewRotation_, ExtraWidth_, ExtraHeight_);
    fxPredogled_->setGeometry(r);
    // Without a photo that can be read the preview area stays empty.
    QImage shown;
    if (!previewPixels_.isEmpty()) {
        // Decoding at physical pixels and tagging the image with the same ratio fills the logical
        // rectangle sharply on high-density screens.
        const qreal dpr = devicePixelRatioF();
        shown = LoadPreview(PathOfTag(fileNameTag_), r.size() * dpr, previewRotation_);
        shown.setDevicePixelRatio(dpr);
    }
    if (shown.isNull()) {
        // A photo whose header was read but whose pixels were not also counts as having no known
        // size afterwards.
        previewPixels_ = QSize();
        fxPredogled_->clear();
    } else {
        fxPredogled_->setPixmap(QPixmap::fromImage(shown));
    }
}

void frmSelvan::ShowZoom()
{
    const QString path = PathOfTag(fileNameTag_);
    // Nothing happens without a photo or when no zoom hook was set.
    if (path.isEmpty() || !Hooks().showZoom)
        return;
    Hooks().showZoom(*this, path);
}

void frmSelvan::CloseProgram()
{
    if (table_->OrderChanged()) {
        if (!AskSaveChanges())
            return; // cancelled
        if (!table_->OrderChanged())
            return; // saved: the program stays open, a later close ends it
    }
    // Reached when the order was unchanged, or when AskSaveChanges returned true and the order
    // still counts as changed.
    PrepareWorkFolders();
    EndProgram(0);
}
