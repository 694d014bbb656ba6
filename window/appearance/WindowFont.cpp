#include "appearance/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The faces asked for, best first.
const QStringList& WantedFamilies()
{
    static const QStringList families{QStringLiteral("굴림"), QStringLiteral("Gulim"), QStringLiteral("NanumGothic")};
    return families;
}

// The first wanted face that is installed, alone: a font of several families makes the
// toolkit sort every installed face as a fallback for each script it meets, where a font of
// one installed family sorts them only when a character is missing from it. With none of
// them installed the toolkit chooses from the whole list. Asked by name, so that a face is
// found under any of its names: the database lists each face under its name in the user's
// language (나눔고딕 in a Korean locale, NanumGothic elsewhere).
QStringList InstalledFamilies()
{
    for (const QString& family : WantedFamilies())
        if (QFontDatabase::hasFamily(family))
            return {family};
    return WantedFamilies();
}

} // namespace

QFont WindowFont()
{
    static const QStringList families = InstalledFamilies();
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}
