#include "printing/RequestTicket.h"

#include "printing/StationPrinter.h"
#include "printing/TicketText.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace {

// The statements of one destination. Only these fixed texts differ between
// the kitchen and the bar.
struct Statements
{
    const QString &header;
    const QString &items;
    const QString &toldItems;
    const QString &font;
};

const auto kKitchenRequestSql =
    u"SELECT r.id, r.id_account, r.dateCreated, t.description, a.persons, a.service, u.userName, r.isCanceled, "
    u"r.isVoid, COALESCE(r.id_voided, 0), r.voidReason FROM kitchen r LEFT JOIN accounts a ON a.id = r.id_account LEFT JOIN tables t ON t.id = a.id_table "
    u"LEFT JOIN users u ON u.id = r.id_user WHERE r.id = :idRequest"_s;
const auto kBarRequestSql =
    u"SELECT r.id, r.id_account, r.dateCreated, t.description, a.persons, a.service, u.userName, r.isCanceled, "
    u"r.isVoid, COALESCE(r.id_voided, 0), r.voidReason FROM bar r LEFT JOIN accounts a ON a.id = r.id_account LEFT JOIN tables t ON t.id = a.id_table "
    u"LEFT JOIN users u ON u.id = r.id_user WHERE r.id = :idRequest"_s;
// the items as they are now: a request sent again or cancelled (its few
// links sorted once read, "+ 0", never by walking the links' whole key)
const auto kKitchenItemsSql =
    u"SELECT ai.qty, a.description || COALESCE(' · ' || (SELECT CAST(LIST(m.optionName, ', ') AS VARCHAR(2000)) "
    u"FROM account_item_modifiers m WHERE m.id_accountItem = ai.id), ''), ai.note FROM kitchen_items ki "
    u"JOIN account_items ai ON "
    u"ai.id = ki.id_accountItem LEFT JOIN articles a ON a.id = ai.id_article WHERE ki.id_kitchen = :idRequest "
    u"ORDER BY ki.id + 0"_s;
// what the request told when it was made: its first ticket, and a void's
const auto kKitchenToldItemsSql =
    u"SELECT ki.qty, a.description || COALESCE(' · ' || (SELECT CAST(LIST(m.optionName, ', ') AS VARCHAR(2000)) "
    u"FROM account_item_modifiers m WHERE m.id_accountItem = ki.id_accountItem), ''), ki.note "
    u"FROM kitchen_items ki LEFT JOIN articles a ON a.id = ki.id_article "
    u"WHERE ki.id_kitchen = :idRequest AND ki.qty IS NOT NULL ORDER BY ki.id + 0"_s;
// the items as they are now: a request sent again or cancelled (its few
// links sorted once read, "+ 0", never by walking the links' whole key)
const auto kBarItemsSql =
    u"SELECT ai.qty, a.description || COALESCE(' · ' || (SELECT CAST(LIST(m.optionName, ', ') AS VARCHAR(2000)) "
    u"FROM account_item_modifiers m WHERE m.id_accountItem = ai.id), ''), ai.note FROM bar_items bi "
    u"JOIN account_items ai ON "
    u"ai.id = bi.id_accountItem LEFT JOIN articles a ON a.id = ai.id_article WHERE bi.id_bar = :idRequest "
    u"ORDER BY bi.id + 0"_s;
// what the request told when it was made: its first ticket, and a void's
const auto kBarToldItemsSql =
    u"SELECT bi.qty, a.description || COALESCE(' · ' || (SELECT CAST(LIST(m.optionName, ', ') AS VARCHAR(2000)) "
    u"FROM account_item_modifiers m WHERE m.id_accountItem = bi.id_accountItem), ''), bi.note "
    u"FROM bar_items bi LEFT JOIN articles a ON a.id = bi.id_article "
    u"WHERE bi.id_bar = :idRequest AND bi.qty IS NOT NULL ORDER BY bi.id + 0"_s;
const auto kKitchenFontSql =
    u"SELECT fontKitchen, sizeKitchen, isBoldKitchen, isItalicKitchen FROM stations WHERE id = :id"_s;
const auto kBarFontSql = u"SELECT fontBar, sizeBar, isBoldBar, isItalicBar FROM stations WHERE id = :id"_s;
const auto kStationNameSql = u"SELECT name FROM stations WHERE id = :idStation"_s;

Statements statementsFor(bool isBar)
{
    if (isBar)
        return {kBarRequestSql, kBarItemsSql, kBarToldItemsSql, kBarFontSql};
    return {kKitchenRequestSql, kKitchenItemsSql, kKitchenToldItemsSql, kKitchenFontSql};
}

} // namespace

std::optional<RequestTicket> loadRequestTicket(Database &db, qint32 idRequest, bool isBar, quint16 idStation,
                                              Lines lines)
{
    const Statements sql = statementsFor(isBar);

    const TArrayOfVariant header = db.queryRow(sql.header, {idRequest});
    if (!db.lastSucceeded())
        return std::nullopt;
    if (header.isEmpty()) {
        // a request deleted meanwhile, or a wrong number from a caller: a
        // ticket without its header would send the kitchen nothing to act on
        db.messages().showError(u"El pedido %1 no existe."_s.arg(idRequest));
        return std::nullopt;
    }

    RequestTicket ticket;
    ticket.isBar = isBar;
    ticket.request = TRequest::fromTicketRow(header);
    ticket.isVoid = RowValues::toBool(header, 8);
    ticket.idVoided = qint32(RowValues::toInt(header, 9));
    ticket.voidReason = RowValues::toText(header, 10);

    ticket.request.stationName = RowValues::toText(db.queryValue(kStationNameSql, {idStation}));
    if (!db.lastSucceeded())
        return std::nullopt;
    db.log().appendRecord(ticket.request.toString());

    // a void only ever tells what was taken off
    const bool told = lines == Lines::Told || ticket.isVoid;
    QList<TArrayOfVariant> rows = db.queryRows(told ? sql.toldItems : sql.items, {idRequest});
    // a request whose links never kept what they told: its items as they are
    if (told && !ticket.isVoid && rows.isEmpty() && db.lastSucceeded())
        rows = db.queryRows(sql.items, {idRequest});
    if (!db.lastSucceeded())
        return std::nullopt; // never a ticket with part of its items
    for (const TArrayOfVariant &row : rows) {
        ticket.items.append(TRequestItem::fromRow(row));
        db.log().appendRecord(ticket.items.constLast().toString());
    }

    const TArrayOfVariant font = db.queryRow(sql.font, {idStation});
    if (!db.lastSucceeded())
        return std::nullopt;
    ticket.font.name = RowValues::toText(font, 0);
    ticket.font.size = int(RowValues::toInt(font, 1));
    ticket.font.bold = RowValues::toBool(font, 2);
    ticket.font.italic = RowValues::toBool(font, 3);
    return ticket;
}

namespace {

// Positions on one surface; a text that would start left of the page starts
// at its edge.
class Pen final
{
public:
    explicit Pen(PrintSurface &surface) : m_surface(surface), m_width(surface.pageWidth()) {}

    int width() const { return m_width; }
    int centre() const { return m_width / 2; }

    void left(int x, int y, const QString &text) { m_surface.textOut(qMax(0, x), y, text); }
    void centred(int y, const QString &text) { left(centre() - m_surface.textWidth(text) / 2, y, text); }
    void rightAligned(int y, const QString &text) { left(m_width - m_surface.textWidth(text), y, text); }
    // "-" repeated from the left edge while its start is on the page.
    void dashedRule(int y)
    {
        const int step = qMax(1, m_surface.textWidth(u"-"_s));
        for (int x = 0; x <= m_width; x += step)
            m_surface.textOut(x, y, u"-"_s);
    }

private:
    PrintSurface &m_surface;
    int m_width;
};

} // namespace

void drawRequestTicket(PrintSurface &surface, const RequestTicket &ticket, Log &log)
{
    Pen pen(surface);
    const int w = pen.width();

    // the edge marks show where the printable width ends
    surface.setFont({u"Segoe UI"_s, 10, false, false});
    pen.left(0, 0, u"|"_s);
    pen.left(w - surface.textWidth(u"|"_s), 0, u"|"_s);
    log.append(u"fontName: %1, fontSize: %2"_s.arg(surface.font().name).arg(surface.font().size));
    log.append(u"No characters: %1"_s.arg(w / qMax(1, surface.textWidth(u"A"_s))));

    PrintFont font = ticket.font;
    font.bold = true;
    surface.setFont(font);
    const int lineHeight = surface.textHeight(u"I"_s);
    int y = 0;

    if (ticket.isCancel) {
        y += 3 * lineHeight;
        font.size *= 2;
        surface.setFont(font);
        pen.centred(y, u"CANCELACION"_s);
        font.size /= 2;
        surface.setFont(font);
    } else if (ticket.isResend) {
        y += 3 * lineHeight;
        pen.centred(y, u"REENVIADO"_s);
    }
    y += 3 * lineHeight;
    font.size += 2;
    surface.setFont(font);
    pen.centred(y, ticket.isBar ? u"PEDIDO AL BAR"_s : u"PEDIDO A LA COCINA"_s);
    font.size -= 2;
    surface.setFont(font);

    const TRequest &request = ticket.request;
    y += 2 * lineHeight;
    pen.left(0, y, u"# "_s + QString::number(request.id));
    font.bold = ticket.font.bold;
    surface.setFont(font);
    pen.centred(y, Formats::date(request.dateCreated));
    pen.rightAligned(y, Formats::time(request.dateCreated));

    y += lineHeight;
    pen.left(0, y, u"Mesa: "_s + request.tableName);
    pen.centred(y, u"Personas: "_s + QString::number(request.persons));
    pen.rightAligned(y, u"Cuenta: "_s + QString::number(request.idAccount));

    y += lineHeight;
    pen.left(0, y, u"Servicio: "_s + request.service);
    if (ticket.isVoid) {
        // what the kitchen stops preparing, and from which of its tickets
        if (ticket.idVoided > 0) {
            y += lineHeight;
            pen.left(0, y, u"Del pedido # "_s + QString::number(ticket.idVoided));
        }
        if (!ticket.voidReason.isEmpty())
            for (const QString &row : TicketText::wrap(surface, u"Motivo: "_s + ticket.voidReason, w,
                                                       TicketText::LongWords::Break)) {
                y += lineHeight;
                pen.left(0, y, row);
            }
    }

    y += 2 * lineHeight;
    pen.dashedRule(y);

    // the quantity centred in the width of the widest usual one
    const int quantityWidth = surface.textWidth(u"9,999"_s);
    const int descriptionX = surface.textWidth(u"9,999 "_s);
    // descriptions and notes wrap within the page: nothing the kitchen
    // should read is lost at the edge
    for (const TRequestItem &item : ticket.items) {
        y += lineHeight;
        const QString quantity = Formats::quantity(item.qty);
        pen.left(quantityWidth / 2 - surface.textWidth(quantity) / 2, y, quantity);
        const QStringList description =
            TicketText::wrap(surface, item.article, w - descriptionX, TicketText::LongWords::Break);
        for (qsizetype row = 0; row < description.size(); ++row) {
            if (row > 0)
                y += lineHeight;
            pen.left(descriptionX, y, description.at(row));
        }
        if (!item.note.isEmpty())
            for (const QString &row :
                 TicketText::wrap(surface, u"("_s + item.note + u")"_s, w, TicketText::LongWords::Break)) {
                y += lineHeight;
                pen.centred(y, row);
            }
    }

    y += lineHeight;
    pen.dashedRule(y);

    y += 2 * lineHeight;
    pen.left(0, y, u"Usuario: "_s + request.userName);
    pen.rightAligned(y, u"Equipo: "_s + request.stationName);
}

namespace {

QString missingPrinterText(bool isBar)
{
    return u"La impresora "_s + (isBar ? u"del BAR"_s : u"de la COCINA"_s) +
           u" no está configurada\r\nConfigurar en el menú \"Configuracion|Éste equipo\"."_s;
}

// The request stays stored either way: it can be printed again from the
// request history.
QString failedJobText(const QString &printer, qint32 idRequest)
{
    return u"No se pudo imprimir el pedido %1 en la impresora \"%2\"."_s.arg(QString::number(idRequest), printer);
}

} // namespace

PrintResult printRequestTicket(Database &db, PrintingFacility &printing, qint32 idRequest, bool isBar,
                               quint16 idStation, bool isResend, bool isCancel, const std::function<bool()> &mayPrint)
{
    const std::optional<StationPrinter> station = StationPrinter::load(
        db, idStation, isBar ? StationPrinter::Printout::Bar : StationPrinter::Printout::Kitchen);
    if (!station)
        return PrintResult::NotPrinted;
    // asks for the installed printers again; the installed spelling of the name
    const QString printer = station->installedQueue(printing);
    if (printer.isEmpty()) {
        db.messages().showError(missingPrinterText(isBar));
        return PrintResult::NotPrinted;
    }

    // its first ticket tells what it was sent with; sent again or cancelled,
    // what is left of it now
    const Lines lines = isResend || isCancel ? Lines::Now : Lines::Told;
    std::optional<RequestTicket> ticket = loadRequestTicket(db, idRequest, isBar, idStation, lines);
    if (!ticket)
        return PrintResult::NotPrinted;
    ticket->isResend = isResend;
    ticket->isCancel = isCancel || ticket->isVoid;
    const QString documentName = (isBar ? u"Pedido bar %1"_s : u"Pedido cocina %1"_s).arg(idRequest);
    return station->print(
        db, printing, printer, documentName, failedJobText(printer, idRequest),
        [&](PrintSurface &surface) { drawRequestTicket(surface, *ticket, db.log()); }, mayPrint);
}

bool PrintRequest(Database &db, PrintingFacility &printing, qint32 idRequest, bool isBar, quint16 idStation,
                  bool isResend, bool isCancel, const std::function<bool()> &mayPrint)
{
    return printRequestTicket(db, printing, idRequest, isBar, idStation, isResend, isCancel, mayPrint) ==
           PrintResult::Printed;
}

const QList<SqlStatement> &requestTicketStatements()
{
    static const QList<SqlStatement> list = {
        {"kitchen request", kKitchenRequestSql}, {"bar request", kBarRequestSql},
        {"kitchen request items", kKitchenItemsSql}, {"bar request items", kBarItemsSql},
        {"kitchen request items as told", kKitchenToldItemsSql}, {"bar request items as told", kBarToldItemsSql},
        {"kitchen font", kKitchenFontSql},       {"bar font", kBarFontSql},
        {"station name", kStationNameSql},
    };
    return list;
}
