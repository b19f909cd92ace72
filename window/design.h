// The design's units, colours and face, as every control of the window uses
// them.
//
// Every place and size is given in twips, as the layout was designed, and
// drawn at 15 twips to one device-independent pixel; fonts are sized the same
// way (P points = 20 P twips), so text and layout scale together on any
// screen. Example: the status line at 120, 120 twips, 2055 by 255, is the
// rectangle 8, 8, 137 by 17 pixels.
#pragma once

#include "monthview/month_view.h"

#include <QColor>
#include <QFont>
#include <QRect>

namespace toriv {

inline constexpr int twips_per_pixel = 15;

constexpr int px(int twips)
{
    return twips / twips_per_pixel;
}

constexpr int points_to_twips(double pt)
{
    return static_cast<int>(pt * 20);
}

inline QRect twips_rect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

inline QColor to_qcolor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

inline const QColor soft_yellow(255, 255, 128);
inline const QColor red(255, 0, 0);
inline const QColor dark_blue(0, 0, 192);
inline const QColor navy(0, 0, 128);
inline const QColor black(0, 0, 0);
inline const QColor light_blue(192, 192, 255);
inline const QColor light_yellow_q = to_qcolor(light_yellow);

// The design's face at a size in twips, or the installed stand-in the
// application chose for it.
QFont face(int size_twips, bool bold);

} // namespace toriv
