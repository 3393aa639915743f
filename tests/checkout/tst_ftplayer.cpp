#include <QtTest>
class TstFtpLayer : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TstFtpLayer)
#include "tst_ftplayer.moc"
