// A termination signal ends the event loop, so the viewer's objects are destroyed in order (live video
// stopped, the window unregistered) instead of the process dying mid-stream.
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "quit_on_signal.h"

class QuitOnSignalTest : public QObject {
    Q_OBJECT

private slots:
    void eachTerminationSignalEndsTheEventLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void eachTerminationSignalEndsTheEventLoop() {
        QFETCH(int, signalNumber);
        QObject owner;
        QVERIFY(orvista::quitOnTerminationSignals(&owner));
        // A loop that would run for a minute unless the signal ends it.
        bool timedOut = false;
        QTimer::singleShot(60000, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        QTimer::singleShot(0, [signalNumber] { raise(signalNumber); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
    }
};

QTEST_GUILESS_MAIN(QuitOnSignalTest)
#include "quit_on_signal_test.moc"
