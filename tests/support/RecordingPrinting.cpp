/*
 * Takes the place of real printing: a job becomes a Document that lists the texts and pictures
 * drawn and where. begin() and beginEscPos() both go through record(), which keeps the Document in
 * documents and returns a RecordingSurface that writes into it. Text is measured with real font
 * metrics on a small image set to the printer's resolution, so layout code gets plausible sizes
 * without a printer. The fail flags make single steps report failure.
 */
#include "RecordingPrinting.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

namespace {

class RecordingSurface final : public PrintSurface
{
public:
    RecordingSurface(std::shared_ptr<RecordingPrinting::Document> document, const RecordingPrinting &owner,
                     bool failEnd)
        : m_document(std::move(document)), m_owner(owner), m_failEnd(failEnd)
    {}

    int pageWidth() const override { return m_document->pageWidth; }
    void setFont(const PrintFont &font) override { m_font = font; }
    PrintFont font() const override { return m_font; }
    int textWidth(const QString &text) const override { return m_owner.textWidth(m_font, text); }
    int textHeight(const QString &text) const override { return m_owner.textHeight(m_font, text); }
    void textOut(int x, int y, const QString &text) override { m_document->texts.append({x, y, text, m_font}); }
    void drawPicture(const QRect &target, const QImage &picture) override
    {
        m_document->pictures.append({target, picture.size()});
    }
    bool end() override
    {
        m_document->ended = true;
        return !m_failEnd;
    }

private:
    // Shared with RecordingPrinting::documents, so a test can still read the document after the
    // surface is gone.
    std::shared_ptr<RecordingPrinting::Document> m_document;
    // Used for measuring text, so the RecordingPrinting must outlive its surfaces.
    const RecordingPrinting &m_owner;
    // Copied when the job begins; changing the owner's failEnd later does not affect a surface
    // already handed out.
    bool m_failEnd;
    PrintFont m_font;
};

} // namespace

QList<RecordingPrinting::Text> RecordingPrinting::Document::line(int y) const
{
    QList<Text> result;
    for (const Text &t : texts)
        if (t.y == y)
            result.append(t);
    // Sorted from left to right, since the texts are stored in the order they were drawn.
    std::sort(result.begin(), result.end(), [](const Text &a, const Text &b) { return a.x < b.x; });
    return result;
}

RecordingPrinting::Text RecordingPrinting::Document::find(const QString &s) const
{
    for (const Text &t : texts)
        if (t.text == s)
            return t;
    // No match gives a default Text, whose empty text tells it apart from a hit on a non-empty
    // string.
    return {};
}

QStringList RecordingPrinting::Document::allTexts() const
{
    QStringList result;
    for (const Text &t : texts)
        result.append(t.text);
    return result;
}

RecordingPrinting::RecordingPrinting(QStringList installedPrinters, int pageWidth, int dpi)
    : installed(std::move(installedPrinters)), m_pageWidth(pageWidth), m_dpi(dpi), m_device(1, 1, QImage::Format_RGB32)
{
    // QImage keeps its resolution in dots per metre, and an inch is 0.0254 m: 203 dpi gives 7992.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

std::unique_ptr<PrintSurface> RecordingPrinting::record(const QString &printer, const QString &documentName,
                                                        int pageWidth, std::optional<EscPosPrinter> escPos)
{
    // The flag is cleared as it is read, so one job fails and the next succeeds; the failed one
    // leaves no document.
    if (std::exchange(failNextBegin, false))
        return nullptr;
    auto document = std::make_shared<Document>();
    document->printer = printer;
    document->name = documentName;
    document->pageWidth = pageWidth;
    document->escPos = std::move(escPos);
    documents.append(document);
    return std::make_unique<RecordingSurface>(document, *this, failEnd);
}

std::unique_ptr<PrintSurface> RecordingPrinting::begin(const QString &printer, const QString &documentName)
{
    return record(printer, documentName, m_pageWidth, std::nullopt);
}

std::unique_ptr<PrintSurface> RecordingPrinting::beginEscPos(const EscPosPrinter &printer,
                                                             const QString &documentName)
{
    // The page is as wide as the printer's own dots, not the width given to the constructor, and
    // the printer's settings are kept with the document.
    return record(printer.queue, documentName, printer.dots, printer);
}

bool RecordingPrinting::openDrawer(const QString &queue, const DrawerPulse &pulse)
{
    // Unlike failNextBegin, this flag stays set until the test clears it; a failed pulse is not
    // recorded.
    if (failDrawer)
        return false;
    drawerPulses.append({queue, pulse});
    return true;
}

QList<PrinterState> RecordingPrinting::states(const QStringList &queues)
{
    ++statesAsked;
    QList<PrinterState> result;
    // One state for each queue asked about, in the same order; a queue the test did not set up is
    // Unknown.
    for (const QString &queue : queues)
        result.append(printerStates.value(queue, PrinterState::Unknown));
    return result;
}

QStringList RecordingPrinting::fonts()
{
    return fontFamilies.isEmpty() ? QFontDatabase::families() : fontFamilies;
}

std::optional<PaperWidth> RecordingPrinting::paperWidth(const QString &printer)
{
    const int index = indexOf(printer);
    if (index < 0)
        return std::nullopt;
    // Looked up under the name as it stands in the installed list, not as the caller wrote it.
    const auto own = papers.constFind(installed.at(index));
    if (own != papers.cend())
        return *own;
    // Without a width of its own, the printer's paper follows from the page in whole millimetres:
    // 576 dots at 203 dpi are 576 * 25.4 / 203 = 72.07, so 72.
    const double width = qRound(m_pageWidth * 25.4 / m_dpi);
    return PaperWidth{width, width};
}

int RecordingPrinting::textWidth(const PrintFont &font, const QString &text) const
{
    // The image serves as the paint device, so that a font size in points is converted at the
    // printer's resolution and not the screen's.
    return QFontMetrics(font.toQFont(), &m_device).horizontalAdvance(text);
}

int RecordingPrinting::textHeight(const PrintFont &font, const QString &text) const
{
    // a line's height, whatever the text: the tickets measure "I" for a line
    Q_UNUSED(text)
    return QFontMetrics(font.toQFont(), &m_device).height();
}
