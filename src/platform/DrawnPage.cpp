/*
 * Records what a ticket draws and replays it later. textOut() and drawPicture() append to one
 * list, a text together with the font current at that moment, and move the content's bottom down.
 * end() hands over to the subclass's finish(), from which paint() can replay the list in drawing
 * order and pictures() can give the pictures apart from the text.
 */
#include "platform/DrawnPage.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

DrawnPage::DrawnPage(int width, int dotsPerInch)
    : m_width(width), m_dotsPerInch(dotsPerInch), m_measure(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    // QImage keeps its density in whole dots per metre: 203 dpi is 203 / 0.0254 = 7992.1, so 7992.
    const int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    m_measure.setDotsPerMeterX(dotsPerMetre);
    m_measure.setDotsPerMeterY(dotsPerMetre);
    // Brings m_qfont in line with the default m_font, so text measured before the ticket sets a
    // font matches what font() reports.
    setFont(m_font);
}

QFontMetrics DrawnPage::metrics() const
{
    return QFontMetrics(m_qfont, &m_measure);
}

void DrawnPage::setFont(const PrintFont &font)
{
    m_font = font;
    m_qfont = font.toQFont();
}

int DrawnPage::textWidth(const QString &text) const
{
    return metrics().horizontalAdvance(text);
}

int DrawnPage::textHeight(const QString &text) const
{
    Q_UNUSED(text)
    return metrics().height();
}

// y is the line's top; the painter places text on its baseline
void DrawnPage::textOut(int x, int y, const QString &text)
{
    const QFontMetrics fm = metrics();
    m_drawn.append({QRect(x, y + fm.ascent(), 0, 0), text, m_qfont, {}});
    m_bottom = std::max(m_bottom, y + fm.height());
}

void DrawnPage::drawPicture(const QRect &target, const QImage &picture)
{
    if (picture.isNull())
        return;
    m_drawn.append({target, {}, {}, picture});
    // QRect::bottom() is the last row inside the rectangle; adding 1 makes m_bottom a height, as
    // it is for text.
    m_bottom = std::max(m_bottom, target.bottom() + 1);
}

bool DrawnPage::end()
{
    if (m_ended)
        return false;
    // Set before finish() runs, so a job that fails is not sent again by another end().
    m_ended = true;
    return finish();
}

QList<DrawnPage::Picture> DrawnPage::pictures() const
{
    QList<Picture> result;
    for (const Drawn &drawn : m_drawn)
        if (!drawn.picture.isNull())
            result.append({drawn.place, drawn.picture});
    return result;
}

void DrawnPage::paint(QPainter &painter, bool withPictures) const
{
    painter.setPen(Qt::black);
    for (const Drawn &drawn : m_drawn) {
        if (!drawn.picture.isNull()) {
            if (withPictures)
                painter.drawImage(drawn.place, drawn.picture);
            continue;
        }
        painter.setFont(drawn.font);
        painter.drawText(drawn.place.topLeft(), drawn.text);
    }
}
