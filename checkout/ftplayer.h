#pragma once
// The thin FTP layer that the upload window drives: one session per upload
// attempt, one logged-in connection, folders, listings and the transfer of
// one file. Every call reports success as a Boolean, shows nothing, and
// appends one line to Inet.log in the program folder when it fails. No
// password ever reaches the log.
//
// The calls run synchronously on the UI thread. While a file is being sent
// the block hook, and while anything else waits for the server the wait
// hook, may let window events run; closing the connection from there
// (FtpCloseConnection) only stops the running call, and a transfer closes
// the connection once libcurl has returned.

#include "ftpsession.h"

#include <QString>
#include <QStringList>
#include <cstdint>

constexpr int32_t FTP_TRANSFER_TYPE_BINARY = 2;
constexpr int32_t INTERNET_FLAG_PASSIVE = 0x08000000;

// Error codes written to Inet.log (the Windows Internet numbering).
enum InternetError : int32_t {
    ErrFileNotFound = 2,
    ErrInvalidHandle = 6,
    ErrNotEnoughMemory = 8,
    ErrReadFault = 30,
    ErrNoMoreFiles = 18,
    ErrInvalidName = 123,
    ErrTimeout = 12002,
    ErrExtendedError = 12003,
    ErrInternalError = 12004,
    ErrInvalidUrl = 12005,
    ErrNameNotResolved = 12007,
    ErrIncorrectPassword = 12014,
    ErrCancelled = 12017,
    ErrCannotConnect = 12029,
    ErrConnectionAborted = 12030,
};

extern int32_t FtpTransferType;
extern int32_t FtpConnectFlags;

bool OpenInternetSession();
bool FtpLogin(const QString& server, const QString& user, const QString& password);
bool FtpChangeDir(const QString& folder);
bool FtpMakeDir(const QString& folder);
// Removes a file of the current remote folder; logs "FtpDeleteFile" when the
// server refuses.
bool FtpDeleteFile(const QString& name);
// Gives a file of the current remote folder another name (RNFR, RNTO); logs
// "FtpRenameFile" when the server refuses.
bool FtpRenameFile(const QString& from, const QString& to);
// Fill the list with the plain files / the folders of the current remote
// folder, sorted by name without regard to case. False when the listing
// failed; the names found before a failure stay in the list.
bool ListRemoteFiles(QStringList& list);
bool ListRemoteFolders(QStringList& list);
// description: the message in place of the code's own (a listing too long).
void LogInternetError(int32_t code, const QString& context, const QString& description = {});

// The transfer of one local file into the current remote folder. afterBlock
// runs after each full 1000-byte block with the file's bytes handed over so
// far; tick runs every few milliseconds until the server's reply with the
// bytes it has accepted; either returns false to cancel. True only when the
// server confirmed the whole file. Failures log "FtpOpenFile" (nothing was
// sent) or "InternetWriteFile".
bool FtpSendFile(const QString& localPath, const QString& remoteName,
                 const FtpSession::BlockHook& afterBlock = {},
                 const FtpSession::TickHook& tick = {});

// hConnect: a logged-in connection is open.
bool FtpIsConnected();
// Closes hConnect. During a transfer (called from its hook) it only stops
// the transfer; the connection is closed when the transfer returns.
void FtpCloseConnection();

// The Windows error code and the server's last response of the last call.
int32_t FtpLastError();
QByteArray FtpLastResponse();

// Timeouts for every session opened afterwards (tests shorten them).
void SetFtpTimeouts(const FtpTimeouts& t);
// The listing bounds (FtpSession::setListingLimit, setListingByteLimit) of
// every session opened afterwards (tests lower them).
void SetFtpListingLimits(qsizetype entries, qint64 bytes);
// The wait hook of the open session and of every one opened afterwards:
// runs while a connection, folder step or listing waits for the server
// (see FtpSession::setWaitHook); empty for none.
void SetFtpWaitHook(const FtpSession::WaitHook& hook);
// Drops the session and every setting; for tests.
void ResetFtpLayer();
