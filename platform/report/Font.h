#pragma once
// Fonts as the report designer states them (family, points); the engine maps them to installed faces.
#include <QColor>
#include <QString>

class QFont;

namespace report {

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const Font&) const = default;
};

// Hundredths of a millimetre: the painter's world unit on every device, so one layout fits all of them.
constexpr double kUnitsPerMm = 100.0;

// The QFont drawn in world units (pixel size = points in hundredths of a millimetre, no hinting, so
// widths scale linearly from screen to PDF and printer).
QFont qfontFor(const Font& f);

// Maps the designer's Windows families to the installed metric-compatible faces (Arial -> Liberation Sans).
// Idempotent; called by every output before it measures or draws.
void installFontSubstitutions();

} // namespace report
