#pragma once
// Shared test helpers: a recording stand-in for the seams, a temporary
// program folder and small file helpers.

#include "seams.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

struct RecordedMessage {
    QString text;
    QString title;
    MsgIcon icon;
    MsgButtons buttons;
};

// Records every message and answers from a queue (default: Ok / Yes).
class TestSeams : public Seams {
public:
    TestSeams();
    ~TestSeams() override;

    QList<RecordedMessage> messages;
    QList<MsgResult> answers;          // taken in order for questions
    QList<QStringList> openAnswers;    // taken in order by openFiles
    QStringList saveAnswers;           // taken in order by saveFile
    QStringList opened;                // targets handed to openExternal
    bool openSucceeds = true;          // what openExternal answers
    QDateTime fixedNow;                // used when valid
    qint64 tick = 0;                   // advanced by hand

    MsgResult message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& suggested, const QString& filter) override;
    bool openExternal(const QString& target) override;
    QDateTime now() override;
    qint64 tickMs() override;
};

// A fresh program folder in a temporary directory. Sets AppPath and
// ConfigIniPath. With `withResources` the built program folder's shipped
// files (Language.dll, media, config.ini) are copied in.
class TempAppDir {
public:
    explicit TempAppDir(bool withResources = false);
    QString path() const; // ends in "/"
    QString file(const QString& name) const { return path() + name; }
    void write(const QString& name, const QByteArray& bytes) const;
private:
    QTemporaryDir dir_;
};

// Folders of the built program, of the sources and of the build. Each is
// the build's own, compiled in; the environment variable of the same name
// (LUMORA_APP_DIR, LUMORA_SOURCE_DIR, LUMORA_BINARY_DIR) overrides it.
QString BuiltAppDir();
QString SourceDir();
QString BuildDir();

// Empty when the built program folder holds the shipped files that
// TempAppDir(true) copies; otherwise a message naming what is missing.
QString BuiltAppMissing();

// For initTestCase() (or a fixture's init) of a test that needs the built
// program folder: without it the test fails with a message naming what is
// missing, instead of ending in an uncaught ProgramEnd when the texts fail to load.
#define LUMORA_REQUIRE_BUILT_APP()                                                                          \
    do {                                                                                                    \
        const QString missing_ = BuiltAppMissing();                                                        \
        QVERIFY2(missing_.isEmpty(), qPrintable(missing_));                                                 \
    } while (false)

// A file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// A file's bytes, or "<missing>" when it cannot be read, so a missing file
// never passes for an empty one.
QByteArray ReadFileOrMissing(const QString& path);
// Writes (replaces) a file; failing to open or to write it all fails the test.
void WriteFile(const QString& path, const QByteArray& bytes);
// n bytes of noise, the same for the same seed.
QByteArray RandomBytes(qint64 n, quint32 seed);

// How far two pictures of the same size lie apart: the mean and the largest
// difference of their red, green and blue values.
struct ChannelDifference {
    double mean = 0;
    int most = 0;
};
ChannelDifference CompareChannels(const QImage& a, const QImage& b);

// While it lives, answers every question box (the low-resolution question)
// that opens with Yes or No, and counts them.
class QuestionAnswerer : public QObject {
public:
    explicit QuestionAnswerer(bool yes);
    int asked = 0;

private:
    void answerOpenBoxes();
    QTimer timer_;
    bool yes_;
};

// Makes the disk look full to this process: while it lives, no file can
// grow past `bytes` (RLIMIT_FSIZE, with SIGXFSZ ignored so a write fails
// with EFBIG instead of ending the test). Needs no root; the old limit and
// signal handling come back at the end of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
private:
    qint64 oldSoft_ = -1;
    void (*oldHandler_)(int) = nullptr;
};
