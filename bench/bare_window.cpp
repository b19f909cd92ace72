// The floor for the start-up bench: a bare Qt Widgets program with the same
// plain widgets as the calendar's window (55 labels, 49 of them in a frame,
// 2 line edits, 2 push buttons, 1 frame), at the same places and with texts
// of the same kind, and no logic: default style, fonts and colours, no
// icon, no file, no month view.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ｆ１ トリヴ ２００９"));
    window.setGeometry(twips(2580, 1515, 3840, 4065));

    (new QLabel(QStringLiteral("今日は予選です。"), &window))->setGeometry(twips(120, 120, 2055, 255));
    (new QLineEdit(QStringLiteral("2009"), &window))->setGeometry(twips(2160, 120, 615, 270));
    (new QLabel(QStringLiteral("年"), &window))->setGeometry(twips(2760, 165, 375, 255));
    (new QLineEdit(QStringLiteral("5"), &window))->setGeometry(twips(3000, 120, 375, 270));
    (new QLabel(QStringLiteral("月"), &window))->setGeometry(twips(3360, 165, 375, 255));
    auto *frame = new QFrame(&window);
    frame->setGeometry(twips(120, 480, 3615, 2655));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    static const char *const heads[7] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int c = 0; c < 7; ++c)
        (new QLabel(QString::fromUtf8(heads[c]), frame))->setGeometry(twips(120 + 480 * c, 240, 375, 255));
    for (int i = 0; i < 42; ++i) {
        const int day = (i + 25) % 31 + 1;
        (new QLabel(QString::number(day), frame))
            ->setGeometry(twips(120 + 480 * (i % 7), 480 + 360 * (i / 7), 375, 255));
    }
    (new QLabel(QStringLiteral("5/08～10 スペインＧＰ"), &window))->setGeometry(twips(120, 3240, 2535, 255));
    (new QLabel(QStringLiteral("5/22～24 モナコＧＰ"), &window))->setGeometry(twips(120, 3480, 2535, 255));
    (new QLabel(QString(), &window))->setGeometry(twips(120, 3720, 2535, 255));
    (new QPushButton(QStringLiteral("<< "), &window))->setGeometry(twips(2760, 3480, 375, 375));
    (new QPushButton(QStringLiteral(" >>"), &window))->setGeometry(twips(3240, 3480, 375, 375));

    window.show();
    return app.exec();
}
