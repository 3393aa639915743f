// The lab's pictures after a lab settings download, run by hand: the web
// service answers the settings, and a server that accepts and never answers
// stands in for the pictures. Esc is pressed on the download window once the
// picture request waits; measured is how long the refresh then took to end
// (without Esc it waits out the request's deadline, about 30 s a picture).
// Ends with "pictures given up ms at a silent server: N (goal <= 500)".
// Needs the built program folder (tools/build.sh).
//   lab_pictures [rounds]

#include "globals.h"
#include "httpclient.h"
#include "labdownload.h"
#include "loadres.h"
#include "locallab.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? atoi(argv[1]) : 5);
    const QString missing = BuiltAppMissing();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    LocalLab lab;
    SilentServer silent;
    if (!lab.isRunning() || silent.port() <= 0) {
        std::fprintf(stderr, "the servers did not start, nothing was measured\n");
        return 1;
    }
    PicturesElsewhere transport;
    transport.labBase = lab.baseAddress();
    transport.pictureBase = QStringLiteral("http://127.0.0.1:%1/").arg(silent.port());
    SetHttpTransport(&transport);

    std::vector<qint64> ended;
    for (int round = 0; round < rounds; ++round) {
        TempAppDir folder(true);
        Res.setDllName(folder.file("Language.dll"));
        TestSeams ui;
        ServiceBaseAddress = lab.baseAddress();
        LabId = 1;
        const int seen = silent.connectionsSeen(0);
        QElapsedTimer sinceEsc;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (sinceEsc.isValid() || silent.connectionsSeen(0) == seen)
                return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<frmOsvezi*>(top); w && w->isVisible()) {
                    sinceEsc.start();
                    QTest::keyClick(w, Qt::Key_Escape);
                    return;
                }
        });
        watch.start();
        RefreshLabSettings(false);
        watch.stop();
        if (!sinceEsc.isValid() || !LabIniRefreshed) {
            std::fprintf(stderr, "round %d: the pictures were not awaited, nothing was measured\n", round + 1);
            return 1;
        }
        ended.push_back(sinceEsc.elapsed());
        std::printf("round %d: ended %lld ms after Esc\n", round + 1, ended.back());
    }
    SetHttpTransport(nullptr);
    std::sort(ended.begin(), ended.end());
    std::printf("pictures given up ms at a silent server: %lld (goal <= 500)\n", ended[ended.size() / 2]);
    return 0;
}
