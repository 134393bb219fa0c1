/*
 * Turns a report font into a QFont, registering the replacement families first so that a missing
 * family already has its fallback when Qt looks it up.
 */
#include "platform/report/Font.h"
#include <QFont>

namespace report {

QFont qfontFor(const Font& f)
{
    installFontSubstitutions();
    QFont q(f.family);
    // 10 pt is 3.528 mm, which rounds to 353 units; qMax keeps tiny sizes valid, since Qt rejects
    // a pixel size of 0.
    q.setPixelSize(qMax(1, qRound(f.pointSize * 25.4 / 72.0 * kUnitsPerMm)));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    return q;
}

void installFontSubstitutions()
{
    // A static initializer runs once, even when threads race.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

} // namespace report
