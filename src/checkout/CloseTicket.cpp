/*
 * Prints a list of report lines on the ticket printer of a station. PrintClose() is PrintLines()
 * with fixed titles; PrintLines() finds the printer, has loadCloseTicket() read the font and
 * business header, fills in the rest and passes drawCloseTicket() to the print job as its drawing
 * step. Each failed step ends the work with false before the next begins.
 */
#include "checkout/CloseTicket.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "printing/StationPrinter.h"
#include "printing/TicketPen.h"
#include "printing/TicketText.h"

using namespace Qt::StringLiterals;

// Fills only the font and the business; the caller sets the heading and lines, and may replace the
// default title.
std::optional<CloseTicket> loadCloseTicket(Database &db, quint16 idStation)
{
    CloseTicket t;
    if (!loadTicketHeading(db, idStation, t.font, t.business))
        return std::nullopt;
    return t;
}

void drawCloseTicket(PrintSurface &surface, const CloseTicket &t)
{
    TicketPen pen(surface);
    const PrintFont configured = t.font;
    surface.setFont(configured);
    pen.measureLine();

    const AccountTicket::Business &b = t.business;
    pen.businessName(configured, b.name);
    // Without an RFC the entry is an empty string rather than a bare "RFC: ", and empty entries
    // are skipped without leaving a gap.
    for (const QString &line :
         QStringList{b.rfc.isEmpty() ? QString() : u"RFC: "_s + b.rfc, b.streetAndNumber, b.town}) {
        if (line.isEmpty())
            continue;
        pen.at(0, line);
        pen.Y += pen.L;
    }
    pen.Y += pen.L;

    surface.setFont({configured.name, configured.size + 1, true, configured.italic});
    pen.centred(t.title);
    surface.setFont(configured);
    pen.Y += pen.L;
    for (const QString &line :
         QStringList{t.heading.range, t.heading.user, u"Hecho el "_s + Formats::dateTime(t.heading.madeAt)}) {
        pen.centred(line);
        pen.Y += pen.L;
    }

    // the figures: the label, then the count or quantity right-aligned on
    // its column, the amount on the right edge
    const int amountEdge = pen.W;
    // The columns are as wide as these sample texts in the configured font, so they must be
    // measured while it is set. With the amount edge at 570 and samples 150 and 120 wide,
    // quantities end at 420 and labels wrap at 300. The space ending the second sample keeps the
    // label off the quantity.
    const int quantityEdge = amountEdge - surface.textWidth(u"$9,999,999.99"_s);
    const int labelWidth = quantityEdge - surface.textWidth(u"99,999.99 "_s);
    QString section;
    for (const CloseReport::Line &line : t.lines) {
        // The title is drawn whenever the section changes from the line before, so lines of one
        // section have to come together.
        if (line.section != section) {
            section = line.section;
            pen.Y += pen.L;
            PrintFont bold = configured;
            bold.bold = true;
            surface.setFont(bold);
            pen.at(0, section);
            // Back to the configured font before wrap() measures the label on this surface; bold
            // widths would break the rows elsewhere.
            surface.setFont(configured);
            pen.Y += pen.L;
            pen.dashedRule();
            pen.Y += pen.L;
        }
        // Breaking long words keeps a single word wider than the column from running into the
        // figures.
        const QStringList rows = TicketText::wrap(surface, line.label, labelWidth, TicketText::LongWords::Break);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            pen.at(0, rows.at(i));
            // The figures stand beside the first row of a wrapped label; the other rows carry text
            // only.
            if (i == 0) {
                if (line.quantity)
                    pen.rightOn(quantityEdge, line.shownQuantity());
                if (line.amount)
                    pen.rightOn(amountEdge, line.shownAmount());
            }
            pen.Y += pen.L;
        }
    }
    pen.Y += pen.L;
    pen.dashedRule();
}

bool PrintClose(Database &db, PrintingFacility &printing, quint16 idStation, const CloseReport::Heading &heading,
                const QList<CloseReport::Line> &lines)
{
    return PrintLines(db, printing, idStation, {u"CORTE DE CAJA"_s, u"Corte de caja"_s}, heading, lines);
}

bool PrintLines(Database &db, PrintingFacility &printing, quint16 idStation, const ReportTitle &title,
                const CloseReport::Heading &heading, const QList<CloseReport::Line> &lines)
{
    const std::optional<StationPrinter> station = StationPrinter::load(db, idStation, StationPrinter::Printout::Ticket);
    if (!station)
        return false;
    const QString printer = station->installedQueue(printing);
    // Checked before the ticket is read, so that a station without an installed printer gets this
    // message and no further query is made.
    if (printer.isEmpty()) {
        db.messages().showError(u"La impresora de las cuentas no está configurada\r\n"
                                u"Configurar en el menú \"Configuracion|Éste equipo\"."_s);
        return false;
    }
    std::optional<CloseTicket> ticket = loadCloseTicket(db, idStation);
    if (!ticket)
        return false;
    ticket->title = title.title;
    ticket->heading = heading;
    ticket->lines = lines;

    const QString failed =
        u"No se pudo imprimir el %1 en la impresora \"%2\"."_s.arg(title.document.toLower(), printer);
    if (station->print(db, printing, printer, title.document, failed,
                       [&](PrintSurface &surface) { drawCloseTicket(surface, *ticket); }) != PrintResult::Printed)
        return false;
    // Logged only once print() has answered Printed, so the log has no entry here for a failed
    // job.
    db.log().append(u"%1 impreso en %2"_s.arg(title.document, printer));
    return true;
}
