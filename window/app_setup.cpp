#include "app_setup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>

namespace toriv {

void prefer_x11_on_wayland()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (wayland && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void prepare_application(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("toriv"));
    QGuiApplication::setDesktopFileName(QStringLiteral("toriv"));
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Fixed-pitch Japanese faces, in order of preference. Without a
    // substitute Qt falls back to a proportional face, and the runs of spaces
    // in the Grand Prix lines no longer line the names up.
    // The installed families are listed once: each QFontDatabase::hasFamily()
    // would also ask fontconfig to resolve aliases (about 5 % of the
    // instructions up to the first frame).
    const QStringList installed = QFontDatabase::families();
    auto has = [&](const QString &family) { return installed.contains(family, Qt::CaseInsensitive); };
    const QString design_face = QStringLiteral("ＭＳ ゴシック");
    if (has(design_face))
        return;
    for (const char *family : {"MS Gothic", "IPAGothic", "IPAゴシック", "TakaoGothic", "VL Gothic"}) {
        const QString name = QString::fromUtf8(family);
        if (has(name)) {
            QFont::insertSubstitution(design_face, name);
            return;
        }
    }
}

} // namespace toriv
