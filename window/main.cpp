#include "window/app_setup.h"
#include "window/position_store.h"
#include "window/season_source.h"
#include "window/toriv.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    toriv::prefer_x11_on_wayland();
    toriv::summarise_display_failure();
    QApplication app(argc, argv);
    toriv::prepare_application(app);

    const QString position_file = toriv::choose_position_file(
        QCoreApplication::applicationDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    toriv::toriv window(position_file, &QDate::currentDate, toriv::platform_window_places(),
                        toriv::season_loader(toriv::default_season_folders(), toriv::default_season_cache()));
    window.show();
    toriv::close_on_termination_signals(window);
    return app.exec();
}
