/*
 * Wraps text Qt would read as markup in an escaped paragraph that keeps its spacing, and unwraps
 * it; other text passes through unchanged.
 */
#include "tooltip_text.h"

#include <QTextDocument>

namespace toriv {

namespace {

const QString escaped_open = QStringLiteral("<p style='white-space:pre'>");
const QString escaped_close = QStringLiteral("</p>");

} // namespace

QString tooltip_text(const std::string &plain)
{
    QString text = QString::fromStdString(plain);
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping precedes adding the breaks, so the <br> tags stay markup while the text's own '<'
    // become entities.
    return escaped_open + text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")) + escaped_close;
}

QString plain_tooltip(const QString &tooltip)
{
    // Only text with both wrappers is unescaped; any other tooltip is returned as plain already.
    if (!tooltip.startsWith(escaped_open) || !tooltip.endsWith(escaped_close))
        return tooltip;
    QString text = tooltip.mid(escaped_open.size(), tooltip.size() - escaped_open.size() - escaped_close.size());
    // The inverse of toHtmlEscaped(), "&amp;" last.
    text.replace(QLatin1String("<br>"), QLatin1String("\n"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace toriv
