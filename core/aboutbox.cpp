#include "aboutbox.h"

#include "loadres.h"
#include "messages.h"
#include "version.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// Draws a sunken horizontal rule 220 pixels wide from x 18. It is 2 pixels high and starts one
// pixel above y, so y is its middle.
QFrame* line(QWidget* parent, int y)
{
    auto* l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    l->setGeometry(18, y - 1, 220, 2);
    return l;
}
} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(ResText(1008));
    setFixedSize(254, 265);

    ImgIcon = new QLabel(this);
    ImgIcon->setObjectName("ImgIcon");
    ImgIcon->setGeometry(40, 8, 185, 64);
    ImgIcon->setScaledContents(true);
    // The window colour comes from this dialog's palette, so the logo's backdrop matches whatever
    // colour the style uses for the dialog.
    ImgIcon->setPixmap(QPixmap::fromImage(OnDialogFace(ResBitmap(999), palette().color(QPalette::Window))));

    lbVersion = new QLabel(ResText(1009) + QLatin1Char(' ') + VersionText(), this);
    lbVersion->setObjectName("lbVersion");
    lbVersion->setGeometry(45, 76, 121, 15);

    lbCopyright = new QLabel(QStringLiteral(LUMORA_COPYRIGHT), this);
    lbCopyright->setObjectName("lbCopyright");
    lbCopyright->setGeometry(20, 104, 217, 19);

    line(this, 128);

    QString info = ReplaceNl(ResText(999), NlMode::LowerCaseOnly);
    // Every remaining carriage return becomes a line feed, so the word-wrapping label starts a new
    // line there.
    lbInfo = new QLabel(info.replace(u'\r', u'\n'), this);
    lbInfo->setObjectName("lbInfo");
    lbInfo->setGeometry(20, 136, 217, 87);
    lbInfo->setWordWrap(true);
    lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    line(this, 224);

    butOK = new QPushButton(ResText(1010), this);
    butOK->setObjectName("butOK");
    butOK->setGeometry(100, 232, 57, 25);
    butOK->setDefault(true);
    connect(butOK, &QPushButton::clicked, this, &QDialog::accept);

    // The dialog is centred on the primary screen. Without a screen, the platform chooses the
    // position.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

QImage AboutBox::OnDialogFace(const QImage& logo, const QColor& face)
{
    // The logo's background is the colour of its top-left corner: it becomes
    // this dialog's own colour, whatever the style paints dialogs with.
    if (logo.isNull())
        return logo;
    // After the conversion each pixel is one 32-bit QRgb with full alpha, so a scan line can be
    // read as a QRgb array and compared word by word.
    QImage out = logo.convertToFormat(QImage::Format_RGB32);
    const QRgb background = out.pixel(0, 0);
    // Only exact matches with the corner colour are replaced. A pixel differing by one step, such
    // as an antialiased edge, keeps its colour.
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (line[x] == background)
                line[x] = face.rgb();
    }
    return out;
}

QString AboutBox::VersionText() { return QStringLiteral(LUMORA_VERSION); }
