#pragma once

#include "data/SqlStatement.h"
#include "platform/Printing.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Database;

// How a document went: printed, not printed (a box said why), or held back
// because its ESC/POS printer said it cannot print now (no paper, cover
// open, offline: the box said which).
enum class PrintResult { Printed, NotPrinted, PrinterNotReady };

// One of a station's three printouts, the printer it goes to and how that
// printer is driven, as the station's row says: through the queue's driver,
// or by the program in ESC/POS on a raw queue. Read when a ticket prints,
// so a change in "Éste equipo" counts from the next ticket.
struct StationPrinter
{
    enum class Printout { Ticket, Kitchen, Bar };

    Printout printout = Printout::Ticket;
    QString name; // the queue as stored; empty when not configured
    bool isEscPos = false;
    int paperMm = 80;
    int dots = 576;
    DrawerPulse pulse; // the drawer on the ticket printer's port

    // The printout's printer of the station; nothing when the read failed
    // (the query layer has shown its box).
    static std::optional<StationPrinter> load(Database &db, quint16 idStation, Printout printout);
    // The three printers of the station, ticket first; empty when the read failed.
    static QList<StationPrinter> loadAll(Database &db, quint16 idStation);

    // "de las cuentas", "de la COCINA", "del BAR": whose printer it is, as
    // the waiter is told.
    QString whose() const;
    // The installed queue's own spelling of the name; empty when it is not
    // installed (or not configured).
    QString installedQueue(PrintingFacility &printing) const;
    // Starts a document on the installed queue as the printer's kind asks.
    std::unique_ptr<PrintSurface> begin(PrintingFacility &printing, const QString &queue,
                                        const QString &documentName) const;
    // Prints a document on the installed queue: the printer asked how it is
    // (problem()), then mayPrint when given (false prints nothing, silently),
    // then draw on the page, which goes out as one job. Each failure shows
    // its box; a job that fails shows failed.
    PrintResult print(Database &db, PrintingFacility &printing, const QString &queue, const QString &documentName,
                      const QString &failed, const std::function<void(PrintSurface &)> &draw,
                      const std::function<bool()> &mayPrint = {}) const;
    // Just before a ticket goes out: what an ESC/POS printer on the network
    // says that stops it ("La impresora de la COCINA no tiene papel."); nothing
    // when it is ready, did not answer, or is driven by its queue.
    std::optional<QString> problem(PrintingFacility &printing, const QString &queue) const;
    // The text of a state that stops printing; empty for Ready and Unknown.
    QString stateText(PrinterState state) const;
};

// At a station's start: every ESC/POS printer of the station asked at once,
// each queue once; the texts of those that cannot print now.
QStringList stationPrinterProblems(Database &db, PrintingFacility &printing, quint16 idStation);

const QList<SqlStatement> &stationPrinterStatements();
