/*
 * Turns a station's row into the printers of its three printouts and takes a drawn document to one
 * of them. A caller loads a printer, resolves its stored name with installedQueue and hands that
 * queue to print, which checks the printer's state and the caller's consent before it opens, draws
 * and ends the document. stationPrinterProblems puts the same state question to the station's
 * ESC/POS printers together. Nothing is cached, so each load reads the row again.
 */
#include "printing/StationPrinter.h"

#include "data/Database.h"
#include "data/Messages.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;
using namespace RowValues;

namespace {

// Read by position: four columns for each printout in the order of Printout, then the drawer's
// three at 12 to 14. A column added or moved here shifts the indexes in loadAll.
const auto kPrintersSql =
    u"SELECT ticket, kindTicket, paperTicket, dotsTicket, kitchen, kindKitchen, paperKitchen, dotsKitchen, bar, "
    u"kindBar, paperBar, dotsBar, drawerPin, drawerOnMs, drawerOffMs FROM stations WHERE id = :id"_s;

constexpr int kColumnsPerPrinter = 4;
constexpr int kKindEscPos = 1;

} // namespace

QList<StationPrinter> StationPrinter::loadAll(Database &db, quint16 idStation)
{
    const TArrayOfVariant row = db.queryRow(kPrintersSql, {idStation});
    if (!db.lastSucceeded())
        return {};
    const DrawerPulse pulse{int(toInt(row, 12)), int(toInt(row, 13)), int(toInt(row, 14))};
    QList<StationPrinter> printers;
    for (const Printout printout : {Printout::Ticket, Printout::Kitchen, Printout::Bar}) {
        // The list's size before the append picks the block of columns: 0 for the ticket, 4 for
        // the kitchen, 8 for the bar.
        const int first = int(printers.size()) * kColumnsPerPrinter;
        StationPrinter printer;
        printer.printout = printout;
        printer.name = toText(row, first);
        printer.isEscPos = toInt(row, first + 1) == kKindEscPos;
        printer.paperMm = int(toInt(row, first + 2));
        printer.dots = int(toInt(row, first + 3));
        printer.pulse = pulse;
        printers.append(printer);
    }
    return printers;
}

std::optional<StationPrinter> StationPrinter::load(Database &db, quint16 idStation, Printout printout)
{
    const QList<StationPrinter> printers = loadAll(db, idStation);
    if (printers.isEmpty())
        return std::nullopt;
    // In range because a successful loadAll appends all three, in the enum's own order, so the
    // enum's value is the index.
    return printers.at(int(printout));
}

QString StationPrinter::whose() const
{
    switch (printout) {
    case Printout::Kitchen:
        return u"de la COCINA"_s;
    case Printout::Bar:
        return u"del BAR"_s;
    case Printout::Ticket:
        break;
    }
    return u"de las cuentas"_s;
}

QString StationPrinter::installedQueue(PrintingFacility &printing) const
{
    const QStringList installed = printing.printers();
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return {};
    // Case is ignored, but the system's spelling is returned, so stations that typed the name
    // differently end up with the same queue string.
    for (const QString &queue : installed)
        if (queue.compare(wanted, Qt::CaseInsensitive) == 0)
            return queue;
    return {};
}

std::unique_ptr<PrintSurface> StationPrinter::begin(PrintingFacility &printing, const QString &queue,
                                                    const QString &documentName) const
{
    if (isEscPos)
        return printing.beginEscPos({queue, paperMm, dots}, documentName);
    return printing.begin(queue, documentName);
}

QString StationPrinter::stateText(PrinterState state) const
{
    const QString printer = u"La impresora "_s + whose();
    switch (state) {
    case PrinterState::NoPaper:
        return printer + u" no tiene papel."_s;
    case PrinterState::CoverOpen:
        return printer + u" tiene la tapa abierta."_s;
    case PrinterState::Offline:
        return printer + u" está fuera de línea."_s;
    case PrinterState::Failing:
        return printer + u" tiene una falla: revísela y vuelva a encenderla."_s;
    // Unknown gives no text, so a printer that did not answer does not hold a ticket back.
    case PrinterState::Ready:
    case PrinterState::Unknown:
        break;
    }
    return {};
}

std::optional<QString> StationPrinter::problem(PrintingFacility &printing, const QString &queue) const
{
    if (!isEscPos)
        return std::nullopt;
    const QString text = stateText(printing.states({queue}).value(0, PrinterState::Unknown));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

PrintResult StationPrinter::print(Database &db, PrintingFacility &printing, const QString &queue,
                                  const QString &documentName, const QString &failed,
                                  const std::function<void(PrintSurface &)> &draw,
                                  const std::function<bool()> &mayPrint) const
{
    // Asked before mayPrint, so a printer that cannot print returns PrinterNotReady without the
    // caller's consent being sought.
    if (const std::optional<QString> why = problem(printing, queue)) {
        db.messages().showError(*why);
        return PrintResult::PrinterNotReady;
    }
    if (mayPrint && !mayPrint())
        return PrintResult::NotPrinted;
    const std::unique_ptr<PrintSurface> surface = begin(printing, queue, documentName);
    if (!surface) {
        db.messages().showError(failed);
        return PrintResult::NotPrinted;
    }
    draw(*surface);
    // The job can still fail after drawing, so only a true end() counts as printed.
    if (!surface->end()) {
        db.messages().showError(failed);
        return PrintResult::NotPrinted;
    }
    return PrintResult::Printed;
}

QStringList stationPrinterProblems(Database &db, PrintingFacility &printing, quint16 idStation)
{
    const QList<StationPrinter> printers = StationPrinter::loadAll(db, idStation);
    QList<StationPrinter> asked;
    QStringList queues;
    for (const StationPrinter &printer : printers) {
        if (!printer.isEscPos)
            continue;
        const QString queue = printer.installedQueue(printing);
        if (queue.isEmpty())
            continue;
        // Both lists grow together: the same index gives a printer and its queue.
        asked.append(printer);
        queues.append(queue);
    }
    QStringList unique = queues;
    unique.removeDuplicates();
    const QList<PrinterState> states = printing.states(unique);
    QStringList problems;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        // With queues T, X, X the unique list is T, X; the third printer finds X at 1 and shares
        // its state, yet gets its own text.
        const QString text = asked.at(i).stateText(states.value(unique.indexOf(queues.at(i)), PrinterState::Unknown));
        if (!text.isEmpty())
            problems.append(text);
    }
    return problems;
}

const QList<SqlStatement> &stationPrinterStatements()
{
    static const QList<SqlStatement> list = {{"the station's printers", kPrintersSql}};
    return list;
}
