#include "ftpsession.h"

#include "codepage1250.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <cctype>

#include <curl/curl.h>

#ifdef __linux__
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstddef>
#include <unistd.h>
#endif

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurl()
{
    static CurlGlobal once;
    (void)once;
}

QByteArray Encode(const QString& part)
{
    return QUrl::toPercentEncoding(part); // UTF-8, everything but unreserved characters
}

bool ValidHostName(const QString& h)
{
    if (h.isEmpty() || h.size() > 253)
        return false;
    for (QChar c : h) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '.' || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool ValidV6(const QString& h)
{
    if (h.isEmpty() || h.size() > 45)
        return false;
    for (QChar c : h) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')
            || u == ':' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

// libcurl sends USER and PASS as given: a line break would start another command.
bool SafeCredential(const QString& text)
{
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return false;
    }
    return true;
}

// "name", "name:port", "[v6]" or "[v6]:port" into the URL's authority part.
bool HostPart(const QString& hostIn, quint16 defaultPort, QByteArray* out)
{
    const QString host = hostIn.trimmed();
    QString name;
    QString port;
    bool v6 = false;
    if (host.startsWith(u'[')) {
        const int end = host.indexOf(u']');
        if (end < 0)
            return false;
        name = host.mid(1, end - 1);
        const QString rest = host.mid(end + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            port = rest.mid(1);
        }
        v6 = true;
        if (!ValidV6(name))
            return false;
    } else {
        const int colon = host.indexOf(u':');
        if (colon >= 0) {
            name = host.left(colon);
            port = host.mid(colon + 1);
        } else {
            name = host;
        }
        if (!ValidHostName(name))
            return false;
    }
    quint16 p = defaultPort ? defaultPort : 21;
    if (!port.isEmpty()) {
        bool ok = false;
        const uint v = port.toUInt(&ok);
        if (!ok || v == 0 || v > 65535 || port.startsWith(u'+'))
            return false;
        p = quint16(v);
    }
    *out = (v6 ? "[" + name.toLatin1() + "]" : name.toLatin1()) + ":" + QByteArray::number(p);
    return true;
}

} // namespace

// libcurl's C callbacks, friends of the session.
struct FtpCallbacks {
    struct Upload {
        FtpSession* session;
        QFile* file;
        qint64 size;
        const FtpSession::BlockHook* hook;
    };

    static size_t header(char* data, size_t size, size_t count, void* user)
    {
        const size_t n = size * count;
        static_cast<FtpSession*>(user)->onHeaderLine(QByteArray(data, qsizetype(n)));
        return n;
    }

    static size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto* s = static_cast<FtpSession*>(user);
        if (!s->cancelled_ && s->drainPending_ && ulnow > 0 && ulnow == ultotal && s->handed_ == s->uploadSize_) {
            s->drainPending_ = false;
            if (!s->drainDataSocket())
                s->cancelled_ = true;
        }
        return s->cancelled_ ? 1 : 0;
    }

    static int sockopt(void* user, curl_socket_t fd, curlsocktype purpose)
    {
        auto* s = static_cast<FtpSession*>(user);
        if (purpose == CURLSOCKTYPE_IPCXN && s->uploadSize_ >= 0)
            s->dataSocket_ = (long long)fd; // the newest connection of an upload is its data connection
        return CURL_SOCKOPT_OK;
    }

    static int closeSocket(void* user, curl_socket_t fd)
    {
        auto* s = static_cast<FtpSession*>(user);
        if ((long long)fd == s->dataSocket_)
            s->dataSocket_ = -1;
#ifdef _WIN32
        return closesocket(fd);
#else
        return close(fd);
#endif
    }

    static long chunkBegin(const void* info, void* user, int)
    {
        const auto* fi = static_cast<const curl_fileinfo*>(info);
        auto* list = static_cast<QList<FtpEntry>*>(user);
        const QString name = QString::fromUtf8(fi->filename ? fi->filename : "");
        if (!name.isEmpty() && name != u"." && name != u"..") {
            FtpEntry e;
            e.name = name;
            e.type = fi->filetype == CURLFILETYPE_DIRECTORY ? FtpEntry::Folder
                : fi->filetype == CURLFILETYPE_FILE         ? FtpEntry::File
                                                            : FtpEntry::Other;
            list->append(e);
        }
        return CURL_CHUNK_BGN_FUNC_SKIP;
    }

    // Hands libcurl as many whole 1000-byte blocks as its buffer takes, and
    // calls the hook once for every full block handed over.
    static size_t read(char* buffer, size_t size, size_t count, void* user)
    {
        auto* up = static_cast<Upload*>(user);
        FtpSession* s = up->session;
        if (s->cancelled_)
            return CURL_READFUNC_ABORT;
        const qint64 left = up->size - s->handed_;
        if (left <= 0)
            return 0;
        const qint64 room = qint64(size * count);
        const qint64 block = FtpSession::BlockSize;
        qint64 want = room >= block ? room / block * block : room;
        if (want > left)
            want = left;
        const qint64 got = up->file->read(buffer, want);
        if (got < 0) {
            s->localError_ = true;
            return CURL_READFUNC_ABORT;
        }
        if (got == 0)
            return 0; // the file shrank: libcurl reports the short upload
        const qint64 before = s->handed_;
        s->handed_ += got;
        if (*up->hook) {
            for (qint64 mark = (before / block + 1) * block; mark <= s->handed_; mark += block) {
                if (!(*up->hook)(mark) || s->cancelled_) {
                    s->cancelled_ = true;
                    return CURL_READFUNC_ABORT;
                }
            }
        }
        return size_t(got);
    }
};

FtpSession::FtpSession()
{
    EnsureCurl();
}

FtpSession::~FtpSession()
{
    close();
}

bool FtpSession::SafeName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u'\r' || c == u'\n' || c == QChar(0))
            return false;
    }
    return true;
}

QString FtpSession::path() const
{
    return dirs_.join(u'/');
}

void FtpSession::close()
{
    if (busy_) {
        // Never from inside a libcurl callback: stop the transfer instead.
        cancelled_ = true;
        return;
    }
    if (curl_) {
        curl_easy_cleanup(curl_);
        curl_ = nullptr;
    }
    connected_ = false;
    dirs_.clear();
    password_.fill('\0');
    password_.clear();
    user_.clear();
    base_.clear();
}

// begin() for a call on a remote name; a name that could change the path
// or the command is refused before anything is sent.
bool FtpSession::beginNamed(const QString& name)
{
    if (!begin())
        return false;
    if (!SafeName(name)) {
        nameRefused_ = true;
        curlCode_ = CURLE_URL_MALFORMAT;
        return false;
    }
    return true;
}

bool FtpSession::begin()
{
    if (busy_)
        return false;
    cancelled_ = false;
    nameRefused_ = false;
    localError_ = false;
    curlCode_ = CURLE_OK;
    replyCode_ = 0;
    lastReply_.clear();
    pendingReply_.clear();
    errorBuffer_[0] = 0;
    return true;
}

void FtpSession::applyCommon()
{
    curl_easy_reset(curl_); // keeps the open connection
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl_, CURLOPT_PROXY, ""); // ftp_proxy/all_proxy never apply
    curl_easy_setopt(curl_, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password_.constData());
    curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(curl_, CURLOPT_FTP_USE_EPRT, 0L);
    curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(curl_, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts_.connectMs));
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(qMax(1, (timeouts_.responseMs + 999) / 1000)));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, long(timeouts_.lowSpeedBytes));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, long(timeouts_.lowSpeedSeconds));
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &FtpCallbacks::header);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &FtpCallbacks::discard);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &FtpCallbacks::progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
}

bool FtpSession::perform()
{
    busy_ = true;
    const CURLcode rc = curl_easy_perform(curl_);
    busy_ = false;
    curlCode_ = rc;
    return rc == CURLE_OK;
}

void FtpSession::onHeaderLine(const QByteArray& raw)
{
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const bool coded = line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
        && std::isdigit(uchar(line[2]));
    const bool final = coded && (line.size() == 3 || line[3] == ' ');
    if (final) {
        lastReply_ = pendingReply_ + line;
        pendingReply_.clear();
        replyCode_ = line.left(3).toInt();
    } else {
        pendingReply_ += line + "\r\n";
    }
}

QByteArray FtpSession::folderUrl() const
{
    QByteArray url = base_;
    for (const QString& d : dirs_)
        url += Encode(d) + '/';
    return url;
}

QByteArray FtpSession::fileUrl(const QString& name) const
{
    return folderUrl() + Encode(name);
}

bool FtpSession::connect(const QString& host, quint16 defaultPort, const QString& user,
                         const QString& password)
{
    if (busy_)
        return false;
    close();
    begin();
    QByteArray authority;
    if (!HostPart(host, defaultPort, &authority) || !SafeCredential(user) || !SafeCredential(password)) {
        nameRefused_ = true;
        curlCode_ = CURLE_URL_MALFORMAT;
        return false;
    }
    curl_ = curl_easy_init();
    if (!curl_) {
        curlCode_ = CURLE_FAILED_INIT;
        return false;
    }
    base_ = "ftp://" + authority + "/";
    // Sent as the 8-bit text the lab's server knows them by.
    user_ = ToCp1250(user);
    password_ = ToCp1250(password);
    applyCommon();
    curl_easy_setopt(curl_, CURLOPT_URL, base_.constData());
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    connected_ = perform();
    if (!connected_) {
        const int code = curlCode_;
        const int reply = replyCode_;
        const QByteArray text = lastReply_;
        close();
        curlCode_ = code;
        replyCode_ = reply;
        lastReply_ = text;
    }
    return connected_;
}

bool FtpSession::changeDir(const QString& name)
{
    if (!beginNamed(name))
        return false;
    if (!curl_) {
        curlCode_ = CURLE_FAILED_INIT;
        return false;
    }
    dirs_.append(name);
    applyCommon();
    const QByteArray url = folderUrl();
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    if (!perform()) {
        dirs_.removeLast();
        return false;
    }
    return true;
}

bool FtpSession::quoteCommand(const QByteArray& command)
{
    if (!curl_) {
        curlCode_ = CURLE_FAILED_INIT;
        return false;
    }
    applyCommon();
    const QByteArray url = folderUrl();
    curl_slist* list = curl_slist_append(nullptr, command.constData());
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    // PREQUOTE runs after libcurl has entered the folder; QUOTE would run before.
    curl_easy_setopt(curl_, CURLOPT_PREQUOTE, list);
    const bool ok = perform();
    curl_easy_setopt(curl_, CURLOPT_PREQUOTE, nullptr);
    curl_slist_free_all(list);
    return ok;
}

bool FtpSession::currentDir(QString* path)
{
    if (!begin())
        return false;
    if (!quoteCommand("PWD") || replyCode_ != 257)
        return false;
    // 257 "path" text; a quote inside the path is doubled.
    const int lastLine = lastReply_.lastIndexOf("\r\n");
    const QByteArray reply = lastLine < 0 ? lastReply_ : lastReply_.mid(lastLine + 2);
    const int open = reply.indexOf('"');
    if (open < 0)
        return false;
    QByteArray out;
    for (int i = open + 1; i < reply.size(); ++i) {
        if (reply[i] == '"') {
            if (i + 1 < reply.size() && reply[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            if (path)
                *path = QString::fromUtf8(out);
            return true;
        }
        out += reply[i];
    }
    return false;
}

bool FtpSession::makeDir(const QString& name)
{
    if (!beginNamed(name))
        return false;
    return quoteCommand("MKD " + name.toUtf8());
}

bool FtpSession::remove(const QString& name)
{
    if (!beginNamed(name))
        return false;
    return quoteCommand("DELE " + name.toUtf8());
}

bool FtpSession::list(QList<FtpEntry>* entries)
{
    QList<FtpEntry> found;
    if (entries)
        entries->clear();
    if (!begin())
        return false;
    if (!curl_) {
        curlCode_ = CURLE_FAILED_INIT;
        return false;
    }
    applyCommon();
    const QByteArray url = folderUrl() + '*';
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_WILDCARDMATCH, 1L);
    curl_easy_setopt(curl_, CURLOPT_CHUNK_BGN_FUNCTION, &FtpCallbacks::chunkBegin);
    curl_easy_setopt(curl_, CURLOPT_CHUNK_DATA, &found);
    bool ok = perform();
    // No match: the folder is empty when the LIST itself succeeded (450 is
    // the old servers' "no files").
    if (!ok && curlCode_ == CURLE_REMOTE_FILE_NOT_FOUND && found.isEmpty()
        && (replyCode_ == 226 || replyCode_ == 250 || replyCode_ == 450))
        ok = true;
    if (entries)
        *entries = found;
    return ok;
}

bool FtpSession::upload(const QString& localPath, const QString& remoteName, const BlockHook& hook,
                        const WaitHook& whileWaiting)
{
    if (!beginNamed(remoteName))
        return false;
    handed_ = 0;
    if (!curl_) {
        curlCode_ = CURLE_FAILED_INIT;
        return false;
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        localError_ = true;
        curlCode_ = CURLE_READ_ERROR;
        return false;
    }
    FtpCallbacks::Upload up{this, &file, file.size(), &hook};
    applyCommon();
    uploadSize_ = up.size;
    waitHook_ = &whileWaiting;
    dataSocket_ = -1;
    drainPending_ = true;
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, &FtpCallbacks::sockopt);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, &FtpCallbacks::closeSocket);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, this);
    const QByteArray url = fileUrl(remoteName);
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &FtpCallbacks::read);
    curl_easy_setopt(curl_, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, curl_off_t(up.size));
    curl_easy_setopt(curl_, CURLOPT_UPLOAD_BUFFERSIZE, 256000L);
    const bool ok = perform();
    uploadSize_ = -1;
    waitHook_ = nullptr;
    drainPending_ = false;
    // Sent means: all bytes handed over and the server's final reply says stored.
    return ok && handed_ == up.size && (replyCode_ == 226 || replyCode_ == 250);
}

// After the last byte is handed over, the kernel may still hold what a slow
// line has not carried yet, while libcurl already waits for the server's
// reply with the response timeout. Waiting here until the peer has
// acknowledged every byte keeps that wait short and the window responsive.
bool FtpSession::drainDataSocket()
{
#ifdef __linux__
    QElapsedTimer still;
    still.start();
    int last = -1;
    for (int round = 0;; ++round) {
        int pending = 0;
        if (dataSocket_ < 0 || ioctl(int(dataSocket_), SIOCOUTQ, &pending) != 0 || pending <= 0)
            return true;
        if (round == 0) {
            // A tail the line carries in a fraction of the reply timeout
            // needs no wait (a fast line: the usual case).
            tcp_info info{};
            socklen_t len = sizeof info;
            if (getsockopt(int(dataSocket_), IPPROTO_TCP, TCP_INFO, &info, &len) == 0 &&
                len >= offsetof(tcp_info, tcpi_delivery_rate) + sizeof info.tcpi_delivery_rate &&
                info.tcpi_delivery_rate > 0 &&
                double(pending) * 1000.0 / double(info.tcpi_delivery_rate) < timeouts_.responseMs / 4.0)
                return true;
        }
        if (pending != last) {
            last = pending;
            still.restart();
        } else if (still.elapsed() >= qint64(timeouts_.lowSpeedSeconds) * 1000) {
            return true; // nothing moves: libcurl's own timeouts judge the rest
        }
        if (waitHook_ && *waitHook_ && !(*waitHook_)())
            return false;
        if (cancelled_)
            return false;
        // Short naps first: on a fast line the end is gone within microseconds.
        QThread::usleep(qMin(20000UL, 100UL << qMin(round, 8)));
    }
#else
    return true;
#endif
}
