// Turns the window's icon (window/toriv.xpm) into the files a desktop looks
// for: PNGs at 32x32 (the icon itself) and at whole multiples of it, each
// pixel a square block so the drawing stays sharp, and an SVG with one
// square per pixel for any other size. Run at build time; not installed.
//
//   toriv-icon-export ICON.xpm OUTDIR SIZE...
//
// writes OUTDIR/SIZExSIZE/toriv.png for every SIZE and OUTDIR/toriv.svg.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "toriv-icon-export: %s\n", qPrintable(message));
    return 1;
}

// One rectangle per horizontal run of a colour; transparent pixels are left out.
QString to_svg(const QImage &icon)
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << icon.width() << "\" height=\"" << icon.height()
        << "\" viewBox=\"0 0 " << icon.width() << ' ' << icon.height() << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height(); ++y) {
        int x = 0;
        while (x < icon.width()) {
            const QRgb colour = icon.pixel(x, y);
            int end = x + 1;
            while (end < icon.width() && icon.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0)
                out << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                    << QColor(colour).name() << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return fail(QStringLiteral("usage: toriv-icon-export ICON.xpm OUTDIR SIZE..."));

    const QImage icon = QImage(QString::fromLocal8Bit(argv[1]), "XPM").convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull())
        return fail(QStringLiteral("cannot read %1").arg(QString::fromLocal8Bit(argv[1])));

    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < icon.width() || size % icon.width() != 0 || icon.width() != icon.height())
            return fail(QStringLiteral("%1 is not a whole multiple of the icon's size").arg(argv[i]));
        const QString dir = QStringLiteral("%1x%1").arg(size);
        if (!out.mkpath(dir))
            return fail(QStringLiteral("cannot create %1").arg(out.filePath(dir)));
        const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString path = out.filePath(dir + QStringLiteral("/toriv.png"));
        if (!scaled.save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }

    QFile svg(out.filePath(QStringLiteral("toriv.svg")));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(to_svg(icon).toUtf8()) < 0)
        return fail(QStringLiteral("cannot write %1").arg(svg.fileName()));
    return 0;
}
