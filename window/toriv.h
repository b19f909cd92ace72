// The calendar's one window, toriv.
//
// The layout is the design's, in twips (see design.h). The window owns the shown month (cal_month, cal_year and
// cal_day, the 1st of that month) in one private record that others read through the functions of the same names; the
// month view computed from it is applied to the controls by cal_cal, which changes only the properties that differ
// from what is shown.
//
// What the window shows by colour and type is also told to assistive
// technology, in Japanese like every text of the program: each day cell's
// accessible name gives its full date with the weekday and says when it is
// today, when it belongs to the previous or the next month, and which day of
// a race weekend it is; the status line offers its double-click as an action
// (see accessibility.h).
#pragma once

#include "monthview/month_view.h"
#include "seasons/season_years.h"
#include "window/app_setup.h"
#include "window/colour_button.h"
#include "window/day_cell.h"
#include "window/position_format.h"
#include "window/status_label.h"

#include <QDate>
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QFrame;
class QLineEdit;

namespace toriv {

// A date from Qt as a calendar date; an invalid QDate gives a date that is
// not ok().
std::chrono::year_month_day to_year_month_day(QDate date);

class toriv : public QWidget {
    Q_OBJECT
public:
    using Today = std::function<QDate()>;
    using LoadSeasons = std::function<SeasonYears()>;

    // position_file is read once here and written at every close, every
    // double-click on the status line and the session's end, where places
    // are known (by default, where the platform can tell the window's
    // place); today gives the local date; load_seasons reads the season
    // files, here before the first paint, again at every return to today's
    // month (each year is placed when a month of it is first shown), and at every reload_seasons(), which the watch
    // on the season folders calls when they change (none by default).
    explicit toriv(QString position_file, Today today = &QDate::currentDate,
                   WindowPlaces places = platform_window_places(), LoadSeasons load_seasons = {},
                   QWidget *parent = nullptr);

    // The shown month: its number 1..12, its year, and its 1st as of the
    // last refresh.
    std::int16_t cal_month() const { return month_.cal_month; }
    std::int16_t cal_year() const { return month_.cal_year; }
    std::chrono::year_month_day cal_day() const { return month_.cal_day; }

    // Shows a month as the start-up does, and refreshes.
    void show_month(std::chrono::year_month ym);

    // Recomputes the month view of the shown month and applies it.
    void cal_cal();

    // Reads the season files again and refreshes the shown month in place:
    // for the watch on the season folders.
    void reload_seasons();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build_controls();
    void Load();
    void Unload();
    void Command1_Click();
    void Command2_Click();
    void Label5_DblClick();
    void step_month_by(std::chrono::months delta);
    void refresh_seasons(); // the one call of load_seasons_
    void write_position();
    std::chrono::year_month_day today_date() const;

    QString position_file_;
    Today today_;
    WindowPlaces places_;
    LoadSeasons load_seasons_;
    SeasonYears seasons_;

    // The place read at start and the pixel position it gave, so that a
    // window closed where it opened writes back exactly what was read.
    std::optional<PlaceTwips> restored_twips_;
    QPoint restored_pos_;
    // The last position in the normal state, for a close while minimised or
    // maximised.
    QPoint normal_pos_;
    // No place was stored: the design place still has to be fitted onto the
    // screen, once the frame around the window is known.
    bool fit_design_place_ = false;

    struct MonthState {
        std::int16_t cal_month = 1;
        std::int16_t cal_year = 1;
        std::chrono::year_month_day cal_day{};
    };
    MonthState month_;

    std::array<DayCell *, 42> Label1{};
    std::array<QLabel *, 7> Label2{};
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    StatusLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    ColourButton *Command1 = nullptr;
    ColourButton *Command2 = nullptr;
    QFrame *Frame1 = nullptr;

    // What each day cell shows now, so a refresh touches only what changes.
    // The caption follows from the cell's date, which the cell keeps itself.
    struct CellDrawn {
        int size_pt = 0;
        bool today = false;
        std::optional<Rgb> back;
        std::string tooltip, description; // as last set
    };
    std::array<CellDrawn, 42> drawn_{};
    // The tooltips last set on Label5 .. Label8.
    std::array<std::string, 4> tooltips_drawn_{};
    void set_line(QLabel *label, const std::string &text, const std::string &spoken);
    // The month the grid's accessible name was last announced for.
    std::chrono::year_month grid_month_{};
};

} // namespace toriv
