#pragma once
// The about box: the lab's logo, the program's version, its copyright and
// an information text.

#include <QColor>
#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QLabel* ImgIcon;
    QLabel* lbVersion;
    QLabel* lbCopyright;
    QLabel* lbInfo;
    QPushButton* butOK;

    static QString VersionText(); // "6.1.0"
    // The logo with its background (the colour of its top-left pixel) in `face`.
    static QImage OnDialogFace(const QImage& logo, const QColor& face);
};
