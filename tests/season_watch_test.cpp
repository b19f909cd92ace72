// The open window's watch on the season folders, counted through the
// callable it runs: a burst of writes gives one reload, and a folder that
// does not exist yet is followed once it is made. What a reload shows, and
// files added, replaced and removed, are checked on the real program
// (e2e_seasons.sh).
#include "desktop/season_watch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <string_view>

namespace {

std::filesystem::path to_path(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestSeasonWatch : public QObject {
    Q_OBJECT

private slots:
    // The cases below but the last hear of changes through inotify; where
    // the user has no instance left the watch looks every 30 seconds, far
    // past their waits.
    void init()
    {
        if (std::string_view(QTest::currentTestFunction()) != "withoutNotificationsTheFoldersAreLookedAt" &&
            toriv::SeasonWatch::available_hearing() == toriv::SeasonWatch::Hearing::polled)
            QSKIP("needs an inotify instance, and the user has none left");
    }

    // A download or an import writes a file several times in a row, each
    // write heard by the watch before the next: they make one reload.
    void aBurstOfWritesGivesOneReload()
    {
        QTemporaryDir tmp;
        const QString file = QDir(tmp.path()).filePath(QStringLiteral("2026.ics"));
        QVERIFY(write(file, "BEGIN:VCALENDAR\r\n"));
        int reloads = 0;
        // A quiet period far longer than the burst, so that a slow machine
        // cannot split it.
        toriv::SeasonWatch watch(
            {to_path(tmp.path())}, [&] { ++reloads; }, std::chrono::seconds(2));
        for (int i = 0; i < 10; ++i) {
            QVERIFY(write(file, QByteArray("BEGIN:VCALENDAR\r\n").repeated(i + 2)));
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(reloads > 0 && !watch.pending(), 20000);
        QCOMPARE(reloads, 1);
    }

    // The program starts the watch, then reads the seasons for the first
    // time, and only then runs its event loop: a file added or rewritten
    // while it reads, before any event was handled, must still give a reload.
    void aChangeBeforeTheEventLoopRunsIsFollowed()
    {
        QTemporaryDir tmp;
        const QString stored = QDir(tmp.path()).filePath(QStringLiteral("2026.ics"));
        QVERIFY(write(stored, "BEGIN:VCALENDAR\r\n"));
        int reloads = 0;
        toriv::SeasonWatch watch({to_path(tmp.path())}, [&] { ++reloads; });
        QVERIFY(write(stored, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
        QVERIFY(write(QDir(tmp.path()).filePath(QStringLiteral("2027.ics")), "BEGIN:VCALENDAR\r\n"));
        QTRY_VERIFY(reloads > 0 && !watch.pending());
        QCOMPARE(reloads, 1);
    }

    // A new user has no season folder until the first import makes it,
    // parents and all; a file written in place there afterwards is seen too.
    void aFolderMadeLaterIsFollowed()
    {
        QTemporaryDir tmp;
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("data/toriv/seasons"));
        int reloads = 0;
        toriv::SeasonWatch watch({to_path(folder)}, [&] { ++reloads; });

        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("2026.ics"));
        QVERIFY(write(file, "BEGIN:VCALENDAR\r\n"));
        QTRY_VERIFY(reloads > 0 && !watch.pending());

        const int before = reloads;
        QVERIFY(write(file, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
        QTRY_COMPARE(reloads, before + 1);
    }

    // A package's file, which the user cannot write, is replaced by a
    // rename (the new one written beside it first): the folder hears it.
    void aFileTheUserCannotWriteIsFollowedThroughItsFolder()
    {
        QTemporaryDir tmp;
        // The new file is written outside the watched folder, so that only
        // the rename reaches it.
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("seasons")) && QDir(tmp.path()).mkpath(QStringLiteral("new")));
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("seasons"));
        const QString file = QDir(folder).filePath(QStringLiteral("2026.ics"));
        const QString next = QDir(tmp.path()).filePath(QStringLiteral("new/2026.ics"));
        QVERIFY(write(file, "BEGIN:VCALENDAR\r\n"));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        int reloads = 0;
        toriv::SeasonWatch watch({to_path(folder)}, [&] { ++reloads; });
        QVERIFY(write(next, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
        QVERIFY(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) == 0);
        QTRY_VERIFY(reloads > 0 && !watch.pending());
    }

    // With no inotify instance to be had the watch looks at the folders
    // itself: a folder made later, a file added and one written in place
    // are each seen at the next look, and looks that find nothing changed
    // reload nothing.
    void withoutNotificationsTheFoldersAreLookedAt()
    {
        QTemporaryDir tmp;
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("data/toriv/seasons"));
        int reloads = 0;
        toriv::SeasonWatch watch(
            {to_path(folder)}, [&] { ++reloads; }, std::chrono::milliseconds(50), nullptr,
            toriv::SeasonWatch::Hearing::polled, std::chrono::milliseconds(200));
        QTest::qWait(500);
        QCOMPARE(reloads, 0);

        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("2026.ics"));
        QVERIFY(write(file, "BEGIN:VCALENDAR\r\n"));
        QTRY_VERIFY(reloads > 0 && !watch.pending());

        int before = reloads;
        QVERIFY(write(file, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
        QTRY_COMPARE(reloads, before + 1);

        before = reloads;
        QTest::qWait(500);
        QCOMPARE(reloads, before);
    }
};

QTEST_MAIN(TestSeasonWatch)
#include "season_watch_test.moc"
