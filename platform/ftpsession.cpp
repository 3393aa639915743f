#include "ftpsession.h"

#include "codepage1250.h"
#include "socketprobe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <curl/curl.h>

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurl()
{
    static CurlGlobal once;
    (void)once;
}

// A LIST reply read line by line as it arrives: only the entries are kept,
// so a folder of a million orders costs its names, not its reply.
struct ListingReader {
    using Refusal = FtpSession::ListingRefusal;
    QList<FtpEntry>* entries = nullptr;
    qsizetype limit = 0;  // most lines taken (FtpSession::setListingLimit)
    qint64 byteLimit = 0; // most bytes taken (FtpSession::setListingByteLimit)
    QByteArray partial;   // the start of a line not yet ended
    qsizetype lines = 0;
    qint64 bytes = 0;
    Refusal refusal = Refusal::None;

    bool line(const char* data, qsizetype size)
    {
        if (lines >= limit) {
            refusal = Refusal::Entries;
            return false;
        }
        ++lines;
        FtpEntry e;
        if (FtpSession::ParseListLine(QByteArray::fromRawData(data, size), &e))
            entries->append(std::move(e));
        return true;
    }

    bool take(const char* data, qsizetype size)
    {
        // The lines up to the byte bound are read; what lies beyond it refuses the listing.
        const bool over = size > byteLimit - bytes;
        if (over)
            size = qsizetype(std::max<qint64>(0, byteLimit - bytes));
        bytes += size;
        if (!split(data, size))
            return false;
        if (over) {
            refusal = Refusal::Bytes;
            return false;
        }
        return true;
    }

    bool split(const char* data, qsizetype size)
    {
        const char* end = data + size;
        while (data < end) {
            const char* nl = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
            // A line is measured whether or not its end came in the same piece.
            if (partial.size() + ((nl ? nl : end) - data) > FtpSession::MaxListingLineBytes) {
                refusal = Refusal::LineLength;
                return false;
            }
            if (!nl) {
                partial.append(data, end - data);
                return true;
            }
            if (partial.isEmpty()) {
                if (!line(data, nl - data))
                    return false;
            } else {
                partial.append(data, nl - data);
                const bool taken = line(partial.constData(), partial.size());
                partial.clear();
                if (!taken)
                    return false;
            }
            data = nl + 1;
        }
        return true;
    }

    // The last line of a listing that ended without a line break.
    void finish()
    {
        if (!partial.isEmpty())
            line(partial.constData(), partial.size());
        partial.clear();
    }
};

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

    static size_t collect(char* data, size_t size, size_t count, void* user)
    {
        const size_t n = size * count;
        // 0 fails the listing in libcurl.
        return static_cast<ListingReader*>(user)->take(data, qsizetype(n)) ? n : 0;
    }

    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto* s = static_cast<FtpSession*>(user);
        if (s->uploadSize_ >= 0) {
            s->written_ = qint64(ulnow);
            // Everything is on its way: wait here, where the window can still
            // run, until the server has it and has answered.
            if (!s->cancelled_ && s->awaitPending_ && ulnow > 0 && ulnow == ultotal
                && s->handed_ == s->uploadSize_) {
                s->awaitPending_ = false;
                if (!s->awaitServer())
                    return 1;
            }
            s->tick();
        }
        return s->cancelled_ || s->timedOut_ ? 1 : 0;
    }

    static int sockopt(void* user, curl_socket_t fd, curlsocktype purpose)
    {
        auto* s = static_cast<FtpSession*>(user);
        if (purpose == CURLSOCKTYPE_IPCXN) {
            s->sockets_.append((long long)fd);
            s->connecting_ = (long long)fd;
            if (s->uploadSize_ >= 0)
                s->dataSocket_ = (long long)fd; // the newest connection of an upload is its data connection
        }
        return CURL_SOCKOPT_OK;
    }

    static int closeSocket(void* user, curl_socket_t fd)
    {
        auto* s = static_cast<FtpSession*>(user);
        s->sockets_.removeAll((long long)fd);
        if ((long long)fd == s->connecting_)
            s->connecting_ = -1;
        if ((long long)fd == s->dataSocket_)
            s->dataSocket_ = -1;
        return CloseSocket((long long)fd);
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
        s->tick();
        if (s->cancelled_)
            return CURL_READFUNC_ABORT;
        return size_t(got);
    }
};

FtpSession::FtpSession()
{
    EnsureCurl();
    clock_.start();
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
    // The multi handle holds the connection: its clean-up says QUIT.
    if (multi_) {
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }
    if (curl_) {
        curl_easy_cleanup(curl_);
        curl_ = nullptr;
    }
    sockets_.clear();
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
    timedOut_ = false;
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
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, &FtpCallbacks::sockopt);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, &FtpCallbacks::closeSocket);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, this);
}

// curl_easy_perform's loop with our own wait: control comes back at least
// every TickMs, whatever the line does, for an upload's tick hook or else
// for the wait hook. Apart from an upload every operation also has a
// deadline: the longest a silent server could hold it (the connection
// phase and one reply, or one reply and a transfer's idle time), so a
// server that drips just fast enough for libcurl's own limits ends as
// soon as a silent one would.
bool FtpSession::perform()
{
    busy_ = true;
    const bool uploading = uploadSize_ >= 0;
    const WaitHook wait = uploading ? WaitHook() : waitHook_;
    qint64 startMs = clock_.elapsed();
    curl_off_t markBytes = 0;
    const qint64 deadlineMs = uploading ? -1
        : connected_ ? qint64(timeouts_.responseMs) + qint64(timeouts_.lowSpeedSeconds) * 1000
                     : qint64(timeouts_.connectMs) + qint64(timeouts_.responseMs);
    if (!uploading)
        lastTickMs_ = startMs;
    CURLcode rc = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi_, curl_) == CURLM_OK) {
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi_, &running) != CURLM_OK)
                break;
            if (!running)
                break;
            // A listing that keeps arriving at a real line's pace is no drip:
            // each ProgressBytes received start its deadline afresh.
            curl_off_t got = 0;
            if (!uploading && curl_easy_getinfo(curl_, CURLINFO_SIZE_DOWNLOAD_T, &got) == CURLE_OK
                && got - markBytes >= ProgressBytes) {
                markBytes = got;
                startMs = clock_.elapsed();
            }
            if (deadlineMs > 0 && clock_.elapsed() - startMs >= deadlineMs)
                timedOut_ = true;
            if (cancelled_ || timedOut_) {
                // Taking the handle out ends the transfer and drops its
                // connection; a timeout is told as such below.
                rc = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            const qint64 dueIn = TickMs - (clock_.elapsed() - lastTickMs_);
            // libcurl 7.88 leaves a passive data connection out of its wait
            // while it connects and notices it up to a second late: watch it.
            curl_waitfd extra{};
            unsigned extras = 0;
            if (connecting_ >= 0) {
                extra.fd = curl_socket_t(connecting_);
                extra.events = CURL_WAIT_POLLOUT;
                extras = 1;
            }
            // Never wait longer than a tick, upload or not: libcurl's own
            // timeouts can come late, and a listing or folder step then
            // stalls for a second on a slow line.
            curl_multi_poll(multi_, extras ? &extra : nullptr, extras, int(qBound<qint64>(1, dueIn, qint64(TickMs))),
                            nullptr);
            if (extras && (extra.revents & CURL_WAIT_POLLOUT))
                connecting_ = -1;
            if (uploading) {
                tick();
            } else if (clock_.elapsed() - lastTickMs_ >= TickMs) {
                lastTickMs_ = clock_.elapsed();
                if (wait && !wait())
                    cancelled_ = true;
            }
        }
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &queued)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == curl_)
                rc = m->data.result;
        }
        curl_multi_remove_handle(multi_, curl_);
    }
    busy_ = false;
    if (timedOut_)
        rc = CURLE_OPERATION_TIMEDOUT;
    curlCode_ = rc;
    return rc == CURLE_OK;
}

void FtpSession::tick()
{
    if (!tickHook_ || !*tickHook_ || cancelled_)
        return;
    const qint64 now = clock_.elapsed();
    if (now - lastTickMs_ < TickMs)
        return;
    lastTickMs_ = now;
    sampleWindow();
    if (!(*tickHook_)(accepted()))
        cancelled_ = true;
}

// The server's receive window bounds what it may hold unread once it has
// acknowledged everything.
void FtpSession::sampleWindow()
{
    const qint64 window = PeerReceiveWindow(dataSocket_);
    if (window >= 0)
        peerWindow_ = qMax<qint64>(peerWindow_, window);
}

// Bytes of the running upload the server has acknowledged: those written
// to the data connection less what the kernel still holds for it.
qint64 FtpSession::accepted() const
{
    qint64 done = written_;
    const qint64 pending = UnacknowledgedBytes(dataSocket_);
    if (pending > 0)
        done -= pending;
    return qBound<qint64>(0, done, uploadSize_ >= 0 ? uploadSize_ : done);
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
    multi_ = curl_multi_init();
    if (!curl_ || !multi_) {
        close();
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

bool FtpSession::quoteCommands(const QList<QByteArray>& commands)
{
    if (!curl_) {
        curlCode_ = CURLE_FAILED_INIT;
        return false;
    }
    applyCommon();
    const QByteArray url = folderUrl();
    curl_slist* list = nullptr;
    for (const QByteArray& command : commands) {
        curl_slist* longer = curl_slist_append(list, command.constData());
        if (!longer) {
            curl_slist_free_all(list);
            curlCode_ = CURLE_OUT_OF_MEMORY;
            return false;
        }
        list = longer;
    }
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
    if (!quoteCommands({"PWD"}) || replyCode_ != 257)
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
    return quoteCommands({"MKD " + name.toUtf8()});
}

bool FtpSession::remove(const QString& name)
{
    if (!beginNamed(name))
        return false;
    return quoteCommands({"DELE " + name.toUtf8()});
}

bool FtpSession::rename(const QString& from, const QString& to)
{
    if (!beginNamed(from) || !beginNamed(to))
        return false;
    // libcurl stops at the first reply of 400 or more: RNFR's 350 lets RNTO follow.
    return quoteCommands({"RNFR " + from.toUtf8(), "RNTO " + to.toUtf8()});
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
    listingRefusal_ = ListingRefusal::None;
    ListingReader reader;
    reader.entries = &found;
    reader.limit = listingLimit_;
    reader.byteLimit = listingByteLimit_;
    const QByteArray url = folderUrl();
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &FtpCallbacks::collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reader);
    bool ok = perform();
    listingRefusal_ = reader.refusal;
    // 450 is the old servers' "no files".
    if (!ok && replyCode_ == 450 && reader.bytes == 0)
        ok = true;
    // A line cut off by a failure may be a shortened name: only a listing
    // that ended well gives its unended last line.
    if (ok)
        reader.finish();
    if (entries)
        *entries = std::move(found);
    return ok;
}

namespace {

// Splits off the next run of non-blanks at or after pos; pos ends after it.
QByteArray NextField(const QByteArray& line, qsizetype& pos)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    return line.mid(start, pos - start);
}

bool AllDigits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool MonthName(const QByteArray& s)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = s.toLower();
    for (const char* m : months)
        if (lower == m)
            return true;
    return false;
}

} // namespace

bool FtpSession::ParseListLine(const QByteArray& raw, FtpEntry* entry)
{
    QByteArray line = raw;
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    if (line.isEmpty())
        return false;
    FtpEntry e;
    QByteArray name;
    qsizetype pos = 0;
    if (line[0] >= '0' && line[0] <= '9') {
        // DOS: "12-16-26  03:36PM       <DIR>          name" or "... 1234 name".
        const QByteArray date = NextField(line, pos);
        const QByteArray time = NextField(line, pos);
        const QByteArray what = NextField(line, pos);
        if (date.count('-') != 2 || !time.contains(':'))
            return false;
        if (what.toUpper() == "<DIR>")
            e.type = FtpEntry::Folder;
        else if (AllDigits(what))
            e.type = FtpEntry::File;
        else
            return false;
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        name = line.mid(pos);
    } else {
        // Unix: "drwxr-xr-x 2 owner group 4096 Dec 16 15:36 name"; the group
        // may be missing, so the date is found by its month name.
        if (line.size() < 10 || !std::strchr("-dlbcps", line[0]))
            return false;
        NextField(line, pos); // type and permissions
        bool dated = false;
        for (int field = 0; field < 6 && pos < line.size(); ++field) {
            const QByteArray f = NextField(line, pos);
            if (!MonthName(f))
                continue;
            qsizetype at = pos;
            const QByteArray day = NextField(line, at);
            const QByteArray timeOrYear = NextField(line, at);
            if (AllDigits(day) && (timeOrYear.contains(':') || AllDigits(timeOrYear))) {
                pos = at;
                dated = true;
                break;
            }
        }
        if (!dated || pos >= line.size())
            return false;
        name = line.mid(pos + 1); // one blank separates the date from the name
        e.type = line[0] == 'd' ? FtpEntry::Folder : line[0] == '-' ? FtpEntry::File : FtpEntry::Other;
        if (line[0] == 'l') {
            const qsizetype arrow = name.indexOf(" -> ");
            if (arrow >= 0)
                name.truncate(arrow);
        }
    }
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    e.name = QString::fromUtf8(name);
    if (entry)
        *entry = e;
    return true;
}

bool FtpSession::upload(const QString& localPath, const QString& remoteName, const BlockHook& hook,
                        const TickHook& tickHook)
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
    tickHook_ = &tickHook;
    written_ = 0;
    dataSocket_ = -1;
    awaitPending_ = true;
    lastTickMs_ = clock_.elapsed();
    uploadStartMs_ = lastTickMs_;
    peerWindow_ = 0;
    const QByteArray url = fileUrl(remoteName);
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &FtpCallbacks::read);
    curl_easy_setopt(curl_, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, curl_off_t(up.size));
    curl_easy_setopt(curl_, CURLOPT_UPLOAD_BUFFERSIZE, 256000L);
    const bool ok = perform();
    uploadSize_ = -1;
    tickHook_ = nullptr;
    awaitPending_ = false;
    dataSocket_ = -1;
    // Sent means: all bytes handed over and the server's final reply says stored.
    return ok && handed_ == up.size && (replyCode_ == 226 || replyCode_ == 250);
}

// After the last byte is handed over the kernel may still hold much of the
// file for a slow line or a slow server, while libcurl would wait for the
// server's reply with a fixed minute and hand control back once a second.
// Here the wait is ours, ticking: no limit while the server keeps taking
// bytes (the low-speed rule judges a stall), then the reply timeout counts
// from the last byte it accepted.
bool FtpSession::awaitServer()
{
    if (!SocketProbesWork())
        return true; // libcurl waits on its own
    long long control = -1;
    for (long long fd : sockets_) {
        if (fd != dataSocket_) {
            control = fd;
            break;
        }
    }
    sampleWindow();
    // The end of the file follows the last byte: the server replies once it
    // has read it, and the reply wakes the wait below at once.
    HalfClose(dataSocket_);
    if (control < 0)
        return true; // libcurl waits on its own
    QElapsedTimer still;
    still.start();
    qint64 last = -1;
    qint64 acceptedAt = -1;
    qint64 limitMs = 0;
    for (;;) {
        const qint64 dueIn = qBound<qint64>(1, TickMs - (clock_.elapsed() - lastTickMs_), qint64(TickMs));
        if (WaitReadable(control, int(dueIn)))
            return true; // the reply (or an error, or the close) is libcurl's to read
        const qint64 pending = UnacknowledgedBytes(dataSocket_);
        if (pending > 0) {
            // Still moving: no limit but the low-speed rule.
            if (pending != last) {
                last = pending;
                still.restart();
            } else if (still.elapsed() >= qint64(timeouts_.lowSpeedSeconds) * 1000) {
                timedOut_ = true;
                return false;
            }
        } else if (acceptedAt < 0) {
            // The server has acknowledged every byte, but may still hold up
            // to its window unread: the time it needs for that, at the pace
            // it kept, comes before the reply timeout.
            acceptedAt = clock_.elapsed();
            const qint64 tookMs = qMax<qint64>(1, acceptedAt - uploadStartMs_);
            const double bytesPerMs = double(qMax<qint64>(1, uploadSize_)) / double(tookMs);
            limitMs = qMin<qint64>(qint64(double(peerWindow_) / bytesPerMs), qint64(timeouts_.lowSpeedSeconds) * 1000)
                + timeouts_.responseMs;
        } else if (clock_.elapsed() - acceptedAt >= limitMs) {
            timedOut_ = true;
            return false;
        }
        tick();
        if (cancelled_)
            return false;
    }
}
