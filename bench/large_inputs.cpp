// Files and replies made as large as the program accepts. Most cases are
// timed at a size against the same case at half of it as their yardstick
// (work in step with the input doubles, no more):
//   order    an order.txt of 64,000 lines, each naming another format the
//            price list lacks (ReadOrderText; 32,000 lines as the yardstick)
//   photos   an opened order whose 16,000 lines each name another photo the
//            container lacks (OpenOrderFile; 8,000 lines)
//   ini      a lab-settings reply of 16 MB of bare line breaks (IsLabSettings;
//            8 MB), and the peak memory it takes above the reply; the same
//            for a reply of one-letter keys, the most lines it can hold apart
//   login    a checkout login's reply of 32,767 customer lines, the most it
//            reads (SaveCustomerRecord into config.ini; 16,383 lines)
//   listing  an FTP listing of 60,000-byte names that never ends, refused at
//            the listing's byte bound, time and peak memory (FtpSession::list
//            from the local lab's FTP server; yardstick: a million orders)
// Each case takes the median of its rounds and ends with a line
//   <case> ms at <size>: N (goal ...)
// A case whose result is wrong or whose yardstick took no measurable time
// ends the benchmark with a note and exit code 1.
// Run by hand:  large_inputs [--rounds N] [--case order|photos|ini|login|listing]
// (default 5 rounds, every case; works in the system's temporary folder)

#include "frmprijava.h"
#include "frmselvan.h"
#include "ftpsession.h"
#include "ftptestserver.h"
#include "globals.h"
#include "imagecontrol.h"
#include "labsettings.h"
#include "loadres.h"
#include "ordercontainer.h"
#include "ordertable.h"
#include "ordertext.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "benchsupport.h"

namespace {
// The process's peak resident size is set back to its present size, so the
// next reading tells the peak of what ran in between (Linux). False when it
// could not be: a peak read then would be the whole run's.
bool ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && f.flush();
}

qint64 PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Median milliseconds of `rounds` runs of `run`; -1 when one went wrong.
double MedianMs(int rounds, const std::function<bool()>& run)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        ms.push_back(bench::ElapsedMs(t));
    }
    return bench::Median(ms);
}

std::unique_ptr<frmSelvan> Window()
{
    auto w = std::make_unique<frmSelvan>();
    w->resize(800, 600);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

// N order lines "0001.jpg; <format>; 1; ; " or "<photo>; 10x15; 1; ; ", the
// named part numbered per line or the same on every line.
QByteArray OrderLines(int n, bool formats, bool distinct)
{
    QByteArray text;
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(distinct ? i : 0).rightJustified(6, '0');
        text += formats ? "0001.jpg; U" + k + "; 1; ; \r\n" : "p" + k + ".jpg; 10x15; 1; ; \r\n";
    }
    return text;
}

bool Fail(const char* what)
{
    std::printf("no result: %s\n", what);
    return false;
}

// The line for a case timed at `size` (ms) and at half of it (half): the
// ratio of the two is the goal.
bool Report(const char* what, const QString& size, double ms, double half, const char* was)
{
    if (ms < 0 || half < 0)
        return Fail(what);
    if (!bench::Measured(half / 1e3, "the yardstick at half the size"))
        return false;
    std::printf("%s ms at %s: %.0f (goal: at most 2.5 x the %.0f ms at half the size: %.2f x; was %s)\n", what,
                qPrintable(size), ms, half, ms / half, was);
    std::fflush(stdout);
    return true;
}

// Opening a saved order whose order.txt holds `lines` lines that are all left
// out (unknown formats, or photos missing from the container), as the
// customer waits for it: unpacking, reading and the one message.
bool OpenCase(int rounds, TestSeams& seams, const char* what, int lines, bool formats, const char* was)
{
    auto w = Window();
    auto open = [&seams, &w, formats](int n) {
        const QString folder = AppPath + QStringLiteral("orders/");
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("order.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(OrderLines(n, formats, true));
        f.close();
        const QString container = AppPath + QString::number(n) + QStringLiteral(".svo");
        PackFiles({folder}, {QStringLiteral("order.txt")}, container, true);
        return [&seams, &w, container] {
            seams.messages.clear();
            return w->OpenOrderFile(container) && seams.messages.size() == 1 && w->table()->LineCount() == 0;
        };
    };
    const double half = MedianMs(rounds, open(lines / 2));
    const double ours = MedianMs(rounds, open(lines));
    return Report(what, QString::number(lines), ours, half, was);
}

bool IniCase(int rounds)
{
    constexpr qsizetype Big = 16 << 20;
    const QByteArray big(Big, '\n'), half(Big / 2, '\n');
    auto check = [](const QByteArray& bytes) { return [&bytes] { return !IsLabSettings(bytes); }; };
    if (!ResetPeak() || PeakKb() < 0)
        return Fail("peak memory cannot be measured here");
    const qint64 before = PeakKb();
    const double ours = MedianMs(rounds, check(big));
    const qint64 peak = PeakKb() - before;
    const double halfMs = MedianMs(rounds, check(half));
    std::printf("lab settings of line breaks peak kB above the reply at %lld bytes: %lld (goal: under the "
                "reply's %lld kB; was 2515768)\n",
                qint64(Big), peak, qint64(Big >> 10));
    if (!Report("lab settings of line breaks", QString::number(Big) + QStringLiteral(" bytes"), ours, halfMs,
                "37500 ms"))
        return false;
    // The most a reply can hold apart: a key on every three bytes.
    const QByteArray keys = QByteArray("a=\n").repeated(Big / 3);
    if (!ResetPeak())
        return Fail("peak memory cannot be measured here");
    const qint64 keysBefore = PeakKb();
    const double keysMs = MedianMs(1, check(keys));
    std::printf("lab settings of one-letter keys peak kB above the reply at %lld bytes: %lld in %.0f ms (goal: "
                "under 16 x the reply's %lld kB)\n",
                qint64(keys.size()), PeakKb() - keysBefore, keysMs, qint64(keys.size() >> 10));
    return keysMs >= 0;
}
bool LoginCase(int rounds)
{
    constexpr int Lines = 32767;
    const char* keys[] = {"podjetje", "ime", "ulica", "kraj", "p_st", "p_kraj", "telefon", "davcna", "email"};
    auto save = [&keys](int n) {
        QString reply;
        for (int i = 0; i < n; ++i)
            reply += QLatin1String(keys[i % 9]) + QStringLiteral("=value %1\n").arg(i);
        return [reply, n] {
            frmPrijava::SaveCustomerRecord(reply);
            return ReadFileOrMissing(ConfigIniPath).contains("Name=value " + QByteArray::number((n - 1) / 9 * 9 + 1));
        };
    };
    const double half = MedianMs(rounds, save(Lines / 2));
    const double ours = MedianMs(rounds, save(Lines));
    return Report("login reply of customer lines", QString::number(Lines), ours, half, "about 90000 ms");
}
bool ListingCase(int rounds)
{
    auto list = [](const QStringList& serverArgs, bool refused, qint64* peakKb) {
        return [serverArgs, refused, peakKb] {
            FtpTestServer srv(serverArgs);
            FtpSession s;
            if (!srv.isRunning() || !s.connect(srv.host(), 21, srv.user(), srv.password()))
                return false;
            QList<FtpEntry> entries;
            if (peakKb && !ResetPeak())
                return false;
            const qint64 before = PeakKb();
            const bool listed = s.list(&entries);
            if (peakKb)
                *peakKb = PeakKb() - before;
            return refused ? !listed && s.listingRefusal() == FtpSession::ListingRefusal::Bytes
                           : listed && entries.size() == 1000000;
        };
    };
    qint64 peak = 0;
    const double ours = MedianMs(rounds, list({"--listing", "endless", "--listing-name-bytes", "60000"}, true, &peak));
    const double million = MedianMs(rounds, list({"--listing", "1000000"}, false, nullptr));
    if (ours < 0 || million < 0)
        return Fail("listing of long names went wrong");
    if (!bench::Measured(million / 1e3, "a million orders"))
        return false;
    const qint64 bound = FtpSession::MaxListingBytes;
    std::printf("listing of long names peak kB at %lld bytes: %lld (goal: under 3 x the bound's %lld kB)\n", bound,
                peak, bound >> 10);
    std::printf("listing of long names ms at %lld bytes: %.0f (goal: refused within 10 x a million orders' %.0f ms: "
                "%.2f x; was bounded only by 5,000,000 entries)\n",
                bound, ours, million, ours / million);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitImageLoading();
    int rounds = 5;
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--case"))
            only = args[i + 1];
    }
    QTemporaryDir dir(bench::ScratchTemplate(QStringLiteral("large_inputs")));
    AppPath = dir.path() + QLatin1Char('/');
    ConfigIniPath = AppPath + QStringLiteral("config.ini");
    Res.setDllName(QStringLiteral(LUMORA_APP_DIR "/Language.dll"));
    QFile::copy(QStringLiteral(LUMORA_APP_DIR "/config.ini"), ConfigIniPath);
    Formats = {FormatInfo{QStringLiteral("10x15"), 0.25f, QString(), 10, 15},
               FormatInfo{QStringLiteral("13x18"), 0.5f, QString(), 13, 18}};
    WarnLowResolution = false;
    TestSeams seams;

    std::printf("load average before: %s\n", qPrintable(bench::LoadAverage()));
    bool ok = true;
    if (ok && (only.isEmpty() || only == QLatin1String("order")))
        ok = OpenCase(rounds, seams, "order.txt of unknown formats", 64000, true, "17900 ms");
    if (ok && (only.isEmpty() || only == QLatin1String("photos")))
        ok = OpenCase(rounds, seams, "order of missing photos", 16000, false, "growing with the square");
    if (ok && (only.isEmpty() || only == QLatin1String("ini")))
        ok = IniCase(rounds);
    if (ok && (only.isEmpty() || only == QLatin1String("login")))
        ok = LoginCase(rounds);
    if (ok && (only.isEmpty() || only == QLatin1String("listing")))
        ok = ListingCase(rounds);
    std::printf("load average after: %s\n", qPrintable(bench::LoadAverage()));
    return ok ? 0 : 1;
}
