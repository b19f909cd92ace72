// The real window on a fixed day, for checks from outside the process: the
// program itself always shows the system date.
//
//   fixed_date_window YYYY-MM-DD POSITION_FILE
#include "window/app_setup.h"
#include "window/toriv.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    toriv::prepare_application(app);
    const QDate today = argc == 3 ? QDate::fromString(QString::fromLocal8Bit(argv[1]), Qt::ISODate) : QDate();
    if (!today.isValid()) {
        std::fprintf(stderr, "usage: fixed_date_window YYYY-MM-DD POSITION_FILE\n");
        return 2;
    }
    toriv::toriv window(QString::fromLocal8Bit(argv[2]), [today] { return today; });
    window.show();
    return app.exec();
}
