// Where the window may stand on the screens connected now.
#pragma once

#include <QPoint>
#include <QRect>

namespace toriv {

// The title bar is where a window is grabbed: a place is kept only while a
// useful part of the title bar of a frame at frame_pos, width wide, lies on
// some screen.
bool title_bar_on_a_screen(QPoint frame_pos, int width);

// How far a window's frame must move to lie within an area: as little as it
// can, and where it cannot fit, its top-left corner at the area's, so that
// the title bar and the controls nearest it stay within reach.
QPoint move_into(const QRect &frame, const QRect &area);

} // namespace toriv
