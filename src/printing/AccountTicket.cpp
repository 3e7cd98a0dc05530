/*
 * Loads an account and its heading from the database into an AccountTicket, lays that out on a
 * print surface and prints it on the station's ticket printer. PrintAccount settles the printer
 * first, then loads the content and only then draws, so a failed query starts no print job. The
 * drawing makes no queries: it works from the loaded ticket, and its sections share one pen and
 * the surface's current font, so their order matters. The SQL texts are also published as a list.
 */
#include "printing/AccountTicket.h"

#include "printing/StationPrinter.h"
#include "printing/TicketPen.h"
#include "printing/TicketText.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/Messages.h"
#include "data/Records.h"
#include "data/RowValues.h"
#include "platform/Printing.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;
using namespace RowValues;

namespace {

const auto kFontSql = u"SELECT fontTicket, sizeTicket, isBoldTicket, isItalicTicket FROM stations WHERE id = :id"_s;
const auto kBusinessSql = u"SELECT FIRST(1) businessName, streetAndNumber, suburb, cp, town, rfc, phone FROM config"_s;
// A null closing date falls back to the server's current time. The LEFT JOINs keep the account's
// row when its table or user no longer exists. loadAccountTicket reads the columns by position, 0
// to 11, so a change of order here must be made there too.
const auto kAccountSql =
    u"SELECT a.isOpen, COALESCE(a.dateClose, CURRENT_TIMESTAMP), a.id_client, t.description, a.service, "
    u"a.subtotal,  a.discount, a.discountAmount, a.total, a.change, u.userName, a.charged FROM accounts a "
    u"LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN users u ON u.id = a.id_user "
    u"LEFT JOIN stations s ON s.id = a.id_station WHERE a.id = :id"_s;
const auto kStationNameSql = u"SELECT name FROM stations WHERE id = :id"_s;
const auto kClientSql =
    u"SELECT clientName, streetAndNumber, suburb, cross1, cross2, phone FROM clients WHERE id = :id"_s;
const auto kItemsSql = u"SELECT qty, article, price, amount FROM p_getItemsAccount_lite(:idAccount)"_s;
// The LEFT JOIN keeps a payment whose way of paying has no row, so the payments on the ticket stay
// complete. They print in the order of their ids.
const auto kPaysSql =
    u"SELECT w.description, p.amount, p.tip FROM account_waysPay p LEFT JOIN waysPay w ON w.id = p.id_wayPay "
    u"WHERE p.id_account = :idAccount ORDER BY p.id"_s;

} // namespace

// Fills the font and the business header, reading both rows by column position. When the second
// query fails, font is already overwritten while business is untouched, so a caller must discard
// both on false.
bool loadTicketHeading(Database &db, quint16 idStation, PrintFont &font, AccountTicket::Business &business)
{
    const TArrayOfVariant fontRow = db.queryRow(kFontSql, {idStation});
    if (!db.lastSucceeded())
        return false;
    // The size is narrowed to eight bits, so stored sizes must stay within 0 to 255.
    font = {toText(fontRow, 0), static_cast<quint8>(toInt(fontRow, 1)), toBool(fontRow, 2), toBool(fontRow, 3)};

    const TArrayOfVariant row = db.queryRow(kBusinessSql);
    if (!db.lastSucceeded())
        return false;
    business = {toText(row, 0), toText(row, 1), toText(row, 2), toText(row, 3),
                toText(row, 4), toText(row, 5), toText(row, 6)};
    return true;
}

// Gathers what the ticket shows, or returns nothing as soon as one query fails or the account does
// not exist; a partly filled ticket never leaves this function.
std::optional<AccountTicket> loadAccountTicket(Database &db, qint32 idAccount, quint16 idStation)
{
    AccountTicket t;
    t.idAccount = idAccount;
    if (!loadTicketHeading(db, idStation, t.font, t.business))
        return std::nullopt;

    const TArrayOfVariant account = db.queryRow(kAccountSql, {idAccount});
    // Tested before the empty row below, so that a failed query is not reported as an account that
    // does not exist.
    if (!db.lastSucceeded())
        return std::nullopt;
    if (account.isEmpty()) {
        // a remote order can name any number
        db.messages().showError(u"La cuenta %1 no existe."_s.arg(idAccount));
        return std::nullopt;
    }
    t.isOpen = toBool(account, 0);
    t.date = toDateTime(account, 1);
    t.idClient = toInt(account, 2);
    t.table = toText(account, 3);
    t.service = toText(account, 4);
    t.subtotal = toMoney(account, 5);
    t.discount = toMoney(account, 6);
    t.discountAmount = toMoney(account, 7);
    t.total = toMoney(account, 8);
    t.change = toMoney(account, 9);
    t.userName = toText(account, 10);
    // A closed account shows the amount charged instead of its total. The discount row and the
    // total with tips are worked out from this same figure.
    if (!t.isOpen)
        t.total = toMoney(account, 11);

    // This is the station that prints, which can differ from the one the account belongs to.
    t.stationName = toText(db.queryValue(kStationNameSql, {idStation}));
    if (!db.lastSucceeded())
        return std::nullopt;

    // A client without a row prints an empty name and no address.
    const TArrayOfVariant client = db.queryRow(kClientSql, {t.idClient});
    if (!db.lastSucceeded())
        return std::nullopt;
    t.client = {toText(client, 0), toText(client, 1), toText(client, 2),
                toText(client, 3), toText(client, 4), toText(client, 5)};

    const QList<TArrayOfVariant> items = db.queryRows(kItemsSql, {idAccount});
    if (!db.lastSucceeded())
        return std::nullopt;
    for (const TArrayOfVariant &row : items) {
        t.items.append(TAccountItem::fromLiteRow(row));
        db.log().appendRecord(t.items.last().toString());
    }

    // An open account keeps an empty payment list, and the drawing leaves out its payment block on
    // the same flag.
    if (!t.isOpen) {
        const QList<TArrayOfVariant> pays = db.queryRows(kPaysSql, {idAccount});
        if (!db.lastSucceeded())
            return std::nullopt;
        for (const TArrayOfVariant &row : pays) {
            t.pays.append(TPay::fromLiteRow(row));
            db.log().appendRecord(t.pays.last().toString());
        }
    }
    return t;
}

namespace {

// The columns of the item lines, in the item font.
struct Columns
{
    int qtyWidth = 0;     // Wq
    int description = 0;  // Xd
    int priceEdge = 0;    // Xp
    int descriptionW = 0; // Dw
};

// Measures with the surface's current font, so the item font must be set before the call. The
// sample amounts reserve the room for real ones. On a page of 575 pixels, with widths of 40 for
// "Cant", 5 for a blank, 100 and 90 for the samples, the description starts at 45, prices end at
// 475 and the description gets 475 - 90 - 45 = 340.
Columns measureColumns(const PrintSurface &s)
{
    Columns c;
    c.qtyWidth = s.textWidth(u"Cant"_s);
    c.description = c.qtyWidth + s.textWidth(u" "_s);
    c.priceEdge = s.pageWidth() - s.textWidth(u"999,999.99"_s);
    c.descriptionW = c.priceEdge - s.textWidth(u"99,999.99"_s) - c.description;
    return c;
}

// Moves the pen before each row, not after, so it ends on the item's last row and the caller has
// to move on before drawing below it. Only the first row carries quantity, price and amount.
void drawItem(TicketPen &pen, const Columns &columns, const TAccountItem &item)
{
    // a lone word wider than the column is printed whole and runs over
    const QStringList rows =
        TicketText::wrap(pen.s, item.article, columns.descriptionW, TicketText::LongWords::RunOver);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        pen.Y += pen.L;
        if (i == 0) {
            const QString qty = Formats::quantity(item.qty);
            // Centres the quantity in its column: with a column of 40 pixels and a text of 10 it
            // starts at 20 - 5 = 15.
            pen.at(columns.qtyWidth / 2 - pen.s.textWidth(qty) / 2, qty);
        }
        if (!rows.at(i).isEmpty())
            pen.at(columns.description, rows.at(i));
        if (i == 0) {
            pen.rightOn(columns.priceEdge, Formats::money(item.price));
            pen.right(Formats::money(item.amount));
        }
    }
}

// A label and its amount on the next rows: the label from the labels'
// column up to a blank before the amount, broken into as many rows as it
// needs (a long word too), the amount on the first.
void payLine(TicketPen &pen, int labels, const QString &label, Money amount)
{
    const QString shown = Formats::money(amount);
    // What is left for the label: a page of 575, an amount of 80, blanks of 10 and labels starting
    // at 365 leave 120 pixels. A very wide amount can push this to zero or below, hence the
    // minimum of 1 passed to wrap.
    const int room = pen.W - pen.s.textWidth(shown) - pen.s.textWidth(u"  "_s) - labels;
    const QStringList rows = TicketText::wrap(pen.s, label, qMax(1, room), TicketText::LongWords::Break);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        pen.Y += pen.L;
        pen.at(labels, rows.at(i));
        if (i == 0)
            pen.right(shown);
    }
}

} // namespace

// Draws from top to bottom in one pass. Font changes stay in force on the surface until the next
// one, so each section that alters the configured font is followed by a return to it.
void drawAccountTicket(PrintSurface &surface, const AccountTicket &t, const QImage &logo, Log &log)
{
    TicketPen pen(surface);
    const int W = pen.W;

    // edge marks
    surface.setFont({u"Segoe UI"_s, 10, false, false});
    surface.textOut(0, 0, u"|"_s);
    surface.textOut(W - surface.textWidth(u"|"_s), 0, u"|"_s);
    log.append(u"fontName: %1, fontSize: %2"_s.arg(surface.font().name).arg(surface.font().size));
    const int widthA = surface.textWidth(u"A"_s);
    // The guard avoids a division by zero when the font gives no width for the letter.
    log.append(u"No characters: %1"_s.arg(widthA > 0 ? W / widthA : 0));
    pen.measureLine();
    pen.Y += 2 * pen.L;

    // the logo over the middle 80 % of the page, in proportion
    if (!logo.isNull() && logo.width() > 0) {
        // Multiplies before dividing, in 64 bits, to keep precision without overflow. On a page of
        // 575 pixels a logo of 400 by 200 becomes 460 wide and 200 * 575 * 4 / 2000 = 230 high,
        // starting at 57.
        const qint64 width = qint64(W) * 4 / 5;
        const qint64 height = qint64(logo.height()) * W * 4 / (qint64(logo.width()) * 5);
        const int x = W / 10; // W/2 - 0.8·W/2
        surface.drawPicture(QRect(x, pen.Y, int(width), int(height)), logo);
        pen.Y += int(height);
    }

    const PrintFont configured = t.font;
    surface.setFont(configured);
    pen.measureLine();

    // business header
    const AccountTicket::Business &b = t.business;
    pen.businessName(configured, b.name);
    // From here each header row is drawn first and moved past afterwards, inside its own
    // condition, so an empty field leaves no gap.
    if (!b.rfc.isEmpty()) {
        pen.at(0, u"RFC: "_s + b.rfc);
        pen.Y += pen.L;
    }
    if (!b.streetAndNumber.isEmpty()) {
        pen.at(0, b.streetAndNumber);
        pen.Y += pen.L;
    }
    if (!b.suburb.isEmpty() || !b.cp.isEmpty()) {
        if (!b.suburb.isEmpty())
            pen.at(0, u"Col: "_s + b.suburb);
        // The postal code shares the suburb's row, starting after the measured suburb text and two
        // blanks, or at the left edge when there is no suburb.
        if (!b.cp.isEmpty())
            pen.at(b.suburb.isEmpty() ? 0 : surface.textWidth(u"Col: "_s + b.suburb + u"  "_s), u"CP: "_s + b.cp);
        pen.Y += pen.L;
    }
    if (!b.town.isEmpty()) {
        pen.at(0, b.town);
        pen.Y += pen.L;
    }
    if (!b.phone.isEmpty()) {
        pen.at(0, u"Tel: "_s + b.phone);
        pen.Y += pen.L;
    }
    pen.Y += pen.L;

    // the account
    pen.setBold(true);
    pen.at(0, u"# "_s + Formats::number(t.idAccount));
    // Returns to the configured weight rather than to plain, since the station's font may itself
    // be bold.
    pen.setBold(configured.bold);
    pen.centred(Formats::date(t.date));
    pen.right(Formats::time(t.date));
    pen.Y += pen.L;
    pen.at(0, u"Mesa: "_s + t.table);
    pen.right(u"Servicio: "_s + t.service);
    pen.Y += pen.L;
    pen.at(0, u"Cliente: "_s + t.client.name);

    const AccountTicket::Client &c = t.client;
    // The street decides for the whole block: without it the suburb, phone and cross streets are
    // not printed either.
    if (t.idClient > 0 && !c.streetAndNumber.isEmpty()) {
        pen.Y += pen.L;
        pen.centred(u"---Domicilio del cliente---"_s);
        // Missing parts become empty strings, which the loop skips, so no label stands alone.
        const QStringList address = {c.streetAndNumber, c.suburb.isEmpty() ? QString() : u"Col: "_s + c.suburb,
                                     c.phone.isEmpty() ? QString() : u"Tel: "_s + c.phone,
                                     c.cross1.isEmpty() ? QString() : u"Cruce 1: "_s + c.cross1,
                                     c.cross2.isEmpty() ? QString() : u"Cruce 2: "_s + c.cross2};
        for (const QString &line : address) {
            if (line.isEmpty())
                continue;
            pen.Y += pen.L;
            pen.at(0, line);
        }
    }

    // the items, one point smaller
    pen.setSize(configured.size - 1);
    pen.measureLine();
    // Must follow the change to the smaller size, as the widths are those of the item font. The
    // price edge is used again for the totals.
    const Columns columns = measureColumns(surface);
    pen.Y += 2 * pen.L;
    pen.at(0, u"Cant"_s);
    pen.at(columns.description, u"Descripcion"_s);
    pen.rightOn(columns.priceEdge, u"Precio"_s);
    pen.right(u"Importe"_s);
    pen.Y += pen.L;
    pen.dashedRule();
    for (const TAccountItem &item : t.items)
        drawItem(pen, columns, item);
    pen.Y += pen.L;
    pen.dashedRule();

    // totals
    surface.setFont(configured);
    pen.measureLine();
    // The widest discount label would end exactly at the price edge: an edge of 475 and a label of
    // 110 put the labels at 365. The label is measured in the configured font, although the edge
    // came from the item font.
    const int labels = columns.priceEdge - surface.textWidth(u"desc(100%)"_s); // Xl
    pen.Y += pen.L;
    // Counts the ticket's lines, not the quantities: one line with a quantity of 3 is one article.
    pen.at(0, Formats::plural(Formats::number(t.items.size()) + u" articulo"_s, t.items.size()));
    pen.at(labels, u"subtotal"_s);
    pen.right(Formats::money(t.subtotal));
    pen.Y += pen.L;
    pen.at(labels, u"desc("_s + Formats::percent(t.discount) + u"%)"_s);
    // to the cent: subtotal - discount = the total asked for, in cents
    pen.right(Formats::money(shownDiscount(t.subtotal, t.total)));
    surface.setFont({configured.name, configured.size + 1, true, configured.italic});
    pen.Y += pen.L;
    pen.at(labels, u"Total"_s);
    pen.right(Formats::currency(t.total));
    surface.setFont(configured);
    pen.Y += 2 * pen.L;

    if (!t.isOpen) {
        pen.centred(u"Forma de pago"_s);
        // Payment rows show the amount without its tip; the tips are summed on the way to decide
        // whether the tip block below is needed.
        Money tips;
        for (const TPay &pay : t.pays) {
            payLine(pen, labels, pay.description, pay.amount);
            tips += pay.tip;
        }
        pen.Y += pen.L;
        pen.at(labels, u"Cambio"_s);
        pen.right(Formats::money(t.change));
        if (!tips.isZero()) {
            // payLine moves down before it draws, so this extra step leaves a blank row after the
            // change.
            pen.Y += pen.L;
            for (const TPay &pay : t.pays)
                if (!pay.tip.isZero())
                    payLine(pen, labels, u"Propina "_s + pay.description, pay.tip);
            surface.setFont({configured.name, configured.size, true, configured.italic});
            // With a total of 250.00 and tips of 20.00 and 5.00 this row reads 275.00.
            payLine(pen, labels, u"Total con propina"_s, t.total.cents() + tips);
            surface.setFont(configured);
        }
        pen.Y += 2 * pen.L;
    }

    pen.at(0, (t.isOpen ? u"Atiende: "_s : u"Atendió: "_s) + t.userName);
    pen.right(u"Equipo: "_s + t.stationName);
}

namespace {

QString notConfiguredText()
{
    return u"La impresora de las cuentas no está configurada\r\nConfigurar en el menú \"Configuracion|Éste equipo\"."_s;
}

} // namespace

// True only when the print call reports Printed. The printer is checked before the account is
// read, so a station without one gets its message at once.
bool PrintAccount(Database &db, PrintingFacility &printing, qint32 idAccount, quint16 idStation, const QImage &logo)
{
    db.log().append(u"idAccount: %1"_s.arg(idAccount));

    const std::optional<StationPrinter> station = StationPrinter::load(db, idStation, StationPrinter::Printout::Ticket);
    if (!station)
        return false;
    // the installed spelling of the name
    const QString printer = station->installedQueue(printing);
    if (printer.isEmpty()) {
        db.messages().showError(notConfiguredText());
        return false;
    }

    const std::optional<AccountTicket> content = loadAccountTicket(db, idAccount, idStation);
    if (!content)
        return false;

    // Both values go into one arg call, so a printer name that contains %1 or %2 is not
    // substituted a second time.
    const QString failed =
        u"No se pudo imprimir la cuenta %1 en la impresora \"%2\"."_s.arg(QString::number(idAccount), printer);
    // The drawing captures the content, the logo and the database by reference, so it has to run
    // before this call returns.
    return station->print(db, printing, printer, u"Cuenta %1"_s.arg(idAccount), failed,
                          [&](PrintSurface &surface) { drawAccountTicket(surface, *content, logo, db.log()); }) ==
           PrintResult::Printed;
}

// The list is built on the first call and lives until the program ends, so the reference can be
// kept. It names each SQL text defined above; a new one needs its entry here.
const QList<SqlStatement> &accountTicketStatements()
{
    static const QList<SqlStatement> list = {
        {"ticket font", kFontSql}, {"business header", kBusinessSql},
        {"account", kAccountSql},  {"station name", kStationNameSql},
        {"client", kClientSql},    {"lines", kItemsSql},
        {"payments", kPaysSql},
    };
    return list;
}
