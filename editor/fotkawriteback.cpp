// The editor's copies boxes and the write-back of a photo into the order:
// the edited picture as a working copy in "pictures", then the photo's line
// of each format updated, removed or added.
#include "frmfotka.h"

#include "defaultcrop.h"

#include "editorhost.h"
#include "exifcopy.h"
#include "globals.h"
#include "helpers.h"
#include "imageops.h"
#include "loadres.h"
#include "messages.h"
#include "numbers.h"
#include "ordertable.h"
#include "paths.h"
#include "photoview.h"
#include "seams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>

namespace {
// The imaging control's usual JPEG quality.
constexpr int WorkingCopyQuality = 90;

QString PlainNumber(double v) { return QString::number(static_cast<long long>(RoundHalfEven(v))); }

// "0.00" with the system's decimal mark and no grouping, a blank and the currency.
QString PlainMoneyText(double amount)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(amount, 'f', 2) + QLatin1Char(' ') + Currency;
}

} // namespace

int frmFotka::FindOrderRow(const QString& path, const FormatInfo& format) const
{
    // The whole label: with labels like 13x18 and 3x18 a part match would
    // show the 3x18 copies in the 13x18 box, and the write-back, which
    // matches whole labels, would then add a 13x18 line nobody asked for.
    return host_.orderTable().FindLine(path, format.Label);
}

void frmFotka::LoadOrderQuantities(const QString& path)
{
    const OrderTable& table = host_.orderTable();
    const float z = imgXDest->zoomFactor();
    for (int r = 0; r < Formats.size() && r + 1 <= FormatCount(); ++r) {
        const int row = FindOrderRow(path, Formats[r]);
        if (row == 0) {
            txtKolicina(r + 1)->setText(QStringLiteral("0"));
            setViewCrop(r + 1, UnsetViewCrop);
            loadedCrop_[r + 1] = QString();
            loadedViewCrop_[r + 1] = QString();
            continue;
        }
        txtKolicina(r + 1)->setText(PlainNumber(LeadingNumber(table.TextMatrix(row, ColCopies))));
        const QString crop = table.TextMatrix(row, ColCrop);
        setViewCrop(r + 1, crop.isEmpty() ? UnsetViewCrop : CropToView(crop, z));
        loadedCrop_[r + 1] = crop.isNull() ? QStringLiteral("") : crop;
        loadedViewCrop_[r + 1] = ViewCrop(r + 1);
    }
}

QString frmFotka::CropForOrder(int index, float z) const
{
    // A crop the customer left where it was goes back as the line's own
    // text: converting it through whole view pixels would shift it on
    // every visit. A moved (or reset) crop is converted once.
    if (index < loadedViewCrop_.size() && !loadedViewCrop_[index].isNull() && ViewCrop(index) == loadedViewCrop_[index])
        return loadedCrop_[index];
    // Whole view pixels stand for several photo pixels: the conversion may
    // reach past the photo's edge, and the stored crop never does.
    return CropInsidePhoto(CropToOrder(ViewCrop(index), z), imgXDest->geometryInfo().image, TwipsPerPixelX,
                           TwipsPerPixelY);
}

QString frmFotka::SaveWorkingCopy(const QString& oldPath)
{
    const QString folder = AppPath + QStringLiteral("pictures/");
    QDir().mkpath(folder);
    const QString name = FileNamePart(oldPath);
    QString path = folder + name;
    // Another photo of the same name already has its working copy here:
    // this one gets a numbered name instead of replacing it.
    if (!SamePath(path, oldPath)) {
        const QFileInfo info(name);
        const QString base = info.completeBaseName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = folder + QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    }
    // The lab reads the capture date from the copy, and so does the text
    // dialog's Date button once the order names the copy.
    const QImage picture = imgXDest->image();
    const ImageSaveResult saved = SaveJpeg(picture, path, WorkingCopyQuality,
                                           ExifForEditedCopy(exifBlock_, picture.size(), quarterTurns_ != 0));
    if (!saved.ok) {
        // The photo by name and what became of the edit, then the reason:
        // on a full disk which file and that the disk may be full.
        const QString reason = saved.writeFailed ? WriteFailureText(path) : saved.error;
        seams().message(NamedResText(1323, name) + QStringLiteral("\r\r") + reason, ResText(1001),
                        MsgIcon::Critical);
        return {};
    }
    return path;
}

void frmFotka::ApplyChanges()
{
    if (CurrentIndex_ < 0 || CurrentIndex_ >= EditList.size())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OrderTable& table = host_.orderTable();
    const QString oldPath = EditList[CurrentIndex_].PhotoPath;
    QString path = oldPath;
    const int tileIndex = EditList[CurrentIndex_].TileIndex;

    // Lines added or removed mark the order themselves; a rewritten line
    // marks it only when its photo, copies or crop really changed.
    bool changed = false;
    // Each edit holds the photo's pixels as it begins; should one not have,
    // an edit that can no longer be saved is not dropped unannounced.
    if (Modified_ && !imgXDest->picture().isNull() && imgXDest->image().isNull())
        ShowNamedResMessage(1301, FileNamePart(CurrentFile_), MsgIcon::Warning);
    // A copy that cannot be written leaves the photo and its lines on the
    // original file, so the order never names a missing picture.
    if (Modified_ && !imgXDest->image().isNull()) {
        const QString saved = SaveWorkingCopy(oldPath);
        if (!saved.isEmpty()) {
            changed = true;
            path = saved;
            EditList[CurrentIndex_].PhotoPath = path;
            host_.ShowPic(path, tileIndex);
            for (int row : table.LinesOf(CurrentFile_))
                table.SetTextMatrix(row, ColPath, path);
        }
    }

    const float z = imgXDest->zoomFactor();
    for (int i = 1; i <= FormatCount(); ++i) {
        const QString label = txtKolicina(i)->property("Tag").toString();
        const int n = int(LeadingNumber(TrimBlanks(txtKolicina(i)->text())));
        const int row = table.FindLine(path, label);
        if (row > 0 && n != 0) {
            const QString copies = QString::number(n);
            const QString crop = CropForOrder(i, z);
            // The line was found by its path, so only copies and crop can differ.
            changed = changed || table.TextMatrix(row, ColCopies) != copies || table.TextMatrix(row, ColCrop) != crop;
            table.SetTextMatrix(row, ColPath, path);
            table.SetTextMatrix(row, ColCopies, copies);
            const double price = ReadMoney(table.TextMatrix(row, ColUnitPrice)).value_or(0);
            table.SetTextMatrix(row, ColAmount, PlainMoneyText(price * n));
            table.SetTextMatrix(row, ColCrop, crop);
        } else if (row > 0) {
            table.Odjavi(path, label);
        } else if (n > 0) {
            if (table.Naroci(path, i - 1, n, CropForOrder(i, z)))
                host_.TickTile(tileIndex);
        }
    }
    if (changed)
        table.setOrderChanged(true);
    table.NovaVrednost();
    Modified_ = false;
    QApplication::restoreOverrideCursor();
}
