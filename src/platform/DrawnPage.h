#pragma once

#include "platform/Printing.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QRect>

class QPainter;

// A document's page as the ticket drew it, kept until its end, when the
// content's height is known: a roll printer then gets a page exactly as long
// as the ticket (no blank paper, no line falling below a fixed page). Text
// is measured at the printer's own density, never the screen's. What the
// page becomes (a PDF for a queue's driver, a raster for an ESC/POS
// printer) is the subclass's finish(), called once by end().
class DrawnPage : public PrintSurface
{
public:
    DrawnPage(int width, int dotsPerInch);
    Q_DISABLE_COPY_MOVE(DrawnPage)

    int pageWidth() const override { return m_width; }
    void setFont(const PrintFont &font) override;
    PrintFont font() const override { return m_font; }
    int textWidth(const QString &text) const override;
    // A line's height whatever the text, as the ticket layouts expect.
    int textHeight(const QString &text) const override;
    void textOut(int x, int y, const QString &text) override;
    void drawPicture(const QRect &target, const QImage &picture) override;
    // A second end() sends nothing and fails.
    bool end() final;

    int dotsPerInch() const { return m_dotsPerInch; }
    // How far down the page anything was drawn, in pixels.
    int contentHeight() const { return m_bottom; }

    struct Picture
    {
        QRect target;
        QImage image;
    };
    QList<Picture> pictures() const;

    // Draws the page's texts in device pixels from the painter's origin, on
    // a device of the page's density; with pictures, those too.
    void paint(QPainter &painter, bool withPictures = true) const;

protected:
    virtual bool finish() = 0;

private:
    struct Drawn
    {
        QRect place; // a text's baseline at place.topLeft(); a picture's target
        QString text;
        QFont font;
        QImage picture;
    };

    QFontMetrics metrics() const;

    int m_width;
    int m_dotsPerInch;
    QImage m_measure; // a device at the printer's density, for the metrics
    PrintFont m_font;
    QFont m_qfont;
    QList<Drawn> m_drawn;
    int m_bottom = 0;
    bool m_ended = false;
};
