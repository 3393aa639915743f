#pragma once
// One photo tile of the browser: a picture area with, in a row beneath it, a
// check box (the photo is in the order), a caption and a small edit button,
// framed by up to two bevels. Its settings live in the host's PropertyBag.
// Clicks, moves, keys, ticks and file drops of the children reach the host as
// the tile's own signals, mouse positions in the tile's pixels; keys are
// consumed after they are reported, so none reaches a child. Every setter
// reports the property's name through PropertyChanged.

#include "propertybag.h"

#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QMimeData;

class Tilette : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* ClassId = "Lumora.Tilette";

    explicit Tilette(QWidget* parent = nullptr);
    ~Tilette() override;

    // A new control without stored settings: the defaults, the caption
    // showing hostName and drawn in the host's font.
    void InitProperties(const QString& hostName, const QFont& ambientFont);
    // Applies every stored key through its setter; a missing key takes its
    // default (Caption: hostName, Font: ambientFont).
    void ReadProperties(const PropertyBag& bag, const QString& hostName, const QFont& ambientFont);
    // Writes all keys with their current values.
    void WriteProperties(PropertyBag& bag);

    int32_t InnerBevel() const { return innerBevel_; }
    void setInnerBevel(int32_t v);
    int32_t OuterBevel() const { return outerBevel_; }
    void setOuterBevel(int32_t v);
    int16_t InnerBevelWidth() const { return innerBevelWidth_; }
    void setInnerBevelWidth(int16_t v);
    int16_t OuterBevelWidth() const { return outerBevelWidth_; }
    void setOuterBevelWidth(int16_t v);
    int32_t InnerBevelCol1() const { return innerBevelCol1_; }
    void setInnerBevelCol1(int32_t v);
    int32_t InnerBevelCol2() const { return innerBevelCol2_; }
    void setInnerBevelCol2(int32_t v);
    int32_t OuterBevelCol1() const { return outerBevelCol1_; }
    void setOuterBevelCol1(int32_t v);
    int32_t OuterBevelCol2() const { return outerBevelCol2_; }
    void setOuterBevelCol2(int32_t v);
    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t v);
    // 0 unticked, 1 ticked (any other non-zero value is taken as 1). A change
    // of the tick raises CheckBoxClick before this returns.
    int32_t ChkValue() const { return chkValue_; }
    void setChkValue(int32_t v);
    bool ImgBorder() const { return imgBorder_; }
    void setImgBorder(bool v);
    int16_t ImgOffset() const { return imgOffset_; }
    void setImgOffset(int16_t v);
    bool ShowCheckBox() const { return showCheckBox_; }
    void setShowCheckBox(bool v);
    bool ShowButton() const { return showButton_; }
    void setShowButton(bool v);
    bool ShowLabel() const { return showLabel_; }
    void setShowLabel(bool v);
    QString Caption() const;
    void setCaption(const QString& v);
    int32_t ForeColor() const { return foreColor_; }
    void setForeColor(int32_t v);
    int32_t BackColorSel() const { return backColorSel_; }
    void setBackColorSel(int32_t v);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool v); // hides QWidget::setEnabled to report the change
    // An unset font is created (a default font) the first time it is read.
    QFont Font();
    void setFont(const QFont& f); // the caption's font; hides QWidget::setFont
    QImage Picture() const { return picture_; }
    void setPicture(const QImage& v);
    bool Selected() const { return selected_; }
    void setSelected(bool v);
    int16_t PictureWidth() const;
    float PictureHeight() const;
    QImage ButtonPicture() const { return buttonPicture_; }
    void setButtonPicture(const QImage& v);

    // The children, for hosts and tests that need their geometry.
    QLabel* image1() const { return image1_; }
    QCheckBox* chkBox() const { return chkBox_; }
    QLabel* imgButton() const { return imgButton_; }
    QLabel* label1() const { return label1_; }

signals:
    void Click();
    void DblClick();
    void ButtonClick();
    void MouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void MouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void KeyPress(int16_t KeyAscii);
    void KeyDown(int16_t KeyCode, int16_t Shift);
    void KeyUp(int16_t KeyCode, int16_t Shift);
    // Value is ChkValue itself: a handler that changes it changes ChkValue
    // (not the box). Connect directly.
    void CheckBoxClick(int32_t& Value);
    // Effect holds the source's allowed effects; a handler may narrow it to
    // the one it performed. X and Y are in the pixels of the child that
    // received the drop (the picture, the caption or the surface). Connect directly.
    void OleDragDrop(const QMimeData* Data, int32_t& Effect, int16_t Button, int16_t Shift, float X, float Y);
    void PropertyChanged(const QString& PropertyName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowStoredState();
    void Arrange();
    void ApplyBackColor();
    void Repaint();
    void SizeLabelToText();
    void OnBoxClicked();
    // The mouse handling shared by the picture, the caption and the surface.
    void HandleMouse(QWidget* source, QMouseEvent* event);
    void HandleKey(QKeyEvent* event);
    bool AcceptsDropAt(QWidget* target, const QPointF& pos) const;
    void HandleDrop(QWidget* target, QDropEvent* event);

    QLabel* image1_ = nullptr;
    QCheckBox* chkBox_ = nullptr;
    QLabel* imgButton_ = nullptr;
    QLabel* label1_ = nullptr;

    int32_t innerBevel_ = 0;
    int32_t innerBevelCol1_ = 0x808080;
    int32_t innerBevelCol2_ = 0xFFFFFF;
    int16_t innerBevelWidth_ = 1;
    int32_t outerBevel_ = 0;
    int32_t outerBevelCol1_ = 0x808080;
    int32_t outerBevelCol2_ = 0xFFFFFF;
    int16_t outerBevelWidth_ = 1;
    int32_t backColor_ = 0xC0C0C0;
    int16_t imgOffset_ = 5;
    bool showCheckBox_ = true;
    bool showLabel_ = true;
    bool showButton_ = true;
    int32_t foreColor_ = 0;
    int32_t backColorSel_ = 0x808080;
    bool imgBorder_ = false;
    int32_t chkValue_ = 0;
    bool selected_ = false;
    QImage buttonPicture_;
    QImage picture_;
    std::optional<QFont> font_;

    int labelSlot_ = -1;         // caption width from the last layout; -1 before any
    bool afterDblClick_ = false; // the release that ends a double-click is no click
};
