#pragma once
// The single-photo editor: a borderless skinned window that shows one photo
// of EditList at a time in a large view, with a format button and a copies
// box per print format, the tool column (text, the four adjustments, rotate,
// undo), back and forward, OK, Cancel and close, and the crop pad when the
// lab offers fill prints. Leaving a photo with back, forward or OK writes its
// copies, crops and any edited picture back into the order (ApplyChanges);
// Cancel and close discard what the photo on show has not written back.
//
// The view holds the picture being edited, the snapshot the state that undo
// returns to and that the adjustments start from. The adjustment and text
// dialogs work through the public members below.
//
// Split by concern: frmfotka.cpp (layout, ShowImage, hot zones, commands),
// fotkacrop.cpp (format buttons, crop band, moves), fotkawriteback.cpp
// (copies boxes and the write-back).

#include "cropmath.h"
#include "editpicture.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <cstdint>
#include <functional>

class EditorHost;
class PhotoView;
class QLabel;
class QLineEdit;
class QScrollBar;

class frmFotka : public QDialog {
    Q_OBJECT
public:
    // Builds the window (its load); nothing is shown yet.
    explicit frmFotka(EditorHost& host, QWidget* parent = nullptr);
    ~frmFotka() override;

    // Shows EditList(thumbIndex). On a window that is not visible yet it then
    // runs modally and returns once the editor has closed; on an open window
    // it only replaces the photo.
    void ShowImage(int thumbIndex);

    // The four adjustments driven by the slider dialogs: each resets the view
    // from the snapshot and applies itself once with the public values.
    void ChangeRGB();
    void ChangeHSL();
    void ChangeBC();
    void ChangeSS();
    int16_t RGB_Red = 0, RGB_Green = 0, RGB_Blue = 0;
    int16_t HSL_H = 0, HSL_S = 0, HSL_L = 0;
    int16_t BC_B = 0, BC_C = 0;
    int16_t SS_SH = 1, SS_SO = 1;
    // Handed over by the text dialog.
    QString strBesedilo;
    uint32_t GoImageFontColor = 0; // 0x00RRGGBB
    QFont GoImageFont;
    double GoImageFontSize = 24;

    // The view being edited and the hidden snapshot. Full-size pixels are
    // made only when an edit needs them (see EditPicture).
    PhotoView* imgXDest = nullptr;
    EditPicture imgXSource;
    // The photo file on show, as loaded by ShowImage (the capture date's source).
    QString ImagXpress1;

    // One adjustment step: auto-redraw off, the view takes the snapshot, the
    // adjustment runs on it, pending events run, redraw on, Modified set.
    // The view shows `full` applied to the snapshot's view-sized picture; the
    // full-size result is made from the snapshot's when it is needed. No step
    // leaves the snapshot as it is. `byNeighbours` for a step that looks at
    // neighbouring pixels: the view then shows its full-size result scaled
    // as soon as a helper thread has made it.
    void ApplyAdjustment(EditPicture::FullStep full, bool byNeighbours = false);
    // The same, with a step that takes no spare picture.
    void ApplyAdjustment(const std::function<QImage(const QImage&)>& adjust);

    // Called by each edit as it begins to need the photo's pixels (a turn,
    // a slider dialog's OK, a text drawn in): decodes the full picture of
    // the photo on show, so the edit lives in memory even if the file goes
    // away. False, after naming the photo to the customer, when the file
    // can no longer be read; the edit must then not be made.
    bool HoldFullPicture();

    bool Modified() const { return Modified_; }
    void setModified(bool modified) { Modified_ = modified; }
    QString CurrentFile() const { return CurrentFile_; }
    int CurrentIndex() const { return CurrentIndex_; }
    int SelectedFormat() const { return SelectedFormat_; }
    bool ArrowHeld() const { return ArrowHeld_; }

    // Hot zones and commands (compared without regard to case).
    // The command word of the zone under a window point; empty for none.
    // `inert` is set when the point lies in the back or forward zone while
    // that step is not possible.
    QString HotZoneAt(const QPointF& pos, bool* inert = nullptr) const;
    void Command(const QString& word);

    // Crop tool.
    void FormatClick(int index);
    void ShowCrop(float W, float H, int index);
    void SetDefaultCrop(float W, float H, int index);
    void MoveCropUp();
    void MoveCropDown();
    void MoveCropLeft();
    void MoveCropRight();
    QString ViewCrop(int index) const { return ViewCrop_.value(index); }
    void setViewCrop(int index, const QString& viewCrop);

    // Write-back.
    void LoadOrderQuantities(const QString& path);
    int FindOrderRow(const QString& path, const FormatInfo& format) const;
    void ApplyChanges();

    // Controls, element 0 being the hidden template of each array.
    int FormatCount() const { return int(picFormat_.size()) - 1; }
    QLabel* picFormat(int index) const { return picFormat_.value(index); }
    QLineEdit* txtKolicina(int index) const { return txtKolicina_.value(index); }
    QLabel* picButton() const { return picButton_; }
    QLabel* lblNaziv() const { return lblNaziv_; }
    // The painted face: background, captions, unit texts and crop pad.
    QImage face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void ComposeFace();
    void CreateFormatRows();
    // Places the format rows that the column shows (all, or from the scroll bar's first row on).
    void PlaceFormatRows();
    void ShowHover(const QString& word);
    void HideHover();
    void PicButtonClick();
    void Rotate();
    void SetFormatLook(int index, bool selected);
    void ResetFormatLooks();
    void StoreMoveCrop(const BandPlacement& band);
    void MoveCrop(CropMove move);
    // Keyboard preview: true when the key was consumed by the window.
    bool WindowKeyDown(QObject* target, QKeyEvent* event);
    void ArrowPressed();
    void ArrowReleased();
    void ArrowStep();
    void TextCommand();
    void ColourCommand(int kind);
    QString SaveWorkingCopy(const QString& oldPath);
    // The crop string written back for format `index`.
    QString CropForOrder(int index, float z) const;

    EditorHost& host_;
    std::shared_ptr<SparePixels> spares_ = std::make_shared<SparePixels>();
    QImage face_;
    QLabel* picButton_ = nullptr;
    QLabel* lblNaziv_ = nullptr;
    QVector<QLabel*> picFormat_;
    QVector<QLineEdit*> txtKolicina_;
    QScrollBar* formatScroll_ = nullptr; // only when the column cannot show every format
    QVector<QString> ViewCrop_;
    // Per format, the line's crop string as the photo was shown and the view
    // crop made from it; null for a format without a line.
    QVector<QString> loadedCrop_;
    QVector<QString> loadedViewCrop_;
    QTimer repeat_;

    QString CurrentFile_;
    // The EXIF block of the photo on show, for its working copy, and the
    // quarter turns made since it was shown.
    QByteArray exifBlock_;
    int quarterTurns_ = 0;
    int CurrentIndex_ = 0;
    int SelectedFormat_ = 0;
    bool Modified_ = false;
    bool ArrowHeld_ = false;
    bool pressedOnButton_ = false;
};
