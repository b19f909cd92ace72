// toriv-snapshot as other tools use it: its arguments, exit statuses and the
// JSON it reads back from the widgets.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

class TestSnapshot : public QObject {
    Q_OBJECT

    struct Run {
        int status;
        QByteArray out, err;
    };

    static Run run(const QStringList &args, const QString &home = {}, const QString &tz = QStringLiteral("UTC0"))
    {
        QProcess p;
        if (!home.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home);
            env.remove(QStringLiteral("XDG_DATA_HOME"));
            env.remove(QStringLiteral("XDG_CACHE_HOME"));
            env.insert(QStringLiteral("TZ"), tz);
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral(TORIV_SNAPSHOT), args);
        if (!p.waitForFinished(30000))
            return {-1, {}, {}};
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

private slots:
    void badArgumentsGetOneLineAndStatus2_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{"--colour"};
        QTest::newRow("today not a date") << QStringList{"--today", "2009-02-30"};
        QTest::newRow("month out of range") << QStringList{"--month", "2009-13"};
        QTest::newRow("unknown click") << QStringList{"--click", "up"};
        QTest::newRow("scale not a number") << QStringList{"--scale", "big"};
        QTest::newRow("missing value") << QStringList{"--png"};
    }

    void badArgumentsGetOneLineAndStatus2()
    {
        QFETCH(QStringList, args);
        const Run r = run(args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.startsWith("toriv-snapshot: "));
    }

    // --help answers on standard output with the usage and succeeds, even
    // among other arguments, and draws nothing.
    void helpPrintsUsageAndStatus0_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("alone") << QStringList{"--help"};
        QTest::newRow("after other options") << QStringList{"--today", "2009-10-31", "--help"};
    }

    void helpPrintsUsageAndStatus0()
    {
        QFETCH(QStringList, args);
        const Run r = run(args);
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith("usage: toriv-snapshot "));
        QVERIFY(r.out.contains("--json FILE"));
        QCOMPARE(r.err, QByteArray());
    }

    // Clicks run in order through the real handlers; the JSON has exactly
    // the agreed keys.
    void jsonReadsTheWidgets()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("w.png"));
        const Run r = run({"--today", "2009-10-31", "--month", "2002-01", "--click", "prev", "--click", "today",
                           "--click", "next", "--scale", "2", "--png", png, "--json", "-"});
        QCOMPARE(r.status, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QStringList keys = o.keys();
        QCOMPARE(keys, (QStringList{"cells", "font_family", "line_tooltips", "lines", "month_box", "status",
                                    "status_tooltip", "title", "year_box"}));
        // January 2002, back to December 2001, to today's October 2009, on to November
        QCOMPARE(o["year_box"].toString(), QStringLiteral("2009"));
        QCOMPARE(o["month_box"].toString(), QStringLiteral("11"));
        QCOMPARE(o["status"].toString(), QStringLiteral("今日は予選です。"));
        QCOMPARE(o["lines"].toArray(), (QJsonArray{"10/30～11/01 アブダビＧＰ", "", ""}));
        // A built-in year: today's session alone, no line tooltips.
        QCOMPARE(o["status_tooltip"].toString(), QStringLiteral("予選"));
        QCOMPARE(o["line_tooltips"].toArray(), (QJsonArray{"", "", ""}));
        const QJsonArray cells = o["cells"].toArray();
        QCOMPARE(cells.size(), 42);
        const QJsonObject first = cells[0].toObject();
        QCOMPARE(first.keys(), (QStringList{"back", "fore", "italic", "size_pt", "text", "tooltip", "underline"}));
        QCOMPARE(first["tooltip"].toString(), QStringLiteral("決勝")); // Sunday 1 November 2009
        QCOMPARE(cells[1].toObject()["tooltip"].toString(), QString());
        QCOMPARE(first["text"].toString(), QStringLiteral("1"));
        QCOMPARE(first["size_pt"].toDouble(), 12.0);
        QCOMPARE(first["back"].toString(), QStringLiteral("#80ff80"));
        QCOMPARE(first["fore"].toString(), QStringLiteral("#ff0000"));
        QCOMPARE(cells[6].toObject()["fore"].toString(), QStringLiteral("#0000c0"));

        QImage image(png);
        QCOMPARE(image.size(), QSize(512, 542)); // 256 x 271 at a ratio of 2
    }

    // The shipped 2025 Canadian Grand Prix in Tokyo and in Los Angeles: each
    // day's sessions at their local times, the race on Monday at 03:00 in
    // Tokyo, on Sunday at 11:00 in Los Angeles.
    void tooltipsGiveLocalSessionTimes_data()
    {
        QTest::addColumn<QString>("tz");
        QTest::addColumn<QStringList>("days"); // the tooltips of 13..16 June
        QTest::addColumn<QString>("line");
        QTest::newRow("Tokyo") << "Asia/Tokyo"
                               << QStringList{"", "カナダＧＰ\nﾌﾘｰ走行1 02:30\nﾌﾘｰ走行2 06:00",
                                              "カナダＧＰ\nﾌﾘｰ走行3 01:30\n予選 05:00", "カナダＧＰ\n決勝 03:00"}
                               << "カナダＧＰ\n決勝 6/16 03:00";
        QTest::newRow("Los Angeles") << "America/Los_Angeles"
                                     << QStringList{"カナダＧＰ\nﾌﾘｰ走行1 10:30\nﾌﾘｰ走行2 14:00",
                                                    "カナダＧＰ\nﾌﾘｰ走行3 09:30\n予選 13:00",
                                                    "カナダＧＰ\n決勝 11:00", ""}
                                     << "カナダＧＰ\n決勝 6/15 11:00";
    }
    void tooltipsGiveLocalSessionTimes()
    {
        QFETCH(QString, tz);
        QFETCH(QStringList, days);
        QFETCH(QString, line);
        QTemporaryDir home;
        const Run r =
            run({"--today", "2025-06-16", "--month", "2025-06", "--seasons", TORIV_SHIPPED_SEASONS, "--json", "-"},
                home.path(), tz);
        QCOMPARE(r.status, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        // June 2025 begins on a Sunday: cell 12 is the 13th.
        const QJsonArray cells = o["cells"].toArray();
        for (int d = 0; d < 4; ++d)
            QCOMPARE(cells[12 + d].toObject()["tooltip"].toString(), days[d]);
        QCOMPARE(o["status_tooltip"].toString(), days[3]);
        QCOMPARE(o["line_tooltips"].toArray()[1].toString(), line);
    }

    // The seasons shipped beside the program show without a season file of
    // the user's; --seasons DIR reads DIR alone, so an empty one leaves the
    // built-in seasons alone. Nothing is written anywhere.
    void shippedSeasonsBesideTheProgram()
    {
        QTemporaryDir home, empty;
        const Run shipped = run({"--today", "2026-12-13", "--json", "-"}, home.path());
        QCOMPARE(shipped.status, 0);
        QCOMPARE(QJsonDocument::fromJson(shipped.out).object()["lines"].toArray(),
                 (QJsonArray{"12/04～06 アブダビＧＰ", "", ""}));
        const Run alone = run({"--today", "2026-12-13", "--seasons", empty.path(), "--json", "-"}, home.path());
        QCOMPARE(alone.status, 0);
        QCOMPARE(QJsonDocument::fromJson(alone.out).object()["lines"].toArray(), (QJsonArray{"", "", ""}));
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A season of the user's own for a whole year ranks above the shipped
    // one: its Grand Prix moved a week shows on its new days, one it no
    // longer lists is gone. (The shipped 2026, with Abu Dhabi a week later
    // and no Qatar.)
    void usersSeasonOfAYearRanksAboveTheShipped()
    {
        QFile shipped(QFileInfo(QStringLiteral(TORIV_SNAPSHOT)).dir().filePath("share/toriv/seasons/2026.ics"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray whole = shipped.readAll();
        const qsizetype first = whole.indexOf("BEGIN:VEVENT");
        QVERIFY(first > 0);
        const QByteArray rest = whole.mid(first);
        QByteArray changed = whole.left(first);
        for (qsizetype at = 0; at < rest.size();) {
            const qsizetype end = rest.indexOf("END:VEVENT\r\n", at);
            if (end < 0) {
                changed += rest.mid(at);
                break;
            }
            QByteArray event = rest.mid(at, end + 12 - at);
            at = end + 12;
            if (event.contains("(Qatar Grand Prix)"))
                continue;
            if (event.contains("(Abu Dhabi Grand Prix)"))
                event.replace("20261204T", "20261211T")
                    .replace("20261205T", "20261212T")
                    .replace("20261206T", "20261213T");
            changed += event;
        }
        QVERIFY(!changed.contains("Qatar") && changed.contains("20261213T"));

        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".local/share/toriv/seasons"));
        QVERIFY(QDir().mkpath(folder));
        QFile season(folder + "/2026.ics");
        QVERIFY(season.open(QIODevice::WriteOnly) && season.write(changed) == changed.size());
        season.close();
        const Run december = run({"--today", "2026-12-13", "--json", "-"}, home.path());
        QCOMPARE(december.status, 0);
        const QJsonObject o = QJsonDocument::fromJson(december.out).object();
        QCOMPARE(o["lines"].toArray(), (QJsonArray{"12/11～13 アブダビＧＰ", "", ""}));
        QCOMPARE(o["status"].toString(), QStringLiteral("今日は決勝です。"));
        const Run november = run({"--today", "2026-11-01", "--json", "-"}, home.path());
        QCOMPARE(november.status, 0);
        const QJsonArray lines = QJsonDocument::fromJson(november.out).object()["lines"].toArray();
        QVERIFY2(!QJsonDocument(lines).toJson().contains("カタール"), QJsonDocument(lines).toJson().constData());
        QCOMPARE(lines[2].toString(), QStringLiteral("11/20～22 ラスベガスＧＰ"));
    }

    // Seasons from the user's folder (or --seasons alone) show as the
    // built-in ones do; a bad file beside them costs one line on stderr and
    // nothing else. Without a season file nothing is written anywhere. (2036:
    // a year no shipped season holds.)
    void seasonFilesFromTheFolders()
    {
        QTemporaryDir home;
        const Run none = run({"--today", "2036-05-02", "--json", "-"}, home.path());
        QCOMPARE(none.status, 0);
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(QJsonDocument::fromJson(none.out).object()["lines"].toArray(), (QJsonArray{"", "", ""}));

        const QString folder = home.filePath(QStringLiteral(".local/share/toriv/seasons"));
        QVERIFY(QDir().mkpath(folder));
        QFile fixture(QStringLiteral(TORIV_SEASON_FILES "/utc_2026.ics"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QFile season(folder + "/f1-2036.ics");
        QVERIFY(season.open(QIODevice::WriteOnly) && season.write(fixture.readAll().replace("2026", "2036")) > 0);
        season.close();
        QFile bad(folder + "/bad.ics");
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("<html>not found</html>\n") > 0);
        bad.close();
        for (const QStringList &where : {QStringList{}, QStringList{"--seasons", folder}}) {
            const Run r = run(QStringList{"--today", "2036-05-02", "--json", "-"} + where, home.path());
            QCOMPARE(r.status, 0);
            const QJsonObject o = QJsonDocument::fromJson(r.out).object();
            QCOMPARE(o["status"].toString(), QStringLiteral("今日はｽﾌﾟﾘﾝﾄです。"));
            QCOMPARE(o["lines"].toArray(), (QJsonArray{"5/01～03 マイアミＧＰ", "5/22～24 カナダＧＰ", ""}));
            QCOMPARE(o["cells"].toArray()[6].toObject()["back"].toString(),
                     QStringLiteral("#80ff80")); // Saturday 3 May
            // (Qt may say its own piece about the environment first.)
            QList<QByteArray> told;
            for (const QByteArray &line : r.err.split('\n')) {
                if (line.startsWith("toriv: "))
                    told << line;
            }
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].startsWith("toriv: " + QFile::encodeName(folder) + "/bad.ics: "), r.err.constData());
        }
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestSnapshot)
#include "snapshot_test.moc"
