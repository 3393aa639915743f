#pragma once
// Tells whether another instance of the program runs from the same program
// folder: a lock file in that folder, held for the life of the process. The
// guard belongs to the folder because start-up empties the folder's working
// copies; the environment (temporary folder, user name) plays no part, and
// copies in two different folders run side by side.
//
// Only a lock that a live process holds counts: the file is locked through
// the system (a lock the kernel drops when its holder ends, however it
// ends), so a file left by a crash or a power cut, empty, damaged or naming
// another process or host, is taken over. Its text (process id, program,
// host) is for people only.

#include <QString>
#include <QtGlobal>

class SingleInstance {
public:
    explicit SingleInstance(const QString& programFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another running instance holds the guard; true when
    // this process now holds it or the guard cannot be made at all.
    bool acquire();
    QString lockPath() const { return path_; }

private:
    void release();
    QString path_;
    qintptr handle_ = -1; // the open, locked file; -1 when none is held
};
