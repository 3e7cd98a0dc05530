#pragma once

#include "checkout/CloseReport.h"
#include "data/SqlStatement.h"
#include "platform/Printing.h"
#include "printing/AccountTicket.h"

#include <QList>

#include <optional>

class Database;

// The close printed on the station's ticket printer, laid out like the
// account ticket: the business header, the heading of the close, then each
// section with its figures in two columns (the count or quantity, the
// amount), long labels wrapped.
struct CloseTicket final
{
    QString title = QStringLiteral("CORTE DE CAJA");
    PrintFont font; // the station's ticket font
    AccountTicket::Business business;
    CloseReport::Heading heading;
    QList<CloseReport::Line> lines;
};

// Reads the station's ticket font and the business header. Nothing when a
// read failed (the query layer has shown its box).
std::optional<CloseTicket> loadCloseTicket(Database &db, quint16 idStation);

// Draws the ticket on a document already begun, top to bottom on one page.
void drawCloseTicket(PrintSurface &surface, const CloseTicket &ticket);

// Prints the lines of a close on this station's ticket printer. False when
// nothing was printed: the printer is not configured or not installed, a
// read failed, or the job could not start or failed; each has shown its box
// through db.messages().
bool PrintClose(Database &db, PrintingFacility &printing, quint16 idStation, const CloseReport::Heading &heading,
                const QList<CloseReport::Line> &lines);

// Any report of lines printed so: its title on the ticket ("CIERRE DE
// CAJA") and the name of its document ("Cierre de caja"), which the boxes
// say too.
struct ReportTitle
{
    QString title;
    QString document;
};
bool PrintLines(Database &db, PrintingFacility &printing, quint16 idStation, const ReportTitle &title,
                const CloseReport::Heading &heading, const QList<CloseReport::Line> &lines);
