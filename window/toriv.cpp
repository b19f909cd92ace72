#include "toriv.h"

#include "schedule/calendar_words.h"
#include "seasons/grand_prix_names.h"
#include "seasons/problem_line.h"
#include "window/accessibility.h"
#include "window/app_setup.h"
#include "window/design.h"
#include "window/placement.h"
#include "window/position_store.h"
#include "window/tooltip_text.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstdio>

#include "toriv.xpm" // toriv_icon

namespace toriv {

using namespace std::chrono;

namespace {

template <typename Label = QLabel>
Label *make_label(QWidget *parent, const char *name, QRect rect, const QString &text, QColor back,
                  std::optional<QColor> fore, const QFont &font, Qt::Alignment align)
{
    auto *label = new Label(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // names come from season files: text, never markup
    label->setGeometry(rect);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignTop);
    label->setAutoFillBackground(true);
    label->setMargin(0);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::WindowText, fore.value_or(QGuiApplication::palette().color(QPalette::WindowText)));
    label->setPalette(palette);
    return label;
}

QLineEdit *make_box(QWidget *parent, const char *name, QRect rect)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    box->setFont(face(points_to_twips(9.75), false));
    box->setAlignment(Qt::AlignCenter);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

} // namespace

year_month_day to_year_month_day(QDate date)
{
    return year{date.year()} / month{static_cast<unsigned>(date.month())} / day{static_cast<unsigned>(date.day())};
}

toriv::toriv(QString position_file, Today today, WindowPlaces places, LoadSeasons load_seasons, QWidget *parent)
    : QWidget(parent),
      position_file_(std::move(position_file)),
      today_(std::move(today)),
      places_(places),
      load_seasons_(std::move(load_seasons))
{
    install_accessibility();
    setObjectName(QStringLiteral("toriv"));
    setWindowTitle(QStringLiteral("Ｆ１ トリヴ ２００９"));
    setAccessibleDescription(QStringLiteral("Ｆ１のレースウィークエンドを緑色で示す月のカレンダー"));
    // Straight from the XPM text: loading it through a file name would scan
    // and load Qt's image format plugins first.
    setWindowIcon(QIcon(QPixmap(toriv_icon)));
    // The design's place: the client area at 2580, 1515 twips.
    setGeometry(px(2580), px(1515), px(3840), px(4065));
    build_controls();
    Load();
    // The session's end: keep the place as a close would, in case the
    // session ends the program without closing its window.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { write_position(); });
}

void toriv::build_controls()
{
    const QFont regular = face(points_to_twips(9.75), false);
    const QFont bold = face(points_to_twips(9.75), true);
    const QFont lines = face(points_to_twips(9), false);

    // Creation order is stacking order: Text1 lies over the right of Label5,
    // Text2 over the right of Label3.
    Label5 = new StatusLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(twips_rect(120, 120, 2055, 255));
    Label5->setFont(regular);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label5->setAutoFillBackground(true);
    {
        QPalette palette = Label5->palette();
        palette.setColor(QPalette::Window, soft_yellow);
        palette.setColor(QPalette::WindowText, dark_blue);
        Label5->setPalette(palette);
    }
    Label5->setAccessibleDescription(QStringLiteral(
        "今日がレースウィークエンドなら、その日の予定。ダブルクリックで今月に戻り、ウィンドウの位置を保存します"));
    Text1 = make_box(this, "Text1", twips_rect(2160, 120, 615, 270));
    Label3 = make_label(this, "Label3", twips_rect(2760, 165, 375, 255), QStringLiteral("年"), soft_yellow, {}, bold,
                        Qt::AlignLeft);
    Text2 = make_box(this, "Text2", twips_rect(3000, 120, 375, 270));
    Label4 = make_label(this, "Label4", twips_rect(3360, 165, 375, 255), QStringLiteral("月"), soft_yellow, {}, bold,
                        Qt::AlignLeft);
    // The boxes lie over the labels they touch, borders and all.
    Text1->raise();
    Text2->raise();
    // "年" and "月" label the boxes before them; with no mnemonic in their
    // texts the buddies add no key.
    Label3->setBuddy(Text1);
    Label4->setBuddy(Text2);
    Text1->setAccessibleName(QStringLiteral("表示中の年"));
    Text1->setAccessibleDescription(QStringLiteral("表示している月の年。書き換えても表示は変わりません"));
    Text2->setAccessibleName(QStringLiteral("表示中の月"));
    Text2->setAccessibleDescription(QStringLiteral("表示している月。書き換えても表示は変わりません"));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips_rect(120, 480, 3615, 2655));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame1->setAutoFillBackground(true);
    {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, light_yellow_q);
        Frame1->setPalette(palette);
    }

    auto column_fore = [](int c) -> std::optional<QColor> {
        if (c == 0)
            return red;
        if (c == 6)
            return dark_blue;
        return std::nullopt;
    };
    const QFont head_font = face(points_to_twips(9), true);
    for (int c = 0; c < 7; ++c) {
        const QColor fore = c == 0 ? red : c == 6 ? dark_blue : black;
        const std::string_view head = weekday_kanji(std::chrono::weekday{static_cast<unsigned>(c)});
        Label2[static_cast<std::size_t>(c)] =
            make_label(Frame1, "Label2", twips_rect(120 + 480 * c, 240, 375, 255),
                       QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())), light_yellow_q, fore,
                       head_font, Qt::AlignRight);
        Label2[static_cast<std::size_t>(c)]->setProperty("index", c);
        Label2[static_cast<std::size_t>(c)]->setAccessibleName(spoken_weekday(static_cast<unsigned>(c)));
    }
    const QFont cell_font = face(points_to_twips(12), true);
    for (int i = 0; i < 42; ++i) {
        const int r = i / 7; // 0..5
        const int c = i % 7; // 0..6, Sunday first
        DayCell *cell = make_label<DayCell>(Frame1, "Label1", twips_rect(120 + 480 * c, 480 + 360 * r, 375, 255),
                                            QString(), light_yellow_q, column_fore(c), cell_font, Qt::AlignRight);
        cell->setProperty("index", i);
        Label1[static_cast<std::size_t>(i)] = cell;
        // What the cell shows now: the first refresh sets only what differs.
        drawn_[static_cast<std::size_t>(i)] = {shown_month_pt, false, light_yellow, {}, {}};
    }

    Label6 = make_label(this, "Label6", twips_rect(120, 3240, 2535, 255), QString(), soft_yellow, navy, lines,
                        Qt::AlignLeft);
    Label7 = make_label(this, "Label7", twips_rect(120, 3480, 2535, 255), QString(), soft_yellow, navy, lines,
                        Qt::AlignLeft);
    Label8 = make_label(this, "Label8", twips_rect(120, 3720, 2535, 255), QString(), soft_yellow, navy, lines,
                        Qt::AlignLeft);

    Command1 = new ColourButton(QStringLiteral("<< "), light_blue, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips_rect(2760, 3480, 375, 375));
    Command1->setAccessibleName(QStringLiteral("前の月"));
    Command1->setAccessibleDescription(QStringLiteral("1か月前を表示します"));
    Command2 = new ColourButton(QStringLiteral(" >>"), light_blue, this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twips_rect(3240, 3480, 375, 375));
    Command2->setAccessibleName(QStringLiteral("次の月"));
    Command2->setAccessibleDescription(QStringLiteral("1か月後を表示します"));

    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Text1);
    setTabOrder(Text1, Text2);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &toriv::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &toriv::Command2_Click);
    connect(Label5, &StatusLabel::doubleClicked, this, &toriv::Label5_DblClick);
}

year_month_day toriv::today_date() const
{
    return to_year_month_day(today_());
}

void toriv::Load()
{
    if (const auto place = read_position_file(position_file_)) {
        const QPoint pos(static_cast<int>(std::lround(place->left / twips_per_pixel)),
                         static_cast<int>(std::lround(place->top / twips_per_pixel)));
        if (title_bar_on_a_screen(pos, width())) {
            move(pos);
            restored_twips_ = place;
            restored_pos_ = pos;
        }
    }
    // The design place is brought onto a small screen once the window
    // manager has framed the window (see paintEvent).
    fit_design_place_ = !restored_twips_ && places_ == WindowPlaces::known;
    normal_pos_ = pos();
    refresh_seasons();
    const year_month_day today = today_date();
    show_month(today.year() / today.month());
}

void toriv::refresh_seasons()
{
    if (load_seasons_)
        seasons_ = load_seasons_();
}

void toriv::reload_seasons()
{
    refresh_seasons();
    cal_cal();
}

void toriv::show_month(year_month ym)
{
    ym = clamp_to_view(ym);
    month_.cal_month = static_cast<std::int16_t>(static_cast<unsigned>(ym.month()));
    month_.cal_year = static_cast<std::int16_t>(static_cast<int>(ym.year()));
    cal_cal();
}

void toriv::step_month_by(months delta)
{
    MonthState &m = month_;
    const year_month shown = m.cal_day.year() / m.cal_day.month();
    const year_month next = step_month(shown, delta);
    if (next == shown)
        return; // at an end of the range the buttons do nothing
    m.cal_day = next / 1;
    m.cal_month = static_cast<std::int16_t>(static_cast<unsigned>(m.cal_day.month()));
    m.cal_year = static_cast<std::int16_t>(static_cast<int>(m.cal_day.year()));
    cal_cal();
}

void toriv::Command1_Click()
{
    step_month_by(months{-1});
}

void toriv::Command2_Click()
{
    step_month_by(months{1});
}

void toriv::Label5_DblClick()
{
    refresh_seasons();
    const year_month_day today = today_date();
    show_month(today.year() / today.month());
    write_position();
}

void toriv::cal_cal()
{
    MonthState &m = month_;
    const year_month shown = year{m.cal_year} / month{static_cast<unsigned>(m.cal_month)};
    const year_month_day today = today_date();
    const GridDays grid = grid_days(shown);
    seasons_.covering(grid.first, grid.last);
    if (today.ok())
        seasons_.covering(sys_days{today}, sys_days{today});
    const MonthView view = ::toriv::cal_cal(shown, today, seasons_.placed());
    m.cal_day = view.cal_day;
    const year_month grid_month = m.cal_day.year() / m.cal_day.month();
    if (grid_month != grid_month_) {
        // The grid's name, e.g. "2009年5月", announced as it changes.
        grid_month_ = grid_month;
        Frame1->setAccessibleName(QStringLiteral("%1年%2月").arg(m.cal_year).arg(m.cal_month));
    }

    for (std::size_t k = 0; k < view.cells.size(); ++k) {
        const Cell &cell = view.cells[k];
        CellDrawn &drawn = drawn_[k];
        DayCell *label = Label1[k];
        // The caption is the day of the month: it changes only with the date.
        const day caption_day = label->day().date.day();
        if (label->set_day({cell.date, cell.month, cell.today, cell.kind})) {
            if (cell.date.day() != caption_day) {
                // QLabel announces the new name with the new text.
                label->setText(QString::fromLatin1(cell.caption.data(), static_cast<qsizetype>(cell.caption.size())));
            } else {
                QAccessibleEvent renamed(label, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&renamed);
            }
        }
        if (drawn.size_pt != cell.size_pt || drawn.today != cell.today) {
            QFont font = label->font();
            font.setPixelSize(px(points_to_twips(cell.size_pt)));
            font.setItalic(cell.today);
            font.setUnderline(cell.today);
            label->setFont(font);
            drawn.size_pt = cell.size_pt;
            drawn.today = cell.today;
        }
        if (drawn.back != cell.back) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, to_qcolor(cell.back));
            label->setPalette(palette);
            drawn.back = cell.back;
        }
        // The day's sessions, on hover and for assistive technology.
        if (drawn.tooltip != cell.tooltip) {
            label->setToolTip(tooltip_text(cell.tooltip));
            drawn.tooltip = cell.tooltip;
        }
        if (drawn.description != cell.description) {
            label->setAccessibleDescription(QString::fromStdString(cell.description));
            drawn.description = cell.description;
        }
    }

    auto set_text = [](auto *widget, std::string_view text) {
        const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (widget->text() != s)
            widget->setText(s);
    };
    set_text(Text1, view.year_text);
    set_text(Text2, view.month_text);
    set_text(Label5, view.status);
    set_line(Label6, view.lines[0], view.spoken_lines[0]);
    set_line(Label7, view.lines[1], view.spoken_lines[1]);
    set_line(Label8, view.lines[2], view.spoken_lines[2]);
    const std::array<QLabel *, 4> tipped{Label5, Label6, Label7, Label8};
    const std::array<const std::string *, 4> tips{&view.status_tooltip, &view.line_tooltips[0],
                                                  &view.line_tooltips[1], &view.line_tooltips[2]};
    for (std::size_t i = 0; i < tipped.size(); ++i) {
        if (tooltips_drawn_[i] != *tips[i]) {
            tipped[i]->setToolTip(tooltip_text(*tips[i]));
            tooltips_drawn_[i] = *tips[i];
        }
    }
}

void toriv::set_line(QLabel *label, const std::string &text, const std::string &spoken)
{
    QString shown = QString::fromStdString(text);
    QString name = QString::fromStdString(spoken);
    // A name the program does not know is shown as the file gives it, cut
    // short with "…" where it would run past the line; the whole line is
    // still its accessible name. Only a line wider than the design's columns
    // can run past: measuring every line would cost each month step a fifth
    // more.
    if (display_columns(text) > grand_prix_line_columns) {
        const QFontMetrics metrics(label->font());
        if (metrics.horizontalAdvance(shown) > label->width()) {
            if (name.isEmpty())
                name = shown;
            shown = metrics.elidedText(shown, Qt::ElideRight, label->width());
        }
    }
    if (label->text() != shown)
        label->setText(shown);
    if (label->accessibleName() != name)
        label->setAccessibleName(name);
}

void toriv::write_position()
{
    // Where the platform cannot tell the window's place, the stored place
    // is kept rather than overwritten with a made-up one.
    if (places_ != WindowPlaces::known)
        return;

    // A window that has not moved since start writes back exactly what was
    // read, fractions and all.
    const QPoint pos = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)
                           ? normal_pos_
                           : this->pos();
    PlaceTwips place{static_cast<float>(pos.y() * twips_per_pixel), static_cast<float>(pos.x() * twips_per_pixel)};
    if (restored_twips_ && pos == restored_pos_)
        place = *restored_twips_;
    // A failed write is said, and never stops the close.
    std::error_code why;
    if (!position_file_.isEmpty() && !write_position_file(position_file_, place, &why)) {
        const std::string line =
            problem_line(QFile::encodeName(position_file_).toStdString(),
                         "the window's place cannot be written (" + why.message() + "), so it is not kept");
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

void toriv::Unload()
{
    write_position();
}

void toriv::closeEvent(QCloseEvent *event)
{
    Unload();
    event->accept();
}

void toriv::moveEvent(QMoveEvent *event)
{
    if (windowState() == Qt::WindowNoState && isVisible())
        normal_pos_ = pos();
    QWidget::moveEvent(event);
}

void toriv::paintEvent(QPaintEvent *)
{
    // The frame's corner is known only once the window manager has framed
    // the window, which moves nothing on the client side: take it here too.
    if (windowState() == Qt::WindowNoState)
        normal_pos_ = pos();
    if (fit_design_place_ && windowState() == Qt::WindowNoState) {
        fit_design_place_ = false;
        const QRect frame = frameGeometry();
        const QScreen *on = QGuiApplication::screenAt(frame.topLeft());
        if (!on)
            on = screen();
        const QPoint offset = move_into(frame, on->availableGeometry());
        if (!offset.isNull())
            QMetaObject::invokeMethod(
                this, [this, offset] { move(pos() + offset); }, Qt::QueuedConnection);
    }

    // The window's own background, painted rather than set in the palette so
    // that the controls keep the application's own.
    QPainter(this).fillRect(rect(), soft_yellow);
}

} // namespace toriv
