#include "window/app_setup.h"
#include "window/position_store.h"
#include "window/toriv.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    toriv::prefer_x11_on_wayland();
    toriv::exit_quietly_without_display();
    QApplication app(argc, argv);
    toriv::prepare_application(app);

    // An installed copy keeps its place in the user's configuration folder,
    // never among the system's programs, even when root runs it; a copy run
    // from a folder of its own keeps the file beside itself.
    QString program_dir = QCoreApplication::applicationDirPath();
    if (QFileInfo(program_dir).canonicalFilePath() ==
        QFileInfo(QStringLiteral(TORIV_INSTALL_BINDIR)).canonicalFilePath())
        program_dir.clear();
    const QString position_file = toriv::choose_position_file(
        program_dir, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    toriv::toriv window(position_file);
    window.show();
    toriv::close_on_termination_signals(window);
    return app.exec();
}
