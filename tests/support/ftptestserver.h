#pragma once
// Starts the local lab's FTP server (tools/lab/ftpserver.py) on 127.0.0.1
// with a free port and a temporary root, for one test. Stops it on
// destruction.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class FtpTestServer {
public:
    // extraArgs: fault switches such as {"--drop-after", "5000"}.
    explicit FtpTestServer(const QStringList& extraArgs = {}, const QString& user = QStringLiteral("lab"),
                           const QString& password = QStringLiteral("s3cret-Pw"));
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool isRunning() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString host() const; // "127.0.0.1:<port>"
    QString root() const;  // ends in "/"
    QString user() const { return user_; }
    QString password() const { return password_; }
    QStringList logLines() const; // commands received, PASS masked
    QString errorOutput();         // the server's stderr so far
    void stop();

private:
    QTemporaryDir dir_;
    QProcess proc_;
    QString user_;
    QString password_;
    quint16 port_ = 0;
    QByteArray stderr_;
};
