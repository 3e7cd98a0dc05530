#pragma once

#include "data/Records.h"
#include "data/SqlStatement.h"
#include "platform/Printing.h"
#include "printing/StationPrinter.h"

#include <QList>

#include <functional>
#include <optional>

class Database;
class Log;

// The request ticket: a kitchen or bar request printed on the kitchen or bar
// printer of the station that sends, re-sends or cancels it.

// Everything the ticket shows, read from the database before anything is
// drawn.
struct RequestTicket final
{
    TRequest request; // stationName: the printing station's name
    QList<TRequestItem> items;
    PrintFont font; // the station's font for this printer
    bool isBar = false;
    bool isResend = false; // heading "REENVIADO"
    bool isCancel = false; // heading "CANCELACION" (wins over isResend)
    // a void: what was taken off an account after it was sent (always
    // headed "CANCELACION"), from which request, and why
    bool isVoid = false;
    qint32 idVoided = 0;
    QString voidReason;
};

// Which lines a ticket prints: what the request told when it was made (its
// first ticket; a void's, always), or its items as they are now (a request
// sent again or cancelled: what is left of it).
enum class Lines { Told, Now };

// Reads the request, its items, the station's name and the printer's font.
// Nothing when the request has no row (the box "El pedido N no existe." is
// shown) or a read failed (the query layer has shown its box).
std::optional<RequestTicket> loadRequestTicket(Database &db, qint32 idRequest, bool isBar, quint16 idStation,
                                              Lines lines = Lines::Told);

// Draws the ticket on a document already begun, top to bottom on one page,
// and logs the fallback font's name, size and characters per line. A text
// wider than the room left of its anchor (a huge quantity, a long note or
// station name) starts at the left edge instead of outside the page.
void drawRequestTicket(PrintSurface &surface, const RequestTicket &ticket, Log &log);

// Prints a kitchen (isBar false) or bar request on this station's kitchen or
// bar printer. idStation: this station (its printer settings, and its name
// printed after "Equipo: ").
// Returns false when nothing was printed (printer not configured or not
// installed: the error box of the text "La impresora " + ("del BAR"|"de la
// COCINA") + " no está configurada\r\nConfigurar en el menú
// \"Configuracion|Éste equipo\"." was shown through db.messages(); or the
// request has no row; or the job failed). Nothing waits for the printer: a
// job that cannot start or fails to go out shows a box and returns false.
// An ESC/POS printer is asked how it is once the ticket is read; one that
// cannot print now gets nothing. mayPrint, when given, is asked then, just
// before the ticket goes to the printer: false prints nothing and shows
// nothing (the request is no longer surely this program's to print).
PrintResult printRequestTicket(Database &db, PrintingFacility &printing, qint32 idRequest, bool isBar,
                               quint16 idStation, bool isResend, bool isCancel,
                               const std::function<bool()> &mayPrint = {});
// The same, printed or not.
bool PrintRequest(Database &db, PrintingFacility &printing, qint32 idRequest, bool isBar, quint16 idStation,
                  bool isResend, bool isCancel, const std::function<bool()> &mayPrint = {});

// The statements the request ticket runs, kitchen and bar.
const QList<SqlStatement> &requestTicketStatements();
