/*
 * Draws the built-in pictures with QPainter onto in-memory images, and clears the white of a given
 * picture. Both pictures share drawMark(), which scales with the box it gets, while frames and
 * texts sit at fixed pixel positions. Each image starts as opaque white, so no pixel is left
 * undefined around the drawing.
 */
#include "shell/Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace Pictures {

namespace {

// All sizes derive from half the box's height. A 100 × 100 box gives r = 50: a plate of radius 41,
// an inner ring of 27.5, and the cutlery 52.5 from the centre, 2.5 pixels outside the box, so
// callers must leave room at the sides.
void drawMark(QPainter &p, const QRectF &box)
{
    // a plate with a fork and a knife
    const QPointF c = box.center();
    const qreal r = box.height() / 2.0;
    p.setPen(QPen(QColor(0x8B, 0x1E, 0x3F), r * 0.08));
    p.setBrush(QColor(0xF6, 0xE7, 0xD8));
    p.drawEllipse(c, r * 0.82, r * 0.82);
    p.setBrush(QColor(0xFF, 0xFA, 0xF0));
    p.drawEllipse(c, r * 0.55, r * 0.55);
    p.setPen(QPen(QColor(0x3B, 0x3B, 0x3B), r * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r * 1.05, c.y() - r * 0.7), QPointF(c.x() - r * 1.05, c.y() + r * 0.8));
    p.drawLine(QPointF(c.x() + r * 1.05, c.y() - r * 0.7), QPointF(c.x() + r * 1.05, c.y() + r * 0.8));
}

} // namespace

QImage welcome()
{
    QImage image(422, 273, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(6, 6, 410, 261), 28, 28);
    QLinearGradient gradient(0, 0, 0, 273);
    gradient.setColorAt(0, QColor(0x8B, 0x1E, 0x3F));
    gradient.setColorAt(1, QColor(0x5A, 0x10, 0x28));
    p.fillPath(card, gradient);
    drawMark(p, QRectF(161, 28, 100, 100));
    QFont title(u"DejaVu Sans"_s, 34, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0xFF, 0xF5, 0xE6));
    p.drawText(QRectF(6, 140, 410, 60), Qt::AlignCenter, u"Velarmo"_s);
    QFont subtitle(u"DejaVu Sans"_s, 12);
    p.setFont(subtitle);
    p.drawText(QRectF(6, 200, 410, 40), Qt::AlignCenter, u"Cafeterías, bares y restaurantes"_s);
    // The painter lets go of the image before it is returned.
    p.end();
    return image;
}

QImage about()
{
    QImage image(360, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMark(p, QRectF(40, 30, 100, 100));
    p.setFont(QFont(u"DejaVu Sans"_s, 28, QFont::Bold));
    p.setPen(QColor(0x8B, 0x1E, 0x3F));
    p.drawText(QRectF(170, 40, 180, 80), Qt::AlignVCenter | Qt::AlignLeft, u"Velarmo"_s);
    p.end();
    return image;
}

QImage whiteToTransparent(const QImage &picture)
{
    // Without premultiplied alpha the colour bytes read as they are; the caller's picture stays
    // untouched.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The mask drops the alpha byte, so white matches at any opacity, while 0xFFFFFE keeps its
        // alpha.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                line[x] = qRgba(255, 255, 255, 0);
    }
    return image;
}

} // namespace Pictures
