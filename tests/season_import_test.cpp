// Seasons opened as files, as "Open with" hands them to the program: what
// the user's season folder holds afterwards, where the window opens, and
// the message box that names each file that could not be added. The folder
// is the test's own; the box is found among the top-level widgets and
// closed, on the offscreen platform.
#include "window/season_import.h"

#include "seasons/season_library.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

using namespace std::chrono;

namespace {

// All-day weekends, a Grand Prix from each date (yyyyMMdd) to two days
// later; four or more of a year make a season of it.
QByteArray weekends(std::initializer_list<std::pair<const char *, const char *>> grands_prix)
{
    // The header and every event line end in CRLF, as iCalendar lines do, so the parser under test
    // sees the same framing as a downloaded file.
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//toriv test//EN\r\n";
    for (const auto &[friday, name] : grands_prix) {
        const QDate first = QDate::fromString(QString::fromLatin1(friday), QStringLiteral("yyyyMMdd"));
        // The UID is built from the start date, so 20261009 gives gp-20261009; the fixed DTSTAMP
        // keeps the bytes identical on every run, which lets rows compare stored files byte for
        // byte.
        text += "BEGIN:VEVENT\r\nUID:gp-" + QByteArray(friday) + "\r\nDTSTAMP:20260101T000000Z\r\n";
        text += "DTSTART;VALUE=DATE:" + first.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
        // An all-day DTEND is exclusive, so adding three days to a Friday covers Friday to Sunday:
        // 20260605 gives DTEND 20260608.
        text += "DTEND;VALUE=DATE:" + first.addDays(3).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
        text += "SUMMARY:" + QByteArray(name) + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// A season of four Grands Prix a week apart from the first Friday.
QByteArray season(const char *friday)
{
    // Dates go through QDate so that adding days rolls over month ends: 20260605 plus 21 is
    // 20260626, and 20260227 plus 7 is 20260306.
    const QDate first = QDate::fromString(QString::fromLatin1(friday), QStringLiteral("yyyyMMdd"));
    // The strings are held in this array so that the const char pointers handed to weekends stay
    // valid until it returns.
    const QByteArray d[4] = {first.toString(QStringLiteral("yyyyMMdd")).toLatin1(),
                             first.addDays(7).toString(QStringLiteral("yyyyMMdd")).toLatin1(),
                             first.addDays(14).toString(QStringLiteral("yyyyMMdd")).toLatin1(),
                             first.addDays(21).toString(QStringLiteral("yyyyMMdd")).toLatin1()};
    return weekends({{d[0].constData(), "Monaco Grand Prix"},
                     {d[1].constData(), "Spanish Grand Prix"},
                     {d[2].constData(), "Austrian Grand Prix"},
                     {d[3].constData(), "British Grand Prix"}});
}

// june_2026 and june_2026_moved share the year and all four names but start a week apart, so they
// differ in bytes while standing for the same season; may_2027 gives a second year.
const QByteArray june_2026 = season("20260605");
const QByteArray june_2026_moved = season("20260612");
const QByteArray may_2027 = season("20270521");
// A season of 2026 that runs into 2027.
const QByteArray two_years = weekends({{"20261106", "Mexico City Grand Prix"},
                                       {"20261113", "Brazilian Grand Prix"},
                                       {"20261120", "Las Vegas Grand Prix"},
                                       {"20261204", "Abu Dhabi Grand Prix"},
                                       {"20270305", "Australian Grand Prix"}});
// japan and japan_moved differ only in their date, each a file of one race; japan_and_vegas holds
// two races whose names both go into the stored file name.
const QByteArray japan = weekends({{"20261009", "Japanese Grand Prix"}});
const QByteArray japan_moved = weekends({{"20261002", "Japanese Grand Prix"}});
const QByteArray japan_and_vegas =
    weekends({{"20261002", "Japanese Grand Prix"}, {"20261120", "Las Vegas Grand Prix"}});
// Adds a sixth-style extra event dated 31 February, so the file stays whole and well framed but
// one of its five events has a date that cannot exist.
QByteArray with_bad_event(QByteArray text)
{
    // lastIndexOf finds the closing END:VCALENDAR, so the added event lands inside the calendar,
    // not after it.
    text.insert(text.lastIndexOf("END:VCALENDAR"), "BEGIN:VEVENT\r\nUID:bad\r\nDTSTAMP:20260101T000000Z\r\n"
                                                   "DTSTART;VALUE=DATE:20260231\r\nSUMMARY:Italian Grand Prix\r\n"
                                                   "END:VEVENT\r\n");
    return text;
}
// Four good weekends plus the bad event are the five events the expected message counts, one of
// them skipped.
const QByteArray june_2026_bad_event = with_bad_event(june_2026);
// A season of eight, and a feed of four of its weekends (as a site's
// "sprint weekends only" download gives): four make a season's name, yet
// the feed is not the whole season.
const QByteArray eight = weekends({{"20260306", "Australian Grand Prix"},
                                   {"20260313", "Chinese Grand Prix"},
                                   {"20260320", "Japanese Grand Prix"},
                                   {"20260327", "Bahrain Grand Prix"},
                                   {"20260403", "Saudi Arabian Grand Prix"},
                                   {"20260410", "Miami Grand Prix"},
                                   {"20260417", "Emilia Romagna Grand Prix"},
                                   {"20260424", "Monaco Grand Prix"}});
// four_of_eight is every other weekend of eight, so it has the same year and names but is not the
// same calendar.
const QByteArray four_of_eight = weekends({{"20260313", "Chinese Grand Prix"},
                                           {"20260327", "Bahrain Grand Prix"},
                                           {"20260410", "Miami Grand Prix"},
                                           {"20260424", "Monaco Grand Prix"}});
// atlantis names a race the names table lacks; built_in_only falls in 2009, which the expected
// refusal treats as a built-in season, so nothing is stored for it.
const QByteArray atlantis = weekends({{"20261009", "Grand Prix of Atlantis"}});
const QByteArray built_in_only = weekends({{"20090522", "Monaco Grand Prix"}});
// Timed events and no Grand Prix: this parses as iCalendar, yet the row expects it refused for
// having no sessions.
const QByteArray meeting = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Office//EN\r\nMETHOD:REQUEST\r\n"
                           "BEGIN:VEVENT\r\nUID:weekly-42\r\nDTSTAMP:20260101T000000Z\r\n"
                           "DTSTART:20260610T090000Z\r\nDTEND:20260610T100000Z\r\nSUMMARY:Team meeting\r\n"
                           "ORGANIZER:mailto:boss@example.org\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

using Files = std::map<QString, QByteArray>; // name -> bytes

// One file as handed to the import: the name it is written under in Downloads and its contents.
struct Given {
    QString name;
    QByteArray bytes;
};

// Reads every file, hidden ones too, so a stray temporary or dot file left by the import would
// show in the comparison; a file that cannot be opened is kept with a marker rather than dropped.
Files folder_files(const QString &path)
{
    Files files;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(info.filePath());
        files[info.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

// Modification times by file name, used to show that refused imports wrote nothing; a folder that
// does not exist yields an empty map.
std::map<QString, QDateTime> modified(const QString &path)
{
    std::map<QString, QDateTime> times;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden))
        times[info.fileName()] = info.lastModified();
    return times;
}

// QVERIFY and QCOMPARE return from this void helper on failure, so the calling row goes on running
// but is still recorded as failed.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// These registrations let QTest data columns hold the types; each QFETCH must name the same type
// its addColumn did.
Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(std::vector<Given>)
Q_DECLARE_METATYPE(std::optional<year_month>)

class TestSeasonImport : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the folder's files before, the files opened in order, the folder expected
    // after, the month the window should open on, and the box text, with today fixed at 1 March
    // 2026.
    void importTable_data()
    {
        QTest::addColumn<Files>("before");
        QTest::addColumn<std::vector<Given>>("given");
        QTest::addColumn<Files>("after");
        QTest::addColumn<std::optional<year_month>>("month");
        QTest::addColumn<QString>("message"); // the message box's text; empty: no box

        // none means no month is chosen, either because nothing was stored or because every race
        // is already over.
        const std::optional<year_month> none;
        QTest::newRow("a season, stored under its year")
            << Files{} << std::vector<Given>{{"calendar.ics", june_2026}} << Files{{"2026.ics", june_2026}}
            << std::optional(2026y / June) << QString();
        // The given name calendar.ics plays no part: the file is keyed by its year as 2026.ics.
        QTest::newRow("the same file again leaves the folder as it was")
            << Files{{"2026.ics", june_2026}} << std::vector<Given>{{"calendar.ics", june_2026}}
            << Files{{"2026.ics", june_2026}} << std::optional(2026y / June) << QString();
        // The moved season takes over 2026.ics though given as calendar (1).ics, and 2027.ics is
        // left alone.
        QTest::newRow("an updated feed under another name replaces the stored one")
            << Files{{"2026.ics", june_2026}, {"2027.ics", may_2027}}
            << std::vector<Given>{{"calendar (1).ics", june_2026_moved}}
            << Files{{"2026.ics", june_2026_moved}, {"2027.ics", may_2027}} << std::optional(2026y / June)
            << QString();
        // Given with 2027 first, the import still answers June 2026, the earlier of the two
        // seasons.
        QTest::newRow("two seasons in one call open on the earlier")
            << Files{} << std::vector<Given>{{"next.ics", may_2027}, {"this.ics", june_2026}}
            << Files{{"2026.ics", june_2026}, {"2027.ics", may_2027}} << std::optional(2026y / June) << QString();
        // Its races run from November 2026 to March 2027, so it is stored as 2026-2027.ics and
        // opens on November, its first race month.
        QTest::newRow("a file of two years, stored beside a one-year file")
            << Files{{"2026.ics", june_2026}} << std::vector<Given>{{"F1.ICS", two_years}}
            << Files{{"2026.ics", june_2026}, {"2026-2027.ics", two_years}} << std::optional(2026y / November)
            << QString();
        // All June 2025 races lie before 1 March 2026, so no month is returned.
        QTest::newRow("a season whose races are over opens on today's month")
            << Files{} << std::vector<Given>{{"old.ics", season("20250606")}}
            << Files{{"2025.ics", season("20250606")}} << none << QString();
        // season("20260227") has DTEND 20260302, so its first weekend covers 27 February to 1
        // March and is still on today; the month is March, not February.
        QTest::newRow("a weekend under way since last month opens on this month")
            << Files{} << std::vector<Given>{{"now.ics", season("20260227")}}
            << Files{{"2026.ics", season("20260227")}} << std::optional(2026y / March) << QString();
        // A one-race "add to calendar" file once replaced the whole stored
        // season of its year.
        QTest::newRow("a one-race file is stored beside the season, named by its Grand Prix")
            << Files{{"2026.ics", june_2026}} << std::vector<Given>{{"2026.ics", japan}}
            << Files{{"2026.ics", june_2026}, {"2026-japanese.ics", japan}} << std::optional(2026y / October)
            << QString();
        // 2026-japanese-las-vegas.ics holds only Japan here, yet it stays as it was; only the file
        // whose name matches the one-race file's, 2026-japanese.ics, is replaced.
        QTest::newRow("a one-race file replaces only its own earlier copy")
            << Files{{"2026.ics", june_2026}, {"2026-japanese.ics", japan}, {"2026-japanese-las-vegas.ics", japan}}
            << std::vector<Given>{{"japan.ics", japan_moved}}
            << Files{{"2026.ics", june_2026},
                     {"2026-japanese.ics", japan_moved},
                     {"2026-japanese-las-vegas.ics", japan}}
            << std::optional(2026y / October) << QString();
        // Both files have four or more 2026 races, yet four_of_eight is stored beside eight as
        // 2026-2.ics instead of over it.
        QTest::newRow("a feed of some weekends never replaces the user's whole season")
            << Files{{"2026.ics", eight}} << std::vector<Given>{{"sprints.ics", four_of_eight}}
            << Files{{"2026.ics", eight}, {"2026-2.ics", four_of_eight}} << std::optional(2026y / March) << QString();
        // The same bytes under a new given name leave 2026-2.ics as it was and add no third file.
        QTest::newRow("that feed again replaces its own copy beside the season")
            << Files{{"2026.ics", eight}, {"2026-2.ics", four_of_eight}}
            << std::vector<Given>{{"sprints (1).ics", four_of_eight}}
            << Files{{"2026.ics", eight}, {"2026-2.ics", four_of_eight}} << std::optional(2026y / March) << QString();
        // The reverse case: eight takes 2026.ics from the stored four_of_eight, leaving one file.
        QTest::newRow("the whole season over a feed of some of its weekends replaces it")
            << Files{{"2026.ics", four_of_eight}} << std::vector<Given>{{"f1.ics", eight}}
            << Files{{"2026.ics", eight}} << std::optional(2026y / March) << QString();
        // Japan on 2 October comes before Las Vegas on 20 November, giving japanese then las-vegas
        // whatever the order inside the file.
        QTest::newRow("a file of a few races is named by all of them, in the order of their days")
            << Files{} << std::vector<Given>{{"f1.ics", japan_and_vegas}}
            << Files{{"2026-japanese-las-vegas.ics", japan_and_vegas}} << std::optional(2026y / October) << QString();
        // The suffix is pinned here so the name an unknown race gets stays the same from run to
        // run.
        QTest::newRow("a race the names table does not know is named by a hash of its name")
            << Files{} << std::vector<Given>{{"atlantis.ics", atlantis}} << Files{{"2026-gp-c706588f.ics", atlantis}}
            << std::optional(2026y / October) << QString();
        // The file is stored whole, bad event included, and the box reports the skip instead of
        // refusing the file.
        QTest::newRow("a season with an event left out is added, and says so")
            << Files{} << std::vector<Given>{{"calendar.ics", june_2026_bad_event}}
            << Files{{"2026.ics", june_2026_bad_event}} << std::optional(2026y / June)
            << QStringLiteral("calendar.ics を追加しました。5 件のうち 1 件のイベントを飛ばしました: "
                              "日付が正しくないもの 1 件");
        // The body is markup, not iCalendar; the angle brackets in the name must reach the box as
        // typed, which importTable checks through the text format.
        QTest::newRow("a file name with markup is shown as it is written")
            << Files{} << std::vector<Given>{{"a<b>x.ics", "<b>Not found</b>\n"}} << Files{} << none
            << QStringLiteral("a<b>x.ics を読み込めませんでした: iCalendar のファイルではありません");
        // The stored 2026.ics stays, and because before equals after importTable also checks its
        // modification time.
        QTest::newRow("not an iCalendar file")
            << Files{{"2026.ics", june_2026}} << std::vector<Given>{{"f1.ics", "<html>Not found</html>\n"}}
            << Files{{"2026.ics", june_2026}} << none
            << QStringLiteral("f1.ics を読み込めませんでした: iCalendar のファイルではありません");
        QTest::newRow("a meeting invitation")
            << Files{} << std::vector<Given>{{"invite.ics", meeting}} << Files{} << none
            << QStringLiteral("invite.ics を読み込めませんでした: グランプリのセッションがありません");
        QTest::newRow("the built-in season only")
            << Files{} << std::vector<Given>{{"2009.ics", built_in_only}} << Files{} << none
            << QStringLiteral("2009.ics を読み込めませんでした: 組み込みのシーズン (2002～2005年と2009年) だけです");
        // Both files hold the same iCalendar bytes, so the .vcs one is refused on its extension
        // alone while the .ics one is stored.
        QTest::newRow("a vCalendar file, and a good file beside it")
            << Files{} << std::vector<Given>{{"f1.vcs", june_2026}, {"f1.ics", june_2026}}
            << Files{{"2026.ics", june_2026}} << std::optional(2026y / June)
            << QStringLiteral("f1.vcs を読み込めませんでした: vCalendar (.vcs) のファイルです。読み込めるのは "
                              "iCalendar (.ics) だけです");
        // Two refused files make one box of two lines joined by a newline, and two problem lines:
        // a.ics is empty and b.ics stops after its first line.
        QTest::newRow("every refused file in one box")
            << Files{} << std::vector<Given>{{"a.ics", ""}, {"b.ics", "BEGIN:VCALENDAR\r\n"}} << Files{} << none
            << QStringLiteral("a.ics を読み込めませんでした: 空のファイルです\n"
                              "b.ics を読み込めませんでした: 途中で切れています (END:VCALENDAR がありません)");
    }

    void importTable()
    {
        QFETCH(Files, before);
        QFETCH(std::vector<Given>, given);
        QFETCH(Files, after);
        QFETCH(std::optional<year_month>, month);
        QFETCH(QString, message);

        // QTemporaryDir removes its tree when the row ends, so rows share no files.
        QTemporaryDir tmp;
        const QDir top(tmp.path());
        // The seasons folder is made only when before has files, so the rows with stored results
        // also check that the import creates it.
        const QString folder = top.filePath(QStringLiteral("data/toriv/seasons"));
        if (!before.empty()) {
            QVERIFY(top.mkpath(folder));
            for (const auto &[name, bytes] : before)
                write(QDir(folder).filePath(name), bytes);
        }
        // Taken before anything is imported; for a folder not yet made this is empty.
        const auto times_before = modified(folder);
        QVERIFY(top.mkpath(QStringLiteral("Downloads")));
        std::vector<std::filesystem::path> paths;
        for (const Given &g : given) {
            write(top.filePath(QStringLiteral("Downloads/") + g.name), g.bytes);
            // QFile::encodeName gives the path in the file system's local encoding, so
            // std::filesystem sees the same bytes Qt wrote to.
            paths.emplace_back(QFile::encodeName(top.filePath(QStringLiteral("Downloads/") + g.name)).toStdString());
        }

        // Today is passed as 1 March 2026 so the expected months do not depend on the clock.
        const toriv::SeasonImport import =
            toriv::import_season_files(paths, QFile::encodeName(folder).toStdString(), 2026y / March / 1);

        QCOMPARE(folder_files(folder), after);
        // Equal times show the files were not rewritten at all, not merely rewritten with the same
        // bytes.
        if (!message.isEmpty() && before == after)
            QCOMPARE(modified(folder), times_before); // refused files leave the folder exactly as it was
        QCOMPARE(import.month, month);
        // Every row expects everything accepted to be stored.
        QVERIFY(import.unstored.empty());
        // stderr gets one English line for each line of the box
        QCOMPARE(static_cast<qsizetype>(import.problems.size()), message.isEmpty() ? 0 : message.count('\n') + 1);
        for (const toriv::ImportProblem &problem : import.problems)
            QVERIFY2(problem.line.starts_with("toriv: " + tmp.path().toStdString() + "/Downloads/"),
                     problem.line.c_str());

        QString shown;
        int boxes = 0;
        // The timer goes with this row: without a box it must not fire in
        // a later one.
        QObject row;
        // A zero-delay timer fires only inside an event loop; the test counts on the box running
        // one, where this finds the visible box, takes its text and accepts it so
        // show_import_problems returns.
        QTimer::singleShot(0, &row, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    ++boxes;
                    shown = box->text();
                    // Plain text is what makes a name such as a<b>x.ics show as written instead of
                    // as bold markup.
                    QCOMPARE(box->textFormat(), Qt::PlainText);
                    box->accept();
                }
            }
        });
        toriv::show_import_problems(import);
        QCOMPARE(shown, message);
        // One box at most, however many files were refused.
        QCOMPARE(boxes, message.isEmpty() ? 0 : 1);
    }

    // A one-race "add to calendar" file once replaced the stored season of
    // its year (4168 bytes to 222, May and June empty): now the folder
    // shows the season and the race.
    void aOneRaceFileLeavesTheSeasonShown()
    {
        QTemporaryDir tmp;
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("seasons"));
        QVERIFY(QDir().mkpath(folder));
        // The stored season and the given one-race file both have the name 2026.ics, so the given
        // name alone would point at the season's file.
        write(QDir(folder).filePath(QStringLiteral("2026.ics")), june_2026);
        const QString given = QDir(tmp.path()).filePath(QStringLiteral("2026.ics"));
        write(given, japan);
        const std::vector<std::filesystem::path> paths{QFile::encodeName(given).toStdString()};
        const std::filesystem::path stored_folder = QFile::encodeName(folder).toStdString();
        toriv::import_season_files(paths, stored_folder, 2026y / March / 1);
        // The season's file keeps its full size, so the much smaller japan bytes did not overwrite
        // it.
        QCOMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("2026.ics"))).size(), june_2026.size());

        // Loading the folder back merges both files: four June weekends plus Japan make five
        // Grands Prix.
        toriv::SeasonLibrary library({stored_folder}, {}, {});
        const toriv::Seasons seasons = library.load();
        QCOMPARE(seasons.grands_prix().size(), std::size_t{5});
        // 7 and 28 June are the Sundays of the first and last June weekends, and 11 October that
        // of the Japanese Grand Prix.
        QCOMPARE(seasons.kind_on(sys_days{2026y / June / 7}), toriv::DayKind::race);
        QCOMPARE(seasons.kind_on(sys_days{2026y / June / 28}), toriv::DayKind::race);
        QCOMPARE(seasons.kind_on(sys_days{2026y / October / 11}), toriv::DayKind::race);
    }

    // The same file stored again becomes the newest file of its year, as
    // the folder's rule wants of the file opened last.
    void theSameFileAgainBecomesTheNewest()
    {
        QTemporaryDir tmp;
        const QString folder = QDir(tmp.path()).filePath(QStringLiteral("seasons"));
        QVERIFY(QDir().mkpath(folder));
        const QString stored = QDir(folder).filePath(QStringLiteral("2026.ics"));
        const QString other = QDir(folder).filePath(QStringLiteral("2026-2027.ics"));
        write(stored, june_2026);
        write(other, two_years);
        // Both files are backdated, two days and one day, so 2026-2027.ics starts out newer and
        // 2026.ics would stay older if the import left it untouched.
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        for (const QString &path : {stored, other}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(path == stored ? old : old.addDays(1), QFileDevice::FileModificationTime));
        }
        const QString given = QDir(tmp.path()).filePath(QStringLiteral("calendar.ics"));
        write(given, june_2026);
        const std::vector<std::filesystem::path> paths{QFile::encodeName(given).toStdString()};
        toriv::import_season_files(paths, QFile::encodeName(folder).toStdString(), 2026y / March / 1);
        // The same bytes were given, yet 2026.ics is now newer than the other file, so the import
        // wrote it again.
        QVERIFY(QFileInfo(stored).lastModified() > QFileInfo(other).lastModified());
        // Writing identical bytes again neither adds a file nor changes either stored one.
        QCOMPARE(folder_files(folder), (Files{{"2026.ics", june_2026}, {"2026-2027.ics", two_years}}));
    }
};

// QTEST_MAIN builds a QApplication when QtWidgets is linked, which the message box needs.
QTEST_MAIN(TestSeasonImport)
#include "season_import_test.moc"
