#pragma once
// Starts the local lab web service (tools/lab/webservice.py) on a free port
// of 127.0.0.1 for one test and stops it again on destruction. It serves the
// splash and banner the build drew for the lab (build/resources/lab).

#include "httpclient.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class FtpTestServer;

class LocalLab {
public:
    // extraArgs go to the web service as they are (e.g. "--empty-settings",
    // "--status", "500", "--ftp-port", "2121").
    explicit LocalLab(const QStringList& extraArgs = {});
    ~LocalLab();
    LocalLab(const LocalLab&) = delete;
    LocalLab& operator=(const LocalLab&) = delete;

    bool isRunning() const { return port_ > 0; }
    int port() const { return port_; }
    QString baseAddress() const;  // "http://127.0.0.1:<port>/"
    QString dataDir() const;      // pictures in splash/, notices.txt
    QStringList logLines() const; // one line per request received
    QString errorText() const { return error_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// The web service's arguments that hand out the FTP test server's port and
// login, without the splash and banner pictures.
QStringList LabArgsFor(const FtpTestServer& srv);

// A server that accepts connections on 127.0.0.1 and never answers (a small
// Python socket script). connectionsSeen() counts the accepted connections.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    // Waits up to waitMs for further connections, then gives the count so far.
    int connectionsSeen(int waitMs = 200);

private:
    QProcess process_;
    QByteArray out_;
    int port_ = 0;
};

// Hands every request to libcurl, but the lab's pictures (labBase + "splash/")
// are asked of pictureBase; keeps the replies.
class PicturesElsewhere : public HttpTransport {
public:
    QString labBase, pictureBase;
    QList<HttpReply> replies;
    HttpReply get(const QString& url, const HttpOptions& opts) override;
};

// A port of 127.0.0.1 on which nothing listens (bound once, then closed).
int ClosedPort();
