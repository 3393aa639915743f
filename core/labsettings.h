#pragma once
// The lab settings file (AppPath + "Lumora.ini"): the lab's FTP access, web
// addresses, branch offices, delivery and paper options, prices and the
// print formats.

#include <QByteArray>
#include <QChar>
#include <QObject>
#include <QString>

// True when `bytes` are lab settings: a [PriceList] section whose
// FormatCount is at least 1, and for each of those formats a section
// Format_N with a non-empty Label, Price, SizeX and SizeY. Nothing else may
// replace the last good file.
bool IsLabSettings(const QByteArray& bytes);

// Reads the whole file into the lab globals and rebuilds Formats, then
// tells LabSettingsNotice. A missing file shows message 1015 and ends the
// program (throws ProgramEnd).
void LoadLabSettings();

// Tells windows that show formats or prices that LoadLabSettings replaced
// them, whoever started the reload (start-up, the send command, the price
// list's refresh).
class LabSettingsNotice : public QObject {
    Q_OBJECT
signals:
    void reloaded();
};
LabSettingsNotice& LabSettingsLoaded();

// The stored form of the FTP user and password, as the lab's server writes
// it, works on the Windows-1250 bytes of the text:
//   stored = DropStart filler bytes
//          + for each byte p of the plain text: (p + Shift) mod 256
//          + DropEnd filler bytes
// with DropStart, DropEnd and Shift from ScrambleDropStart, ScrambleDropEnd
// and ScrambleShift ([Service] CredentialDropStart, CredentialDropEnd,
// CredentialShift of config.ini; 3, 2 and 5 by default). In Python:
//   stored = filler * ds + bytes((b + sh) % 256 for b in plain) + filler * de
// where `plain` and `filler` are bytes; write the result to the file as bytes.
// Every byte value round-trips, but a stored text whose ends are blanks or
// matching quotes is changed by the INI reader, so the fillers must not be.

// The plain text of a stored form; empty when the stored text is not longer
// than the two dropped parts together.
QString UnscrambleCredential(const QString& text);

// The stored form of a plain text (the inverse, for tests and the local lab).
QString ScrambleCredential(const QString& plain, QChar filler = u'x');
