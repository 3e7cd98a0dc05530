#include "platform/QtPrinting.h"

#include "platform/CupsQueues.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

int dots(double mm)
{
    return int(mm / 25.4 * QtPrinting::Resolution);
}

double millimetres(int dots)
{
    return dots * 25.4 / QtPrinting::Resolution;
}

// One document for a CUPS queue. What is drawn is kept until the end, when
// the content's height is known: the page is then exactly as long as the
// ticket (a roll printer feeds no blank paper, and no line falls below a
// fixed page), rendered into a PDF and handed to CUPS as one job.
class QtSurface final : public PrintSurface
{
public:
    QtSurface(const QString &queue, const QString &documentName, const CupsQueues::Paper &paper)
        : m_queue(queue), m_documentName(documentName), m_paper(paper),
          m_measure(1, 1, QImage::Format_ARGB32_Premultiplied)
    {
        // text is measured at the printer's density, never the screen's
        const int dotsPerMetre = int(std::lround(QtPrinting::Resolution / 0.0254));
        m_measure.setDotsPerMeterX(dotsPerMetre);
        m_measure.setDotsPerMeterY(dotsPerMetre);
        setFont(m_font);
    }
    Q_DISABLE_COPY_MOVE(QtSurface)

    int pageWidth() const override { return dots(m_paper.printableWidthMm()); }

    void setFont(const PrintFont &font) override
    {
        m_font = font;
        m_qfont = font.toQFont();
    }
    PrintFont font() const override { return m_font; }

    int textWidth(const QString &text) const override { return metrics().horizontalAdvance(text); }
    // A line's height whatever the text, as the ticket layouts expect.
    int textHeight(const QString &text) const override
    {
        Q_UNUSED(text)
        return metrics().height();
    }
    // y is the line's top; the painter places text on its baseline
    void textOut(int x, int y, const QString &text) override
    {
        const QFontMetrics fm = metrics();
        m_drawn.push_back({QRect(x, y + fm.ascent(), 0, 0), text, m_qfont, {}});
        m_bottom = std::max(m_bottom, y + fm.height());
    }
    void drawPicture(const QRect &target, const QImage &picture) override
    {
        if (picture.isNull())
            return;
        m_drawn.push_back({target, {}, {}, picture});
        m_bottom = std::max(m_bottom, target.bottom() + 1);
    }

    bool end() override
    {
        if (m_ended)
            return false;
        m_ended = true;
        const QByteArray pdf = render();
        if (pdf.isEmpty())
            return false;
        QString error;
        const int job = CupsQueues::submitPdf(m_queue, m_documentName, pdf, media(), &error);
        if (job == 0) {
            qWarning("CUPS refused a document for %s: %s", qPrintable(m_queue), qPrintable(error));
            return false;
        }
        if (!CupsQueues::jobWentThrough(job, QtPrinting::JobWaitMs, &error)) {
            qWarning("CUPS job %d on %s failed: %s", job, qPrintable(m_queue), qPrintable(error));
            return false;
        }
        return true;
    }

private:
    struct Drawn
    {
        QRect place; // a text's baseline at place.topLeft(); a picture's target
        QString text;
        QFont font;
        QImage picture;
    };

    QFontMetrics metrics() const { return QFontMetrics(m_qfont, &m_measure); }

    // As long as the content, and never shorter than wide: a page wider than
    // long is turned on its side on the way to the printer.
    QSizeF pageMm() const
    {
        return {m_paper.widthMm, std::max(m_paper.widthMm, m_paper.topMm + millimetres(m_bottom) + m_paper.bottomMm)};
    }

    // "Custom.WxLmm": the media CUPS is asked for, the page's own size.
    QString media() const
    {
        const QSizeF size = pageMm();
        return u"Custom.%1x%2mm"_s.arg(size.width(), 0, 'f', 2).arg(size.height(), 0, 'f', 2);
    }

    QByteArray render() const
    {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(QtPrinting::Resolution);
        writer.setTitle(m_documentName);
        writer.setCreator(u"Velarmo"_s);
        writer.setPageLayout(
            QPageLayout(QPageSize(pageMm(), QPageSize::Millimeter, u"Receipt"_s, QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.translate(dots(m_paper.leftMm), dots(m_paper.topMm));
        painter.setPen(Qt::black);
        for (const Drawn &drawn : m_drawn) {
            if (!drawn.picture.isNull()) {
                painter.drawImage(drawn.place, drawn.picture);
                continue;
            }
            painter.setFont(drawn.font);
            painter.drawText(drawn.place.topLeft(), drawn.text);
        }
        return painter.end() ? pdf : QByteArray();
    }

    QString m_queue;
    QString m_documentName;
    CupsQueues::Paper m_paper;
    QImage m_measure; // a device at the printer's resolution, for the metrics
    PrintFont m_font;
    QFont m_qfont;
    std::vector<Drawn> m_drawn;
    int m_bottom = 0;
    bool m_ended = false;
};

} // namespace

QStringList QtPrinting::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrinting::installedQueue(const QString &printer)
{
    const QString wanted = printer.trimmed();
    if (wanted.isEmpty())
        return {};
    const QStringList installed = printers();
    const auto found = std::find_if(installed.cbegin(), installed.cend(), [&wanted](const QString &name) {
        return name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    return found == installed.cend() ? QString() : *found;
}

std::unique_ptr<PrintSurface> QtPrinting::begin(const QString &printer, const QString &documentName)
{
    const QString queue = installedQueue(printer);
    if (queue.isEmpty())
        return nullptr;
    return std::make_unique<QtSurface>(queue, documentName, CupsQueues::paperOf(queue));
}

std::optional<PaperWidth> QtPrinting::paperWidth(const QString &printer)
{
    const QString queue = installedQueue(printer);
    if (queue.isEmpty())
        return std::nullopt;
    const CupsQueues::Paper paper = CupsQueues::paperOf(queue);
    return PaperWidth{paper.widthMm, paper.printableWidthMm()};
}

QStringList QtPrinting::fonts()
{
    static const QRegularExpression foundry(u"\\s*\\[[^\\]]*\\]$"_s);
    QStringList result;
    QSet<QString> seen;
    const QStringList families = QFontDatabase::families();
    for (QString family : families) {
        family.remove(foundry);
        if (!family.isEmpty() && !seen.contains(family)) {
            seen.insert(family);
            result.append(family);
        }
    }
    return result;
}
