// toriv-snapshot: builds the real window on the offscreen platform with a
// given today, runs the real handlers through the real controls, and writes
// what the widgets show, as a picture and as JSON.
//
//   toriv-snapshot [--today YYYY-MM-DD] [--month YYYY-MM] [--click prev|next|today]...
//                  [--scale R] [--seasons DIR] [--png FILE] [--json FILE]
//   toriv-snapshot --help
//
// The window's position file goes to a temporary folder: a snapshot never
// touches the user's ichi.txt. Season files come from the program's own
// folders, or from DIR alone; a snapshot keeps no cache of them.
#include "seasons/utf8_locale.h"
#include "window/app_setup.h"
#include "window/design.h"
#include "window/season_source.h"
#include "window/tooltip_text.h"
#include "window/toriv.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Day cell k (0..41), found by its name and index as assistive technology
// sees it.
const QLabel *find_day_cell(const QWidget &window, int index)
{
    // Every day cell shares the object name Label1, so only the "index" property tells them apart;
    // each call searches all such labels from the start.
    for (const QLabel *label : window.findChildren<QLabel *>(QStringLiteral("Label1")))
        if (label->property("index").toInt() == index)
            return label;
    // Null when no cell carries that index; read_back() uses the result without a check, so it
    // relies on the window holding a cell for each index 0..41.
    return nullptr;
}

// Settings after parse(): by default the real current date, no month jump, no clicks, scale 1, the
// program's own season folders and no output files.
struct Options {
    QDate today = QDate::currentDate();
    // Left empty, show_month() is not called and the window opens on its own choice of month.
    std::optional<std::chrono::year_month> month;
    // Each entry is already checked to be prev, next or today; main() replays them in command-line
    // order.
    std::vector<std::string> clicks;
    double scale = 1.0;
    // When set, this one folder replaces the default season folders entirely.
    std::optional<std::filesystem::path> seasons;
    // An empty png or json means that output is not written; a json of "-" means standard output.
    QString png;
    QString json;
};

constexpr const char *usage = "usage: toriv-snapshot [--today YYYY-MM-DD] [--month YYYY-MM] "
                              "[--click prev|next|today]... [--scale R] [--seasons DIR] [--png FILE] [--json FILE]";

[[noreturn]] void usage_error(const std::string &message)
{
    std::fprintf(stderr, "toriv-snapshot: %s\n", message.c_str());
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument and advances i so the loop skips it; at the last argument it
        // exits through usage_error() instead.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage_error(arg + " needs a value");
            return argv[++i];
        };
        // Arguments before --help are parsed first, so a bad one ahead of it exits 2 rather than
        // printing help.
        if (arg == "--help") {
            std::printf("%s\n", usage);
            std::exit(0);
        }
        if (arg == "--today") {
            const std::string v = value();
            o.today = QDate::fromString(QString::fromStdString(v), Qt::ISODate);
            // Besides the date being real, the length test insists on exactly ten characters.
            if (!o.today.isValid() || v.size() != 10)
                usage_error("--today wants YYYY-MM-DD, got '" + v + "'");
        } else if (arg == "--month") {
            const std::string v = value();
            // Appending "-01" lets ISODate check year and month together: "2009-13" becomes
            // "2009-13-01", which is invalid and so rejected.
            const QDate d = QDate::fromString(QString::fromStdString(v) + "-01", Qt::ISODate);
            if (!d.isValid() || v.size() != 7)
                usage_error("--month wants YYYY-MM, got '" + v + "'");
            const std::chrono::year_month_day ymd = toriv::to_year_month_day(d);
            // Only year and month are kept; day 1 served just for the check.
            o.month = ymd.year() / ymd.month();
        } else if (arg == "--click") {
            const std::string v = value();
            if (v != "prev" && v != "next" && v != "today")
                usage_error("--click wants prev, next or today, got '" + v + "'");
            o.clicks.push_back(v);
        } else if (arg == "--scale") {
            const std::string v = value();
            char *end = nullptr;
            // The whole string must be consumed: "" fails on end == start, "2x" fails on *end; the
            // negated range test also rejects NaN, since every comparison with NaN is false.
            o.scale = std::strtod(v.c_str(), &end);
            if (end == v.c_str() || *end != '\0' || !(o.scale >= 0.5 && o.scale <= 8))
                usage_error("--scale wants a ratio from 0.5 to 8, got '" + v + "'");
        } else if (arg == "--seasons") {
            o.seasons = value();
        } else if (arg == "--png") {
            o.png = QString::fromStdString(value());
        } else if (arg == "--json") {
            o.json = QString::fromStdString(value());
        } else {
            // Anything else, a bare value included, ends with the usage line.
            usage_error("unknown argument '" + arg + "'; " + usage);
        }
    }
    return o;
}

QString hex(const QColor &c)
{
    // HexRgb gives "#rrggbb" and drops alpha.
    return c.name(QColor::HexRgb);
}

QJsonObject read_back(const QWidget &window)
{
    // Reads a label's text if the name belongs to a QLabel, otherwise takes it for a QLineEdit of
    // that name.
    auto text_of = [&](const char *name) {
        if (const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name)))
            return label->text();
        return window.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    };
    QJsonArray cells;
    // Cells go out in index order, so a cell's position in the JSON array equals its index.
    for (int k = 0; k < 42; ++k) {
        const QLabel *cell = find_day_cell(window, k);
        const QFont font = cell->font();
        // size_pt: pixels times twips_per_pixel gives twips, and a point is 20 twips; if
        // twips_per_pixel were 15, 16 px would give 240 twips, 12 pt.
        cells.append(QJsonObject{
            {"text", cell->text()},
            {"size_pt", font.pixelSize() * toriv::twips_per_pixel / 20.0},
            {"italic", font.italic()},
            {"underline", font.underline()},
            {"back", hex(cell->palette().color(QPalette::Window))},
            {"fore", hex(cell->palette().color(QPalette::WindowText))},
            {"tooltip", toriv::plain_tooltip(cell->toolTip())},
        });
    }
    // The status label gives both the status text and the font family actually resolved, as
    // QFontInfo reports it after substitution.
    const auto *status = window.findChild<QLabel *>(QStringLiteral("Label5"));
    auto tooltip_of = [&](const char *name) {
        return toriv::plain_tooltip(window.findChild<QLabel *>(QString::fromLatin1(name))->toolTip());
    };
    return QJsonObject{
        {"title", window.windowTitle()},
        {"font_family", QFontInfo(status->font()).family()},
        {"year_box", text_of("Text1")},
        {"month_box", text_of("Text2")},
        {"status", status->text()},
        {"status_tooltip", toriv::plain_tooltip(status->toolTip())},
        {"lines", QJsonArray{text_of("Label6"), text_of("Label7"), text_of("Label8")}},
        {"line_tooltips", QJsonArray{tooltip_of("Label6"), tooltip_of("Label7"), tooltip_of("Label8")}},
        {"cells", cells},
    };
}

} // namespace

int main(int argc, char **argv)
{
    toriv::choose_utf8_locale();
    const Options options = parse(argc, argv);
    // Set before QApplication exists because Qt reads both as it starts: offscreen needs no
    // display, and the scale factor enlarges the whole window and so the PNG.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(options.scale));
    QApplication app(argc, argv);
    toriv::prepare_application(app);

    // The position file lives here and is removed when folder goes out of scope at the end of
    // main().
    QTemporaryDir folder;
    const QDate today = options.today;
    // The clock lambda returns the parsed date on every call, so the window's today is --today,
    // not the machine's clock.
    toriv::toriv window(
        folder.filePath(QStringLiteral("ichi.txt")), [today] { return today; }, toriv::platform_window_places(),
        toriv::season_loader(options.seasons
                                 ? std::vector{*options.seasons}
                                 : toriv::default_season_folders(
                                       QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()),
                             {}));
    // The month jump comes before show() and before any click, so clicks move on from that month.
    if (options.month)
        window.show_month(*options.month);
    window.show();
    // Lets the first layout and paint happen before clicks arrive.
    QApplication::processEvents();

    for (const std::string &click : options.clicks) {
        // "today" is a double-click on the status line (Label5); prev and next press Command1 and
        // Command2.
        if (click == "today")
            QTest::mouseDClick(window.findChild<QLabel *>(QStringLiteral("Label5")), Qt::LeftButton);
        else
            QTest::mouseClick(window.findChild<QPushButton *>(click == "prev" ? QStringLiteral("Command1")
                                                                              : QStringLiteral("Command2")),
                              Qt::LeftButton);
    }
    // Delivers what the clicks queued, so the grab and the read-back show their outcome.
    QApplication::processEvents();

    // The PNG goes first; a failed save exits 1 with no JSON written.
    if (!options.png.isEmpty() && !window.grab().save(options.png, "PNG")) {
        std::fprintf(stderr, "toriv-snapshot: cannot write %s\n", qPrintable(options.png));
        return 1;
    }
    const QByteArray json = QJsonDocument(read_back(window)).toJson(QJsonDocument::Indented);
    if (options.json.isEmpty())
        return 0;
    // "-" sends the JSON to standard output rather than to a file named "-".
    if (options.json == QLatin1String("-")) {
        std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
        return 0;
    }
    QFile out(options.json);
    // A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size()) {
        std::fprintf(stderr, "toriv-snapshot: cannot write %s\n", qPrintable(options.json));
        return 1;
    }
    return 0;
}
