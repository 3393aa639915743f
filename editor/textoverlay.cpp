/*
 * Places text on the editor's photo through a movable label over the view. RunTextDialog drops any
 * overlay still showing and asks for the text. Build then renders it in the chosen font on a
 * white-padded canvas the size of the text, scaled by the view's zoom. The user drags the label;
 * Enter or a double click commits the text into the full picture at the matching photo point,
 * while Delete, Backspace or Escape discard it. TextOverlayOf and EndTextOverlay find the single
 * overlay by its object name.
 */
#include "textoverlay.h"

#include "editordialogs.h"
#include "frmfotka.h"
#include "frmtext.h"
#include "globals.h"
#include "imageadjust.h"
#include "imageops.h"
#include "photoview.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QPoint FirstPlace(184, 176);

// Keeps the low 24 bits as red, green and blue and forces full opacity, so any high byte in the
// stored colour is ignored.
QColor Colour(uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu))); }
} // namespace

TextOverlay::TextOverlay(frmFotka& editor) : QLabel(editor.imgXDest), editor_(editor)
{
    setObjectName(QStringLiteral("xprsText"));
    setFocusPolicy(Qt::StrongFocus);
    setScaledContents(true);
    move(FirstPlace);
    hide();
}

void TextOverlay::Build()
{
    PhotoView* view = editor_.imgXDest;
    clear();
    // picKontrola's part: the text measured in the chosen font on the screen.
    font_ = FontAtScreenScale(editor_.GoImageFont, editor_.GoImageFontSize, view->logicalDpiY());
    QCoreApplication::processEvents();
    const QFontMetrics fm(font_);
    const QString text = editor_.strBesedilo;
    // Takes the larger of the advance and the ink's right edge, so overhanging glyphs are not cut;
    // the minimum of 1 keeps the canvas and the label from being empty.
    const int w = std::max({1, fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1});
    const int h = std::max(1, fm.height());

    // The text on the plain dummy picture; a missing or small dummy is
    // padded with white so the overlay still shows the whole text.
    const QImage dummy = LoadImageFile(AppPath + QStringLiteral("dummy.jpg"));
    QImage canvas(std::max(w, dummy.width()), std::max(h, dummy.height()), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    if (!dummy.isNull()) {
        QPainter p(&canvas);
        p.drawImage(0, 0, dummy);
    }
    canvas = DrawTextOnImage(canvas, QPoint(0, 0), text, font_, Colour(editor_.GoImageFontColor));
    // Cropped back to the text's own box, so the overlay shows only the text on its background.
    canvas = CropImage(canvas, QRect(0, 0, w, h));

    const float z = view->zoomFactor();
    setPixmap(QPixmap::fromImage(canvas));
    // The label shows the text at the size it will have once drawn into the photo: 200x40 text at
    // zoom 0.5 gives a 100x20 label, and setScaledContents stretches the pixmap to fit.
    resize(std::max(1, int(std::lround(w * z))), std::max(1, int(std::lround(h * z))));
    show();
    raise();
    setFocus();
}

void TextOverlay::Commit()
{
    hide();
    QCoreApplication::processEvents();
    if (editor_.strBesedilo.isEmpty())
        return;
    PhotoView* view = editor_.imgXDest;
    // The text is dropped unless the full picture can be held and a full image exists.
    if (!editor_.HoldFullPicture() || view->image().isNull())
        return;
    // The label's top-left corner, turned from view into photo pixels and rounded, becomes the
    // corner where the text is drawn.
    const QPointF at = view->viewToPhoto(QPointF(pos()));
    const QPoint corner(int(std::lround(at.x())), int(std::lround(at.y())));
    view->setImage(DrawTextOnImage(view->image(), corner, editor_.strBesedilo, font_, Colour(editor_.GoImageFontColor)));
    // The text is in the picture now: it is saved with the photo.
    editor_.setModified(true);
}

void TextOverlay::Discard() { hide(); }

void TextOverlay::mousePressEvent(QMouseEvent* event)
{
    moving_ = true;
    grab_ = event->position().toPoint();
    setFocus();
    event->accept();
}

void TextOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!moving_)
        return;
    // Follows the pointer; the corner stays inside the view.
    const QPoint target = mapToParent(event->position().toPoint()) - grab_;
    const QWidget* view = parentWidget();
    move(std::clamp(target.x(), 0, std::max(0, view->width() - 1)),
         std::clamp(target.y(), 0, std::max(0, view->height() - 1)));
    event->accept();
}

void TextOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    moving_ = false;
    event->accept();
}

void TextOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    moving_ = false;
    event->accept();
    Commit();
}

void TextOverlay::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        Discard();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Commit();
        return;
    default:
        // Left to the editor window (its crop keys); nothing else happens here.
        event->ignore();
    }
}

TextOverlay* TextOverlayOf(frmFotka& editor)
{
    // Reuses the overlay found under the view by its name, so the view keeps only one; otherwise a
    // new one is created as the view's child.
    if (auto* overlay = editor.imgXDest->findChild<TextOverlay*>(QStringLiteral("xprsText")))
        return overlay;
    return new TextOverlay(editor);
}

bool RunTextDialog(frmFotka& editor)
{
    TextOverlay* overlay = TextOverlayOf(editor);
    // A new text starts over: an overlay still showing is dropped.
    overlay->Discard();
    TextDialog().Run(editor);
    if (editor.strBesedilo.isEmpty())
        return false;
    overlay->Build();
    return true;
}

void EndTextOverlay(frmFotka& editor, bool commit)
{
    auto* overlay = editor.imgXDest->findChild<TextOverlay*>(QStringLiteral("xprsText"));
    if (!overlay || overlay->isHidden())
        return;
    if (commit)
        overlay->Commit();
    else
        overlay->Discard();
}
