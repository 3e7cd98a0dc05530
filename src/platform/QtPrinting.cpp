#include "platform/QtPrinting.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One document on a CUPS queue. Qt renders the page into a PDF and hands it
// to CUPS when the painter ends; it never waits for the printer itself, so a
// printer that is off or out of paper only leaves a job in its queue.
class QtSurface final : public PrintSurface
{
public:
    QtSurface(const QString &printerName, const QString &documentName) : m_printer(QPrinter::PrinterResolution)
    {
        // The printer first: choosing it loads its default paper, which the
        // roll then replaces.
        m_printer.setPrinterName(printerName);
        m_printer.setResolution(QtPrinting::Resolution);
        m_printer.setPageSize(QPageSize(QSizeF(QtPrinting::RollWidthMm, QtPrinting::PageHeightMm),
                                        QPageSize::Millimeter, u"Receipt"_s, QPageSize::ExactMatch));
        m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        m_printer.setFullPage(true);
        m_printer.setDocName(documentName);
    }
    Q_DISABLE_COPY_MOVE(QtSurface)

    // A surface dropped without end() still ends its painter (QPainter's own
    // destructor), so what was drawn goes out.
    ~QtSurface() override = default;

    bool start()
    {
        if (!m_painter.begin(&m_printer))
            return false;
        m_painter.setPen(Qt::black);
        setFont(m_font);
        return true;
    }

    int pageWidth() const override { return m_printer.pageRect(QPrinter::DevicePixel).toRect().width(); }

    void setFont(const PrintFont &font) override
    {
        m_font = font;
        m_qfont = font.toQFont();
        m_painter.setFont(m_qfont);
    }
    PrintFont font() const override { return m_font; }

    int textWidth(const QString &text) const override { return metrics().horizontalAdvance(text); }
    // A line's height whatever the text, as the ticket layouts expect.
    int textHeight(const QString &text) const override
    {
        Q_UNUSED(text)
        return metrics().height();
    }
    // y is the top of the line; QPainter places text on its baseline.
    void textOut(int x, int y, const QString &text) override
    {
        m_painter.drawText(QPoint(x, y + metrics().ascent()), text);
    }
    void drawPicture(const QRect &target, const QImage &picture) override
    {
        if (!picture.isNull())
            m_painter.drawImage(target, picture);
    }
    bool end() override
    {
        if (!m_painter.isActive())
            return false;
        const bool ended = m_painter.end();
        return ended && m_printer.printerState() != QPrinter::Error;
    }

private:
    QFontMetrics metrics() const
    {
        // the printer's resolution, never the screen's
        return QFontMetrics(m_qfont, &m_printer);
    }

    QPrinter m_printer; // before the painter: it must outlive it
    QPainter m_painter;
    PrintFont m_font;
    QFont m_qfont;
};

} // namespace

QStringList QtPrinting::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<PrintSurface> QtPrinting::begin(const QString &printer, const QString &documentName)
{
    const QString wanted = printer.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    const QStringList installed = printers();
    const auto found = std::find_if(installed.cbegin(), installed.cend(), [&wanted](const QString &name) {
        return name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (found == installed.cend())
        return nullptr;

    auto surface = std::make_unique<QtSurface>(*found, documentName);
    if (!surface->start())
        return nullptr;
    return surface;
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
