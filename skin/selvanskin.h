#pragma once
// The main window's face: skin picture 1000 cut into body, right strip,
// bottom strip and corner and put together at any window size by plain pixel
// copies (the body's row 559 and column 769 repeat into the added space;
// nothing is scaled), then the menu captions, the title buttons, the zoom and
// send buttons and the tab pair printed on it. Pure functions of their
// pictures, texts and size, so they can be checked without a screen.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

inline constexpr int SkinBaseWidth = 800;
inline constexpr int SkinBaseHeight = 600;
inline constexpr int SkinBodyWidth = 770;   // columns 0-769; 770-799 is the right strip
inline constexpr int SkinBodyHeight = 560;  // rows 0-559; 560-599 is the bottom strip
inline constexpr int SkinRightStrip = SkinBaseWidth - SkinBodyWidth;
inline constexpr int SkinBottomStrip = SkinBaseHeight - SkinBodyHeight;
inline constexpr int TabTop = 60;
inline constexpr int OrderTabLeft = 407;
inline constexpr int PreviewTabLeft = 497;

// Skin 1000 at window size: ExtraWidth = size.width() - 800 and ExtraHeight =
// size.height() - 600 may be negative, then the strips and the corner are
// drawn over the body. A null skin gives a plain grey face.
QImage ComposeSkin(const QImage& skin, QSize size);

// The pictures of the face, as Language.dll holds them.
struct SkinPictures {
    QImage skin;                          // 1000
    QImage minimise, maximise, close;     // 1114, 1115, 1116
    QImage zoom;                          // 1111
    QImage send;                          // 1122
    static SkinPictures FromResources();
};

// Texts printed on the face; an empty one prints nothing.
struct SkinCaptions {
    QString menu1, menu2, menu3;          // 1001, 1212, 1213
    QString addPhotos;                    // 1050
    QString zoom;                         // 1083
    QString send;                         // 1085
    static SkinCaptions FromResources();
};

// Where the drawn buttons sit for a window of this size.
QPoint MinimiseButtonPos(QSize size);
QPoint MaximiseButtonPos(QSize size);
QPoint CloseButtonPos(QSize size);
QPoint ZoomButtonPos(QSize size);
QPoint SendButtonPos(QSize size);

// The skin with the captions and buttons of the window printed on it.
QImage ComposeWindowFace(const SkinPictures& pictures, const SkinCaptions& captions, QSize size);

// The order and preview tabs.
struct TabPictures {
    QImage orderOn, orderOff;             // 1211, 1111
    QImage previewOn, previewOff;         // 1212, 1112
    QString orderCaption, previewCaption; // 1007, 1084
    static TabPictures FromResources();
};

// Draws the tab pair at y 60, the preview tab first: order selected (1211
// at 407, 1112 at 497) or preview selected (1111 at 407, 1212 at 497).
void DrawTabPair(QImage& face, const TabPictures& tabs, bool previewSelected);

// Black "Verdana" 8 text centred in a box: integer halves of the spare room.
void PrintCaption(QImage& target, const QRect& box, const QString& text);
