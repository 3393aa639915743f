// The photo browser of frmSelvan: adding photos (dialog, drops, an opened
// order), the tiles' tags, the selection, ticks turned into order lines, the
// browser's keys, removing tiles and opening the editor.

#include "frmselvan.h"
#include "inputevents.h"

#include "globals.h"
#include "helpers.h"
#include "inputcodes.h"
#include "paths.h"
#include "seams.h"
#include "settings.h"
#include "thumbloader.h"
#include "tilette.h"
#include "windowhooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QUrl>

namespace {
constexpr int TileSize = 105;
constexpr int16_t KeyBackspace = 8;
constexpr int16_t KeyEnter = 13;
constexpr int16_t KeyPageUp = 33;
constexpr int16_t KeyPageDown = 34;
constexpr int16_t KeyDelete = 46;

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool IsInWindow(QObject* o, const QWidget* window)
{
    return o->isWidgetType() && static_cast<QWidget*>(o)->window() == window;
}

// Application-wide filter that gives the window the key preview it needs
// (every key of every control of the window, seen first and not consumed),
// takes drops and clicks on the bare browser, and ignores input to the
// window while photos are being added or a command changes the order. It
// stays installed: filters added or removed while one runs make Qt hand the
// same event to another filter twice.
class BrowserInput : public QObject {
public:
    BrowserInput(frmSelvan* window, QWidget* browser, QWidget* holder)
        : QObject(window), window_(window), browser_(browser), holder_(holder)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!IsInWindow(watched, window_))
            return false;
        if ((window_->AddingPhotos() || window_->OrderBusy())
            && (IsUserInputEvent(event->type()) || event->type() == QEvent::Close)) {
            event->ignore();
            return true;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            // Keys travel up to the parents when ignored: only the first
            // receiver (the focus widget, or the window) counts.
            if (watched == FirstKeyReceiver()) {
                auto* key = static_cast<QKeyEvent*>(event);
                window_->Form_KeyDown(VirtualKeyCode(key->key(), key->modifiers()), ShiftValue(key->modifiers()));
            }
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (watched == browser_ || watched == holder_) {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (drag->mimeData()->hasUrls())
                    drag->acceptProposedAction();
                else
                    drag->ignore();
                return true;
            }
            return false;
        case QEvent::Drop:
            if (watched == browser_ || watched == holder_) {
                auto* drop = static_cast<QDropEvent*>(event);
                drop->acceptProposedAction();
                window_->DropFiles(drop->mimeData());
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (watched == browser_ || watched == holder_)
                window_->hideMenu();
            return false;
        default:
            return false;
        }
    }

private:
    QObject* FirstKeyReceiver() const
    {
        QWidget* focus = window_->focusWidget();
        return focus ? static_cast<QObject*>(focus) : static_cast<QObject*>(window_);
    }

    frmSelvan* window_;
    QWidget* browser_;
    QWidget* holder_;
};
// Keeps clicks and keys from the tiles while a line is being added. Unlike
// disabling the holder it leaves the tiles' look and the focus alone, and it
// runs before the window's own filters, which would otherwise still see them.
// It stays installed: filters added or removed while one runs make Qt hand
// the same event to another filter twice.
class TileInputBlock : public QObject {
public:
    TileInputBlock(QObject* parent, QWidget* holder, const bool* blocked)
        : QObject(parent), holder_(holder), blocked_(blocked)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!*blocked_ || !IsUserInputEvent(event->type()))
            return false;
        if (auto* w = qobject_cast<QWidget*>(watched); w && (w == holder_ || holder_->isAncestorOf(w))) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget* holder_;
    const bool* blocked_;
};
} // namespace

void frmSelvan::InitBrowser()
{
    picBrowser_->setAcceptDrops(true);
    picThumbHolder_->setAcceptDrops(true);
    appFilters_.append(new BrowserInput(this, picBrowser_, picThumbHolder_));
    qApp->installEventFilter(appFilters_.last());
    // Installed last, so it runs first.
    appFilters_.append(new TileInputBlock(this, picThumbHolder_, &tileInputBlocked_));
    qApp->installEventFilter(appFilters_.last());
}

bool frmSelvan::IsPictureLoaded(const QString& path) const
{
    // The empty path is the template's.
    return PathKey(path).isEmpty() || FindTile(path) > 0;
}

QString frmSelvan::FileNameCaption() const { return lblFileName_->text(); }

void frmSelvan::AddPicturesDialog()
{
    const QString folder = ReadIniValue(QStringLiteral("General"), QStringLiteral("ImagePath"), ConfigIniPath, AppPath);
    const QStringList chosen = seams().openFiles(QString(), folder, QStringLiteral("JPG (*.jpg)"));
    QCoreApplication::processEvents();
    if (chosen.isEmpty())
        return;
    ImageFolder_ = FolderPart(chosen.first());
    WriteIniValue(QStringLiteral("General"), QStringLiteral("ImagePath"), ImageFolder_, ConfigIniPath);
    AddPictures(chosen);
}

void frmSelvan::DropFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return;
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    AddPictures(paths);
}

void frmSelvan::AddPictures(const QString& list)
{
    AddPictures(list.split(QLatin1Char(';')));
}

void frmSelvan::AddPictures(const QStringList& paths)
{
    // The photos that will be tried, in order; decoding them may start ahead.
    QStringList todo;
    QSet<QString> listed;
    for (const QString& piece : paths) {
        if (IsPictureLoaded(piece))
            continue;
        const QString key = PathKey(piece);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        todo << piece;
    }
    if (todo.isEmpty())
        return;
    WaitCursor wait;
    QScopedValueRollback<bool> adding(addingPhotos_, true);
    ThumbnailPrefetch ahead(todo, thumbBox_, PrefetchWorkers(todo.size()));
    // Laying the tiles out and painting them costs more than making one:
    // done per photo, it and not the decoders would set the pace. The new
    // tiles are laid out together, a frame's worth at a time. The template's
    // settings are read again only when window events changed them.
    PropertyBag settings;
    bool templateChanged = true;
    const QMetaObject::Connection watch = connect(thumbs_[0].tile, &Tilette::PropertyChanged, this,
                                                  [&templateChanged] { templateChanged = true; });
    QList<int> unplaced;
    QElapsedTimer sinceLayout;
    sinceLayout.start();
    for (int i = 0; i < todo.size(); ++i) {
        const QImage picture = ahead.take(i);
        // A photo that cannot be loaded is dropped without a message.
        if (IsPictureLoaded(todo[i]) || picture.isNull())
            continue;
        QCoreApplication::processEvents();
        if (templateChanged) {
            settings = PropertyBag();
            thumbs_[0].tile->WriteProperties(settings);
            templateChanged = false;
        }
        const int k = thumbs_.lastKey() + 1;
        Tilette* tile = NewThumbnail(k, settings);
        tile->setPicture(picture);
        tile->setCaption(QStringLiteral(" ") + FileNamePart(todo[i]).toLower());
        SetThumbTag(k, todo[i] + QStringLiteral("|0|"));
        unplaced << k;
        if (sinceLayout.elapsed() >= tileLayoutMs_) {
            PlaceNewThumbnails(unplaced);
            unplaced.clear();
            sinceLayout.restart();
        }
    }
    disconnect(watch);
    if (!unplaced.isEmpty())
        PlaceNewThumbnails(unplaced);
}

void frmSelvan::ShowPic(const QString& myFileName, int thumbIndex)
{
    WaitCursor wait;
    QScopedValueRollback<bool> adding(addingPhotos_, true);
    ShowPicImage(myFileName, thumbIndex, LoadThumbnail(myFileName, thumbBox_));
}

void frmSelvan::ShowPicImage(const QString& myFileName, int thumbIndex, const QImage& picture)
{
    if (thumbIndex != -1 && (thumbIndex <= 0 || !thumbs_.contains(thumbIndex)))
        return;
    // A photo that cannot be loaded is dropped without a message; a refresh
    // that fails leaves its tile as it was.
    if (picture.isNull())
        return;
    QCoreApplication::processEvents();
    int k = thumbIndex;
    if (thumbIndex == -1) {
        k = thumbs_.lastKey() + 1;
        NewThumbnail(k);
    } else if (!thumbs_.contains(k)) {
        return;
    }
    Thumb& thumb = thumbs_[k];
    thumb.tile->setPicture(picture);
    thumb.tile->setCaption(QStringLiteral(" ") + FileNamePart(myFileName).toLower());
    SetThumbTag(k, myFileName + QStringLiteral("|0|"));
    if (thumbIndex == -1) {
        // The new tile has the highest index, so it goes after all the others:
        // placing it alone gives the same layout as ArrangeThumbnails.
        PlaceNewThumbnail(k);
    }
}

Tilette* frmSelvan::NewThumbnail(int k)
{
    PropertyBag settings;
    thumbs_[0].tile->WriteProperties(settings);
    return NewThumbnail(k, settings);
}

Tilette* frmSelvan::NewThumbnail(int k, const PropertyBag& settings)
{
    auto* tile = new Tilette(picThumbHolder_);
    tile->setObjectName(QStringLiteral("Thumbnail(%1)").arg(k));
    tile->hide();
    tile->resize(TileSize, TileSize);
    tile->ReadProperties(settings, QStringLiteral("Thumbnail"), font());
    tile->setSelected(false);
    tile->setShowButton(true);
    thumbs_.insert(k, Thumb{tile, QString()});
    connect(tile, &Tilette::MouseUp, this,
            [this, k](int16_t, int16_t shift, float, float) { RunGuarded([&] { ThumbnailMouseUp(k, shift); }); });
    connect(tile, &Tilette::CheckBoxClick, this,
            [this, k](int32_t& value) { RunGuarded([&] { OnTileCheckBoxClick(k, value); }); }, Qt::DirectConnection);
    connect(tile, &Tilette::KeyDown, this,
            [this, k](int16_t code, int16_t shift) { RunGuarded([&] { ThumbnailKeyDown(k, code, shift); }); });
    connect(tile, &Tilette::DblClick, this, [this, k] { RunGuarded([&] { OpenEditorAt(k); }); });
    connect(tile, &Tilette::ButtonClick, this, [this, k] { RunGuarded([&] { OpenEditorAt(k); }); });
    connect(
        tile, &Tilette::OleDragDrop, this,
        [this](const QMimeData* data, int32_t&, int16_t, int16_t, float, float) {
            RunGuarded([&] { DropFiles(data); });
        },
        Qt::DirectConnection);
    return tile;
}

void frmSelvan::RemoveThumbnail(int k)
{
    if (k <= 0 || !thumbs_.contains(k))
        return;
    ForgetThumbTag(k);
    Tilette* tile = thumbs_.take(k).tile;
    // The tile may be inside its own key event: it goes once that returns.
    disconnect(tile, nullptr, this, nullptr);
    tile->hide();
    tile->deleteLater();
}

Tilette* frmSelvan::AddPhotoTile(const QString& path)
{
    if (const int existing = FindTile(path); existing > 0)
        return thumbs_[existing].tile;
    const int before = thumbs_.lastKey();
    ShowPic(path, -1);
    return thumbs_.lastKey() > before ? thumbs_.last().tile : nullptr;
}

void frmSelvan::ThumbnailMouseUp(int index, int16_t shift)
{
    if (index <= 0 || !thumbs_.contains(index))
        return;
    WaitCursor wait;
    if (shift != 2) {
        for (auto it = thumbs_.begin(); it != thumbs_.end(); ++it)
            if (it.key() != index && it->tile->Selected())
                it->tile->setSelected(false);
    }
    if (shift == 1) {
        const int lo = std::min(SelectAnchor_, index), hi = std::max(SelectAnchor_, index);
        for (auto it = thumbs_.begin(); it != thumbs_.end(); ++it)
            if (it.key() > 0 && it.key() >= lo && it.key() <= hi)
                it->tile->setSelected(true);
    }
    thumbs_[index].tile->setSelected(true);
    SelectAnchor_ = index;
    fileNameTag_ = thumbs_[index].tag;
    CurrentThumb_ = index;
    lblFileName_->setText(FileNamePart(PathOfTag(fileNameTag_)));
    if (PreviewMode_)
        ShowPreviewTab();
    picFormat_->UpdateFormatPanel();
}

void frmSelvan::SelectTile(int index) { ThumbnailMouseUp(index, 0); }

void frmSelvan::OnTileMouseUp(int index) { ThumbnailMouseUp(index, 0); }

void frmSelvan::SelectAll()
{
    WaitCursor wait;
    const QList<int> indexes = photoTileIndexes();
    for (int index : indexes)
        thumbs_[index].tile->setSelected(true);
    // The last tile takes the focus; one out of view is hidden and would not,
    // so it is brought into the holder first.
    if (!indexes.isEmpty()) {
        Tilette* last = thumbs_[indexes.last()].tile;
        SetTileShown(last, true);
        last->setFocus();
    }
    // The last tile has the focus now: it stays shown wherever the pane is.
    ShowTilesInView(false);
    picFormat_->UpdateFormatPanel();
}

void frmSelvan::OnTileCheckBoxClick(int index, int32_t& value)
{
    if (IgnoreCheckBoxClick || !thumbs_.contains(index))
        return;
    // The new or removed line moves the rows an open copies edit belongs to.
    commitPendingEdit();
    WaitCursor wait;
    const QString path = PathOfTag(thumbs_.value(index).tag);
    if (value != 1) {
        table_->Odjavi(path, QString());
        ThumbnailMouseUp(index, 0);
    } else if (!picFormatMoveClick) {
        // A declined question adds no line: the tick goes again.
        if (!table_->Naroci(path, 0, 0, QString()))
            SetTileTick(index, false);
        ThumbnailMouseUp(index, 0);
    }
}

void frmSelvan::SetTileTick(int index, bool ticked)
{
    Tilette* tile = thumbnail(index);
    if (index <= 0 || !tile || (tile->ChkValue() != 0) == ticked)
        return;
    // The tick follows a line that is already there (or not): it adds or
    // removes none itself.
    QScopedValueRollback<bool> noLine(picFormatMoveClick, true);
    QScopedValueRollback<bool> ignore(IgnoreCheckBoxClick, !ticked || IgnoreCheckBoxClick);
    tile->setChkValue(ticked ? 1 : 0);
}

void frmSelvan::Form_KeyDown(int16_t keyCode, int16_t /*shift*/)
{
    switch (keyCode) {
    case KeyPageDown:
        if (!VScroll1_->isHidden())
            VScroll1_->setValue(std::min(VScroll1_->maximum(), VScroll1_->value() + VScroll1_->height()));
        break;
    case KeyPageUp:
        if (!VScroll1_->isHidden())
            VScroll1_->setValue(std::max(0, VScroll1_->value() - VScroll1_->height()));
        break;
    case KeyEnter: {
        if (flgNarocilo_->editor()->isVisible())
            break;
        QList<int> selected;
        for (int index : photoTileIndexes())
            if (thumbs_[index].tile->Selected())
                selected << index;
        OrderBatch batch(*table_);
        for (int index : selected) {
            // Naroci lets window events run: the tile is looked up again after it.
            if (!thumbs_.contains(index))
                continue;
            if (batch.Naroci(PathOfTag(thumbs_[index].tag), 0, 0, QString()))
                SetTileTick(index, true);
        }
        break;
    }
    default:
        break;
    }
}

void frmSelvan::ThumbnailKeyDown(int /*index*/, int16_t keyCode, int16_t /*shift*/)
{
    if (keyCode != KeyDelete && keyCode != KeyBackspace)
        return;
    WaitCursor wait;
    for (int index : photoTileIndexes()) {
        if (!thumbs_.contains(index) || !thumbs_[index].tile->Selected())
            continue;
        table_->Odjavi(PathOfTag(thumbs_[index].tag), QString());
        RemoveThumbnail(index);
        lblFileName_->clear();
        fileNameTag_.clear();
        CurrentThumb_ = -1;
    }
    ArrangeThumbnails();
    picFormat_->UpdateFormatPanel();
}

void frmSelvan::OpenEditorAt(int index)
{
    if (index <= 0 || !thumbs_.contains(index))
        return;
    commitPendingEdit();
    EditList.clear();
    for (int i : photoTileIndexes())
        EditList.append(EditItem{PathOfTag(thumbs_[i].tag), i});
    if (Hooks().openEditor)
        Hooks().openEditor(*this, index);
}
