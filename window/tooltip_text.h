// A tooltip's text as the month view gives it, plain, for QWidget::setToolTip,
// and back. Qt shows a tooltip as rich text when its first line looks like
// markup, and a Grand Prix name from a file may ("<b>Bold</b> GP"): such a
// text is set escaped, its lines kept.
//
// Example: tooltip_text("<b>Bold</b> GP\n決勝") is
// "<p style='white-space:pre'>&lt;b&gt;Bold&lt;/b&gt; GP<br>決勝</p>", and
// plain_tooltip() of that is the text again.
#pragma once

#include <QString>

#include <string>

namespace toriv {

QString tooltip_text(const std::string &plain);

// The plain text of a tooltip set by tooltip_text().
QString plain_tooltip(const QString &tooltip);

} // namespace toriv
