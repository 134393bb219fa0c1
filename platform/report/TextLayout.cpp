/*
 * Measures text with font metrics, converts the results to millimetres through kUnitsPerMm and
 * breaks text into lines that fit. Measuring and wrapping share one cache of metrics, so their
 * widths agree.
 */
#include "platform/report/TextLayout.h"
#include <QFont>
#include <QFontMetricsF>
#include <QHash>

namespace report {

namespace {

struct FontKey {
    Font f;
    bool operator==(const FontKey& o) const { return f == o.f; }
};
size_t qHash(const FontKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.f.family, k.f.pointSize, k.f.bold, k.f.italic, k.f.underline);
}

// Metrics objects are costly to build and the same handful of fonts repeat on every band.
const QFontMetricsF& fm(const Font& f)
{
    // Holds pointers so that a reference returned earlier survives when the table grows; entries
    // are never removed.
    static QHash<FontKey, QFontMetricsF*> cache;
    FontKey k{f};
    // Colour does not change a text's size, so a red and a black font share one entry.
    k.f.color = Qt::black;
    auto it = cache.find(k);
    if (it == cache.end())
        it = cache.insert(k, new QFontMetricsF(qfontFor(f)));
    return **it;
}

} // namespace

TextMetrics metricsOf(const Font& f)
{
    const QFontMetricsF& m = fm(f);
    return {m.lineSpacing() / kUnitsPerMm, m.ascent() / kUnitsPerMm};
}

double textWidth(const Font& f, const QString& text)
{
    return fm(f).horizontalAdvance(text) / kUnitsPerMm;
}

QStringList wrapText(const Font& f, const QString& text, double width)
{
    const QFontMetricsF& m = fm(f);
    // The half unit keeps rounding from wrapping a text exactly as wide as its box.
    const double limit = width * kUnitsPerMm + 0.5;
    QStringList out;
    QString normalized = text;
    // The pair goes first; otherwise "\r\n" would count as two breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& para : normalized.split(QLatin1Char('\n'))) {
        QString line;
        const QStringList words = para.split(QLatin1Char(' '));
        for (const QString& word : words) {
            QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (m.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
            }
            // The word alone: cut it where it stops fitting.
            QString rest = word;
            // Each turn takes at least one character, so it ends even at zero width. With room for
            // four, "ABCDEFGHIJ" gives "ABCD" and "EFGH", and "IJ" stays open for the next word.
            while (m.horizontalAdvance(rest) > limit && rest.size() > 1) {
                int n = 1;
                while (n < rest.size() && m.horizontalAdvance(rest.left(n + 1)) <= limit) ++n;
                out << rest.left(n);
                rest = rest.mid(n);
            }
            line = rest;
        }
        // Added even when empty, so blank lines keep their place.
        out << line;
    }
    return out;
}

} // namespace report
