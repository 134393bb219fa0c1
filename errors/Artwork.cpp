/*
 * Paints two pictures in code: a bordered background with a blue band on the left, and a yellow
 * warning triangle with an exclamation mark. Each call draws a new image; the functions share only
 * the navy colour.
 */
#include "errors/Artwork.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace errors {

namespace {
const QColor kNavy(0, 0, 128);
}

QImage frameArtwork()
{
    QImage img(479, 209, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A navy band down the left, fading into the white message area.
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0, kNavy);
    band.setColorAt(1, QColor(70, 100, 180));
    p.fillRect(QRect(0, 0, 150, 209), band);
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    // The circles climb and grow from centre (20, 180) with radius 40 to centre (80, 55) with
    // radius 70; what passes the image edge is clipped.
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPointF(20 + i * 12, 180 - i * 25), 40 + i * 6, 40 + i * 6);
    // Title strip and the border of the frameless window.
    QLinearGradient strip(150, 0, 479, 0);
    strip.setColorAt(0, QColor(70, 100, 180));
    strip.setColorAt(1, QColor(200, 215, 240));
    p.fillRect(QRect(150, 0, 329, 8), strip);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so 478 by 208 lands on
    // the last column and row.
    p.drawRect(QRect(0, 0, 478, 208));
    p.setPen(QPen(QColor(200, 210, 230), 1));
    p.drawLine(159, 163, 464, 163);
    return img;
}

QImage iconArtwork()
{
    QImage img(48, 49, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the area around the triangle must be cleared first.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(24, 3);
    triangle.lineTo(46, 45);
    triangle.lineTo(2, 45);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(150, 100, 0), 2));
    p.setBrush(QColor(255, 200, 40));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(21.5, 16, 5, 18), 2, 2);
    p.drawEllipse(QPointF(24, 39), 3, 3);
    return img;
}

} // namespace errors
