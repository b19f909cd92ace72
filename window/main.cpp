#include "feeds/subscriptions.h"
#include "files/user_folders.h"
#include "seasons/season_folder_store.h"
#include "seasons/utf8_locale.h"
#include "window/app_setup.h"
#include "window/command_line.h"
#include "window/feed_runner.h"
#include "window/position_store.h"
#include "window/reminder_switch.h"
#include "window/season_import.h"
#include "window/season_source.h"
#include "desktop/season_watch.h"
#include "window/toriv.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    toriv::choose_utf8_locale();
    toriv::CommandLine command_line = toriv::read_command_line(argc, argv);
    switch (command_line.action) {
    case toriv::CommandLine::Action::run:
        break;
    case toriv::CommandLine::Action::help:
        std::fputs(toriv::usage().c_str(), stdout);
        return 0;
    case toriv::CommandLine::Action::version:
        std::fputs(toriv::version_line().c_str(), stdout);
        return 0;
    case toriv::CommandLine::Action::refuse:
        std::fprintf(stderr, "toriv: unknown option %s\n%s", command_line.unknown_option.c_str(),
                     toriv::usage().c_str());
        return toriv::usage_error_status;
    case toriv::CommandLine::Action::bad_value:
        std::fprintf(stderr, "toriv: bad value: %s\n%s", command_line.bad_value.c_str(), toriv::usage().c_str());
        return toriv::usage_error_status;
    case toriv::CommandLine::Action::reminders:
        return toriv::switch_reminders(command_line.reminders);
    case toriv::CommandLine::Action::next:
        return toriv::print_next_sessions(command_line.json);
    case toriv::CommandLine::Action::subscriptions:
        std::fputs(toriv::list_subscriptions(toriv::feed_record_file(), toriv::user_season_folder(),
                                             toriv::default_season_cache())
                       .c_str(),
                   stdout);
        return 0;
    case toriv::CommandLine::Action::unsubscribe: {
        const auto done =
            toriv::unsubscribe(command_line.unsubscribe, toriv::feed_record_file(), toriv::user_season_folder());
        std::fputs(done.line.c_str(), done.ok ? stdout : stderr);
        return done.ok ? 0 : 1;
    }
    }
    // Before the display is opened: a season opened where there is none is
    // still added.
    const toriv::SeasonImport import = toriv::import_season_files(command_line.files, toriv::user_season_folder(),
                                                                  toriv::to_year_month_day(QDate::currentDate()));
    toriv::print_import_problems(import);

    toriv::prefer_x11_on_wayland();
    toriv::summarise_display_failure();
    int qt_argc = command_line.count();
    QApplication app(qt_argc, command_line.qt_arguments.data());
    toriv::prepare_application(app);
    toriv::show_import_problems(import);

    const QString position_file = toriv::choose_position_file(
        QCoreApplication::applicationDirPath(), QFile::decodeName(toriv::user_folders().config.c_str()));
    // What stores killed before their rename left behind goes at the start.
    toriv::clean_season_folder(toriv::user_season_folder());
    // The watch starts before the window's first load, so that a change
    // made while the seasons are read is followed too. It reports from the
    // event loop, when the window exists.
    const auto folders =
        toriv::default_season_folders(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    toriv::toriv *shown = nullptr;
    toriv::SeasonWatch watch(folders, [&shown] {
        if (shown)
            shown->reload_seasons();
    });
    toriv::toriv window(position_file, &QDate::currentDate, toriv::platform_window_places(),
                        toriv::season_loader(folders, toriv::default_season_cache(), import.unstored,
                                             [&watch] { return watch.take_start_listing(); }));
    shown = &window;
    if (import.month)
        window.show_month(*import.month);
    window.show();

    // The feeds are fetched by a program of their own, after the first
    // paint; a new copy reaches the window through the watch above. The
    // first subscription moves the window to the feed's next Grand Prix,
    // unless the user has stepped to another month meanwhile.
    const auto opened_on = std::pair(window.cal_year(), window.cal_month());
    toriv::FeedRunner feeds(
        toriv::fetch_program(), command_line.urls, toriv::feed_record_file(),
        [&window](const std::string &line, const QString &message) {
            toriv::show_feed_problem(window, line, message);
        },
        [&window, opened_on](const std::string &url) {
            if (std::pair(window.cal_year(), window.cal_month()) != opened_on)
                return;
            if (const auto month = toriv::feed_next_month(url, toriv::user_season_folder(),
                                                          toriv::to_year_month_day(QDate::currentDate())))
                window.show_month(*month);
        },
        toriv::system_now);
    if (feeds.has_work())
        feeds.start_after_first_paint(&window);
    toriv::close_on_termination_signals(window);
    return app.exec();
}
