/*
 * Makes fonts from one shared list of Japanese Gothic families, sized in points or in pixels.
 */
#include "ui/Fonts.h"

#include <QStringList>

namespace quarn {
namespace {

void SetGothicFamilies(QFont& font)
{
    // Qt tries the families in this order, so the preferred face must stay first; the style hint
    // guides the choice if none is installed.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPA Pゴシック"), QStringLiteral("VL PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::SansSerif);
}

}  // namespace

QFont GothicFont(int pointSize)
{
    QFont font;
    SetGothicFamilies(font);
    font.setPointSize(pointSize);
    return font;
}

QFont GothicPixelFont(int pixelHeight)
{
    QFont font;
    SetGothicFamilies(font);
    font.setPixelSize(pixelHeight);
    return font;
}

}  // namespace quarn
