#include "labdownload.h"

#include "aviplayer.h"
#include "globals.h"
#include "httpclient.h"
#include "safefile.h"
#include "labsettings.h"
#include "loadres.h"
#include "messages.h"
#include "seams.h"
#include "settings.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QScreen>

namespace {
QString labIdText() { return QString::number(LabId); }

// Writes `bytes` to `path`; the lab's pictures are replaced even by an empty
// reply, which the splash window treats as no picture.
// A picture that cannot be written leaves the earlier one.
void writeFile(const QString& path, const QByteArray& bytes) { WriteFileSafely(path, bytes); }

// A few bytes of a picture can announce gigabytes of pixels; one that claims
// more than a splash or banner could use is stored empty, as no picture.
constexpr int kMaxPictureSide = 4096;

QByteArray usablePicture(const HttpReply& reply)
{
    if (!reply.ok)
        return {};
    QByteArray bytes = reply.body;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {};
    return reply.body;
}
} // namespace

QString RefreshDateText(const QDate& date) { return date.toString(QStringLiteral("ddMMyyyy")); }

frmOsvezi::frmOsvezi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(ResText(1011));
    setFixedSize(274, 76);
    Animation1 = new AnimationWidget(this);
    Animation1->setObjectName("Animation1");
    Animation1->setGeometry(8, 8, 260, 60);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    // Its events run while the request waits: nothing else may start meanwhile.
    setWindowModality(Qt::ApplicationModal);
}

frmOsvezi::~frmOsvezi() = default;

void frmOsvezi::reject()
{
    // Esc: the download is given up (and the dialog closed by DownloadIni).
    cancelled_ = true;
}

void frmOsvezi::closeEvent(QCloseEvent* event)
{
    if (waiting_) {
        event->ignore();
        cancelled_ = true;
        return;
    }
    QDialog::closeEvent(event);
}

void frmOsvezi::StartWaiting()
{
    cancelled_ = false;
    show();
    if (Animation1->open(AppPath + QStringLiteral("download.avi")))
        Animation1->play();
    QCoreApplication::processEvents();
}

void frmOsvezi::EndWaiting()
{
    Animation1->stop();
    QCoreApplication::processEvents();
    close();
}

HttpReply frmOsvezi::Request(const QString& path)
{
    HttpOptions opts;
    // The window stays live; Esc or closing it ends the request as a failed one.
    opts.wait = [self = QPointer<frmOsvezi>(this)] {
        if (!self)
            return false;
        QCoreApplication::processEvents();
        return self && !self->cancelled_;
    };
    const QPointer<frmOsvezi> self(this);
    waiting_ = true;
    HttpReply reply = HttpGet(ServiceBaseAddress + path, opts);
    if (self)
        waiting_ = false;
    return reply;
}

bool frmOsvezi::DownloadIni()
{
    StartWaiting();
    const QPointer<frmOsvezi> self(this);
    const HttpReply reply = Request(QStringLiteral("give_mzt.php?id_mzt=") + labIdText());
    if (!self)
        return false;

    bool result = false;
    // An error page, a cut-off reply or noise must not replace the last good file.
    if (reply.ok && IsLabSettings(reply.body)) {
        const QString path = AppPath + QStringLiteral("Lumora.ini");
        result = WriteFileSafely(path, reply.body + "\r\n").ok;
        if (!result)
            ShowWriteFailure(path);
        QCoreApplication::processEvents();
    }

    EndWaiting();
    return result;
}

void frmOsvezi::DownloadPictures()
{
    StartWaiting();
    const QPointer<frmOsvezi> self(this);
    const HttpReply splash = Request(QStringLiteral("splash/splash_") + labIdText() + ".jpg");
    if (!self)
        return;
    writeFile(AppPath + QStringLiteral("splash.jpg"), usablePicture(splash));
    // Given up: the banner is not asked for and counts as failed too.
    HttpReply header;
    if (!cancelled_) {
        header = Request(QStringLiteral("splash/header_") + labIdText() + ".bmp");
        if (!self)
            return;
    }
    writeFile(AppPath + QStringLiteral("header.bmp"), usablePicture(header));
    EndWaiting();
}

void RefreshLabSettings(bool /*force*/)
{
    bool ok;
    {
        frmOsvezi win;
        ok = win.DownloadIni();
        if (ok) {
            LabIniRefreshed = true;
            WriteIniValue(QStringLiteral("General"), QStringLiteral("RefreshDate"),
                          RefreshDateText(seams().now().date()), ConfigIniPath);
            win.DownloadPictures();
            QCoreApplication::processEvents();
        }
    }
    if (!ok)
        ShowResMessage(1013, MsgIcon::Information);
    LoadLabSettings();
}
