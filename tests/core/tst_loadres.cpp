#include <QTest>
class TstLoadRes : public QObject { Q_OBJECT };
QTEST_MAIN(TstLoadRes)
#include "tst_loadres.moc"
