// The window as a user meets it: built with a fixed today and a temporary
// folder for its position file, driven through its real controls.
#include "seasons/seasons.h"
#include "tests/lib/find_day_cell.h"
#include "window/app_setup.h"
#include "window/position_store.h"
#include "window/tooltip_text.h"
#include "window/toriv.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolTip>

#include <QScopeGuard>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

class TestWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QDate today_;

    QString file() const { return folder_.filePath(QStringLiteral("ichi.txt")); }

    // Places are known, as on X11, unless told otherwise: the offscreen
    // platform would make one up.
    std::unique_ptr<toriv::toriv> open_window(const QString &position_file = {},
                                              toriv::WindowPlaces places = toriv::WindowPlaces::known)
    {
        const QDate today = today_;
        auto w = std::make_unique<toriv::toriv>(
            position_file.isEmpty() ? file() : position_file, [today] { return today; }, places);
        w->show();
        return w;
    }

    bool put_file(const QByteArray &bytes)
    {
        QFile f(file());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    QByteArray file_bytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }

    template <typename T = QWidget>
    static T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }

    static QLabel *cell(QWidget &w, int index) { return find_day_cell(w, index); }

    static QString accessible_name(QObject *object)
    {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    }

    static QString year_box(QWidget &w) { return child<QLineEdit>(w, "Text1")->text(); }
    static QString month_box(QWidget &w) { return child<QLineEdit>(w, "Text2")->text(); }

    static void click(QWidget &w, const QString &button)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(button), Qt::LeftButton);
    }

private slots:
    void init()
    {
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
        today_ = QDate(2009, 5, 9); // the Saturday of the Spanish Grand Prix
    }

    void startShowsTodaysMonthFilledIn()
    {
        today_ = QDate(2009, 10, 30); // Friday of the last weekend of 2009
        auto w = open_window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Ｆ１ トリヴ ２００９"));
        QCOMPARE(year_box(*w), QStringLiteral("2009"));
        QCOMPARE(month_box(*w), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(*w, "Label5")->text(), QStringLiteral("今日はﾌﾘｰ走行です。"));
        QCOMPARE(child<QLabel>(*w, "Label8")->text(), QStringLiteral("10/30～01 アブダビＧＰ"));
        for (int i = 0; i < 42; ++i) {
            bool number = false;
            const int day = cell(*w, i)->text().toInt(&number);
            QVERIFY2(number && day >= 1 && day <= 31, qPrintable(QString::number(i)));
        }
        QVERIFY(!w->windowIcon().isNull());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(QApplication::focusWidget(), child(*w, "Command1"));
        for (const char *next : {"Command2", "Text1", "Text2", "Command1"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child(*w, next));
        }
    }

    // October 2009 seen on 30 October: race days in both neighbouring months,
    // today italic and underlined, the column colours on every row.
    void cellsShowTheMonthView()
    {
        today_ = QDate(2009, 10, 30);
        auto w = open_window();
        struct Expect {
            int index;
            const char *text;
            int pixel_size; // 16: 12 pt, 12: 9 pt
            bool today;
            QColor back;
            QColor fore;
        };
        const QColor green(128, 255, 128), yellow(255, 255, 192), red(255, 0, 0), blue(0, 0, 192);
        const QColor plain = QApplication::palette().color(QPalette::WindowText);
        const Expect cases[] = {
            {0, "27", 12, false, green, red},    // 2009-09-27, a race Sunday of September
            {3, "30", 12, false, yellow, plain}, // 2009-09-30
            {4, "1", 16, false, yellow, plain},  // 2009-10-01
            {33, "30", 16, true, green, plain},  // today, a Friday
            {34, "31", 16, false, green, blue},  {35, "1", 12, false, green, red}, // 2009-11-01, the race in November
            {41, "7", 12, false, yellow, blue},
        };
        for (const Expect &e : cases) {
            const QLabel *c = cell(*w, e.index);
            const QByteArray where = "cell " + QByteArray::number(e.index);
            QVERIFY2(c->text() == QLatin1String(e.text), where);
            QVERIFY2(c->font().pixelSize() == e.pixel_size, where);
            QVERIFY2(c->font().italic() == e.today && c->font().underline() == e.today, where);
            QVERIFY2(c->font().bold(), where);
            QVERIFY2(c->palette().color(QPalette::Window) == e.back, where);
            QVERIFY2(c->palette().color(QPalette::WindowText) == e.fore, where);
        }
        // the layout's twips at 15 to a pixel
        QCOMPARE(cell(*w, 41)->geometry(), QRect(200, 152, 25, 17));
        QCOMPARE(child(*w, "Frame1")->geometry(), QRect(8, 32, 241, 177));
        QCOMPARE(child(*w, "Command2")->geometry(), QRect(216, 232, 25, 25));
        QCOMPARE(w->size(), QSize(256, 271));
    }

    // What a screen reader says of a day cell: the date, its weekday, and in
    // words what the grid shows by type and colour. 9 May 2009 is the
    // Saturday of the Spanish Grand Prix; the grid runs from 26 April to
    // 6 June.
    void dayCellsSayWhatTheyShow_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("today, a race Saturday") << 13 << QStringLiteral("2009年5月9日 土曜日、今日、予選");
        QTest::newRow("a free-practice Friday") << 12 << QStringLiteral("2009年5月8日 金曜日、フリー走行");
        QTest::newRow("leading, a race Sunday") << 0 << QStringLiteral("2009年4月26日 日曜日、前の月、決勝");
        QTest::newRow("trailing, a race Saturday") << 41 << QStringLiteral("2009年6月6日 土曜日、次の月、予選");
        QTest::newRow("an ordinary day") << 5 << QStringLiteral("2009年5月1日 金曜日");
        QTest::newRow("a trailing ordinary day") << 36 << QStringLiteral("2009年6月1日 月曜日、次の月");
    }

    void dayCellsSayWhatTheyShow()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        auto w = open_window();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cell(*w, index));
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        // reachable from the window, inside the grid
        QCOMPARE(iface->parent()->object(), child(*w, "Frame1"));
        QCOMPARE(iface->parent()->parent()->object(), w.get());
    }

    // A season read from a file shows as the built-in ones do: green days,
    // today's kind on the status line (a sprint too, within the line), the
    // Grand Prix lines, and cells that say their kind. A name the program
    // does not know is cut short on screen and said whole. The seasons are
    // read before the first paint and again at every return to today.
    void fileSeasonsShowLikeTheBuiltInOnes()
    {
        using namespace std::chrono;
        auto all_day = [](year_month_day d, toriv::Session kind) { return toriv::FileSession{{false, {}, d}, kind}; };
        const toriv::SeasonFile season{
            {{"Miami Grand Prix",
              {all_day(2026y / May / 1, toriv::Session::qualifying), all_day(2026y / May / 2, toriv::Session::sprint),
               all_day(2026y / May / 3, toriv::Session::race)}},
             {"Grand Prix of the Republic of Atlantis and the Outer Isles",
              {all_day(2026y / May / 22, toriv::Session::practice), all_day(2026y / May / 24, toriv::Session::race)}},
             {"<b>Bold</b> GP", {all_day(2026y / May / 31, toriv::Session::race)}}},
            {},
            {}};
        int loads = 0;
        const QDate today(2026, 5, 2);
        toriv::toriv w(
            file(), [today] { return today; }, toriv::WindowPlaces::known,
            [&] {
                ++loads;
                return toriv::Seasons::from_files({&season, 1});
            });
        w.show();
        QCOMPARE(loads, 1);

        auto *status = child<QLabel>(w, "Label5");
        QCOMPARE(status->text(), QStringLiteral("今日はｽﾌﾟﾘﾝﾄです。"));
        QVERIFY(QFontMetrics(status->font()).horizontalAdvance(status->text()) <= status->width());
        // May 2026 begins on a Friday: cell 5 is the 1st.
        const QColor green(128, 255, 128);
        for (int k : {5, 6, 7, 26, 28})
            QCOMPARE(cell(w, k)->palette().color(QPalette::Window), green);
        QVERIFY(cell(w, 27)->palette().color(QPalette::Window) != green);
        QCOMPARE(accessible_name(cell(w, 6)), QStringLiteral("2026年5月2日 土曜日、今日、スプリント"));
        QCOMPARE(accessible_name(cell(w, 7)), QStringLiteral("2026年5月3日 日曜日、決勝"));

        auto *first = child<QLabel>(w, "Label6");
        auto *second = child<QLabel>(w, "Label7");
        QCOMPARE(first->text(), QStringLiteral("5/01～03 マイアミＧＰ"));
        QVERIFY(second->text().startsWith(QStringLiteral("5/22～24 Grand Prix of")));
        QVERIFY(second->text().endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(second->font()).horizontalAdvance(second->text()) <= second->width());
        QCOMPARE(accessible_name(second),
                 QStringLiteral("5/22～24 Grand Prix of the Republic of Atlantis and the Outer Isles"));
        // A name from a file is text, never markup.
        QCOMPARE(child<QLabel>(w, "Label8")->text(), QStringLiteral("5/31 <b>Bold</b> GP"));
        for (const char *line : {"Label6", "Label7", "Label8"})
            QCOMPARE(child<QLabel>(w, line)->textFormat(), Qt::PlainText);

        click(w, "Command2");
        QCOMPARE(first->text(), QString());
        QCOMPARE(loads, 1);
        QTest::mouseDClick(status, Qt::LeftButton);
        QCOMPARE(loads, 2);
        QCOMPARE(first->text(), QStringLiteral("5/01～03 マイアミＧＰ"));
    }

    // Hovering a day shows its sessions at their times, as the month view
    // wrote them; a screen reader gets them as the cell's description and
    // its name stays the same. The status line's and the lines' tooltips
    // go with them, and all follow a month step. A name from a file is
    // text in a tooltip too. (Floating times, so that no zone matters.)
    void tooltipsShowTheDaysSessions()
    {
        using namespace std::chrono;
        auto at = [](year_month_day d, minutes time, toriv::Session session) {
            return toriv::FileSession{{false, {}, d, true, time}, session};
        };
        const toriv::SeasonFile season{{{"Canadian Grand Prix",
                                         {at(2026y / May / 23, 16h + 30min, toriv::Session::practice3),
                                          at(2026y / May / 23, 20h, toriv::Session::qualifying),
                                          at(2026y / May / 24, 14h, toriv::Session::race)}},
                                        {"<b>Bold</b> GP", {{{false, {}, 2026y / May / 31}, toriv::Session::race}}}},
                                       {},
                                       {}};
        const QDate today(2026, 5, 23);
        toriv::toriv w(
            file(), [today] { return today; }, toriv::WindowPlaces::known,
            [&] {
                return toriv::Seasons::from_files({&season, 1});
            });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // May 2026 begins on a Friday: cell 27 is Saturday the 23rd.
        QLabel *saturday = cell(w, 27);
        const QString sessions = QStringLiteral("カナダＧＰ\nﾌﾘｰ走行3 16:30\n予選 20:00");
        const QPoint centre = saturday->rect().center();
        QTest::mouseMove(saturday, centre);
        QHelpEvent hover(QEvent::ToolTip, centre, saturday->mapToGlobal(centre));
        QApplication::sendEvent(saturday, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), sessions);
        QToolTip::hideText();

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(saturday);
        QCOMPARE(iface->text(QAccessible::Description),
                 QStringLiteral("カナダＧＰ、フリー走行3 16時30分、予選 20時"));
        QCOMPARE(accessible_name(saturday), QStringLiteral("2026年5月23日 土曜日、今日、予選"));
        QCOMPARE(child<QLabel>(w, "Label5")->toolTip(), sessions);
        QCOMPARE(child<QLabel>(w, "Label6")->toolTip(), QStringLiteral("カナダＧＰ\n決勝 5/24 14:00"));
        // A day without sessions has neither.
        QCOMPARE(cell(w, 26)->toolTip(), QString());
        QCOMPARE(QAccessible::queryAccessibleInterface(cell(w, 26))->text(QAccessible::Description), QString());
        // Sunday the 31st: the file's name shown as text.
        QLabel *bold = cell(w, 35);
        QCOMPARE(toriv::plain_tooltip(bold->toolTip()), QStringLiteral("<b>Bold</b> GP\n決勝"));
        QVERIFY(!bold->toolTip().contains(QStringLiteral("<b>")));

        // June: the 23rd's cell now holds another day; back again.
        click(w, "Command2");
        for (int k = 0; k < 42; ++k) {
            if (cell(w, k)->text() != QStringLiteral("31"))
                QCOMPARE(cell(w, k)->toolTip(), QString());
        }
        QCOMPARE(child<QLabel>(w, "Label6")->toolTip(), QString());
        QCOMPARE(child<QLabel>(w, "Label5")->toolTip(), sessions); // today is still the 23rd
        click(w, "Command1");
        QCOMPARE(cell(w, 27)->toolTip(), sessions);
        QCOMPARE(child<QLabel>(w, "Label6")->toolTip(), QStringLiteral("カナダＧＰ\n決勝 5/24 14:00"));
    }

    // February and March 2009 both begin on a Sunday: a step between them
    // keeps the captions of cells 0..27 and changes their dates, and every
    // name follows the dates. (Whether the change is announced needs a live
    // accessibility bridge: the AT-SPI check reads these names back through
    // a screen reader's cache.)
    void monthStepUpdatesTheNames()
    {
        today_ = QDate(2009, 3, 28); // qualifying in Australia
        auto w = open_window();
        QStringList march;
        for (int k = 0; k < 42; ++k)
            march << accessible_name(cell(*w, k));
        QCOMPARE(march[27], QStringLiteral("2009年3月28日 土曜日、今日、予選"));

        click(*w, "Command1");
        QCOMPARE(cell(*w, 27)->text(), QStringLiteral("28"));
        QCOMPARE(accessible_name(cell(*w, 27)), QStringLiteral("2009年2月28日 土曜日"));
        QCOMPARE(accessible_name(cell(*w, 28)), QStringLiteral("2009年3月1日 日曜日、次の月"));
        QCOMPARE(accessible_name(child(*w, "Frame1")), QStringLiteral("2009年2月"));
        for (int k = 0; k < 42; ++k)
            QVERIFY2(accessible_name(cell(*w, k)) != march[k], qPrintable(QString::number(k)));

        click(*w, "Command2");
        for (int k = 0; k < 42; ++k)
            QCOMPARE(accessible_name(cell(*w, k)), march[k]);
    }

    // The focused month button shows a frame at least 3:1 against its light
    // blue; unfocused, the button looks as it always did.
    void focusedButtonShowsAFrame()
    {
        auto w = open_window();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *previous = child<QPushButton>(*w, "Command1");
        QCOMPARE(QApplication::focusWidget(), previous); // from the start, with no Tab
        auto luminance = [](QColor c) {
            auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const QColor light_blue(192, 192, 255);
        const QPoint on_frame(0, previous->height() / 2);
        const QColor focused = previous->grab().toImage().pixelColor(on_frame);
        const double lighter = std::max(luminance(focused), luminance(light_blue));
        const double darker = std::min(luminance(focused), luminance(light_blue));
        QVERIFY2((lighter + 0.05) / (darker + 0.05) >= 3.0, qPrintable(focused.name()));

        child(*w, "Command2")->setFocus();
        QCOMPARE(previous->grab().toImage().pixelColor(on_frame), previous->palette().color(QPalette::Light));
    }

    void navigation_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        const QStringList forward_and_back = QStringList(12, "Command2") + QStringList(12, "Command1");
        QTest::newRow("December forward to January") << QDate(2004, 12, 1) << QStringList{"Command2"} << "2005"
                                                     << "1";
        QTest::newRow("January 2002 back to December 2001") << QDate(2002, 1, 20) << QStringList{"Command1"} << "2001"
                                                            << "12";
        QTest::newRow("twelve forward, twelve back") << QDate(2009, 5, 9) << forward_and_back << "2009"
                                                     << "5";
        QTest::newRow("stops at the first month") << QDate(1, 2, 3) << QStringList(3, "Command1") << "1"
                                                  << "1";
        QTest::newRow("stops at the last month") << QDate(9999, 11, 3) << QStringList(3, "Command2") << "9999"
                                                 << "12";
        QTest::newRow("back from the last month") << QDate(9999, 12, 31) << QStringList{"Command1"} << "9999"
                                                  << "11";
    }

    void navigation()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, clicks);
        QFETCH(QString, year);
        QFETCH(QString, month);
        today_ = today;
        auto w = open_window();
        for (const QString &button : clicks)
            click(*w, button);
        QCOMPARE(year_box(*w), year);
        QCOMPARE(month_box(*w), month);
        QCOMPARE(file_bytes(), QByteArray("(none)")); // the buttons never write the file
    }

    void marchBackToFebruaryShowsAllItsDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::newRow("common year") << QDate(2009, 3, 31) << 28;
        QTest::newRow("leap year") << QDate(2004, 3, 31) << 29;
    }

    void marchBackToFebruaryShowsAllItsDays()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        today_ = today;
        auto w = open_window();
        click(*w, "Command1");
        // Both Februaries begin on a Sunday, in cell 0.
        for (int d = 1; d <= days; ++d) {
            QCOMPARE(cell(*w, d - 1)->text(), QString::number(d));
            QCOMPARE(cell(*w, d - 1)->font().pixelSize(), 16);
        }
        QCOMPARE(cell(*w, days)->text(), QStringLiteral("1"));
        QCOMPARE(cell(*w, days)->font().pixelSize(), 12);
    }

    // The status line's double-click, and the same through its accessible
    // action, as a screen reader runs it.
    void statusLineReturnsToToday_data()
    {
        QTest::addColumn<bool>("through_action");
        QTest::newRow("double-click") << false;
        QTest::newRow("accessible action") << true;
    }

    void statusLineReturnsToToday()
    {
        QFETCH(bool, through_action);
        put_file("2000\r\n3000\r\n");
        today_ = QDate(2009, 10, 31);
        auto w = open_window();
        for (int i = 0; i < 3; ++i)
            click(*w, "Command2");
        QCOMPARE(month_box(*w), QStringLiteral("1"));
        QCOMPARE(cell(*w, 34)->font().italic(), false);
        auto *status = child<QLabel>(*w, "Label5");
        QCOMPARE(status->text(), QStringLiteral("今日は予選です。")); // today's, whatever the month

        QVERIFY(put_file("untouched"));
        QTest::mouseClick(status, Qt::LeftButton);
        QCOMPARE(month_box(*w), QStringLiteral("1"));
        QCOMPARE(file_bytes(), QByteArray("untouched"));

        if (through_action) {
            QAccessibleInterface *line = QAccessible::queryAccessibleInterface(status);
            QCOMPARE(line->text(QAccessible::Name), QStringLiteral("今日は予選です。"));
            QAccessibleActionInterface *actions = line->actionInterface();
            QVERIFY(actions);
            QCOMPARE(actions->actionNames(), QStringList{QStringLiteral("click")});
            actions->doAction(QStringLiteral("click"));
        } else {
            QTest::mouseDClick(status, Qt::LeftButton);
        }
        QCOMPARE(year_box(*w), QStringLiteral("2009"));
        QCOMPARE(month_box(*w), QStringLiteral("10"));
        QVERIFY(cell(*w, 34)->font().italic() && cell(*w, 34)->font().underline()); // 31 October
        QCOMPARE(accessible_name(cell(*w, 34)), QStringLiteral("2009年10月31日 土曜日、今日、予選"));
        QCOMPARE(status->text(), QStringLiteral("今日は予選です。"));
        QCOMPARE(file_bytes(), QByteArray("2000\r\n3000\r\n"));
    }

    // An empty status line takes the double-click anywhere in its rectangle.
    void emptyStatusLineTakesTheDoubleClick()
    {
        today_ = QDate(2026, 12, 12);
        auto w = open_window();
        click(*w, "Command1");
        auto *status = child<QLabel>(*w, "Label5");
        QCOMPARE(status->text(), QString());
        QTest::mouseDClick(status, Qt::LeftButton, {}, QPoint(status->width() - 3, status->height() - 3));
        QCOMPARE(month_box(*w), QStringLiteral("12"));
        QVERIFY(QFile::exists(file()));
    }

    void typedTextIsIgnored()
    {
        auto w = open_window();
        auto *year = child<QLineEdit>(*w, "Text1");
        QTest::keyClicks(year, "1999");
        QTest::keyClick(year, Qt::Key_Return);
        QCOMPARE(cell(*w, 13)->text(), QStringLiteral("9")); // still May 2009
        click(*w, "Command2");
        QCOMPARE(year_box(*w), QStringLiteral("2009"));
        QCOMPARE(month_box(*w), QStringLiteral("6"));
    }

    // Qt's own texts are Japanese too, whatever the locale (this test runs
    // under C.UTF-8): the year and month boxes' context menu, and the button
    // of a message box such as the refusal of a season file, whose "OK" is
    // the same in Japanese.
    void qtsOwnTextsAreJapanese_data()
    {
        QTest::addColumn<QByteArray>("box");
        QTest::newRow("year box") << QByteArray("Text1");
        QTest::newRow("month box") << QByteArray("Text2");
    }
    void qtsOwnTextsAreJapanese()
    {
        QFETCH(QByteArray, box);
        auto w = open_window();
        const std::unique_ptr<QMenu> menu(child<QLineEdit>(*w, box.constData())->createStandardContextMenu());
        QStringList english;
        QString copy;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString text = action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
            if (!text.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))))
                english << text;
            if (text.startsWith(QStringLiteral("コピー")))
                copy = text;
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
        QCOMPARE(copy, QStringLiteral("コピー(&C)"));

        QMessageBox refusal(QMessageBox::Warning, w->windowTitle(), QStringLiteral("x"), QMessageBox::Ok, w.get());
        QCOMPARE(refusal.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    }

    // The Grand Prix lines rely on a fixed-pitch Japanese face: a space and a
    // digit are half of a kana, so the runs of spaces put the names in a column.
    void linesLineUpInColumns()
    {
        today_ = QDate(2002, 3, 20);
        auto w = open_window();
        const QLabel *first = child<QLabel>(*w, "Label6");
        const QLabel *second = child<QLabel>(*w, "Label7");
        QCOMPARE(first->text(), QStringLiteral("3/1～3   オーストラリアＧＰ"));
        const QFontMetrics fm(first->font());
        QVERIFY(fm.inFontUcs4(U'ア') && fm.inFontUcs4(U'～'));
        QCOMPARE(fm.horizontalAdvance(QStringLiteral("ア")), 2 * fm.horizontalAdvance(QStringLiteral(" ")));
        QCOMPARE(fm.horizontalAdvance(QStringLiteral("7")), fm.horizontalAdvance(QStringLiteral(" ")));
        auto name_column = [&](const QLabel *line) {
            const QString text = line->text();
            return fm.horizontalAdvance(text.left(text.indexOf(QRegularExpression("[^ 0-9/～]"))));
        };
        QCOMPARE(name_column(first), name_column(second));
        QCOMPARE(QFontInfo(child<QLabel>(*w, "Label5")->font()).family(), QFontInfo(first->font()).family());
    }

    void placeAtStart_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QPoint>("pos");
        const QPoint design; // the client area at 2580, 1515 twips
        QTest::newRow("as written") << QByteArray("2000\r\n3000\r\n") << QPoint(200, 133);
        QTest::newRow("spaces around") << QByteArray(" 2000 \r\n 3000 \r\n") << QPoint(200, 133);
        QTest::newRow("partly off the screen") << QByteArray("-150\r\n-300\r\n") << QPoint(-20, -10);
        QTest::newRow("missing") << QByteArray() << design;
        QTest::newRow("damaged") << QByteArray("\x89PNG\r\n") << design;
        QTest::newRow("not a number") << QByteArray("nan\r\n3000\r\n") << design;
        QTest::newRow("minimised place") << QByteArray("-48000\r\n-48000\r\n") << design;
        QTest::newRow("on a monitor that is gone") << QByteArray("90000\r\n120000\r\n") << design;
    }

    void placeAtStart()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QPoint, pos);
        if (!contents.isEmpty())
            QVERIFY(put_file(contents));
        auto w = open_window();
        if (pos.isNull())
            QCOMPARE(w->geometry().topLeft(), QPoint(172, 101));
        else
            QCOMPARE(w->pos(), pos);
        QCOMPARE(month_box(*w), QStringLiteral("5")); // whatever the file holds
    }

    void closeWritesThePlace_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<std::optional<QPoint>>("move_to");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("unmoved") << QByteArray("2000\r\n3000\r\n") << std::optional<QPoint>()
                                 << QByteArray("2000\r\n3000\r\n");
        QTest::newRow("unmoved, fraction kept")
            << QByteArray("2000.5\r\n3000\r\n") << std::optional<QPoint>() << QByteArray("2000.5\r\n3000\r\n");
        QTest::newRow("unmoved, extra lines gone")
            << QByteArray(" 2000 \r\n3000\r\nmore\r\n") << std::optional<QPoint>() << QByteArray("2000\r\n3000\r\n");
        QTest::newRow("moved") << QByteArray("2000\r\n3000\r\n") << std::optional<QPoint>(QPoint(300, 200))
                               << QByteArray("3000\r\n4500\r\n");
        QTest::newRow("no file: the design place") << QByteArray() << std::optional<QPoint>() << QByteArray();
    }

    void closeWritesThePlace()
    {
        QFETCH(QByteArray, contents);
        QFETCH(std::optional<QPoint>, move_to);
        QFETCH(QByteArray, written);
        if (!contents.isEmpty())
            QVERIFY(put_file(contents));
        auto w = open_window();
        if (move_to)
            w->move(*move_to);
        if (written.isEmpty()) // the frame around the design place, as the platform draws it
            written = QByteArray::number(w->pos().y() * 15) + "\r\n" + QByteArray::number(w->pos().x() * 15) + "\r\n";
        QVERIFY(w->close());
        QCOMPARE(file_bytes(), written);

        // and the next start stands where the last one closed
        auto again = open_window();
        QCOMPARE(again->pos(), move_to.value_or(w->pos()));
    }

    // Where the platform cannot tell the window's place (Wayland, or no
    // desktop at all), neither a close nor a double-click replaces the
    // stored place with a made-up one.
    void placeUnknownKeepsTheStoredPlace()
    {
        QVERIFY(put_file("2000.5\r\n3000\r\n"));
        auto w = open_window({}, toriv::WindowPlaces::unknown);
        w->move(300, 200);
        QTest::mouseDClick(child<QLabel>(*w, "Label5"), Qt::LeftButton);
        QVERIFY(w->close());
        QCOMPARE(file_bytes(), QByteArray("2000.5\r\n3000\r\n"));
    }

    void closeWhileMaximisedWritesTheNormalPlace()
    {
        QVERIFY(put_file("2000\r\n3000\r\n"));
        auto w = open_window();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->move(300, 200);
        QTRY_COMPARE(w->pos(), QPoint(300, 200));
        w->showMaximized();
        QTRY_VERIFY(w->pos() != QPoint(300, 200));
        QVERIFY(w->close());
        QCOMPARE(file_bytes(), QByteArray("3000\r\n4500\r\n"));
    }

    // The failed write is said on stderr, as every failure is, and the
    // close goes on.
    void closeGoesOnWhenTheFileCannotBeWritten()
    {
        QVERIFY(put_file("2000\r\n3000\r\n"));
        const QString blocked = file() + QStringLiteral("/ichi.txt"); // its folder is a file
        auto w = open_window(blocked);
        QCOMPARE(w->geometry().topLeft(), QPoint(172, 101));
        QTemporaryFile said;
        QVERIFY(said.open());
        std::fflush(stderr);
        const int saved = ::dup(2);
        ::dup2(said.handle(), 2);
        const bool closed = w->close();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        QVERIFY(closed);
        QVERIFY(said.seek(0));
        QCOMPARE(said.readAll(), "toriv: " + blocked.toUtf8() +
                                     ": the window's place cannot be written (Not a directory), so it is not kept\n");
        QTest::mouseDClick(child<QLabel>(*w, "Label5"), Qt::LeftButton);
        QCOMPARE(file_bytes(), QByteArray("2000\r\n3000\r\n"));
    }

    // Every background of the window is fixed and light: under a dark
    // desktop scheme its texts, boxes and buttons must look as under a light
    // one, not white on light yellow.
    void darkSchemeChangesNothingShown()
    {
        const QImage light = open_window()->grab().toImage();
        const QPalette desktop = QGuiApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });
        QPalette dark(QColor(53, 53, 53)); // the desktop's dark scheme, as a platform theme gives it
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Base, QColor(42, 42, 42));
        QApplication::setPalette(dark);
        toriv::prepare_application(*qApp);
        QCOMPARE(open_window()->grab().toImage(), light);
    }

    // On a light desktop the window's palette is the one Fusion itself gives,
    // so the reference picture stays as it was; the style's palette is taken
    // here on the offscreen platform, which always reports a light scheme.
    void lightPaletteIsFusionsOnALightDesktop()
    {
        const QPalette fusion =
            std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette();
        const QPalette ours = toriv::light_palette();
        QStringList differ;
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            if (group == QPalette::Current)
                continue;
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = static_cast<QPalette::ColorGroup>(group);
                const auto r = static_cast<QPalette::ColorRole>(role);
                if (ours.color(g, r) != fusion.color(g, r))
                    differ << QStringLiteral("group %1 role %2: %3, Fusion %4")
                                  .arg(group)
                                  .arg(role)
                                  .arg(ours.color(g, r).name(QColor::HexArgb),
                                       fusion.color(g, r).name(QColor::HexArgb));
            }
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
    }

    void waylandRunsThroughX11UnlessAPlatformIsChosen_data()
    {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("Wayland with XWayland")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray() << QByteArray("xcb;wayland");
        QTest::newRow("the user chose Wayland")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << QByteArray("wayland");
        QTest::newRow("Wayland without XWayland")
            << QByteArray("wayland-0") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("X11") << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray();
    }

    void waylandRunsThroughX11UnlessAPlatformIsChosen()
    {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, platform);
        const char *const names[] = {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
        std::vector<std::optional<QByteArray>> saved;
        for (const char *name : names)
            saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        const auto restore = qScopeGuard([&] {
            for (std::size_t i = 0; i < saved.size(); ++i) {
                if (saved[i])
                    qputenv(names[i], *saved[i]);
                else
                    qunsetenv(names[i]);
            }
        });
        const QByteArray values[] = {wayland, display, chosen, QByteArray()};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (values[i].isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i]);
        }
        toriv::prefer_x11_on_wayland();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platform);
    }

    // Which folder holds the file is position_store_test's table; here the
    // configuration folder, which a fresh account lacks, is made on the
    // first write.
    void configurationFolderIsMadeOnTheFirstWrite()
    {
        const QString config = folder_.filePath(QStringLiteral("config/toriv"));
        QVERIFY(toriv::write_position_file(config + QStringLiteral("/ichi.txt"), {15, 30}));
        QCOMPARE(toriv::read_position_file(config + QStringLiteral("/ichi.txt")), (toriv::PlaceTwips{15, 30}));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    toriv::prepare_application(app);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
