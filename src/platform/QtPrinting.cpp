/*
 * Carries documents, drawer pulses and status questions to CUPS queues and their printers. Calls
 * that name a printer go through installedQueue() first, and stop there when it finds nothing.
 * begin() gives a surface whose end() renders and submits a PDF, beginEscPos() one whose end()
 * submits raw commands; an accepted job is then awaited in followed(), so end() can block for up
 * to JobWaitMs. states() uses CUPS just to learn the device addresses and then asks the printers
 * directly.
 */
#include "platform/QtPrinting.h"

#include "platform/CupsQueues.h"
#include "platform/DrawnPage.h"
#include "platform/EscPos.h"
#include "platform/PrinterStatus.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

int dots(double mm)
{
    // Cut down, not rounded, so the page never comes out wider in dots than the millimetres allow.
    return int(mm / 25.4 * QtPrinting::Resolution);
}

double millimetres(int dots)
{
    return dots * 25.4 / QtPrinting::Resolution;
}

// A job handed to CUPS (0: refused, with the reason in error) followed for
// at most JobWaitMs.
bool followed(const QString &queue, int job, QString error)
{
    if (job == 0) {
        qWarning("CUPS refused a document for %s: %s", qPrintable(queue), qPrintable(error));
        return false;
    }
    // error is this function's own copy, so the reason written here replaces the submission's
    // without touching the caller's.
    if (!CupsQueues::jobWentThrough(job, QtPrinting::JobWaitMs, &error)) {
        qWarning("CUPS job %d on %s failed: %s", job, qPrintable(queue), qPrintable(error));
        return false;
    }
    return true;
}

// One document for a driver's queue: the page drawn, rendered into a PDF
// exactly as long as the ticket, handed to CUPS as one job.
class PdfSurface final : public DrawnPage
{
public:
    PdfSurface(const QString &queue, const QString &documentName, const CupsQueues::Paper &paper)
        : DrawnPage(dots(paper.printableWidthMm()), QtPrinting::Resolution), m_queue(queue),
          m_documentName(documentName), m_paper(paper)
    {}

private:
    bool finish() override
    {
        const QByteArray pdf = render();
        // Nothing is submitted when rendering failed, so no empty job reaches the queue.
        if (pdf.isEmpty())
            return false;
        QString error;
        const int job = CupsQueues::submitPdf(m_queue, m_documentName, pdf, media(), &error);
        return followed(m_queue, job, error);
    }

    // As long as the content, and never shorter than wide: a page wider than
    // long is turned on its side on the way to the printer.
    QSizeF pageMm() const
    {
        // On 80 mm paper, 30 mm of content with no margins still gives a page of 80 x 80 mm; 200
        // mm of content gives 80 x 200 mm.
        return {m_paper.widthMm,
                std::max(m_paper.widthMm, m_paper.topMm + millimetres(contentHeight()) + m_paper.bottomMm)};
    }

    // "Custom.WxLmm": the media CUPS is asked for, the page's own size.
    QString media() const
    {
        // Taken from the same pageMm() as the PDF's page, so the two agree to the two decimals
        // written: 80 by 200 mm is "Custom.80.00x200.00mm".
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
        // Must be set before the painter begins, which opens the first page. The layout has no
        // margins of its own, so the painter's origin is the paper's corner.
        writer.setPageLayout(
            QPageLayout(QPageSize(pageMm(), QPageSize::Millimeter, u"Receipt"_s, QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // Moves the origin to the printable area, where the ticket's position 0, 0 belongs; the
        // page was laid out at the printable width alone.
        painter.translate(dots(m_paper.leftMm), dots(m_paper.topMm));
        paint(painter);
        // Ending the painter writes the rest of the PDF into the buffer, so pdf is complete only
        // after end() and is read in that order.
        return painter.end() ? pdf : QByteArray();
    }

    QString m_queue;
    QString m_documentName;
    CupsQueues::Paper m_paper;
};

} // namespace

QStringList QtPrinting::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

// Gives the queue's name as the system spells it: " caja " finds "Caja". CUPS is then asked by
// that spelling and not by the caller's; an empty result means not installed.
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
    return std::make_unique<PdfSurface>(queue, documentName, CupsQueues::paperOf(queue));
}

std::unique_ptr<PrintSurface> QtPrinting::beginEscPos(const EscPosPrinter &printer, const QString &documentName)
{
    const QString queue = installedQueue(printer.queue);
    if (queue.isEmpty())
        return nullptr;
    // The surface calls this from end(), after beginEscPos() has returned, so the queue and the
    // document name are captured by copy.
    return std::make_unique<EscPosSurface>(printer, [queue, documentName](const QByteArray &commands) {
        QString error;
        const int job = CupsQueues::submitRaw(queue, documentName, commands, &error);
        return followed(queue, job, error);
    });
}

bool QtPrinting::openDrawer(const QString &printer, const DrawerPulse &pulse)
{
    const QString queue = installedQueue(printer);
    if (queue.isEmpty())
        return false;
    QString error;
    const int job = CupsQueues::submitRaw(queue, u"Cajón"_s, EscPos::drawerPulse(pulse), &error);
    // A refused job keeps the reason from submitRaw(), since the second call is then skipped.
    // Unlike a document, a pulse still waiting after JobWaitMs counts as failed.
    if (job == 0 || !CupsQueues::jobDoneOrCancelled(job, JobWaitMs, &error)) {
        qWarning("The drawer of %s did not open: %s", qPrintable(queue), qPrintable(error));
        return false;
    }
    return true;
}

QList<PrinterState> QtPrinting::states(const QStringList &queues)
{
    QList<std::optional<PrinterStatus::Address>> addresses;
    for (const QString &queue : queues) {
        const QString installed = installedQueue(queue);
        // A queue that is not installed keeps an empty place in the list, so the states line up
        // with the queues and that one reads Unknown.
        addresses.append(installed.isEmpty() ? std::nullopt
                                             : PrinterStatus::networkAddress(CupsQueues::deviceUri(installed)));
    }
    return PrinterStatus::ask(addresses);
}

std::optional<PaperWidth> QtPrinting::paperWidth(const QString &printer)
{
    const QString queue = installedQueue(printer);
    if (queue.isEmpty())
        return std::nullopt;
    // The same source begin() lays its page out from, so the width told here matches a document
    // printed through the driver.
    const CupsQueues::Paper paper = CupsQueues::paperOf(queue);
    return PaperWidth{paper.widthMm, paper.printableWidthMm()};
}

QStringList QtPrinting::fonts()
{
    // Strips a foundry in brackets from the end of a family name: "Courier [foundry]" becomes
    // "Courier".
    static const QRegularExpression foundry(u"\\s*\\[[^\\]]*\\]$"_s);
    QStringList result;
    QSet<QString> seen;
    const QStringList families = QFontDatabase::families();
    for (QString family : families) {
        family.remove(foundry);
        // One family offered by two foundries has the same name once stripped; the first is kept,
        // in the database's order.
        if (!family.isEmpty() && !seen.contains(family)) {
            seen.insert(family);
            result.append(family);
        }
    }
    return result;
}
