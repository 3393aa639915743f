#pragma once
// Tells whether another instance of the program runs for this user: a lock
// file in the temporary folder, held for the life of the process. A lock
// left by a crashed instance is taken over.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("lumora"));
    ~SingleInstance();
    // False only when another running instance holds the guard; true when
    // this process now holds it or the guard cannot be made at all.
    bool acquire();
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
