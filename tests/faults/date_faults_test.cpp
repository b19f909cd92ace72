// The system date as a fault: a clock far in the past or the future, or no
// date at all; the months whose grids borrow the most days from their
// neighbours; the steps at both ends of the range; and midnight between two
// refreshes. The window refreshes only what changed since the last refresh,
// so after every step the widgets are compared whole with the month view the
// core computes for that month and day.
#include "monthview/month_view.h"
#include "tests/lib/find_day_cell.h"
#include "window/app_setup.h"
#include "window/design.h"
#include "window/toriv.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using namespace std::chrono;

std::chrono::year_month_day ymd(QDate d)
{
    return toriv::to_year_month_day(d);
}

// The window with a clock the test sets, and its position file in a
// temporary folder.
struct Window {
    explicit Window(QDate today) : clock(std::make_shared<QDate>(today))
    {
        w = std::make_unique<toriv::toriv>(folder.filePath("ichi.txt"), [c = clock] { return *c; });
        w->show();
        for (int k = 0; k < 42; ++k)
            cells[static_cast<std::size_t>(k)] = find_day_cell(*w, k);
    }
    QString text(const char *name) const
    {
        if (const auto *label = w->findChild<QLabel *>(QLatin1String(name)))
            return label->text();
        return w->findChild<QLineEdit *>(QLatin1String(name))->text();
    }
    void click(const char *button)
    {
        QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }

    // Everything the widgets show, as one comparable value.
    QStringList shown() const
    {
        QStringList all;
        for (const char *name : {"Text1", "Text2", "Label5", "Label6", "Label7", "Label8"})
            all << text(name);
        for (const QLabel *cell : cells) {
            const QFont f = cell->font();
            all << QStringLiteral("%1 %2px %3%4 %5")
                       .arg(cell->text())
                       .arg(f.pixelSize())
                       .arg(f.italic() ? "i" : "-")
                       .arg(f.underline() ? "u" : "-")
                       .arg(cell->palette().color(QPalette::Window).name());
        }
        return all;
    }

    QTemporaryDir folder;
    std::shared_ptr<QDate> clock;
    std::unique_ptr<toriv::toriv> w;
    std::array<QLabel *, 42> cells{};
};

// What the window must show: the core's view of the month on that day.
QStringList expected(std::chrono::year_month ym, QDate today)
{
    const toriv::MonthView v = toriv::cal_cal(ym, ymd(today));
    QStringList all;
    for (std::string_view s :
         {std::string_view(v.year_text), std::string_view(v.month_text), v.status, std::string_view(v.lines[0]),
          std::string_view(v.lines[1]), std::string_view(v.lines[2])})
        all << QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    for (const toriv::Cell &c : v.cells) {
        all << QStringLiteral("%1 %2px %3%4 %5")
                   .arg(QString::fromLatin1(c.caption.data(), static_cast<qsizetype>(c.caption.size())))
                   .arg(c.size_pt * 20 / toriv::twips_per_pixel)
                   .arg(c.today ? "i" : "-")
                   .arg(c.today ? "u" : "-")
                   .arg(QColor(c.back.red, c.back.green, c.back.blue).name());
    }
    return all;
}

// The timers the window and its children hold, whatever their length:
// QTimer, QBasicTimer and QObject::startTimer alike.
QStringList timers_of(const QObject &window)
{
    QStringList found;
    QList<const QObject *> objects{&window};
    for (const QObject *child : window.findChildren<QObject *>())
        objects << child;
    for (const QObject *object : objects) {
        for (const QAbstractEventDispatcher::TimerInfo &timer :
             QAbstractEventDispatcher::instance()->registeredTimers(const_cast<QObject *>(object)))
            found << QStringLiteral("%1 %2: %3 ms")
                         .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName())
                         .arg(timer.interval);
    }
    return found;
}

int today_cells(const Window &w)
{
    int n = 0;
    for (const QLabel *cell : w.cells)
        n += cell->font().italic() ? 1 : 0;
    return n;
}

} // namespace

class DateFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { toriv::prepare_application(*qApp); }

    // The clock far away: the window opens at the nearest month it can show,
    // and a button pointing past an end of the range changes nothing.
    void clockFarAway_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("shown_year");
        QTest::addColumn<int>("shown_month");
        QTest::addColumn<QString>("outward"); // the button that points out of the range
        QTest::addColumn<int>("today_cells");
        QTest::newRow("first day of year 1") << QDate(1, 1, 1) << 1 << 1 << "Command1" << 1;
        QTest::newRow("last day of year 9999") << QDate(9999, 12, 31) << 9999 << 12 << "Command2" << 1;
        QTest::newRow("before year 1") << QDate(-4713, 11, 24) << 1 << 1 << "Command1" << 0;
        QTest::newRow("after year 9999") << QDate(30000, 6, 15) << 9999 << 12 << "Command2" << 0;
        QTest::newRow("no date at all") << QDate() << 1 << 1 << "Command1" << 0;
    }
    void clockFarAway()
    {
        QFETCH(QDate, today);
        QFETCH(int, shown_year);
        QFETCH(int, shown_month);
        QFETCH(QString, outward);
        QFETCH(int, today_cells);
        Window w(today);
        const auto ym = year{shown_year} / month{static_cast<unsigned>(shown_month)};
        QCOMPARE(w.shown(), expected(ym, today));
        QCOMPARE(::today_cells(w), today_cells);

        const QStringList at_end = w.shown();
        for (int i = 0; i < 3; ++i)
            w.click(qPrintable(outward));
        QCOMPARE(w.shown(), at_end);
        QCOMPARE(w.w->cal_year(), shown_year);
        QCOMPARE(w.w->cal_month(), shown_month);

        // One step inward and back again.
        const char *inward = outward == QLatin1String("Command1") ? "Command2" : "Command1";
        w.click(inward);
        QCOMPARE(w.shown(), expected(ym + months{outward == QLatin1String("Command1") ? 1 : -1}, today));
        w.click(qPrintable(outward));
        QCOMPARE(w.shown(), at_end);
    }

    // The grids with the most borrowed days: August 2009 starts on a Saturday
    // (six leading cells, today in the first of them), February 2026 has 28
    // days from a Sunday (fourteen trailing cells, today in the last). The
    // window opens on today's month and steps into that grid and back.
    void mostLeadingAndTrailingCells_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("back");
        QTest::addColumn<int>("today_cell");
        QTest::newRow("six leading, today in cell 0") << QDate(2009, 7, 26) << "Command2"
                                                      << "Command1" << 0;
        QTest::newRow("fourteen trailing, today in cell 41") << QDate(2026, 3, 14) << "Command1"
                                                             << "Command2" << 41;
    }
    void mostLeadingAndTrailingCells()
    {
        QFETCH(QDate, today);
        QFETCH(QString, step);
        QFETCH(QString, back);
        QFETCH(int, today_cell);
        Window w(today);
        const QStringList opened = w.shown();
        const auto home = ymd(today).year() / ymd(today).month();
        QCOMPARE(opened, expected(home, today));

        w.click(qPrintable(step));
        const auto there = home + months{step == QLatin1String("Command2") ? 1 : -1};
        QCOMPARE(w.shown(), expected(there, today));
        QVERIFY(w.cells[static_cast<std::size_t>(today_cell)]->font().italic());
        QCOMPARE(w.cells[static_cast<std::size_t>(today_cell)]->text(), QString::number(today.day()));
        QCOMPARE(today_cells(w), 1);

        w.click(qPrintable(back));
        QCOMPARE(w.shown(), opened);
    }

    // Midnight passes between two refreshes: nothing moves until the next
    // refresh, which shows the new day in the same month; the double-click on
    // the status line then goes to the new day's month.
    void midnightBetweenRefreshes_data()
    {
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QDate>("after");
        QTest::newRow("qualifying to race day") << QDate(2009, 5, 9) << QDate(2009, 5, 10);
        QTest::newRow("into the next month's cells") << QDate(2009, 5, 31) << QDate(2009, 6, 1);
        QTest::newRow("into a new year") << QDate(2004, 12, 31) << QDate(2005, 1, 1);
        QTest::newRow("July 2005's lines change on the 16th") << QDate(2005, 7, 15) << QDate(2005, 7, 16);
    }
    void midnightBetweenRefreshes()
    {
        QFETCH(QDate, before);
        QFETCH(QDate, after);
        Window w(before);
        const auto shown = ymd(before).year() / ymd(before).month();
        const QStringList was = w.shown();
        QCOMPARE(was, expected(shown, before));

        // Nothing in the window can refresh by itself: it holds no timer of
        // any length, and what is already queued changes nothing.
        *w.clock = after;
        QCOMPARE(timers_of(*w.w), QStringList());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(w.shown(), was);

        w.w->cal_cal();
        QCOMPARE(w.shown(), expected(shown, after));
        QVERIFY(w.shown() != was);

        QTest::mouseDClick(w.w->findChild<QLabel *>(QStringLiteral("Label5")), Qt::LeftButton);
        QCOMPARE(w.shown(), expected(ymd(after).year() / ymd(after).month(), after));
    }
};

QTEST_MAIN(DateFaults)
#include "date_faults_test.moc"
