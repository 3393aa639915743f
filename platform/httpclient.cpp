/*
 * Fetches an http or https address with libcurl and turns the outcome into an HttpReply. get()
 * checks the scheme, then calls FetchOnce for the address and for each redirect that keeps the
 * first address's scheme, host and port. Each call gets what is left of one maxSeconds budget.
 * FetchOnce drives one easy handle through a multi handle, so the caller's wait hook and the
 * after-connection deadline are checked between libcurl's calls. HttpGet sends each call to the
 * transport set with SetHttpTransport, or to the libcurl one when none is set.
 */
#include "httpclient.h"

#include <QElapsedTimer>

#include <curl/curl.h>

namespace {

// Without a wait hook the loop only has the deadline to watch.
constexpr qint64 kIdlePollMs = 250;

bool AllowedScheme(const QString& url)
{
    const int colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString scheme = url.left(colon).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

struct BodySink {
    QByteArray* body;
    qint64 maxBytes;
    bool tooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    // Compares the chunk with the room left rather than adding to the size. With maxBytes 100 and
    // 90 bytes kept, a 20-byte chunk sets tooLarge and none of it is appended, so the body never
    // grows past maxBytes.
    if (qint64(n) > sink->maxBytes - sink->body->size()) {
        sink->tooLarge = true;
        return 0; // libcurl stops with a write error
    }
    sink->body->append(data, static_cast<qsizetype>(n));
    return n;
}

// Owns the easy and multi handles, so a wait hook that throws leaks nothing.
struct CurlHandles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    bool added = false;
    // The easy handle leaves the multi handle before the multi handle is cleaned up, and is
    // cleaned up last; `added` records whether it ever joined.
    ~CurlHandles()
    {
        if (added)
            curl_multi_remove_handle(multi, easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

class CurlTransport : public HttpTransport {
public:
    HttpReply get(const QString& url, const HttpOptions& opts) override;
};

// Set by SetHttpTransport; while it is null, HttpGet uses the libcurl transport.
HttpTransport* g_transport = nullptr;

// The first request plus five followed redirects makes six fetches at most; a sixth redirect
// fails.
constexpr int MaxRedirects = 5;

// "scheme://host:port" of an address as libcurl reads it (the default port
// filled in); empty when it has none.
QByteArray Origin(const QByteArray& url)
{
    CURLU* u = curl_url();
    if (!u)
        return {};
    QByteArray out;
    if (curl_url_set(u, CURLUPART_URL, url.constData(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
            && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK
            && curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            out = QByteArray(scheme).toLower() + "://" + QByteArray(host).toLower() + ':' + QByteArray(port);
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(u);
    return out;
}

// One request without following a redirect; *location is the address a 3xx
// reply sends it on to, resolved against url.
HttpReply FetchOnce(const QByteArray& urlBytes, const HttpOptions& opts, qint64 msLeft, QByteArray* location)
{
    HttpReply reply;
    // Cleared first so that every early return leaves it empty, which get() reads as nothing to
    // follow.
    location->clear();
    // As a function-local static, libcurl's global set-up runs once, on the first request, and
    // every later request reuses its result.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    CurlHandles h;
    if (globalInit != CURLE_OK || !h.easy || !h.multi) {
        reply.error = QStringLiteral("The HTTP client could not be initialised.");
        return reply;
    }

    const QByteArray proxyHost = opts.proxyHost.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* e = h.easy;
    curl_easy_setopt(e, CURLOPT_URL, urlBytes.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Redirects are judged by the caller, who follows only those that stay with the server.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, opts.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, opts.lowSpeedBytes);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, opts.lowSpeedSeconds);
    // msLeft is what remains of maxSeconds after earlier hops. It is raised to at least 1 ms
    // because 0 would switch libcurl's time-out off, so a spent budget such as -40 ms still ends
    // the request at once. A maxSeconds of 0 or less sets no overall time-out.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, opts.maxSeconds > 0 ? long(qMax<qint64>(1, msLeft)) : 0L);
    // Refused at once when the announced length is too large.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(opts.maxBytes));
    if (!proxyHost.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(e, CURLOPT_PROXYPORT, long(opts.proxyPort));
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
    } else {
        // An empty proxy keeps http_proxy/https_proxy/all_proxy out.
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Lumora");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AppendBody);
    // A negative maxBytes becomes 0, and then any body at all counts as too large.
    BodySink sink{&reply.body, qMax<qint64>(0, opts.maxBytes)};
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);

    if (curl_multi_add_handle(h.multi, e) != CURLM_OK) {
        reply.error = QStringLiteral("The HTTP client could not be initialised.");
        return reply;
    }
    h.added = true;

    // The multi loop, rather than curl_easy_perform, comes back at least
    // every WaitIntervalMs: the caller's wait hook runs between libcurl's
    // calls, and the deadline is checked whatever the server does.
    QElapsedTimer clock;
    clock.start();
    qint64 lastWait = 0;
    // Connection time in ms from the transfer's start, -1 until libcurl reports it; the deadline
    // counts from here, so a slow connect does not use it up.
    qint64 connectedAt = -1;
    // With lowSpeedSeconds 30, the loop gives up 30000 ms after the connection, however fast data
    // arrives; a value of 0 or less turns this check off.
    const qint64 deadlineMs = qint64(opts.lowSpeedSeconds) * 1000;
    bool cancelled = false;
    bool overdue = false;
    int running = 1;
    CURLMcode mc = CURLM_OK;
    for (;;) {
        mc = curl_multi_perform(h.multi, &running);
        if (mc != CURLM_OK || running == 0)
            break;
        if (connectedAt < 0) {
            curl_off_t connectUs = 0;
            if (curl_easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connectUs) == CURLE_OK && connectUs > 0)
                connectedAt = qint64(connectUs / 1000);
        }
        if (deadlineMs > 0 && connectedAt >= 0 && clock.elapsed() - connectedAt >= deadlineMs) {
            overdue = true;
            break;
        }
        // With a hook, the poll lasts until the hook is next due: 10 ms after its last call that
        // is 25 - 10 = 15 ms. The bound below keeps the poll between 1 ms and kIdlePollMs.
        const qint64 dueIn = opts.wait ? qint64(HttpOptions::WaitIntervalMs) - (clock.elapsed() - lastWait) : kIdlePollMs;
        mc = curl_multi_poll(h.multi, nullptr, 0, int(qBound<qint64>(1, dueIn, kIdlePollMs)), nullptr);
        if (mc != CURLM_OK)
            break;
        if (opts.wait && clock.elapsed() - lastWait >= HttpOptions::WaitIntervalMs) {
            if (!opts.wait()) {
                cancelled = true;
                break;
            }
            lastWait = clock.elapsed();
        }
    }
    if (cancelled || overdue) {
        // The handles' clean-up drops the connection at once.
        reply.cancelled = cancelled;
        reply.error = cancelled ? QStringLiteral("The request was cancelled.")
                                : QStringLiteral("No complete reply within %1 s of the connection.").arg(opts.lowSpeedSeconds);
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply.status);
        reply.body.clear();
        return reply;
    }
    if (mc != CURLM_OK) {
        reply.error = QString::fromUtf8(curl_multi_strerror(mc));
        return reply;
    }

    // Stays CURLE_GOT_NOTHING when no done message for this handle is queued, so that case is
    // reported as a failure.
    CURLcode result = CURLE_GOT_NOTHING;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(h.multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e)
            result = msg->data.result;
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply.status);
    if (result != CURLE_OK) {
        reply.body.clear(); // a cut-off body is no reply
        // tooLarge comes from AppendBody refusing a chunk; CURLE_FILESIZE_EXCEEDED comes from the
        // length the server announced.
        if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            reply.error = QStringLiteral("The reply is larger than %1 bytes.").arg(opts.maxBytes);
        else
            reply.error = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                         : QString::fromUtf8(curl_easy_strerror(result));
        return reply;
    }
    // With following off, CURLINFO_REDIRECT_URL gives the Location target resolved against the
    // request's address. A 3xx reply still falls through to the status error below, which get()
    // keeps or replaces.
    if (reply.status >= 300 && reply.status <= 399) {
        char* to = nullptr;
        if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &to) == CURLE_OK && to)
            *location = QByteArray(to);
    }
    if (reply.status < 200 || reply.status > 299) {
        reply.error = QStringLiteral("HTTP status %1").arg(reply.status);
        return reply;
    }
    reply.ok = true;
    return reply;
}

} // namespace

HttpReply CurlTransport::get(const QString& url, const HttpOptions& opts)
{
    // Refused here, before libcurl sees the address; CURLOPT_PROTOCOLS_STR
    // is the second fence.
    if (!AllowedScheme(url)) {
        HttpReply reply;
        reply.error = QStringLiteral("Only http and https addresses are allowed.");
        return reply;
    }
    const QByteArray first = url.toUtf8();
    // Every redirect is compared with the first address's origin, never with the previous hop's.
    const QByteArray origin = Origin(first);
    QElapsedTimer clock;
    clock.start();
    QByteArray next = first;
    for (int hop = 0;; ++hop) {
        QByteArray location;
        // All hops share one maxSeconds budget measured from here, rather than each getting it
        // anew.
        HttpReply reply = FetchOnce(next, opts, qint64(opts.maxSeconds) * 1000 - clock.elapsed(), &location);
        // No location means a reply other than 3xx, a 3xx without a target, or a failed fetch;
        // each is returned as it is.
        if (location.isEmpty())
            return reply;
        // Whoever answers for the service over plain HTTP could send the
        // program anywhere: only its own scheme, host and port are followed.
        reply.body.clear();
        // When Origin() cannot read an address, the redirect is refused as well, so two empty
        // origins never count as a match.
        if (origin.isEmpty() || Origin(location) != origin) {
            reply.error = QStringLiteral("The reply sends the request to another server.");
            return reply;
        }
        if (hop == MaxRedirects) {
            reply.error = QStringLiteral("Too many redirects.");
            return reply;
        }
        next = location;
    }
}

HttpTransport& CurlHttpTransport()
{
    static CurlTransport transport;
    return transport;
}

void SetHttpTransport(HttpTransport* transport) { g_transport = transport; }

HttpReply HttpGet(const QString& url, const HttpOptions& opts)
{
    HttpTransport& transport = g_transport ? *g_transport : CurlHttpTransport();
    return transport.get(url, opts);
}

QString EncodeQueryBytes(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Each byte outside letters, digits and "-._~" becomes % and two upper-case hex digits. A
        // space (0x20) gives "%20"; byte 0xE9 gives "%E9", because the high nibble 14 picks 'E'
        // and the low nibble 9 picks '9'.
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
            || b == '-' || b == '.' || b == '_' || b == '~';
        if (plain) {
            out += QLatin1Char(static_cast<char>(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}
