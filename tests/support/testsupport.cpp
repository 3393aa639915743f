/*
 * Implements the shared test helpers. TestSeams takes over the program's seams while it lives. It
 * answers message boxes, file pickers, external opens and clock reads from queues and fields the
 * test fills beforehand. The folder helpers look up the built, source and build folders, letting
 * environment variables override them. TempAppDir uses these to fill a temporary program folder
 * and points AppPath and ConfigIniPath at it. The rest read and write files, make seeded noise,
 * compare pictures channel by channel, click open question boxes on a timer, and lower the file
 * size limit for one scope.
 */
#include "testsupport.h"

#include "frmmsgbox.h"
#include "globals.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// Registering happens on construction and clearing on destruction. A second TestSeams alive at the
// same time would take over, and destroying either one resets the seams to null rather than to the
// other.
TestSeams::TestSeams() { SetSeams(this); }
TestSeams::~TestSeams() { SetSeams(nullptr); }

MsgResult TestSeams::message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    messages.append({text, title, icon, buttons});
    // Boxes with only an Ok button answer Ok without touching answers. Questions take the next
    // queued answer, or Yes once the queue is empty.
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return answers.isEmpty() ? MsgResult::Yes : answers.takeFirst();
}

QStringList TestSeams::openFiles(const QString&, const QString&, const QString&)
{
    // Each call uses up one queued answer. With none left, it returns an empty result.
    return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
}

QString TestSeams::saveFile(const QString&, const QString&, const QString&)
{
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

bool TestSeams::openExternal(const QString& target)
{
    opened.append(target);
    return openSucceeds;
}

// A default, invalid fixedNow falls back to the real clock.
QDateTime TestSeams::now() { return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime(); }

qint64 TestSeams::tickMs() { return tick; }

namespace {
QString EnvOr(const char* name, const char* built)
{
    const QString set = qEnvironmentVariable(name);
    // An environment variable that is set but empty counts as unset, so the compiled-in path is
    // used.
    return set.isEmpty() ? QString::fromUtf8(built) : set;
}
} // namespace

QString BuiltAppDir() { return EnvOr("LUMORA_APP_DIR", LUMORA_APP_DIR); }
QString SourceDir() { return EnvOr("LUMORA_SOURCE_DIR", LUMORA_SOURCE_DIR); }
QString BuildDir() { return EnvOr("LUMORA_BINARY_DIR", LUMORA_BINARY_DIR); }

QString BuiltAppMissing()
{
    QStringList missing;
    // Checks only these four names. The TempAppDir constructor copies every top-level file, so
    // this check is narrower than the copy.
    for (const char* name : {"Language.dll", "config.ini", "splash.jpg", "header.bmp"})
        if (!QFileInfo::exists(QDir(BuiltAppDir()).filePath(QLatin1String(name))))
            missing << QLatin1String(name);
    if (missing.isEmpty())
        return {};
    return QStringLiteral("the built program folder %1 lacks %2: build the target lumora_resources "
                          "(or point LUMORA_APP_DIR at a built program folder)")
        .arg(BuiltAppDir(), missing.join(QStringLiteral(", ")));
}

TempAppDir::TempAppDir(bool withResources)
{
    if (withResources) {
        const QDir built(BuiltAppDir());
        // Copies top-level files only. Subfolders are left out, and a file that fails to copy is
        // skipped without notice.
        for (const QString& name : built.entryList(QDir::Files)) {
            // Neither the program nor the guard of one running there.
            if (name == QLatin1String("lumora") || name == QLatin1String("lumora.lock"))
                continue;
            QFile::copy(built.filePath(name), dir_.filePath(name));
        }
    }
    // The globals are set even without resources, so code under test reads its config from this
    // folder. path() ends in "/", giving ".../config.ini".
    AppPath = path();
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
}

QString TempAppDir::path() const { return QDir(dir_.path()).absolutePath() + QLatin1Char('/'); }

void TempAppDir::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    // Creates parent folders for names such as "sub/a.txt". A file that cannot be opened is left
    // unwritten, and the test does not fail.
    QDir().mkpath(QFileInfo(f).absolutePath());
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray ReadFileOrMissing(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // On failure QVERIFY2 and QCOMPARE return from this function and mark the test failed, so a
    // failed open skips the write.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray RandomBytes(qint64 n, quint32 seed)
{
    // A fixed seed gives the same bytes for the same n. Only the low byte of each 32-bit draw is
    // kept.
    QRandomGenerator gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

ChannelDifference CompareChannels(const QImage& a, const QImage& b)
{
    ChannelDifference d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Iterates over a's size. Each channel's absolute difference counts separately: pixels
            // (10,20,30) and (13,20,25) add 3+0+5 = 8 to the sum and set most to 5.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int c : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += std::abs(c);
                d.most = std::max(d.most, std::abs(c));
            }
        }
    // The sum is divided by three channels per pixel. A null image gives 0 instead of a division
    // by zero.
    d.mean = a.isNull() ? 0 : sum / (3.0 * a.width() * a.height());
    return d;
}

QuestionAnswerer::QuestionAnswerer(bool yes) : yes_(yes)
{
    // Runs inside the box's own modal loop.
    timer_.setInterval(5);
    // Polling every 5 ms works because a modal box runs its own event loop, in which this timer
    // keeps firing.
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { answerOpenBoxes(); });
    timer_.start();
}

void QuestionAnswerer::answerOpenBoxes()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<frmMsgBox*>(top);
        // Skips top-level widgets that are not visible frmMsgBox instances. Each box clicked adds
        // one to asked.
        if (!box || !box->isVisible())
            continue;
        ++asked;
        (yes_ ? box->cmdYes : box->cmdNo)->click();
    }
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending the
    // process. The previous handler is saved for the destructor.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    oldSoft_ = qint64(limit.rlim_cur);
    // Only the soft limit is lowered and the hard one is left as it was. This lets the destructor
    // raise the soft limit again without privileges.
    limit.rlim_cur = rlim_t(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("cannot lower the file size limit");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The old limit comes back before the signal handler does. Otherwise, with the low limit still
    // in place, a write could raise SIGXFSZ under a handler that ends the process.
    limit.rlim_cur = rlim_t(oldSoft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}
