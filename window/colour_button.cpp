#include "colour_button.h"

#include <QGuiApplication>
#include <QPainter>
#include <qdrawutil.h>

namespace toriv {

ColourButton::ColourButton(const QString &text, QColor back, QWidget *parent) : QPushButton(text, parent), back_(back)
{
    // The default palette, not the window's yellow one, gives the bevel.
    setPalette(QGuiApplication::palette());
}

void ColourButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QBrush fill(back_);
    QRect bevel = rect();
    if (hasFocus()) {
        // The focused button is ringed in black, about 12:1 against its light
        // blue, from the start and not only after a Tab; the ring takes the
        // outermost pixels, clear of the caption, which fills the button.
        painter.fillRect(rect(), Qt::black);
        bevel.adjust(1, 1, -1, -1);
    }
    qDrawWinButton(&painter, bevel, palette(), isDown(), &fill);
    QRect inner = rect().adjusted(2, 2, -2, -2);
    if (isDown())
        inner.translate(1, 1);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(inner, Qt::AlignCenter, text());
}

} // namespace toriv
