/*
 * Runs the frameless main window: it builds its controls, lays them out over the skin picture,
 * manages the scrolling pane of photo tiles, and serves as host for the format bar and the order
 * grid. Construction calls Form_Load and then CreateControls. Every resize runs Form_Resize, which
 * goes on to DrawWindow, ApplyLayout and ArrangeThumbnails in that order. Tiles live in thumbs_ by
 * index, with the hidden template at 0, and tilesByPath_ maps each path key to its tile indexes in
 * ascending order, kept up by SetThumbTag and ForgetThumbTag. Only tiles near the visible rows are
 * parented to the holder and shown; the others wait under the hidden parkedTiles_.
 */
#include "frmselvan.h"

#include "frmmsgbox.h"
#include "globals.h"
#include "helpers.h"
#include "imagecontrol.h"
#include "labsettings.h"
#include "loadres.h"
#include "messages.h"
#include "numbers.h"
#include "ordertext.h"
#include "paths.h"
#include "thumbloader.h"
#include "selvanlayout.h"
#include "selvanskin.h"
#include "settings.h"
#include "tilette.h"
#include "tilettetemplate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {
// Tiles are 105 px in a 112 px grid, three to a row: position 4 lies at column 1, row 1, which is
// (112, 112).
constexpr int TileSize = 105;
constexpr int TilePitch = 112;
constexpr int TilesPerRow = 3;
const QColor BrowserBack(0xB7, 0xB7, 0xB7);

// Scoped wait cursor, restored when the scope ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QFont ArialFont(qreal points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    return f;
}

void SetTextColour(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

// Clamps a negative width or height to 0, so a window smaller than the skin base gives empty
// geometry rather than a negative one.
QRect NonNegative(const QRect& r) { return QRect(r.topLeft(), QSize(std::max(0, r.width()), std::max(0, r.height()))); }

} // namespace

// The tag holds "|"-separated fields; the path is the field GetField returns for index 1.
QString PathOfTag(const QString& tag) { return GetField(tag, QStringLiteral("|"), 1); }

frmSelvan::frmSelvan(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSelvan"));
    Form_Load();
}

frmSelvan::~frmSelvan()
{
    // The base class still sends events while it closes the window: filters
    // that call into this window must be gone first.
    qDeleteAll(appFilters_);
    appFilters_.clear();
    // The panel and the grid call back into this host while they go.
    delete picFormat_;
    picFormat_ = nullptr;
    delete flgNarocilo_;
    flgNarocilo_ = nullptr;
    table_->setHost(nullptr);
}

void frmSelvan::CreateControls()
{
    // The table comes first, because the format panel and the order grid are built with it.
    table_ = new OrderTable(this, this);

    fxHeader_ = new QLabel(this);
    fxHeader_->setObjectName(QStringLiteral("fxHeader"));
    fxHeader_->resize(HeaderSize);
    fxHeader_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    picBrowser_ = new QWidget(this);
    picBrowser_->setObjectName(QStringLiteral("picBrowser"));
    picBrowser_->setAutoFillBackground(true);
    QPalette back = picBrowser_->palette();
    back.setColor(QPalette::Window, BrowserBack);
    picBrowser_->setPalette(back);
    picThumbHolder_ = new QWidget(picBrowser_);
    picThumbHolder_->setObjectName(QStringLiteral("picThumbHolder"));
    // Tiles reparented to this hidden child disappear with it while staying inside the holder.
    parkedTiles_ = new QWidget(picThumbHolder_);
    parkedTiles_->setObjectName(QStringLiteral("parkedTiles"));
    parkedTiles_->hide();
    VScroll1_ = new QScrollBar(Qt::Vertical, this);
    VScroll1_->setObjectName(QStringLiteral("VScroll1"));
    VScroll1_->hide();
    // The holder moves up by the bar's value, and only the tiles around the new view are updated.
    connect(VScroll1_, &QScrollBar::valueChanged, this, [this](int v) {
        picThumbHolder_->move(0, -v);
        ShowTilesInView(false);
    });

    // The invisible template every photo tile copies its settings from.
    auto* tmpl = new Tilette(picThumbHolder_);
    // Index 0 with an empty tag. photoTileIndexes and selectedPhotoPaths leave it out, and
    // SetThumbTag never indexes it.
    tmpl->setObjectName(QStringLiteral("Thumbnail(0)"));
    tmpl->hide();
    tmpl->resize(TileSize, TileSize);
    tmpl->ReadProperties(TemplateTileSettings(), QStringLiteral("Thumbnail"), font());
    thumbs_.insert(0, Thumb{tmpl, QString()});

    prgOrder_ = new QProgressBar(this);
    prgOrder_->setObjectName(QStringLiteral("prgOrder"));
    prgOrder_->setRange(0, 1000);
    prgOrder_->setTextVisible(false);
    prgOrder_->hide();

    picFormat_ = new FormatPanel(this, table_, this);
    flgNarocilo_ = new OrderGrid(this, table_, this);

    auto label = [this](const char* name, const QFont& font) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(font);
        return l;
    };
    lblNarocilo_ = label("lblNarocilo", ArialFont(9));
    lblNarocilo_->resize(NarociloSize);
    lblNarocilo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblVrednost_ = label("lblVrednost", ArialFont(9));
    lblVrednost_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblVrednost_->setContentsMargins(0, 0, 6, 0); // a blank's width before the amount
    lblZnesek_ = label("lblZnesek", ArialFont(9));
    lblZnesek_->resize(ZnesekSize.width(), TotalsHeight);
    lblZnesek_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFileName_ = label("lblFileName", ArialFont(8.25));
    lblFileName_->setWordWrap(true);
    lblFileName_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    picButton_ = new QLabel(this);
    picButton_->setObjectName(QStringLiteral("picButton"));
    picButton_->hide();
    picMenu_ = new QWidget(this);
    picMenu_->setObjectName(QStringLiteral("picMenu"));
    picMenu_->setAutoFillBackground(true);
    picMenu_->hide();
    lblMenu0_ = new QLabel(picMenu_);
    lblMenu0_->setObjectName(QStringLiteral("lblMenu(0)"));
    lblMenu0_->setFont(ArialFont(8.25));
    lblMenu0_->setAutoFillBackground(true);
    lblMenu0_->hide();

    fxPredogled_ = new QLabel(this);
    fxPredogled_->setObjectName(QStringLiteral("fxPredogled"));
    fxPredogled_->setScaledContents(true);
    fxPredogled_->hide();
    InitBrowser();
    SetUpCommands();
}

void frmSelvan::Form_Load()
{
    resize(SkinBaseWidth, SkinBaseHeight);
    setBaseSize(SkinBaseWidth, SkinBaseHeight);
    setWindowTitle(ResText(1001));
    try {
        // A LoadResError only costs the window its icon.
        const QImage icon = Res.LoadPictureFromDLL(1, 1);
        if (!icon.isNull())
            setWindowIcon(QPixmap::fromImage(icon));
    } catch (const LoadResError&) {
    }
    // Controls must exist before the bar is placed and before anything below touches them.
    CreateControls();
    picFormat_->move(FormatBarLeft, FormatBarTop);
    // Whoever reloads the lab settings, the bar, markers and prices follow at once.
    connect(&LabSettingsLoaded(), &LabSettingsNotice::reloaded, this, [this] { LabSettingsReloaded(); });

    // From here on a failing step is skipped.
    LoadBanner();
    ApplyThemeColour();
    // The format markers were made by the panel, one per format.
    table_->InitOrderGrid();
    // The picture size of the tiles is taken from the template's settings.
    thumbBox_ = QSize(thumbs_[0].tile->PictureWidth(), int(thumbs_[0].tile->PictureHeight()));
    ImageFolder_ = ReadIniValue(QStringLiteral("General"), QStringLiteral("ImagePath"), ConfigIniPath, AppPath);
    lblFileName_->clear();
    fileNameTag_.clear();
    lblNarocilo_->setText(ResText(1053));
    SetTotalCaption(MoneyText(0));
    lblVrednost_->setText(ResText(1200));
    lblVrednost_->resize(lblVrednost_->sizeHint().width(), TotalsHeight);
    // The captions set above do not count as an order change: the window starts unchanged.
    table_->setOrderChanged(false);
    // The portal address wins over the shop. The hand cursor shows only when one of them is set.
    bannerTag_ = !WwwPortal.isEmpty() ? WwwPortal : WwwShop;
    fxHeader_->setCursor(bannerTag_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // -1: no tile is current.
    CurrentThumb_ = -1;
}

void frmSelvan::LoadBanner()
{
    // A missing or empty header.bmp (a failed download writes it empty) leaves the banner blank.
    QImageReader reader(AppPath + QStringLiteral("header.bmp"));
    // With the format read from the bytes, a header.bmp that holds a different format still loads.
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const QImage banner = reader.read();
    if (banner.isNull())
        fxHeader_->clear();
    else
        fxHeader_->setPixmap(QPixmap::fromImage(banner));
}

void frmSelvan::ApplyThemeColour()
{
    // Only the low 24 bits of the number are kept: 0x1123456 becomes 0x123456. The same number
    // colours the labels, the menu and the template tile's selection.
    long long value = 0;
    FitInto(LeadingNumber(ResText(997)), value);
    themeNumber_ = int32_t(value & 0xFFFFFF);
    const QColor theme = OrderGrid::VbColour(themeNumber_);
    for (QWidget* w : {static_cast<QWidget*>(lblNarocilo_), static_cast<QWidget*>(lblVrednost_),
                       static_cast<QWidget*>(lblZnesek_), static_cast<QWidget*>(lblMenu0_)})
        SetTextColour(w, theme);
    QPalette menu = picMenu_->palette();
    menu.setColor(QPalette::Window, theme);
    picMenu_->setPalette(menu);
    QPalette item = lblMenu0_->palette();
    // Menu items get a black background on the theme-coloured menu.
    item.setColor(QPalette::Window, Qt::black);
    lblMenu0_->setPalette(item);
    thumbs_[0].tile->setBackColorSel(themeNumber_);
    flgNarocilo_->setThemeColour(theme);
}

void frmSelvan::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// A close from the system (task bar, window manager) takes the same road as
// the close button, so a changed order is never dropped without asking.
void frmSelvan::closeEvent(QCloseEvent* event)
{
    // The window is not closed here; the Close command decides, and may ask first.
    event->ignore();
    RunGuarded([this] { RunCommand(SelvanCommand::Close); });
}

void frmSelvan::commitPendingEdit() { flgNarocilo_->CommitPendingEdit(); }

void frmSelvan::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A restore from the taskbar redraws as a resize does.
    if (wasMinimised_ && !isMinimized())
        Form_Resize();
    wasMinimised_ = isMinimized();
}

void frmSelvan::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred on its screen at the first show only. Example: 800 px wide on a 1920 px screen gives
    // x = 560. Later shows keep the place.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (QScreen* s = screen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void frmSelvan::Form_Resize()
{
    // picFormat_ is null until CreateControls has run, and again in the destructor.
    if (isMinimized() || !picFormat_)
        return;
    ExtraHeight_ = height() - SkinBaseHeight;
    ExtraWidth_ = width() - SkinBaseWidth;
    // DrawWindow sets the bar width, which can add or drop the second row, before ApplyLayout
    // reads the bar's height.
    DrawWindow();
    ApplyLayout();
    flgNarocilo_->setExtraWidth(ExtraWidth_);
    ArrangeThumbnails();
}

// The layout comes from the current control sizes. Labels are only moved and keep their sizes; the
// grid, pane and scroll bar are clamped to non-negative sizes.
void frmSelvan::ApplyLayout()
{
    SelvanLayoutInput in;
    in.window = size();
    in.formatBarHeight = picFormat_->height();
    in.header = fxHeader_->size();
    in.narocilo = lblNarocilo_->size();
    in.vrednost = lblVrednost_->size();
    in.znesek = lblZnesek_->size();
    const SelvanLayout l = LayoutMainWindow(in);
    fxHeader_->move(l.fxHeader.topLeft());
    lblNarocilo_->move(l.lblNarocilo.topLeft());
    flgNarocilo_->setGeometry(NonNegative(l.flgNarocilo));
    lblVrednost_->move(l.lblVrednost.topLeft());
    lblZnesek_->move(l.lblZnesek.topLeft());
    picBrowser_->setGeometry(NonNegative(l.picBrowser));
    VScroll1_->setGeometry(NonNegative(l.VScroll1));
    lblFileName_->setGeometry(l.lblFileName);
}

void frmSelvan::DrawWindow()
{
    face_ = ComposeWindowFace(SkinPictures::FromResources(), SkinCaptions::FromResources(), size());
    picFormat_->move(FormatBarLeft, FormatBarTop);
    // The bar grows with the window, by at least 1 px.
    picFormat_->setBarWidth(std::max(1, ExtraWidth_ + FormatBarExtra));
    FirstRowLastFormat_ = picFormat_->firstRowLastFormat();
    // The preview is 375 x 435 at the base size, plus the extra width and height.
    fxPredogled_->setGeometry(NonNegative(QRect(405, 125, ExtraWidth_ + 375, ExtraHeight_ + 435)));
    update();
    // The current tab is drawn again. PreviewMode_ is cleared first so that ShowPreviewTab starts
    // from the order state.
    if (PreviewMode_) {
        PreviewMode_ = false;
        ShowPreviewTab();
    } else {
        ShowOrderTab();
    }
    ShowFormatMarker(-1);
    // Every redraw hides the markers and clears the tile selection, which also disables the format
    // bar.
    DeselectAll();
}

void frmSelvan::ShowOrderTab()
{
    picFormat_->show();
    flgNarocilo_->show();
    fxPredogled_->hide();
    lblVrednost_->show();
    lblZnesek_->show();
    lblNarocilo_->show();
    // The tab pair is painted into face_, which paintEvent draws.
    DrawTabPair(face_, TabPictures::FromResources(), false);
    update();
    PreviewMode_ = false;
}

void frmSelvan::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, face_);
}

void frmSelvan::mousePressEvent(QMouseEvent* event)
{
    // A press in the top strip drags the frameless window.
    if (event->position().y() < DragStripHeight)
        DragWindow(this);
    QWidget::mousePressEvent(event);
}

void frmSelvan::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the bare window closes an open menu.
    if (event->button() == Qt::LeftButton)
        hideMenu();
    QWidget::mouseReleaseEvent(event);
}

Tilette* frmSelvan::thumbnail(int index) const { return thumbs_.value(index).tile; }

QString frmSelvan::ThumbTag(int index) const { return thumbs_.value(index).tag; }

QList<int> frmSelvan::photoTileIndexes() const
{
    // All tile indexes except the template's 0.
    QList<int> out = thumbs_.keys();
    out.removeAll(0);
    return out;
}

int frmSelvan::FindTile(const QString& path) const
{
    const auto it = tilesByPath_.constFind(PathKey(path));
    // Lists are kept ascending, so this is the lowest tile showing the path, or -1 when none does.
    return it == tilesByPath_.cend() || it->isEmpty() ? -1 : it->first();
}

void frmSelvan::SetThumbTag(int k, const QString& tag)
{
    // The old tag's entry goes first, so a re-tagged tile moves to its new path's list.
    ForgetThumbTag(k);
    Thumb& thumb = thumbs_[k];
    thumb.tag = tag;
    if (k <= 0)
        return;
    QList<int>& indexes = tilesByPath_[PathKey(PathOfTag(tag))];
    // A sorted insert keeps FindTile's lowest-first rule.
    indexes.insert(std::lower_bound(indexes.begin(), indexes.end(), k), k);
}

void frmSelvan::ForgetThumbTag(int k)
{
    const auto thumb = thumbs_.constFind(k);
    if (k <= 0 || thumb == thumbs_.cend() || thumb->tag.isEmpty())
        return;
    const QString key = PathKey(PathOfTag(thumb->tag));
    auto it = tilesByPath_.find(key);
    if (it == tilesByPath_.end())
        return;
    it->removeOne(k);
    // Empty lists are dropped, so tilesByPath_ only holds paths that have tiles.
    if (it->isEmpty())
        tilesByPath_.erase(it);
}

void frmSelvan::PlaceThumbnail(int k, int position)
{
    thumbs_[k].tile->setGeometry((position % TilesPerRow) * TilePitch, (position / TilesPerRow) * TilePitch, TileSize,
                                 TileSize);
}

void frmSelvan::ArrangeThumbnails()
{
    // The order is rebuilt from scratch, and every tile is then sorted into shown or parked.
    tileOrder_ = photoTileIndexes();
    for (int n = 0; n < tileOrder_.size(); ++n)
        PlaceThumbnail(tileOrder_[n], n);
    FitThumbHolder(int(tileOrder_.size()));
    ShowTilesInView(true);
}

void frmSelvan::PlaceNewThumbnail(int k) { PlaceNewThumbnails({k}); }

void frmSelvan::PlaceNewThumbnails(const QList<int>& tiles)
{
    // An ArrangeThumbnails run by window events since these tiles were made
    // has laid them out already.
    for (int k : tiles) {
        // Only indexes above the last placed one are appended. Example: with tileOrder_ ending at
        // 7, new tiles {7, 8} place only 8, at position tileOrder_.size() - 1.
        if (!tileOrder_.isEmpty() && tileOrder_.last() >= k)
            continue;
        tileOrder_.append(k);
        PlaceThumbnail(k, int(tileOrder_.size()) - 1);
    }
    FitThumbHolder(int(tileOrder_.size()));
    ShowTilesInView(false);
    // Those that never came into view go where the tiles out of view are.
    for (int k : tiles)
        if (Tilette* tile = thumbnail(k); tile && tile->isHidden())
            SetTileShown(tile, false);
}

void frmSelvan::FitThumbHolder(int tiles)
{
    // At least one row. Example: 7 tiles need 3 rows, 336 px; in a 300 px pane that leaves 36 px
    // to scroll.
    const int rows = std::max(1, (tiles + TilesPerRow - 1) / TilesPerRow);
    const QRect holder(0, 0, picBrowser_->width(), rows * TilePitch);
    const int spare = holder.height() - picBrowser_->height();
    if (spare > 0) {
        // The holder is placed by the bar's value at the end; moving it to
        // the top on the way would only repaint the pane twice.
        if (picThumbHolder_->size() != holder.size())
            picThumbHolder_->resize(holder.size());
        VScroll1_->show();
        VScroll1_->setRange(0, spare);
        VScroll1_->setSingleStep(TilePitch);
        VScroll1_->setPageStep(VScroll1_->height());
        // The pane jumps to the bottom, where new tiles land. The explicit move covers a value
        // that did not change and so sent no signal.
        VScroll1_->setValue(VScroll1_->maximum());
        picThumbHolder_->move(0, -VScroll1_->value());
    } else {
        picThumbHolder_->setGeometry(holder);
        // Everything fits, so the bar hides and the holder takes the full grid at the top.
        VScroll1_->hide();
        VScroll1_->setValue(0);
        picThumbHolder_->move(0, 0);
    }
    picBrowser_->setFocus();
}

void frmSelvan::SetTileShown(Tilette* tile, bool shown)
{
    QWidget* home = shown ? picThumbHolder_ : parkedTiles_;
    // Nothing to do when the tile is already in the right parent and state.
    if (tile->parentWidget() == home && tile->isHidden() != shown)
        return;
    // Hidden before reparenting and shown after, so the tile never flashes in the wrong parent.
    if (!shown)
        tile->hide();
    if (tile->parentWidget() != home)
        tile->setParent(home);
    if (shown)
        tile->show();
}

int frmSelvan::PrefetchWorkers(qsizetype photos) const
{
    // No workers for one photo or none. A negative setting means the default count.
    if (photos <= 1)
        return 0;
    return thumbnailWorkers_ < 0 ? DefaultThumbnailWorkers() : thumbnailWorkers_;
}

void frmSelvan::ShowTilesInView(bool all)
{
    const int n = int(tileOrder_.size());
    // The rows in the pane and one more on each side.
    const int top = std::max(0, -picThumbHolder_->y());
    // Example: holder at y -336 in a 300 px pane: top is 336, firstRow is 3 - 1 = 2, lastRow is
    // (336 + 299) / 112 + 1 = 6, and positions 6 to 20 are shown.
    const int firstRow = std::max(0, top / TilePitch - 1);
    const int lastRow = (top + std::max(1, picBrowser_->height()) - 1) / TilePitch + 1;
    const int from = std::min(n, firstRow * TilesPerRow);
    const int to = std::min(n, (lastRow + 1) * TilesPerRow);
    const auto inBand = [&](const Tilette* tile) {
        const int row = tile->y() / TilePitch;
        return row >= firstRow && row <= lastRow;
    };
    // The tile with the focus keeps it, in view or not.
    QWidget* focus = focusWidget();
    // The walk climbs from the focus widget to its ancestor that is a direct child of the holder,
    // which may be a tile.
    while (focus && focus->parentWidget() != picThumbHolder_)
        focus = focus->parentWidget();
    Tilette* focusTile = qobject_cast<Tilette*>(focus);
    const auto setShown = [&](Tilette* tile, bool shown) { SetTileShown(tile, shown || tile == focusTile); };
    const auto tileAt = [&](int position) -> Tilette* {
        const auto it = thumbs_.constFind(tileOrder_[position]);
        return it == thumbs_.cend() || it.key() <= 0 ? nullptr : it->tile;
    };
    if (all) {
        for (int p = 0; p < n; ++p)
            if (Tilette* tile = tileAt(p))
                setShown(tile, p >= from && p < to);
    } else {
        // The incremental pass parks only tiles that were shown last time and are now out of
        // range, then shows the new range.
        for (int p = shownFrom_; p < std::min(shownTo_, n); ++p)
            if (p < from || p >= to)
                if (Tilette* tile = tileAt(p))
                    setShown(tile, false);
        // A focus tile kept shown outside the band is parked once the focus has left it.
        if (keptShown_ && !keptShown_->isHidden() && !inBand(keptShown_))
            setShown(keptShown_, false);
        for (int p = from; p < to; ++p)
            if (Tilette* tile = tileAt(p))
                setShown(tile, true);
    }
    // The focus tile is remembered when it sits outside the band, so a later pass can park it.
    keptShown_ = focusTile && !inBand(focusTile) ? focusTile : nullptr;
    shownFrom_ = from;
    shownTo_ = to;
}

void frmSelvan::DeselectAll()
{
    WaitCursor wait;
    for (const Thumb& t : thumbs_)
        t.tile->setSelected(false);
    // Resets the anchor for range selection. The panel update then hides the markers and disables
    // the bar.
    SelectAnchor_ = 0;
    picFormat_->UpdateFormatPanel();
}

bool frmSelvan::LabSettingsReloaded()
{
    // The bar is rebuilt first: its height may change, and ApplyLayout reads it.
    picFormat_->RebuildFormats();
    FirstRowLastFormat_ = picFormat_->firstRowLastFormat();
    // The bar may have gained or lost its second row: the grid hangs under it.
    ApplyLayout();
    const bool changed = table_->UpdateOrderPrices();
    if (changed)
        ShowResMessage(1057, MsgIcon::Information, NlMode::AsLoaded);
    return changed;
}

// Only the flag is stored here; tile input checks it.
void frmSelvan::SetThumbHolderEnabled(bool enabled) { tileInputBlocked_ = !enabled; }

void frmSelvan::ShowLowResolutionQuestion(const QString& msg, const QString& chkBoxText)
{
    // An arrow cursor goes over any wait cursor while the question is open.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    AskQuestion(msg, chkBoxText);
    QApplication::restoreOverrideCursor();
}

void frmSelvan::ShowFormatMarker(int index)
{
    if (picFormat_)
        picFormat_->ShowFormatMarker(index);
}

void frmSelvan::RefreshFormatMarkers()
{
    if (picFormat_)
        picFormat_->RefreshFormatMarkers();
}

void frmSelvan::UntickPhoto(const QString& path)
{
    const int index = FindTile(path);
    if (index <= 0)
        return;
    // The flag is raised around the change so the check box handler ignores this untick. Only the
    // lowest tile of the path is unticked.
    IgnoreCheckBoxClick = true;
    thumbs_[index].tile->setChkValue(0);
    IgnoreCheckBoxClick = false;
    ShowFormatMarker(-1);
}

void frmSelvan::ProcessEvents() { QCoreApplication::processEvents(); }

bool frmSelvan::PhotoReadable(const QString& path)
{
    // A photo deleted or moved since it was added measures as nothing.
    if (ImagePixelSize(path))
        return true;
    // An opening order names them all in one message afterwards.
    if (unreadablePhotos_) {
        // While an order is opening, names are collected and nothing is shown yet.
        unreadablePhotos_->add(FileNamePart(path));
        return false;
    }
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    ShowNamedResMessage(1302, FileNamePart(path), MsgIcon::Warning);
    QApplication::restoreOverrideCursor();
    return false;
}

void frmSelvan::SetTotalCaption(const QString& caption)
{
    // It can be called before CreateControls has made the label.
    if (!lblZnesek_)
        return;
    lblZnesek_->setText(caption);
    // The amount is as wide as its text, so "Total:" stands right before it.
    const int width = lblZnesek_->sizeHint().width();
    if (width != lblZnesek_->width()) {
        lblZnesek_->resize(width, TotalsHeight);
        // ApplyLayout reads picFormat_, so the layout is redone only once the bar exists.
        if (picFormat_)
            ApplyLayout();
    }
}

void frmSelvan::ShowLinePhoto(const QString& path)
{
    // A copy: selecting runs handlers.
    const QList<int> indexes = tilesByPath_.value(PathKey(path));
    for (int index : indexes) {
        if (!thumbs_.contains(index))
            continue;
        Tilette* tile = thumbs_[index].tile;
        SelectTile(index);
        // The scroll brings the tile's bottom edge to the pane's bottom: a tile at y 448, 105
        // high, in a 300 px pane gives 253. A negative result becomes 0. With several tiles, the
        // last one decides the scroll.
        const int value = tile->y() + tile->height() - picBrowser_->height();
        VScroll1_->setValue(std::max(0, value));
    }
}

QStringList frmSelvan::selectedPhotoPaths() const
{
    QStringList out;
    // Each selected photo tile adds its path, so two selected tiles of one photo give it twice.
    for (auto it = thumbs_.cbegin(); it != thumbs_.cend(); ++it)
        if (it.key() > 0 && it->tile->Selected())
            out << PathOfTag(it->tag);
    return out;
}

void frmSelvan::tickTile(const QString& path)
{
    // A copy: a tick runs handlers.
    const QList<int> indexes = tilesByPath_.value(PathKey(path));
    for (int index : indexes) {
        const auto it = thumbs_.constFind(index);
        // Only selected tiles are ticked, without adding a second order line.
        if (it != thumbs_.cend() && it->tile->Selected())
            TickTileWithoutLine(index);
    }
}

void frmSelvan::hideMenu()
{
    // The menu may not exist yet when this is called.
    if (picMenu_)
        picMenu_->hide();
}
