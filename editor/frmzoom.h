#pragma once
// The zoom window: one photo large at 150, 125, 100, 75 or 50 per cent,
// centred on a dark panel with scroll bars, in an ordinary resizable window
// beside the main window. The small picture on its tool bar drags the photo
// out as a file (and as a picture) into any program that takes one.
// Loaded by the first ShowPic, unloaded when closed; each load sizes it to
// two thirds of the screen and centres it.

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QFrame;
class QLabel;
class QMimeData;
class QScrollBar;
class QToolBar;

// fxZoom: the photo stretched to the widget's size.
class ZoomImage : public QWidget {
    Q_OBJECT
public:
    explicit ZoomImage(QWidget* parent);
    void setImage(const QImage& image);
    QImage image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class frmZoom : public QWidget {
    Q_OBJECT
public:
    frmZoom();

    // Shows `FileName` turned by `RotateAngle` quarter turns, at 50 % and
    // centred; loads and shows the window first when needed.
    void ShowPic(const QString& FileName, int16_t RotateAngle = 0);

    void SetZoom(int16_t percent);
    void CenterPicture();
    void SetupScrollBars();

    QToolBar* Toolbar1 = nullptr;
    QComboBox* cmbZoom = nullptr;
    QLabel* Picture1 = nullptr;
    QFrame* picHolder = nullptr;
    ZoomImage* fxZoom = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    bool Busy = false;

    // The panel's inner area, in which the photo is placed and moved.
    QWidget* holderArea() const { return area_; }
    // Pixel size of the loaded photo, unrotated.
    QSize pixelSize() const { return pixels_; }
    QString fileName() const { return file_; }
    // What a drag out of the tool bar's picture carries: the photo file's URL
    // and the picture itself.
    QMimeData* DragData() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Layout();
    void ZoomChosen(int index);
    void StartDrag();

    QWidget* area_ = nullptr;
    QString file_;
    QSize pixels_;
    int16_t rotation_ = 0;
    QPoint pressAt_;
    bool pressed_ = false;
};

// The open zoom window, or null.
frmZoom* ZoomWindow();
