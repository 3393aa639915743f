#pragma once
// The window-free rules of the order upload: the next order number, the
// reply of the FTP-access request, the substitute remote name, and the
// speed and time-left figures of the transfer. The upload window uses them;
// tests drive them directly.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The order number after the numbered entries of "orders": 1 + the largest
// number that any entry begins with (entries without leading digits count
// as 0), at least six digits. Past 999999 the number simply grows a digit
// (1000000): the lab keys orders by value, and file names keep every digit.
// Runs of more than 18 digits cannot be our numbers and are skipped.
QString NextOrderNumber(const QStringList& entries);

// The leading digits of a name as a number; -1 when there are more than 18.
qint64 LeadingOrderNumber(const QString& name);

// The FTP access as the web service hands it out.
struct FtpAccess {
    QString address;
    QString user;     // plain
    QString password; // plain
};

// Reads the three lines "FTP_Address=", "FTP_User=" and "FTP_Pass=" (CR LF
// or LF, in this order); user and password are unscrambled. Nothing when a
// line or its label is missing, or the address or the user comes out empty.
std::optional<FtpAccess> ParseFtpAccess(const QString& reply);

// The name a file is stored under when the server refuses its own name:
// "000124_0003.jpg" becomes "000124_0003(01).jpg".
QString AlternateRemoteName(const QString& localName);

// Speed and time left over the whole transfer. Speed in kilobits per second
// (1 kilobit = 1024 bits) rounded half to even; the seconds left from the
// bytes per second that whole speed stands for, cut to whole seconds.
class TransferMeter {
public:
    void start(qint64 totalBytes, qint64 nowMs);
    // Recomputes from the bytes sent so far. False when the seconds cannot
    // be computed (speed 0): the shown line then keeps its text.
    bool update(qint64 sentBytes, qint64 nowMs);

    qint64 total() const { return total_; }
    qint64 speed() const { return speed_; }
    qint64 secondsLeft() const { return secondsLeft_; }

private:
    qint64 total_ = 0;
    qint64 startMs_ = 0;
    qint64 speed_ = 0;
    qint64 secondsLeft_ = 0;
};

// Text 1075 with "&Speed" as the speed with one decimal (the locale's
// decimal mark, no grouping) and "&RTime" as the seconds, any letter case.
QString SpeedLineText(const QString& pattern, qint64 speed, qint64 secondsLeft,
                      const QLocale& locale = QLocale());
