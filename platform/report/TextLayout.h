#pragma once
// Measures and wraps text in millimetres with device-independent metrics.
#include "platform/report/Font.h"
#include <QStringList>

namespace report {

struct TextMetrics {
    double lineHeight = 0;      // mm between baselines
    double ascent = 0;          // mm
};

TextMetrics metricsOf(const Font& f);
double textWidth(const Font& f, const QString& text);      // mm
// Breaks at line breaks, then at blanks so that each line fits width; a word wider than the width is
// cut between characters. Never returns an empty list.
QStringList wrapText(const Font& f, const QString& text, double width);

} // namespace report
