#include "design.h"

namespace toriv {

QFont face(int size_twips, bool bold)
{
    // The stand-in is named directly: a font whose family Qt has to
    // substitute gets its fallback fonts looked up at once for every size and
    // weight, about 6 % of the start-up time.
    QFont font(QFont::substitute(QStringLiteral("ＭＳ ゴシック")));
    font.setPixelSize(px(size_twips));
    font.setBold(bold);
    return font;
}

} // namespace toriv
