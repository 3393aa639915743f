/*
 * Keeps one process-wide FTP state: the current FtpSession, sessions retired while a transfer
 * still ran in them, proxy and limit settings copied into each new session, and the last error
 * code and server response. Each public call first frees retired sessions that have gone idle,
 * refuses without a logged-in connection, runs one FtpSession operation and hands its outcome to
 * Record. Record stores the reply and, on failure, maps the session's state to a Windows Internet
 * error code and logs it. OpenInternetSession must run before FtpLogin, and FtpLogin before
 * folder, listing and transfer calls.
 */
#include "ftplayer.h"

#include "codepage1250.h"

#include "globals.h"
#include "seams.h"

#include <QFile>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <vector>

// Set to binary and passive by OpenInternetSession and back to 0 by ResetFtpLayer.
int32_t FtpTransferType = 0;
int32_t FtpConnectFlags = 0;

namespace {

struct LayerState {
    std::unique_ptr<FtpSession> session; // hInternet; logged in = hConnect
    // Sessions replaced while a transfer still ran inside them; freed once idle.
    std::vector<std::unique_ptr<FtpSession>> retired;
    // Set when FtpCloseConnection arrives during a transfer; FtpIsConnected then reports false,
    // and FtpSendFile closes the session once the upload returns.
    bool closePending = false;
    bool useProxy = false;
    QString proxyName;
    quint16 proxyPort = 21;
    FtpTimeouts timeouts;
    // Copied into each session made by OpenInternetSession; later changes do not reach the current
    // session.
    qsizetype listingEntries = FtpSession::MaxListingEntries;
    qint64 listingBytes = FtpSession::MaxListingBytes;
    FtpSession::WaitHook waitHook;
    // 0 after a successful call, otherwise an InternetError value.
    int32_t lastError = 0;
    QByteArray lastResponse;
    // Every form in which a server could repeat the password, longest first;
    // only to keep it out of the log.
    QList<QByteArray> passwordForms;
};

// A function-local static is built on first use, so it does not depend on the order in which other
// files' globals are initialised.
LayerState& S()
{
    static LayerState s;
    return s;
}

// A retired session is freed only once busy() is false, so a session whose upload call has not yet
// returned is never destroyed beneath it.
void FreeRetired()
{
    auto& r = S().retired;
    for (auto it = r.begin(); it != r.end();) {
        if (!(*it)->busy())
            it = r.erase(it);
        else
            ++it;
    }
}

// A busy session may still be running an upload further up the stack (a hook called in here), so
// it is cancelled and parked in retired rather than destroyed. closePending is cleared because it
// belonged to the dropped session.
void DropSession()
{
    auto& s = S();
    if (s.session && s.session->busy()) {
        s.session->cancel();
        s.retired.push_back(std::move(s.session));
    }
    s.session.reset();
    s.closePending = false;
}

// The session's own flags are checked before the libcurl code, so a cancel maps to ErrCancelled
// whatever code libcurl gave. Unlisted codes fall back on the FTP reply: a reply of 550 gives
// ErrExtendedError (12003), and no reply or one below 400 gives ErrConnectionAborted (12030).
int32_t MapError(const FtpSession& f)
{
    if (f.nameRefused())
        return ErrInvalidName;
    if (f.localFileError())
        return ErrReadFault;
    if (f.cancelled())
        return ErrCancelled;
    switch (f.curlCode()) {
    case CURLE_OK:
        return ErrExtendedError; // performed, but the server did not confirm
    case CURLE_COULDNT_RESOLVE_HOST:
        return ErrNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return ErrCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return ErrTimeout;
    case CURLE_LOGIN_DENIED:
        return ErrIncorrectPassword;
    case CURLE_ABORTED_BY_CALLBACK:
        return ErrCancelled;
    case CURLE_URL_MALFORMAT:
        return ErrInvalidUrl;
    case CURLE_OUT_OF_MEMORY:
        return ErrNotEnoughMemory;
    case CURLE_FAILED_INIT:
        return ErrInvalidHandle;
    default:
        break;
    }
    return f.replyCode() >= 400 ? ErrExtendedError : ErrConnectionAborted;
}

// Unlisted codes give an empty message.
QString Describe(int32_t code)
{
    switch (code) {
    case ErrFileNotFound: return QStringLiteral("The file was not found.");
    case ErrInvalidHandle: return QStringLiteral("The connection is not open.");
    case ErrNotEnoughMemory: return QStringLiteral("Not enough memory.");
    case ErrNoMoreFiles: return QStringLiteral("No more files.");
    case ErrReadFault: return QStringLiteral("The local file could not be read.");
    case ErrInvalidName: return QStringLiteral("The name is not allowed.");
    case ErrTimeout: return QStringLiteral("The operation timed out.");
    case ErrExtendedError: return QStringLiteral("The server returned an error.");
    case ErrInternalError: return QStringLiteral("An internal error occurred.");
    case ErrInvalidUrl: return QStringLiteral("The server address is not valid.");
    case ErrNameNotResolved: return QStringLiteral("The server name could not be resolved.");
    case ErrIncorrectPassword: return QStringLiteral("The server refused the login.");
    case ErrCancelled: return QStringLiteral("The operation was cancelled.");
    case ErrCannotConnect: return QStringLiteral("No connection to the server could be made.");
    case ErrConnectionAborted: return QStringLiteral("The connection to the server was broken.");
    default: return QString();
    }
}

// Our own texts are plain ASCII; anything else becomes "?".
QByteArray Ascii(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s)
        out += (c.unicode() >= 0x20 && c.unicode() < 0x7F) ? char(c.unicode()) : '?';
    return out;
}

// Only spaces are trimmed, not tabs: "  a b " gives "a b".
QByteArray TrimBlanks(const QByteArray& s)
{
    int b = 0;
    int e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.mid(b, e - b);
}

// The password as sent (Windows-1250), in UTF-8, in Latin-1, and the sent
// bytes read as Latin-1 and echoed in UTF-8: a server may repeat it in any.
QList<QByteArray> PasswordForms(const QString& password)
{
    const QByteArray sent = ToCp1250(password);
    QList<QByteArray> forms;
    // Empty and duplicate forms are skipped, so a password in plain ASCII yields one form, as all
    // four encodings are then the same bytes.
    for (const QByteArray& form : {sent, password.toUtf8(), password.toLatin1(), QString::fromLatin1(sent).toUtf8()})
        if (!form.isEmpty() && !forms.contains(form))
            forms.append(form);
    // A longer form may hold a shorter one: it goes first, whole.
    std::stable_sort(forms.begin(), forms.end(), [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    return forms;
}

// The server's response as sent, kept on one line and without the password.
QByteArray ResponseForLog(QByteArray r)
{
    // CRLF goes first, so it becomes one blank rather than two; lone CR, LF and NUL follow.
    r.replace("\r\n", " ");
    r.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
    // Forms are replaced longest first, so a UTF-8 form that contains the Windows-1250 form is
    // masked whole rather than leaving a fragment; the mask has a fixed length.
    for (const QByteArray& form : S().passwordForms)
        r.replace(form, "******");
    return r;
}

// The reply is stored even on success, so FtpLastResponse always describes the latest recorded
// call. lastError is set before logging because LogInternetError appends lastResponse for
// ErrExtendedError. Returns ok, so callers can return Record directly.
bool Record(FtpSession& f, bool ok, const char* context)
{
    auto& s = S();
    s.lastResponse = f.lastReply();
    if (ok) {
        s.lastError = 0;
        return true;
    }
    s.lastError = MapError(f);
    LogInternetError(s.lastError, QString::fromLatin1(context));
    return false;
}

// Clears lastResponse so that an earlier call's reply is not written into this log line.
bool NotConnected(const char* context)
{
    auto& s = S();
    s.lastError = ErrInvalidHandle;
    s.lastResponse.clear();
    LogInternetError(s.lastError, QString::fromLatin1(context));
    return false;
}

// Entries received before a failure are still filtered by type and sorted into list. On success
// lastError is reset to 0 before the current-folder query, which can only change the recorded
// error and the log.
bool ListTyped(QStringList& list, FtpEntry::Type want)
{
    list.clear();
    FreeRetired();
    if (!FtpIsConnected())
        return NotConnected("FtpFindFirstFile");
    FtpSession& f = *S().session;
    QList<FtpEntry> entries;
    const bool ok = f.list(&entries);
    for (const FtpEntry& e : entries) {
        if (e.type == want)
            list.append(e.name);
    }
    list.sort(Qt::CaseInsensitive);
    // The search started once an entry came; a failure after that is one
    // of fetching the next.
    const char* context = entries.isEmpty() ? "FtpFindFirstFile" : "InternetFindNextFile";
    // A listing stopped at a bound is logged as ErrNotEnoughMemory (8) with the exceeded bound in
    // place of the code's text, and without any server response.
    if (!ok && f.listingTooLong()) {
        auto& s = S();
        s.lastResponse.clear();
        s.lastError = ErrNotEnoughMemory;
        QString why;
        switch (f.listingRefusal()) {
        case FtpSession::ListingRefusal::LineLength:
            why = QStringLiteral("A line of the listing is longer than %1 bytes.").arg(FtpSession::MaxListingLineBytes);
            break;
        case FtpSession::ListingRefusal::Bytes:
            why = QStringLiteral("The listing is larger than %1 bytes.").arg(f.listingByteLimit());
            break;
        default:
            why = QStringLiteral("The listing holds more than %1 entries.").arg(f.listingLimit());
        }
        LogInternetError(s.lastError, QString::fromLatin1(context), why);
        return false;
    }
    if (!ok)
        return Record(f, false, context);
    Record(f, true, "");
    if (entries.isEmpty())
        return true; // an empty folder: nothing more to check, nothing logged
    QString current;
    Record(f, f.currentDir(&current), "FtpGetCurrentDirectory"); // logged only; the listing stands
    return true;
}

} // namespace

// Any earlier session is dropped, or retired if busy, and a fresh one made carrying the stored
// timeouts, listing limits and wait hook. A proxy with a blank name fails as ErrInvalidUrl and
// leaves no session, so a following FtpLogin fails with ErrInvalidHandle.
bool OpenInternetSession()
{
    auto& s = S();
    FreeRetired();
    DropSession();
    FtpTransferType = FTP_TRANSFER_TYPE_BINARY;
    FtpConnectFlags = INTERNET_FLAG_PASSIVE;
    s.useProxy = UseProxy != 0;
    s.proxyName = ProxyName.trimmed();
    // The port is 16 bits wide; read as unsigned so ports above 32767 work.
    s.proxyPort = quint16(ProxyFTPPort) ? quint16(ProxyFTPPort) : quint16(21);
    s.session = std::make_unique<FtpSession>();
    s.session->setTimeouts(s.timeouts);
    s.session->setListingLimit(s.listingEntries);
    s.session->setListingByteLimit(s.listingBytes);
    s.session->setWaitHook(s.waitHook);
    s.lastResponse.clear();
    if (s.useProxy && s.proxyName.isEmpty()) {
        s.session.reset();
        s.lastError = ErrInvalidUrl;
        LogInternetError(s.lastError, QStringLiteral("InternetOpen"));
        return false;
    }
    s.lastError = 0;
    return true;
}

bool FtpLogin(const QString& server, const QString& user, const QString& password)
{
    auto& s = S();
    FreeRetired();
    if (!s.session)
        return NotConnected("InternetConnect");
    // A session still inside a transfer cannot be reused, so it is retired and the login fails.
    if (s.session->busy()) {
        DropSession();
        return NotConnected("InternetConnect");
    }
    s.session->close();
    s.closePending = false;
    // Timeouts are applied again here because SetFtpTimeouts skips a busy session.
    s.session->setTimeouts(s.timeouts);
    // The forms are built before connecting, so a failed login's logged response is already
    // scrubbed.
    s.passwordForms = PasswordForms(password);
    bool ok;
    if (s.useProxy) {
        // The proxy learns the real server from the user name.
        ok = s.session->connect(s.proxyName, s.proxyPort, user + u'@' + server, password);
    } else {
        // Without a proxy the port is always 21.
        ok = s.session->connect(server, 21, user, password);
    }
    return Record(*s.session, ok, "InternetConnect");
}

// The folder, delete and rename calls share one shape: free idle retired sessions, refuse without
// a logged-in connection, then record the session's result under the name the log uses.
bool FtpChangeDir(const QString& folder)
{
    FreeRetired();
    if (!FtpIsConnected())
        return NotConnected("FtpSetCurrentDirectory");
    FtpSession& f = *S().session;
    return Record(f, f.changeDir(folder), "FtpSetCurrentDirectory");
}

bool FtpMakeDir(const QString& folder)
{
    FreeRetired();
    if (!FtpIsConnected())
        return NotConnected("FtpCreateDirectory");
    FtpSession& f = *S().session;
    return Record(f, f.makeDir(folder), "FtpCreateDirectory");
}

bool FtpDeleteFile(const QString& name)
{
    FreeRetired();
    if (!FtpIsConnected())
        return NotConnected("FtpDeleteFile");
    FtpSession& f = *S().session;
    return Record(f, f.remove(name), "FtpDeleteFile");
}

bool FtpRenameFile(const QString& from, const QString& to)
{
    FreeRetired();
    if (!FtpIsConnected())
        return NotConnected("FtpRenameFile");
    FtpSession& f = *S().session;
    return Record(f, f.rename(from, to), "FtpRenameFile");
}

bool ListRemoteFiles(QStringList& list)
{
    return ListTyped(list, FtpEntry::File);
}

bool ListRemoteFolders(QStringList& list)
{
    return ListTyped(list, FtpEntry::Folder);
}

bool FtpSendFile(const QString& localPath, const QString& remoteName,
                 const FtpSession::BlockHook& afterBlock, const FtpSession::TickHook& tick)
{
    auto& s = S();
    FreeRetired();
    if (!FtpIsConnected())
        return NotConnected("FtpOpenFile");
    // The pointer is kept because a hook run during the upload may call OpenInternetSession, which
    // replaces and retires this session.
    FtpSession* f = s.session.get();
    const bool ok = f->upload(localPath, remoteName, afterBlock, tick);
    if (s.session.get() != f) {
        // A new session replaced this one while the transfer ran.
        FreeRetired();
        // The result then belongs to a session no longer current: a success stands, and anything
        // else is reported as a cancel without the old session's reply.
        if (ok)
            return true;
        s.lastError = ErrCancelled;
        s.lastResponse.clear();
        LogInternetError(s.lastError, QStringLiteral("InternetWriteFile"));
        return false;
    }
    // No bytes handed over logs "FtpOpenFile"; some bytes logs "InternetWriteFile".
    const bool result = Record(*f, ok, f->bytesHanded() == 0 ? "FtpOpenFile" : "InternetWriteFile");
    // A close requested from a hook is carried out only here, after Record, so the recorded
    // failure is that of the stopped transfer.
    if (s.closePending) {
        s.closePending = false;
        f->close();
    }
    return result;
}

bool FtpIsConnected()
{
    const auto& s = S();
    // closePending makes the connection count as closed as soon as a close is requested, while the
    // transfer is still winding down.
    return s.session && s.session->isConnected() && !s.closePending;
}

void FtpCloseConnection()
{
    auto& s = S();
    if (!s.session)
        return;
    if (s.session->busy()) {
        s.session->cancel();
        s.closePending = true;
        return;
    }
    s.session->close();
    s.closePending = false;
}

int32_t FtpLastError()
{
    return S().lastError;
}

QByteArray FtpLastResponse()
{
    return S().lastResponse;
}

void SetFtpTimeouts(const FtpTimeouts& t)
{
    S().timeouts = t;
    // A busy session keeps its old timeouts until the next FtpLogin applies the stored ones.
    if (S().session && !S().session->busy())
        S().session->setTimeouts(t);
}

void SetFtpListingLimits(qsizetype entries, qint64 bytes)
{
    S().listingEntries = entries;
    S().listingBytes = bytes;
}

void SetFtpWaitHook(const FtpSession::WaitHook& hook)
{
    S().waitHook = hook;
    if (S().session)
        S().session->setWaitHook(hook);
}

// A busy session ends up in retired and stays there until it is idle and a later call frees it.
void ResetFtpLayer()
{
    auto& s = S();
    DropSession();
    FreeRetired();
    s.useProxy = false;
    s.proxyName.clear();
    s.proxyPort = 21;
    s.timeouts = FtpTimeouts();
    s.listingEntries = FtpSession::MaxListingEntries;
    s.listingBytes = FtpSession::MaxListingBytes;
    s.waitHook = nullptr;
    s.lastError = 0;
    s.lastResponse.clear();
    s.passwordForms.clear();
    FtpTransferType = 0;
    FtpConnectFlags = 0;
}

void LogInternetError(int32_t code, const QString& context, const QString& description)
{
    // Example: code 12029 with context "InternetConnect" yields "<time>: InternetConnect error
    // code: 12029 Message: No connection to the server could be made." With an empty context,
    // TrimBlanks removes the leading space.
    QByteArray body = Ascii(context) + " error code: " + QByteArray::number(code) + " Message: "
        + Ascii(description.isEmpty() ? Describe(code) : description);
    // Only ErrExtendedError carries the server's reply, scrubbed of the password and kept on one
    // line.
    if (code == ErrExtendedError)
        body += " (" + ResponseForLog(S().lastResponse) + ")";
    const QByteArray line = Ascii(seams().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        + ": " + TrimBlanks(body) + "\r\n";
    // A log that cannot be written changes nothing, but a line cut short by
    // a full disk is taken back so the log stays whole lines.
    QFile log(AppPath + QStringLiteral("Inet.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const qint64 before = log.size();
    if (log.write(line) != line.size())
        log.resize(before);
}
