#pragma once
// Tells whether another instance of the program runs from the same program
// folder: a lock file in that folder, held for the life of the process. The
// guard belongs to the folder because start-up empties the folder's working
// copies; the environment (temporary folder, user name) plays no part, and
// copies in two different folders run side by side. A lock left by a
// crashed instance is taken over.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
public:
    explicit SingleInstance(const QString& programFolder);
    ~SingleInstance();
    // False only when another running instance holds the guard; true when
    // this process now holds it or the guard cannot be made at all.
    bool acquire();
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
