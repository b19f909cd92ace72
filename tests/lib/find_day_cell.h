// The window's day cells as the tests reach them: by name and index, as
// assistive technology sees them.
#pragma once

#include <QLabel>
#include <QWidget>

// Day cell k (0..41) of a window; nullptr when there is none.
inline QLabel *find_day_cell(const QWidget &window, int index)
{
    for (QLabel *label : window.findChildren<QLabel *>(QStringLiteral("Label1")))
        if (label->property("index").toInt() == index)
            return label;
    return nullptr;
}
