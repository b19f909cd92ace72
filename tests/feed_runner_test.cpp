// How the window runs toriv-fetch, with a stand-in program that logs its
// arguments: nothing before the first paint, then the given addresses one
// after another and the due feeds; a refused first subscription reported
// in Japanese, a good one reported for the move to its next Grand Prix.
// The real toriv-fetch against a server is tests/feed_server_test.py.
#include "feeds/feed_record_file.h"
#include "feeds/feed_url.h"
#include "window/feed_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Logs each run's arguments as a line ("-" for none) and the address it
// read from stdin; refuses some addresses as toriv-fetch does, with its
// line on stderr and the reason's code on stdout.
// clang-format off
constexpr char stand_in[] = R"sh(#!/bin/sh
url=
[ "$1" = "-" ] && read -r url
echo "${*:--} $url" >> "$(dirname "$0")/runs.log"
case "$url" in
https://refused.example/*)
    echo "toriv-fetch: $url: not subscribed: could not connect (Connection refused)" >&2
    echo "not-subscribed could_not_connect 0 Connection refused"
    exit 1 ;;
https://kept.example/*)
    echo "toriv-fetch: $url: kept the stored copy: the server answered 500 Internal Server Error" >&2
    echo "kept-copy server_status 500 Internal Server Error"
    exit 1 ;;
https://season.example/*)
    echo "toriv-fetch: $url: not subscribed: not an iCalendar file" >&2
    echo "not-subscribed season_refused 4 0 0 0 0 0 0 0 0 0"
    exit 1 ;;
https://*garbled.example/*)
    echo "toriv-fetch: $url: not subscribed: something" >&2
    echo "接続できませんでした"
    exit 1 ;;
esac
exit 0
)sh";
// clang-format on

QStringList runs(const QTemporaryDir &tmp)
{
    QFile log(QDir(tmp.path()).filePath(QStringLiteral("runs.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestFeedRunner : public QObject {
    Q_OBJECT

private slots:
    void runsAfterTheFirstPaintAndReportsEachAddress()
    {
        QTemporaryDir tmp;
        const QString program = QDir(tmp.path()).filePath(QStringLiteral("toriv-fetch"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(stand_in);
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QStringList refused;
        QStringList subscribed;
        const std::filesystem::path record = QFile::encodeName(tmp.path()).toStdString() + "/feeds.txt";
        toriv::FeedRunner runner(
            program,
            {"webcal://good.example/f1.ics", "https://refused.example/f1.ics", "https://kept.example/f1.ics",
             "https://season.example/f1.ics", "https://ann:s3cret@garbled.example/f1.ics?token=s3cret"},
            record,
            [&](const std::string &line, const QString &message) {
                QVERIFY(line.starts_with("toriv-fetch: "));
                refused << message;
            },
            [&](const std::string &url) { subscribed << QString::fromStdString(url); }, toriv::system_now);
        QVERIFY(runner.has_work());

        QWidget window;
        runner.start_after_first_paint(&window);
        QCoreApplication::processEvents();
        QTest::qWait(200);
        QVERIFY2(runs(tmp).isEmpty(), "toriv-fetch ran before the window was painted");

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(runs(tmp).size(), 6, 20000);
        // Each address on stdin, never on the command line.
        QCOMPARE(runs(tmp), (QStringList{"- webcal://good.example/f1.ics", "- https://refused.example/f1.ics",
                                         "- https://kept.example/f1.ics", "- https://season.example/f1.ics",
                                         "- https://ann:s3cret@garbled.example/f1.ics?token=s3cret", "- "}));
        QCOMPARE(subscribed, QStringList{"webcal://good.example/f1.ics"});
        QCOMPARE(refused,
                 (QStringList{
                     QStringLiteral("https://refused.example/f1.ics を購読できませんでした: "
                                    "接続できませんでした"),
                     QStringLiteral("https://kept.example/f1.ics を更新できませんでした (前回の内容を表示します): "
                                    "サーバーの応答: 500 Internal Server Error"),
                     QStringLiteral("https://season.example/f1.ics を購読できませんでした: "
                                    "iCalendar のファイルではありません"),
                     // No code: no text of the program's is taken for one; no key shown.
                     QStringLiteral("https://ann@garbled.example/f1.ics?token=… を購読できませんでした: "
                                    "取得できませんでした")}));
    }

    // Nothing given and nothing subscribed: no program is started at all.
    void noFeedsNoWork()
    {
        QTemporaryDir tmp;
        toriv::FeedRunner runner(
            QStringLiteral("/nonexistent/toriv-fetch"), {},
            QFile::encodeName(tmp.path()).toStdString() + "/feeds.txt", [](const std::string &, const QString &) {},
            [](const std::string &) {}, toriv::system_now);
        QVERIFY(!runner.has_work());
    }
};

QTEST_MAIN(TestFeedRunner)
#include "feed_runner_test.moc"
