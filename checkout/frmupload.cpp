#include "frmupload.h"

#include "aviplayer.h"
#include "codepage1250.h"
#include "ftplayer.h"
#include "globals.h"
#include "helpers.h"
#include "httpclient.h"
#include "loadres.h"
#include "messages.h"
#include "ordertable.h"
#include "seams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <limits>

namespace {

// How often the transfer lets window events run and refreshes its figures.
constexpr qint64 EventIntervalMs = 40;

// Tries at a new order number when other uploads keep taking the one we chose.
constexpr int OrderNumberTries = 5;

// The server refused the name itself (it keeps a file there it will not replace).
bool NameRefused()
{
    const QByteArray reply = FtpLastResponse();
    return reply.startsWith("550") || reply.startsWith("553");
}

// A 5xx reply: the server will not do it, however often it is asked.
bool ServerRefused()
{
    return FtpLastResponse().startsWith('5');
}

// Removes a file of the current remote folder when the listing shows it;
// false when the folder cannot be listed or the file stays.
bool RemoveIfListed(const QString& name)
{
    QStringList files;
    if (!ListRemoteFiles(files))
        return false;
    return !files.contains(name, Qt::CaseInsensitive) || FtpDeleteFile(name);
}

// Every entry of the current remote folder, folders and files.
bool ListOrderEntries(QStringList& entries)
{
    QStringList files;
    if (!ListRemoteFolders(entries) || !ListRemoteFiles(files))
        return false;
    entries += files;
    return true;
}

} // namespace

frmUpload::frmUpload(OrderTable& table, CustomerData customer, QWidget* owner, UploadSetHost* tiles)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      table_(table), customer_(std::move(customer)), tiles_(tiles)
{
    setFixedSize(276, 130);
    setWindowModality(Qt::ApplicationModal);

    Animation1 = new AnimationWidget(this);
    Animation1->setGeometry(8, 8, 260, 60);
    lblStatus = new QLabel(this);
    lblStatus->setGeometry(8, 72, 265, 17);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(8, 90, 193, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    cmdCancel = new QPushButton(this);
    cmdCancel->setGeometry(208, 88, 57, 21);
    cmdCancel->setAutoDefault(true); // Enter presses it when it has the focus, as in a dialog
    lblSize = new QLabel(this);
    lblSize->setGeometry(8, 112, 265, 17);

    connect(cmdCancel, &QPushButton::clicked, this, &frmUpload::cmdCancel_Click);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &frmUpload::cmdCancel_Click);
}

frmUpload::~frmUpload()
{
    SetFtpWaitHook({});
    SetWaitPointer(false);
}

void frmUpload::Form_Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    setWindowTitle(ResText(1077));
    cmdCancel->setText(ResText(1204));
    Prepared_ = false;
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    show();

    // A reply that is not a success or lacks a line leaves the access from
    // the lab settings in place; the connection step reports what fails then.
    const HttpReply reply =
        HttpGet(ServiceUrl(QStringLiteral("give_mzt_ftp.php"), {{QStringLiteral("id_mzt"), QString::number(LabId)}}),
                ServiceOptions());
    if (reply.ok) {
        if (const auto access = ParseFtpAccess(FromCp1250(reply.body))) {
            FtpAddress = access->address;
            FtpUser = access->user;
            FtpPassword = access->password;
        }
    }
    server_ = FtpAddress;
    user_ = FtpUser;
    password_ = FtpPassword;
    RemoteRoot_ = QStringLiteral("orders");
}

void frmUpload::UploadOrder()
{
    if (running_)
        return;
    running_ = true;
    int finalMessage = 0;
    try {
        finalMessage = RunAttempts();
    } catch (...) {
        EndUpload(0);
        throw;
    }
    EndUpload(finalMessage);
}

int frmUpload::RunAttempts()
{
    Form_Load();
    for (;;) {
        if (Cancelled_)
            return 0;
        StartAttempt();
        if (Cancelled_)
            return 0;
        if (!OpenOrderFolder(Prepared_)) {
            if (Prepared_ && !Cancelled_ && AskRetry())
                continue;
            return 0;
        }
        if (!Prepared_) {
            UploadSet set(table_, customer_, this);
            const UploadSetResult prepared = set.PrepareUpload(OrderNo_);
            if (Cancelled_)
                return 0;
            if (!prepared) {
                SetTopMost(this, false);
                for (const QString& error : prepared.errors)
                    seams().message(error, ResText(1001), MsgIcon::None, MsgButtons::Ok);
                return 1203;
            }
            Prepared_ = true;
        }
        Animation1->play();
        ProcessEvents();
        if (Cancelled_)
            return 0;
        if (SendFiles())
            return AnnounceOrder();
        if (Cancelled_ || !AskRetry())
            return 0;
    }
}

// Every file is on the server: the order has reached the lab, and however
// the notice ends the customer is told so, lest it be sent twice. A notice
// that did not arrive is offered again, alone: nothing is left to send, and
// a new connection could only fail in words that read as "not sent".
int frmUpload::AnnounceOrder()
{
    while (!Cancelled_ && !NotifyOrderStored()) {
        if (Cancelled_ || !AskRetry())
            break;
    }
    Animation1->stop();
    return 1037;
}

void frmUpload::StartAttempt()
{
    Animation1->open(AppPath + QStringLiteral("upload.avi")); // a missing clip leaves it empty
    ProcessEvents();
    if (!Cancelled_ && !isVisible())
        show();
}

bool frmUpload::AskRetry()
{
    SetTopMost(this, false);
    const MsgResult answer = ShowResMessage(1074, MsgIcon::Question, NlMode::AnyCase, MsgButtons::YesNo);
    if (answer == MsgResult::Yes && !Cancelled_) {
        SetTopMost(this, true);
        CloseFtp();
        return true;
    }
    Animation1->stop();
    return false;
}

void frmUpload::EndUpload(int finalMessage)
{
    ClearUploadFolder();
    CloseFtp();
    SetFtpWaitHook({});
    SetWaitPointer(false);
    QCoreApplication::processEvents();
    SetTopMost(this, false);
    if (finalMessage == 1203)
        ShowResMessage(1203, MsgIcon::Critical, NlMode::AsLoaded);
    else if (finalMessage == 1037)
        ShowResMessage(1037, MsgIcon::Information, NlMode::AsLoaded);
    Animation1->close();
    closing_ = true;
    close();
    running_ = false;
}

bool frmUpload::OpenOrderFolder(bool resume)
{
    CloseFtp();
    Status(1002);
    if (Cancelled_)
        return false;
    SetFtpWaitHook(WaitHook());
    if (!OpenInternetSession())
        return ConnectionError(1003);
    ProcessEvents();
    Status(1004);
    if (Cancelled_)
        return false;
    if (!FtpLogin(server_, user_, password_))
        return ConnectionError(1005);
    if (!FtpChangeDir(RemoteRoot_))
        return ConnectionError(1070);
    if (!resume && !AllocateOrderFolder())
        return ConnectionError(1072);
    if (!FtpChangeDir(OrderNo_))
        return ConnectionError(1072);
    return true;
}

bool frmUpload::AllocateOrderFolder()
{
    for (int attempt = 0; attempt < OrderNumberTries; ++attempt) {
        QStringList entries;
        if (!ListOrderEntries(entries))
            return false;
        const QString number = NextOrderNumber(entries);
        // Creating the folder is the claim on the number.
        if (FtpMakeDir(number)) {
            OrderNo_ = number;
            return true;
        }
        // Refused, or another upload took the number between the listing
        // and the creation: only the latter is worth another look.
        QStringList now;
        if (!ListOrderEntries(now) || !now.contains(number, Qt::CaseInsensitive))
            return false;
    }
    return false;
}

bool frmUpload::ConnectionError(int32_t messageId)
{
    CloseFtp();
    if (Cancelled_)
        return false;
    SetTopMost(this, false);
    ShowResMessage(messageId, MsgIcon::Critical, NlMode::AsLoaded);
    SetTopMost(this, true);
    return false;
}

bool frmUpload::SendFiles()
{
    Status(1071);
    if (Cancelled_)
        return false;
    const QDir folder(UploadFolder());
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end());
    // The order description goes last, once every photo is on the server
    // under the name it names.
    const QString xmlName = OrderFileNumber(OrderNo_) + QStringLiteral(".xml");
    if (names.removeAll(xmlName) > 0)
        names.append(xmlName);
    // Files the server has confirmed are never sent again; they stay until
    // the clean-up empties Upload (deleting each at once cost 15% of the
    // throughput on a fast line).
    names.erase(std::remove_if(names.begin(), names.end(), [this](const QString& n) { return confirmed_.contains(n); }),
                names.end());
    QList<qint64> sizes;
    qint64 total = 0;
    for (const QString& name : names) {
        sizes.append(QFileInfo(folder.filePath(name)).size());
        total += sizes.last();
    }
    SetProgressRange(total);
    SetProgressValue(0);
    // Each transfer starts without the last one's figures, and leaves none behind.
    lblSize->clear();
    const auto clearAtEnd = qScopeGuard([label = lblSize] { label->clear(); });
    speedPattern_ = ResText(1075);
    meter_.start(total, seams().tickMs());
    sinceEvents_.invalidate();

    qint64 sent = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (Cancelled_)
            return false;
        const QString& name = names[i];
        const QString path = folder.filePath(name);
        if (name == xmlName && !sentAs_.isEmpty()) {
            if (!RewriteOrderXml(path))
                return false;
            const qint64 size = QFileInfo(path).size();
            total += size - sizes[i];
            sizes[i] = size;
            SetProgressRange(total);
        }
        const qint64 base = sent;
        bool blocksWent = false;
        qint64 accepted = 0; // what the server has taken of this file
        const auto hook = [&](qint64) {
            blocksWent = true;
            AfterBlock(base + accepted);
            return !Cancelled_;
        };
        // Runs every few milliseconds until the server's reply, whatever the line does.
        const auto tick = [&](qint64 inFile) {
            accepted = inFile;
            AfterBlock(base + inFile);
            return !Cancelled_;
        };
        if (name == xmlName) {
            if (!SendOrderXml(path, name, hook, tick))
                return false;
            sent = base + sizes[i];
            SetProgressValue(sent);
            confirmed_.insert(name);
            continue;
        }
        // A retry stores a broken-off file again under its own name: the
        // upload replaces the partial copy.
        bool ok = FtpSendFile(path, name, hook, tick);
        if (!ok && !Cancelled_ && !blocksWent && NameRefused()) {
            ok = FtpSendFile(path, AlternateRemoteName(name), hook, tick);
            if (ok) {
                sentAs_.insert(name, AlternateRemoteName(name));
                // The broken-off copy goes where the server lets it, so the
                // lab finds one file per photo: the one the description names.
                FtpDeleteFile(name);
            }
        }
        if (!ok)
            return false;
        sent = base + sizes[i];
        SetProgressValue(sent);
        confirmed_.insert(name);
    }
    return true;
}

// The lab reads the description by its name, so that name only ever holds
// the whole file: it is stored under a temporary name and renamed once the
// server has confirmed it. Where the server will not rename, it goes under
// its own name, and a copy broken off there is removed at once.
bool frmUpload::SendOrderXml(const QString& path, const QString& name, const FtpSession::BlockHook& hook,
                             const FtpSession::TickHook& tick)
{
    const QString part = name + QStringLiteral(".part");
    if (!noRename_) {
        // A broken-off copy from an earlier attempt may block the name.
        if (xmlStarted_ && !RemoveIfListed(part))
            return false;
        xmlStarted_ = true;
        if (!FtpSendFile(path, part, hook, tick))
            return false;
        if (FtpRenameFile(part, name))
            return true;
        if (Cancelled_ || !ServerRefused())
            return false;
        noRename_ = true;
        FtpDeleteFile(part);
    }
    if (Cancelled_ || !RemoveIfListed(name))
        return false;
    if (FtpSendFile(path, name, hook, tick))
        return true;
    if (!Cancelled_)
        FtpDeleteFile(name);
    return false;
}

// The order XML names every photo as the server stores it.
bool frmUpload::RewriteOrderXml(const QString& path)
{
    for (int i = 1; i < UploadFiles.size(); ++i) {
        const auto it = sentAs_.constFind(UploadFiles[i].ServerName);
        if (it != sentAs_.constEnd())
            UploadFiles[i].ServerName = it.value();
    }
    // A description that cannot be written is not sent: the retry writes it again.
    return UploadSet(table_, customer_, this).WriteOrderXml(OrderNo_) && QFileInfo::exists(path);
}

void frmUpload::AfterBlock(qint64 sent)
{
    // libcurl takes many blocks per call: events and figures at most every
    // EventIntervalMs keep the transfer at full speed.
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < EventIntervalMs)
        return;
    ShowProgress(sent);
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

void frmUpload::ShowProgress(qint64 sent)
{
    if (meter_.update(sent, seams().tickMs()))
        lblSize->setText(SpeedLineText(speedPattern_, meter_.speed(), meter_.secondsLeft()));
    SetProgressValue(sent);
}

void frmUpload::SetProgressRange(qint64 total)
{
    progressShift_ = 0;
    while ((total >> progressShift_) > std::numeric_limits<int>::max())
        ++progressShift_;
    // A range of 0 to 0 would show the busy bar.
    ProgressBar1->setRange(0, qMax(1, int(total >> progressShift_)));
}

void frmUpload::SetProgressValue(qint64 sent)
{
    ProgressBar1->setValue(qMin(ProgressBar1->maximum(), int(sent >> progressShift_)));
}

bool frmUpload::NotifyOrderStored()
{
    const HttpReply reply = HttpGet(ServiceUrl(QStringLiteral("send_and_store.php"),
                                               {{QStringLiteral("id_mzt"), QString::number(LabId)},
                                                {QStringLiteral("id_order"), OrderNo_},
                                                {QStringLiteral("l"), LangCode}}),
                                    ServiceOptions());
    return reply.ok;
}

void frmUpload::ClearUploadFolder()
{
    QDir folder(UploadFolder());
    if (!folder.exists())
        return;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}

void frmUpload::CloseFtp()
{
    FtpCloseConnection();
}

void frmUpload::Status(int32_t textId)
{
    lblStatus->setText(ResText(textId));
    ProcessEvents();
}

QString frmUpload::ServiceUrl(const QString& path, const QList<QPair<QString, QString>>& query) const
{
    QString url = ServiceBaseAddress + path;
    QChar sep = u'?';
    for (const auto& [key, value] : query) {
        url += sep + key + u'=' + EncodeQueryBytes(ToCp1250(value));
        sep = u'&';
    }
    return url;
}

HttpOptions frmUpload::ServiceOptions()
{
    HttpOptions opts;
    if (UseProxy) {
        opts.proxyHost = ProxyName;
        opts.proxyPort = quint16(ProxyPort);
    }
    opts.wait = WaitHook();
    return opts;
}

std::function<bool()> frmUpload::WaitHook()
{
    // While the lab's servers are waited for the window stays live, and a
    // Cancel ends the wait.
    return [self = QPointer<frmUpload>(this)] {
        if (!self)
            return false;
        self->ProcessEvents();
        return self && !self->Cancelled_;
    };
}

void frmUpload::cmdCancel_Click()
{
    // Only a flag: this runs inside an event point of a running step, maybe
    // inside libcurl; the step stops and the upload ends as declined.
    if (!running_ || Cancelled_)
        return;
    Cancelled_ = true;
    // The window stays shown, and so application-modal, until the upload has
    // unwound (EndUpload closes it): a click queued on another window must not
    // run inside the ending upload.
}

void frmUpload::closeEvent(QCloseEvent* event)
{
    if (closing_ || !running_) {
        event->accept();
        return;
    }
    event->ignore();
    cmdCancel_Click();
}

void frmUpload::ProcessEvents()
{
    QCoreApplication::processEvents();
}

void frmUpload::SetWaitPointer(bool wait)
{
    if (wait == waitPointer_)
        return;
    waitPointer_ = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QHash<QString, int> frmUpload::TileRotationSteps()
{
    return tiles_ ? tiles_->TileRotationSteps() : QHash<QString, int>();
}
