/*
 * Geometry checks that keep a window within reach: whether its title bar shows on some screen, and
 * how far to shift a frame into an area.
 */
#include "placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace toriv {

bool title_bar_on_a_screen(QPoint frame_pos, int width)
{
    constexpr int title_bar_height = 24;
    constexpr int min_width = 40;
    constexpr int min_height = 8;
    const QRect bar(frame_pos, QSize(width, title_bar_height));
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(bar);
        // A frame narrower than 40 must show its whole width (30 for a width of 30), and at least
        // 8 of the 24 rows must show.
        if (seen.width() >= std::min(min_width, width) && seen.height() >= min_height)
            return true;
    }
    return false;
}

QPoint move_into(const QRect &frame, const QRect &area)
{
    QPoint offset;
    if (frame.right() > area.right())
        offset.rx() = area.right() - frame.right();
    if (frame.left() + offset.x() < area.left())
        offset.rx() = area.left() - frame.left();
    if (frame.bottom() > area.bottom())
        offset.ry() = area.bottom() - frame.bottom();
    if (frame.top() + offset.y() < area.top())
        offset.ry() = area.top() - frame.top();
    return offset;
}

} // namespace toriv
