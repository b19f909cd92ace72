#include "app_setup.h"

#include "desktop/termination_signals.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace toriv {

namespace {

// Qt's own handler, which summarise_display_failure() stands in front of
// until prepare_application(); Qt's threads may log meanwhile.
std::atomic<QtMessageHandler> handler_before_start = nullptr;

// The one line said when no display can be opened, from what the
// environment offered.
std::string no_display_line()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!chosen.isEmpty() && !chosen.startsWith("xcb") && !chosen.startsWith("wayland"))
        return "the Qt platform chosen by QT_QPA_PLATFORM=" + chosen.toStdString() + " cannot start";
    if (x11.isEmpty() && wayland.isEmpty())
        return "no display: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set";
    std::string line = "no display:";
    if (!x11.isEmpty())
        line += " the X server at DISPLAY=" + x11.toStdString() + " did not answer or let the program in";
    if (!wayland.isEmpty()) {
        line += x11.isEmpty() ? " " : "; ";
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
        if (QDir(plugins).entryList({QStringLiteral("libqwayland*")}).isEmpty())
            line += "WAYLAND_DISPLAY=" + wayland.toStdString() +
                    " needs Qt's Wayland platform plugin (Debian package qt6-wayland)";
        else
            line += "no Wayland compositor answers at WAYLAND_DISPLAY=" + wayland.toStdString();
    }
    if (x11.isEmpty())
        line += "; DISPLAY is not set";
    return line;
}

void summarise_when_start_fails(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // Qt found no platform it could start; it would abort next, after a
        // page of advice. Its reason has gone out already.
        const std::string line = "toriv: " + no_display_line() + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    handler_before_start.load()(type, context, text);
}

// Qt's own texts in the window (the year and month boxes' context menu, the
// buttons of a message box) in Japanese like every other text, whatever the
// locale, LANG=C and none at all included: the program's texts do not follow
// the locale either. Without the translation (Debian's qt6-translations-l10n)
// they stay English.
void install_qt_japanese(QApplication &app)
{
    const QString name = QStringLiteral("qtbase_ja");
    if (app.findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *translator = new QTranslator(&app);
    translator->setObjectName(name);
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void summarise_display_failure()
{
    handler_before_start = qInstallMessageHandler(summarise_when_start_fails);
}

void prefer_x11_on_wayland()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (wayland && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

void prepare_application(QApplication &app)
{
    // Qt's own handler again; the one it replaced stays callable, for a
    // message a thread of Qt's is logging at this very moment.
    if (const QtMessageHandler handler = handler_before_start.load())
        qInstallMessageHandler(handler);

    QApplication::setApplicationName(QStringLiteral("toriv"));
    QGuiApplication::setDesktopFileName(QStringLiteral("toriv"));
    install_qt_japanese(app);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Every background of the window is fixed and light, so the colours it
    // takes from the platform (text, boxes, bevels) are the light ones too,
    // whatever scheme the desktop uses: under a dark scheme the desktop's
    // white text would stand on light yellow. On a light desktop this is
    // the palette Qt gives anyway.
    app.setPalette(light_palette());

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

QPalette light_palette()
{
    // Built here rather than taken from the style: from Qt 6.5 on, Fusion's
    // own palette turns dark with the desktop's scheme.
    const QColor window(239, 239, 239);
    const QColor mid = window.darker(130);
    const QColor dark = window.darker(150);
    const QColor shadow = dark.darker(135);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);

    QPalette p(Qt::black, window, window.lighter(150), dark, mid, Qt::black, Qt::white);
    p.setColor(QPalette::Midlight, mid.lighter(110));
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::Shadow, shadow);
    const QColor highlight(48, 140, 198);
    p.setColor(QPalette::Highlight, highlight);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    p.setColor(QPalette::Accent, highlight);
#endif
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, placeholder);
    // Greyed out.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(190, 190, 190));
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    p.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    p.setColor(QPalette::Disabled, QPalette::Accent, QColor(145, 145, 145));
#endif
    return p;
}

WindowPlaces platform_window_places()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") ? WindowPlaces::known : WindowPlaces::unknown;
}

void close_on_termination_signals(QWidget &window)
{
    on_termination_signals(window, [&window] { window.close(); });
}

} // namespace toriv
