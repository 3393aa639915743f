#pragma once
// The main window frmSelvan: a frameless window whose face is composed from
// skin pictures at every resize, with the photo browser on the left and the
// format bar, the order grid and the totals on the right. It is the host of
// the order table, the grid and the format panel: ticks, the selection and
// the low-resolution question reach them through the host interfaces.
// The hot zones, menus, tab commands and the browser's commands hang on
// this window in their own files.

#include "formatpanel.h"
#include "ordergrid.h"
#include "ordertable.h"
#include "orderwork.h"
#include "phototiles.h"
#include "selvancommands.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>

class PropertyBag;
class QLabel;
class QMimeData;
class QProgressBar;
class QScrollBar;
class Tilette;
struct OrderTextLeftOut;
class TextsOnce;

// The photo path a tile's tag carries ("path|rotation|").
QString PathOfTag(const QString& tag);

class frmSelvan : public QWidget,
                  public OrderHost,
                  public OrderGridHost,
                  public FormatPanelHost,
                  public PhotoTiles {
    Q_OBJECT
public:
    // Runs the window's load: size 800 x 600, controls, theme colour,
    // markers, an empty order, captions and the banner link.
    explicit frmSelvan(QWidget* parent = nullptr);
    ~frmSelvan() override;

    // Composes the face and the format bar for the current size, places
    // the preview area, puts the current tab back, hides the markers and
    // clears the tile selection. Run by the resize handling.
    void DrawWindow();
    // Shows the order tab's controls and draws the tab pair with the order
    // tab selected.
    void ShowOrderTab();
    // Lays the photo tiles out three to a row and sets the scroll bar.
    void ArrangeThumbnails();
    void DeselectAll();
    // After the lab settings were loaded again (every LoadLabSettings calls
    // it): the bar and its markers follow the new formats and the order is
    // re-priced (message 1057 when a line changed). True when the order changed.
    bool LabSettingsReloaded();

    // A new tile from the template showing the photo's thumbnail; null (and
    // no tile) when the file cannot be read as a picture. Photos already in
    // the browser are not added again (returns their tile).
    Tilette* AddPhotoTile(const QString& path);
    // Plain-click selection of a tile: it becomes the only selected tile and
    // the current photo.
    void SelectTile(int index);

    int ExtraWidth() const { return ExtraWidth_; }
    int ExtraHeight() const { return ExtraHeight_; }
    bool PreviewMode() const { return PreviewMode_; }
    int FirstRowLastFormat() const { return FirstRowLastFormat_; }
    int CurrentThumb() const { return CurrentThumb_; }
    QString ImageFolder() const { return ImageFolder_; }
    // The theme colour as the &H00BBGGRR number of text 997.
    int32_t ThemeColourNumber() const { return themeNumber_; }
    // The composed face, tabs included.
    QImage face() const { return face_; }
    // Tag of the current tile ("path|0|"), empty when there is none.
    QString FileNameTag() const { return fileNameTag_; }
    // Web address of the banner; empty when it links nowhere.
    QString BannerTag() const { return bannerTag_; }
    // Size of the picture area the thumbnails are rendered for.
    QSize ThumbBox() const { return thumbBox_; }

    OrderTable* table() const override { return table_; }
    OrderGrid* grid() const { return flgNarocilo_; }
    FormatPanel* formatPanel() const { return picFormat_; }
    // Tile by index (0 is the hidden template); null when none has it.
    Tilette* thumbnail(int index) const;
    QString ThumbTag(int index) const;
    // Indexes of the photo tiles in order.
    QList<int> photoTileIndexes() const;

    // While set, a tick or untick of a tile does nothing.
    bool IgnoreCheckBoxClick = false;
    // While set, a tick adds no order line (the caller added it).
    bool picFormatMoveClick = false;

    // OrderHost
    void SetThumbHolderEnabled(bool enabled) override;
    void ShowLowResolutionQuestion(const QString& msg, const QString& chkBoxText) override;
    void ShowFormatMarker(int index) override;
    void RefreshFormatMarkers() override;
    void UntickPhoto(const QString& path) override;
    void ProcessEvents() override;
    bool PhotoReadable(const QString& path) override;
    void SetTotalCaption(const QString& caption) override;
    // OrderGridHost
    void ShowLinePhoto(const QString& path) override;
    // FormatPanelHost
    QStringList selectedPhotoPaths() const override;
    void tickTile(const QString& path) override;
    void hideMenu() override;
    // Commits a copies number typed into the grid and not confirmed yet, as
    // Enter would: every command that reads or replaces the order runs this
    // first, since the drawn buttons never take the focus from the editor.
    void commitPendingEdit() override;

    // PhotoTiles, for the editor and the checkout
    QList<TilePhoto> tilePhotos() const override;
    bool ReloadTile(const QString& myFileName, int thumbIndex) override;
    void TickTileWithoutLine(int thumbIndex) override;
    QHash<QString, int> TileRotationSteps() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Thumb {
        Tilette* tile = nullptr;
        QString tag;
    };

    void Form_Load();
    void Form_Resize();
    void ApplyLayout();
    void CreateControls();
    void LoadBanner();
    void ApplyThemeColour();
    void OnTileMouseUp(int index);
    void OnTileCheckBoxClick(int index, int32_t& value);
    // Ticks or unticks a tile without adding or removing a line.
    void SetTileTick(int index, bool ticked);
    // Lowest photo tile index showing the path; -1 when none does.
    int FindTile(const QString& path) const;
    // Tile k's tag from now on; the path table follows it.
    void SetThumbTag(int k, const QString& tag);
    // Tile k leaves the path table (before it is removed).
    void ForgetThumbTag(int k);
    // Tile k at the place of the position-th photo tile (0-based).
    void PlaceThumbnail(int k, int position);
    // Tile k, the highest index, after all the others: the same layout as
    // ArrangeThumbnails gives, without moving the others.
    void PlaceNewThumbnail(int k);
    // The same for new tiles in ascending index order, laid out once; those
    // out of view are parked. Tiles already laid out are left alone.
    void PlaceNewThumbnails(const QList<int>& tiles);
    // The holder's height and the scroll bar for this many photo tiles.
    void FitThumbHolder(int tiles);
    // Only the tiles in the pane's rows (and one row either side) are shown,
    // so painting and clipping cost the same however many photos there are.
    // The others are parked: hidden, under a widget that is never shown.
    // The tile holding the focus stays shown. `all` checks every tile, else
    // only those of the rows shown before and now.
    void ShowTilesInView(bool all);
    // Moves a tile into the holder and shows it, or hides it and parks it.
    void SetTileShown(Tilette* tile, bool shown);
    // Workers that decode ahead for a list of that many photos.
    int PrefetchWorkers(qsizetype photos) const;

    OrderTable* table_ = nullptr;
    OrderGrid* flgNarocilo_ = nullptr;
    FormatPanel* picFormat_ = nullptr;
    QList<QObject*> appFilters_; // application-wide event filters that call back into this window
    QLabel* fxHeader_ = nullptr;
    QLabel* lblNarocilo_ = nullptr;
    QLabel* lblVrednost_ = nullptr;
    QLabel* lblZnesek_ = nullptr;
    QLabel* lblFileName_ = nullptr;
    QLabel* picButton_ = nullptr;
    QWidget* picMenu_ = nullptr;
    QLabel* lblMenu0_ = nullptr;
    QLabel* fxPredogled_ = nullptr;
    QWidget* picBrowser_ = nullptr;
    QWidget* picThumbHolder_ = nullptr;
    bool tileInputBlocked_ = false; // the tiles take no input while a line is added
    // Hidden child of the holder for the tiles out of view: Qt walks a widget's
    // children on every paint, hidden ones too, but not a hidden child's.
    QWidget* parkedTiles_ = nullptr;
    QScrollBar* VScroll1_ = nullptr;
    QMap<int, Thumb> thumbs_; // 0: the template
    // PathKey of each photo tile's path to its tile indexes in ascending order,
    // so "already shown?" needs no scan over the tiles.
    QHash<QString, QList<int>> tilesByPath_;
    QList<int> tileOrder_; // photo tile indexes in the order they are laid out
    int shownFrom_ = 0;    // positions of the shown tiles: [shownFrom_, shownTo_)
    int shownTo_ = 0;
    QPointer<Tilette> keptShown_; // shown outside those rows because it has the focus

    QImage face_;
    QSize thumbBox_;
    int ExtraWidth_ = 0;
    int ExtraHeight_ = 0;
    bool PreviewMode_ = false;
    int FirstRowLastFormat_ = -1;
    int CurrentThumb_ = -1;
    int SelectAnchor_ = 0;
    QString ImageFolder_;
    QString fileNameTag_;
    QString bannerTag_;
    int32_t themeNumber_ = 0;
    bool shownOnce_ = false;
    bool wasMinimised_ = false;

    // Saved orders
public:
    // Path of the current order file; empty when the order was never saved or opened.
    QString OrderFile() const { return OrderFile_; }
    // True while a command changes the order across window events (an order
    // batch, a re-pricing, a save or an opening): the window's input and
    // commands are ignored then.
    bool OrderBusy() const { return OrderWork::Running(); }
    // Save: asks for a file the first time (and again after an opening that
    // left lines out), then writes OrderFile; message 1061 on failure. True
    // when the order was written.
    bool SaveOrderCommand();
    // Save as: asks for a file and saves there. False when cancelled or failed.
    bool SaveOrderAs();
    // Save as with the file already chosen.
    bool SaveOrderAs(const QString& path);
    // The save dialog, opened at `suggested`; the chosen path, empty when cancelled.
    QString AskOrderFileName(const QString& suggested = QString());
    // Writes the order and its photos into a container. Its only message is
    // the file that could not be written (a full disk).
    bool SaveOrder(const QString& myFileName);
    // While the order has unsaved changes, message 1058: Yes saves (a
    // cancelled or failed save counts as Cancel), No goes on. False on Cancel.
    bool AskSaveChanges();
    // New: empties the order, keeps the photos. False when cancelled.
    bool NewOrder();
    // Open: asks to save, shows the open dialog and opens the chosen file.
    // False when cancelled or when the opening stopped at a failure.
    bool OpenOrder();
    // Open with the file already chosen (no save question). A failure
    // records no order file. Lines that cannot be restored (a format the
    // price list lacks, a photo that cannot be read) are named in one
    // message; the order then counts as changed and the next Save asks
    // where to write.
    bool OpenOrderFile(const QString& path);
    // How long a save or an open runs before its progress bar appears.
    void setOrderProgressDelay(int ms) { orderProgressDelay_ = ms; }
    QProgressBar* orderProgressBar() const { return prgOrder_; }

private:
    void SetOrderFileLabel();
    void RemovePhotoTiles();
    // The photos of an opened order as ticked, unselected tiles, in order.
    void AddOpenedPhotos(const QString& folder, const QStringList& names,
                         const std::function<void(int done, int total)>& progress);
    bool ReadOrderLines(const QString& folder, OrderTextLeftOut* leftOut);
    // After a failed opening: no order file, and the label and total show none.
    void ForgetOrderFile();
    // One message naming the lines of the opened order that were left out.
    void TellLeftOut(const QString& orderFile, const QStringList& photos, const QStringList& formats);

    QString OrderFile_;
    // The order lost lines when it was opened: OrderFile is not written unasked.
    bool askOrderFile_ = false;
    // While an order opens: photos that could not be read, gathered for one message.
    TextsOnce* unreadablePhotos_ = nullptr;
    bool saveFailureShown_ = false; // the last SaveOrder told the customer why it failed
    QProgressBar* prgOrder_ = nullptr;
    int orderProgressDelay_ = 500;

    // Buttons, commands and menus
public:
    // Hot-zone test at a point of the window in pixels: lays picButton over
    // the zone under it with the zone's word, or hides it (and the format
    // bar's hover cell) when no zone holds the point.
    void HotZoneTest(QPointF pos);
    // The click of picButton: hides it and the menu, then runs its word.
    void picButton_Click();
    // Runs the command a word names (without regard to case); others do nothing.
    void RunButtonCommand(const QString& word);
    // The one dispatcher of the hot zones' and menu items' commands.
    void RunCommand(SelvanCommand command);
    // Send: only with a total above zero; asks to refresh lab settings not
    // refreshed in this run, re-prices, then starts the checkout.
    void SendOrder();
    // Full screen, or 800 x 600 centred when the window is as high as the screen.
    void ToggleFullScreen();
    // Opens the banner's web address; nothing when it has none.
    void fxHeader_Click();
    // Builds and shows the drop-down menu of a header word.
    void ShowMenu(const QString& header);
    // A click on menu element `index`: runs its item, then hides the menu.
    void lblMenu_Click(int index);
    // The mouse over menu element `index`: highlight.
    void lblMenu_MouseMove(int index);
    QLabel* hoverButton() const { return picButton_; }
    // Word of the command under the hover button.
    QString ButtonTag() const;
    QWidget* menuPanel() const { return picMenu_; }
    // Element `index` of the open menu (1 = top spacer); null when none.
    QLabel* menuElement(int index) const;
    // Spacers and items of the open menu.
    int menuElementCount() const { return int(lblMenu_.size()); }
    int menuTemplateHeight() const;

private:
    void SetUpCommands();
    void picButton_MouseMove();
    bool TotalAboveZero() const;
    SelvanCommand picButtonCommand_ = SelvanCommand::None;
    SelvanCommand lastHoverCommand_ = SelvanCommand::None;
    QList<QLabel*> lblMenu_; // element i at i - 1
    int lastMenuIndex_ = 0;

    // Photo browser
public:
    // A photo file as a new tile (thumbIndex -1), or tile thumbIndex loaded
    // again from it (picture, caption and tag). A file that cannot be read
    // as a picture adds nothing and leaves a refreshed tile as it was.
    void ShowPic(const QString& myFileName, int thumbIndex = -1);
    // Adds every photo of a ";"-separated list that the browser does not
    // show yet, in the list's order.
    void AddPictures(const QString& list);
    // The same for paths already apart: a name may hold a ";".
    void AddPictures(const QStringList& paths);
    // The add-photos command: the open dialog in ImagePath, several files.
    void AddPicturesDialog();
    // Whether a tile (the template included) shows this path.
    bool IsPictureLoaded(const QString& path) const;
    void SelectAll();
    // The selection step of a tile's MouseUp; shift sums 1 Shift, 2 Ctrl, 4 Alt.
    void ThumbnailMouseUp(int index, int16_t shift);
    // Delete and Backspace on a tile remove the selected photos.
    void ThumbnailKeyDown(int index, int16_t keyCode, int16_t shift);
    // Double-click and edit button: fills EditList and opens the editor.
    void OpenEditorAt(int index);
    // The window's key preview: Page Up, Page Down and Enter.
    void Form_KeyDown(int16_t keyCode, int16_t shift);
    // Files dropped on the browser or a tile; anything else adds nothing.
    void DropFiles(const QMimeData* data);
    // True while photos are being added: input to the window is ignored.
    bool AddingPhotos() const { return addingPhotos_; }
    int SelectAnchor() const { return SelectAnchor_; }
    QString FileNameCaption() const;
    // Threads that decode thumbnails ahead while photos are added; 0 decodes
    // each one on this thread when its tile is made.
    void setThumbnailWorkers(int workers) { thumbnailWorkers_ = workers; }
    // While photos are added, the new tiles are laid out and shown together
    // once this long has passed since the last layout, and at the end.
    void setTileLayoutInterval(int ms) { tileLayoutMs_ = ms; }
private:
    void InitBrowser();
    void ShowPicImage(const QString& myFileName, int thumbIndex, const QImage& picture);
    Tilette* NewThumbnail(int k);
    // The same with the template's settings already read.
    Tilette* NewThumbnail(int k, const PropertyBag& settings);
    void RemoveThumbnail(int k);
    bool addingPhotos_ = false;
    int thumbnailWorkers_ = -1; // -1: one per core
    int tileLayoutMs_ = 40;     // a frame at 25 per second

    // Tabs and closing
public:
    // Hides the order controls, draws the tab pair with the preview tab
    // selected (unless it already shows) and shows the current photo fitted.
    void ShowPreviewTab();
    // Sizes and places the preview on the current photo's pixel size.
    void FitPreview();
    // The photo's rectangle in the preview area for a window ExtraWidth and
    // ExtraHeight larger than 800 x 600; rotation 1 and 3 swap the sides.
    static QRect PreviewRect(QSize photo, int rotation, int extraWidth, int extraHeight);
    // Pixel size of the photo the preview shows; empty when it shows none.
    QSize PreviewPixelSize() const { return previewPixels_; }
    // Asks to save a changed order; ends the program (ProgramEnd) after
    // emptying the working folders unless the order was saved or the
    // question cancelled. Call from a RunGuarded handler.
    void CloseProgram();
    // The zoom window for the current photo.
    void ShowZoom();
private:
    QSize previewPixels_;
    int previewRotation_ = 0;
};
