// Saved orders of the main window: Save, Save as, New and Open, and the
// order.txt that carries the order lines inside the container.

#include "frmselvan.h"

#include "codepage1250.h"
#include "formats.h"
#include "globals.h"
#include "helpers.h"
#include "loadres.h"
#include "messages.h"
#include "numbers.h"
#include "ordercontainer.h"
#include "ordertext.h"
#include "paths.h"
#include "seams.h"
#include "thumbloader.h"
#include "safefile.h"
#include "tilette.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>

#include <cmath>

namespace {
const QString OrderText = QStringLiteral("order.txt");

QString OrderFileFilter() { return ResText(1062) + QStringLiteral(" (*.svo)"); }

QString TempFolder() { return AppPath + QStringLiteral("temp/"); }

// An order being saved or opened: the window's input is held back meanwhile
// (frmSelvan's input filter), so that the pending events run then cannot
// change the order. Message boxes shown meanwhile are windows of their own
// and stay usable.
class OrderBusyScope {
public:
    OrderBusyScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OrderBusyScope() { QApplication::restoreOverrideCursor(); }
    OrderBusyScope(const OrderBusyScope&) = delete;
    OrderBusyScope& operator=(const OrderBusyScope&) = delete;

private:
    OrderWork work_;
};

// The progress bar of a save or an open: it appears once the work has taken
// longer than the delay and is then brought up to date at most every 50 ms.
// It paints itself at once: no other window event runs for it, so the order
// cannot change under the work.
class OrderProgress {
public:
    OrderProgress(QProgressBar* bar, QWidget* pane, int delayMs) : bar_(bar), pane_(pane), delayMs_(delayMs)
    {
        clock_.start();
    }
    ~OrderProgress()
    {
        bar_->hide();
        bar_->reset();
    }
    OrderProgress(const OrderProgress&) = delete;
    OrderProgress& operator=(const OrderProgress&) = delete;

    // done out of total, within the part [from, to] of the whole (per mille).
    void step(qint64 done, qint64 total, int from = 0, int to = 1000)
    {
        const qint64 now = clock_.elapsed();
        if (bar_->isHidden()) {
            if (now < delayMs_)
                return;
            const QRect p = pane_->geometry();
            bar_->setGeometry(p.left() + 8, p.bottom() - 30, std::max(0, p.width() - 16), 22);
            bar_->raise();
            bar_->show();
        } else if (now - lastPaint_ < 50 && done < total) {
            return;
        }
        lastPaint_ = now;
        const double part = total > 0 ? double(std::clamp<qint64>(done, 0, total)) / double(total) : 1.0;
        bar_->setValue(from + int((to - from) * part));
        bar_->repaint();
    }

private:
    QProgressBar* bar_;
    QWidget* pane_;
    int delayMs_;
    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
};
} // namespace

void frmSelvan::SetOrderFileLabel()
{
    lblNarocilo_->setText(ResText(1053) + QLatin1Char(' ') + FileNamePart(OrderFile_));
}

// A name without an extension gets ".svo", so the open dialog, which lists
// only that extension, finds the saved order again; an extension the
// customer gave stays.
static QString WithOrderExtension(const QString& path)
{
    const QString name = FileNamePart(path);
    if (name.isEmpty() || (name.contains(u'.') && !name.endsWith(u'.')))
        return path;
    return path + (name.endsWith(u'.') ? QStringLiteral("svo") : QStringLiteral(".svo"));
}

QString frmSelvan::AskOrderFileName(const QString& suggested)
{
    const QString chosen = seams().saveFile(ResText(1047), suggested, OrderFileFilter());
    return chosen.isEmpty() ? chosen : WithOrderExtension(chosen);
}

bool frmSelvan::SaveOrderCommand()
{
    if (OrderBusy())
        return false;
    // Said before the file dialog: a photo gone from disk cannot be packed.
    for (int row : table_->FirstLines()) {
        const QString path = table_->TextMatrix(row, ColPath);
        const QFileInfo photo(path);
        if (!photo.isFile() || !photo.isReadable()) {
            ShowNamedResMessage(1303, FileNamePart(path), MsgIcon::Warning);
            return false;
        }
    }
    // An order that lost lines when it was opened would, saved unasked,
    // lose them in its file too.
    if (OrderFile_.isEmpty() || askOrderFile_) {
        const QString chosen = AskOrderFileName(OrderFile_);
        if (chosen.isEmpty())
            return false;
        OrderFile_ = chosen;
        askOrderFile_ = false;
        SetOrderFileLabel();
    }
    if (SaveOrder(OrderFile_)) {
        table_->setOrderChanged(false);
        return true;
    }
    // One message per failed save: the one naming the file, where there was one.
    if (!saveFailureShown_)
        ShowResMessage(1061, MsgIcon::Warning, NlMode::AsLoaded);
    return false;
}

bool frmSelvan::SaveOrderAs()
{
    if (OrderBusy())
        return false;
    const QString chosen = AskOrderFileName();
    return !chosen.isEmpty() && SaveOrderAs(chosen);
}

bool frmSelvan::SaveOrderAs(const QString& path)
{
    if (OrderBusy() || path.isEmpty())
        return false;
    OrderFile_ = path;
    askOrderFile_ = false;
    SetOrderFileLabel();
    return SaveOrderCommand();
}

bool frmSelvan::SaveOrder(const QString& myFileName)
{
    if (OrderBusy())
        return false;
    OrderBusyScope busy;
    saveFailureShown_ = false;

    // Every distinct photo once, in the order of its first line, then the order text.
    const OrderTextPlan plan = WriteOrderText(*table_, AppPath, OrderText);
    const QStringList& folders = plan.folders;
    const QStringList& names = plan.names;
    // A cut order text packed into the container would lose lines unnoticed.
    if (!WriteFileSafely(AppPath + OrderText, plan.text)) {
        ShowWriteFailure(AppPath + OrderText);
        saveFailureShown_ = true;
        return false;
    }

    OrderProgress progress(prgOrder_, picBrowser_, orderProgressDelay_);
    const PackResult packed = PackFiles(folders, names, myFileName, false,
                                        [&progress](qint64 done, qint64 total) { progress.step(done, total); });
    if (!packed.ok) {
        QFile::remove(AppPath + OrderText);
        if (packed.writeFailed) {
            ShowWriteFailure(myFileName);
            saveFailureShown_ = true;
        }
        return false;
    }
    QCoreApplication::processEvents();
    QFile::remove(AppPath + OrderText);
    return true;
}

bool frmSelvan::AskSaveChanges()
{
    if (!table_->OrderChanged())
        return true;
    switch (ShowResMessage(1058, MsgIcon::Warning, NlMode::AnyCase, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
        // A save that was cancelled or failed stops the command: going on
        // would throw away the order the customer asked to keep.
        return SaveOrderCommand();
    case MsgResult::No: return true;
    default: return false;
    }
}

bool frmSelvan::NewOrder()
{
    if (OrderBusy() || !AskSaveChanges())
        return false;
    table_->InitOrderGrid();
    // The next line lands in row 1: show it, wherever the grid was left.
    flgNarocilo_->scrollToTop();
    table_->NovaVrednost();
    for (int index : photoTileIndexes()) {
        // An untick runs the normal untick handling, which finds no line left.
        if (Tilette* tile = thumbnail(index))
            tile->setChkValue(0);
        if (Tilette* tile = thumbnail(index))
            tile->setSelected(false);
    }
    lblFileName_->clear();
    fileNameTag_.clear();
    CurrentThumb_ = -1;
    OrderFile_.clear();
    askOrderFile_ = false;
    lblNarocilo_->setText(ResText(1053) + QLatin1Char(' '));
    picFormat_->UpdateFormatPanel();
    table_->setOrderChanged(false);
    return true;
}

bool frmSelvan::OpenOrder()
{
    if (OrderBusy() || !AskSaveChanges())
        return false;
    const QString chosen = seams().openFile(ResText(1042), QString(), OrderFileFilter());
    if (chosen.isEmpty())
        return false;
    return OpenOrderFile(chosen);
}

void frmSelvan::RemovePhotoTiles()
{
    tilesByPath_.clear();
    for (int index : photoTileIndexes()) {
        Tilette* tile = thumbs_.take(index).tile;
        tile->hide();
        disconnect(tile, nullptr, this, nullptr);
        tile->deleteLater();
    }
    ArrangeThumbnails();
}

bool frmSelvan::OpenOrderFile(const QString& path)
{
    if (OrderBusy() || path.isEmpty())
        return false;
    OrderBusyScope busy;

    const QString temp = TempFolder();
    if (!QFileInfo(temp).isDir()) {
        QDir().mkpath(temp);
    } else {
        QDir folder(temp);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            folder.remove(name);
        QCoreApplication::processEvents();
    }

    table_->InitOrderGrid();
    flgNarocilo_->scrollToTop();
    RemovePhotoTiles();
    QCoreApplication::processEvents();

    // Restoring the files is the first half of the bar, the tiles the second.
    OrderProgress progress(prgOrder_, picBrowser_, orderProgressDelay_);
    const bool unpacked =
        UnpackFiles(path, temp, [&progress](qint64 done, qint64 total) { progress.step(done, total, 0, 500); });

    lblFileName_->clear();
    fileNameTag_.clear();
    CurrentThumb_ = -1;
    // The reader took back what it wrote: the window is empty, and the
    // earlier order's file must not receive this empty one.
    if (!unpacked) {
        ForgetOrderFile();
        table_->setOrderChanged(false);
        return false;
    }

    const QStringList photos = QDir(temp).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                                    QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    IgnoreCheckBoxClick = true;
    AddOpenedPhotos(temp, photos, [&progress](int done, int total) { progress.step(done, total, 500, 1000); });
    IgnoreCheckBoxClick = false;

    // The grid shows the lines once they are all in: a repaint per line
    // would cost more than reading them.
    flgNarocilo_->setUpdatesEnabled(false);
    OrderTextLeftOut leftOut;
    TextsOnce unreadable(Qt::CaseSensitive);
    unreadablePhotos_ = &unreadable;
    const bool linesRead = ReadOrderLines(temp, &leftOut);
    unreadablePhotos_ = nullptr;
    flgNarocilo_->setUpdatesEnabled(true);
    if (!linesRead) {
        ForgetOrderFile();
        return false;
    }
    table_->NovaVrednost();
    OrderFile_ = path;
    SetOrderFileLabel();
    ShowFormatMarker(-1);
    const QStringList lostPhotos = leftOut.names + unreadable.texts();
    const bool lost = !lostPhotos.isEmpty() || !leftOut.formats.isEmpty();
    if (lost)
        TellLeftOut(path, lostPhotos, leftOut.formats);
    if (table_->UpdateOrderPrices())
        ShowResMessage(1057, MsgIcon::Information, NlMode::AsLoaded);
    // A photo whose every line was declined or dropped is not in the order.
    for (int index : photoTileIndexes())
        if (!table_->PhotoHasLine(PathOfTag(ThumbTag(index))))
            SetTileTick(index, false);
    // Lines left out make the order differ from its file.
    table_->setOrderChanged(lost);
    askOrderFile_ = lost;
    return true;
}

void frmSelvan::ForgetOrderFile()
{
    OrderFile_.clear();
    askOrderFile_ = false;
    lblNarocilo_->setText(ResText(1053) + QLatin1Char(' '));
    table_->NovaVrednost();
    ShowFormatMarker(-1);
}

void frmSelvan::TellLeftOut(const QString& orderFile, const QStringList& photos, const QStringList& formats)
{
    // A long list is cut: the box must stay on the screen.
    constexpr int Shown = 20;
    auto listed = [](const QStringList& names) {
        QString text = names.mid(0, Shown).join(QStringLiteral(", "));
        if (names.size() > Shown)
            text += QLatin1Char(' ')
                + QString(ResText(1308)).replace(QLatin1String("&Count"), QString::number(names.size() - Shown),
                                                 Qt::CaseInsensitive);
        return text;
    };
    QString text = NamedResText(1304, FileNamePart(orderFile));
    if (!photos.isEmpty())
        text += QStringLiteral("\r") + ResText(1305).replace(QLatin1String("&List"), listed(photos), Qt::CaseInsensitive);
    if (!formats.isEmpty())
        text += QStringLiteral("\r") + ResText(1306).replace(QLatin1String("&List"), listed(formats), Qt::CaseInsensitive);
    text += QStringLiteral("\r") + ReplaceNl(ResText(1307), NlMode::AnyCase);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    seams().message(text, ResText(1001), MsgIcon::Warning, MsgButtons::Ok);
    QApplication::restoreOverrideCursor();
}

void frmSelvan::AddOpenedPhotos(const QString& folder, const QStringList& names,
                                const std::function<void(int, int)>& progress)
{
    QStringList paths;
    for (const QString& name : names)
        paths << folder + name;
    // Decoded ahead on the browser's workers; the tiles are still made one
    // after another in name order, each ticked as it comes.
    QScopedValueRollback<bool> adding(addingPhotos_, true);
    ThumbnailPrefetch ahead(paths, thumbBox_, PrefetchWorkers(paths.size()));
    for (int i = 0; i < paths.size(); ++i) {
        QCoreApplication::processEvents();
        const QImage picture = ahead.take(i);
        int index = FindTile(paths[i]);
        if (index <= 0) {
            ShowPicImage(paths[i], -1, picture);
            index = FindTile(paths[i]);
        }
        if (Tilette* tile = thumbnail(index); tile && index > 0) {
            tile->setChkValue(1);
            tile->setSelected(false);
        }
        progress(i + 1, int(paths.size()));
    }
}

bool frmSelvan::ReadOrderLines(const QString& folder, OrderTextLeftOut* leftOut)
{
    QFile file(folder + OrderText);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxOrderTextSize)
        return false;
    return ReadOrderText(file.readAll(), folder, *table_, leftOut);
}
