#pragma once
// Single values of an INI file (config.ini in practice) and the start-up
// read of config.ini into the settings globals.

#include <QList>
#include <QString>

#include <utility>

// The value of `key` in `section`; `defaultValue` when it is missing, empty
// or blank. Every "/nl" (in any case) comes back as CR LF. A missing file
// shows message 1015 and ends the program (throws ProgramEnd).
QString ReadIniValue(const QString& section, const QString& key, const QString& iniPath,
                     const QString& defaultValue);

// Stores `value` with every CR LF pair written as "/nl", creating the file,
// section or key when missing. A file that cannot be written stays as it
// was and the customer is told (text 1400, once for a run of failures of
// the same file); false then.
bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& iniPath);

// Several keys of one section as WriteIniValue stores each in turn, in one
// write of the file: all of them or, on a failure, none.
bool WriteIniValues(const QString& section, const QList<std::pair<QString, QString>>& values,
                    const QString& iniPath);

// Fills the proxy, lab, user and web-service globals from ConfigIniPath.
// A value that does not fit its global leaves the global as it was.
void ReadConfigIni();
