#pragma once
// One FTP connection on libcurl: a single easy handle reused for every
// operation, so the control connection stays open for the whole session.
// Passive mode (PASV, not EPSV), binary transfers, no proxy from the
// environment. Credentials go to libcurl as options, never into a URL, and
// no command is traced: the debug trace would show PASS.
//
// Remote names are single path parts: a name holding "/", "\", CR, LF or
// NUL, or equal to "." or "..", is refused before anything is sent.
//
// Callbacks never close anything: cancel() only sets a flag that the running
// transfer checks; the connection is closed after the transfer returns.
//
// Operations run libcurl's multi interface with the session's own wait, so
// an upload can hand control back every few milliseconds whatever the line
// does. Listings are plain LIST replies read here, line by line as they
// arrive: libcurl's wildcard matching loses its parsed entries (312 bytes
// each) on a handle that has run an earlier transfer.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

typedef void CURL;
typedef void CURLM;

struct FtpEntry {
    enum Type { File, Folder, Other };
    QString name;
    Type type = Other;
};

struct FtpTimeouts {
    int connectMs = 30000;       // TCP connect, greeting and login
    // Waiting for any single server reply; after an upload it counts from
    // the last byte the server accepted.
    int responseMs = 60000;
    int lowSpeedSeconds = 60;    // a transfer slower than lowSpeedBytes/s this long fails
    int lowSpeedBytes = 1;
};

class FtpSession {
public:
    // Called after each full 1000-byte block of an upload with the bytes of
    // the file handed over so far; false cancels the transfer.
    using BlockHook = std::function<bool(qint64 sentInFile)>;
    // Called about every TickMs for the whole upload (while libcurl waits
    // for the line, while the line carries the end of the file and while
    // the server's reply is awaited) with the bytes of the file the server
    // has accepted so far; false cancels the transfer.
    using TickHook = std::function<bool(qint64 acceptedInFile)>;
    // Called about every TickMs, outside libcurl's callbacks, while any
    // operation but an upload waits for the server (connection and login,
    // folder steps, listings); it may let window events run. false cancels
    // the operation, which then drops the connection.
    using WaitHook = std::function<bool()>;
    static constexpr int BlockSize = 1000;
    static constexpr int TickMs = 25;
    // Data that a listing receives in one piece of this size, however slowly,
    // shows a real line rather than a drip: it starts the deadline afresh.
    static constexpr qint64 ProgressBytes = 64 * 1024;

    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    void setTimeouts(const FtpTimeouts& t) { timeouts_ = t; }
    FtpTimeouts timeouts() const { return timeouts_; }
    // Safe to call from the hook itself: a running operation keeps the one it began with.
    void setWaitHook(WaitHook hook) { waitHook_ = std::move(hook); }

    // Connects and logs in. host may be "name:port" or "[v6]:port";
    // defaultPort applies when it names none. Any earlier connection is
    // closed first.
    bool connect(const QString& host, quint16 defaultPort, const QString& user,
                 const QString& password);
    bool isConnected() const { return connected_; }
    // Closes the control connection (QUIT when it is still alive).
    void close();

    bool changeDir(const QString& name);
    // The server's idea of the current folder (PWD).
    bool currentDir(QString* path);
    bool makeDir(const QString& name);
    // Entries of the current folder; an empty folder is an empty list, a
    // listing that fails is false and keeps the entries that came before.
    bool list(QList<FtpEntry>* entries);
    // Stores localPath as remoteName in the current folder. True only when
    // every byte went out and the server confirmed the file (226/250).
    bool upload(const QString& localPath, const QString& remoteName, const BlockHook& hook = {},
                const TickHook& tick = {});
    bool remove(const QString& name);
    // Renames a file of the current folder (RNFR, RNTO); true once the
    // server has confirmed the new name.
    bool rename(const QString& from, const QString& to);

    // The most entries and bytes a listing may hold, and its longest line.
    // Real order folders stay far below them (a million orders are about
    // 50 MB); a server that sends more is broken or hostile, and the listing
    // fails with listingTooLong() (the entries up to it are kept).
    static constexpr qsizetype MaxListingEntries = 5'000'000;
    static constexpr qint64 MaxListingBytes = qint64(256) << 20;
    static constexpr qsizetype MaxListingLineBytes = 64 << 10;
    void setListingLimit(qsizetype entries) { listingLimit_ = entries; }
    qsizetype listingLimit() const { return listingLimit_; }
    void setListingByteLimit(qint64 bytes) { listingByteLimit_ = bytes; }
    qint64 listingByteLimit() const { return listingByteLimit_; }
    // Why the last listing was refused.
    enum class ListingRefusal { None, Entries, Bytes, LineLength };
    ListingRefusal listingRefusal() const { return listingRefusal_; }
    bool listingTooLong() const { return listingRefusal_ != ListingRefusal::None; }

    // Safe to call from a hook: the running transfer stops at its next block.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // True while libcurl runs an operation (a hook is on the stack).
    bool busy() const { return busy_; }

    // Outcome of the last operation.
    int curlCode() const { return curlCode_; }
    int replyCode() const { return replyCode_; }        // last final reply, 0 when none
    QByteArray lastReply() const { return lastReply_; } // its text as sent, lines joined by CR LF
    bool nameRefused() const { return nameRefused_; }
    bool localFileError() const { return localError_; }
    qint64 bytesHanded() const { return handed_; }      // of the last upload
    QString path() const;                               // current folder, relative to the login folder

    static bool SafeName(const QString& name);
    // One line of a LIST reply (Unix "ls -l" or DOS form); false for lines
    // that name no entry (totals, blanks, "." and "..").
    static bool ParseListLine(const QByteArray& line, FtpEntry* entry);

private:
    friend struct FtpCallbacks;
    bool begin();
    bool beginNamed(const QString& name);
    void applyCommon();
    bool perform();
    QByteArray folderUrl() const;
    QByteArray fileUrl(const QString& name) const;
    bool quoteCommands(const QList<QByteArray>& commands);
    bool awaitServer();
    void tick();
    qint64 accepted() const;
    void sampleWindow();
    void onHeaderLine(const QByteArray& line);

    CURL* curl_ = nullptr;
    CURLM* multi_ = nullptr;   // owns the connection between operations
    FtpTimeouts timeouts_;
    WaitHook waitHook_;
    QByteArray base_;        // "ftp://host:port/"
    QByteArray user_;
    QByteArray password_;
    QStringList dirs_;       // current folder below the login folder
    bool connected_ = false;
    bool busy_ = false;
    bool cancelled_ = false;
    bool nameRefused_ = false;
    bool localError_ = false;
    int curlCode_ = 0;
    int replyCode_ = 0;
    QByteArray lastReply_;
    QByteArray pendingReply_; // lines of a multi-line reply not yet finished
    qint64 handed_ = 0;
    qsizetype listingLimit_ = MaxListingEntries;
    qint64 listingByteLimit_ = MaxListingBytes;
    ListingRefusal listingRefusal_ = ListingRefusal::None;
    bool timedOut_ = false;
    // Sockets libcurl has open, oldest first: the control connection, then
    // an upload's data connection.
    QList<long long> sockets_;
    // The newest connection until it is first seen writable (connected).
    long long connecting_ = -1;
    // Upload in progress: its size, tick hook, bytes written to the data
    // connection, its socket, and whether the end-of-file wait is to come.
    qint64 uploadSize_ = -1;
    const TickHook* tickHook_ = nullptr;
    qint64 written_ = 0;
    long long dataSocket_ = -1;
    bool awaitPending_ = false;
    QElapsedTimer clock_;
    qint64 lastTickMs_ = 0;
    qint64 uploadStartMs_ = 0;
    qint64 peerWindow_ = 0;  // largest receive window the server offered this upload
    char errorBuffer_[256] = {};
};
