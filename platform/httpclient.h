#pragma once
// The program's one HTTP client: a synchronous GET of http and https
// addresses through libcurl, certificates verified, connect and low-speed
// time-outs and an overall deadline, a status outside 2xx reported as a
// failure. A redirect is followed only to the scheme, host and port of the
// address asked for (every request goes to the lab's service); one to
// anywhere else fails without a connection there. While it waits it hands
// control back to the caller's wait hook, which keeps the window live and
// may cancel the request. Callers reach it through HttpGet(); tests of
// callers swap the transport with SetHttpTransport(). Nothing here logs a
// URL, a query or a reply.

#include <QByteArray>
#include <QString>

#include <functional>

struct HttpReply {
    bool ok = false;   // transfer complete and status 2xx
    long status = 0;   // HTTP status, 0 when no reply came
    QByteArray body;   // kept also for an error status
    QString error;     // why ok is false; empty when ok
    bool cancelled = false; // the wait hook gave the request up
};

struct HttpOptions {
    // Named proxy, used only when proxyHost is not empty. Without one the
    // request goes direct: proxy variables of the environment are ignored,
    // so the proxy dialog is the one place that decides.
    QString proxyHost;
    int proxyPort = 0;

    long connectTimeoutMs = 15000;
    // The transfer is given up when it stays below lowSpeedBytes per second
    // for lowSpeedSeconds (a silent server included). The same time counts
    // from the moment the connection is made as the request's deadline: a
    // server that drips just fast enough for the low-speed rule ends when a
    // silent one does.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    // Outside replies are bounded: a body larger than maxBytes, or a request
    // still running after maxSeconds, is a failure. The program's replies
    // are a few hundred kilobytes at most.
    qint64 maxBytes = 16 * 1024 * 1024;
    long maxSeconds = 300;

    // Called on the calling thread at least every WaitIntervalMs while the
    // request runs, never from inside libcurl. It may let window events run
    // (widgets it reaches are held by QPointer); false cancels the request,
    // which then ends at once with `cancelled` set.
    std::function<bool()> wait;
    static constexpr int WaitIntervalMs = 25;
};

// The seam behind HttpGet.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpReply get(const QString& url, const HttpOptions& opts) = 0;
};

// The libcurl transport that HttpGet uses unless a test sets another.
HttpTransport& CurlHttpTransport();
// nullptr restores the libcurl transport. The caller keeps ownership.
void SetHttpTransport(HttpTransport* transport);

HttpReply HttpGet(const QString& url, const HttpOptions& opts = {});

// Percent-encodes bytes for a query value: letters, digits and "-._~" stay,
// everything else (space included) becomes %XX. Callers pass the
// Windows-1250 bytes of the value.
QString EncodeQueryBytes(const QByteArray& bytes);
