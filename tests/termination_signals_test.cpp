// The clean end on a session's signals, as the window and the companion
// have it: each of SIGTERM, SIGHUP and SIGINT runs the program's action in
// the event loop, not in the handler; a signal the program was started
// with ignored stays ignored unless the program asks otherwise. The real programs' ends are seen by
// e2e_position.sh (the window) and companion_test.sh (the companion).
#include "desktop/termination_signals.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <csignal>

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    void eachSignalActsInTheEventLoop()
    {
        // SIGHUP as nohup leaves it.
        struct sigaction ignored = {};
        ignored.sa_handler = SIG_IGN;
        sigemptyset(&ignored.sa_mask);
        struct sigaction hup = {};
        QVERIFY(::sigaction(SIGHUP, &ignored, nullptr) == 0);

        int acted = 0;
        {
            QObject window;
            toriv::on_termination_signals(window, [&acted] { ++acted; });
            QVERIFY(::sigaction(SIGHUP, nullptr, &hup) == 0);
            QVERIFY(hup.sa_handler == SIG_IGN);
        }
        QObject companion;
        toriv::on_termination_signals(
            companion, [&acted] { ++acted; }, toriv::InheritedIgnore::overridden);
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
            const int before = acted;
            QVERIFY(::raise(signal_number) == 0);
            QCOMPARE(acted, before); // the handler only wakes the loop
            QTRY_COMPARE(acted, before + 1);
        }
        // The handlers outlive the context, only waking a loop that no
        // longer listens to them; the test's own end stays the default one.
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal_number, SIG_DFL);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "termination_signals_test.moc"
