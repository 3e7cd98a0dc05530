/*
 * Turns the figures of a cash close into a flat list of labelled lines and writes that list as CSV
 * or PDF. lines() fixes the order, and drawerLines() adds the drawer sessions at its end, building
 * each one and their sums with sessionLines(), which sessionReport() also uses for a single
 * session. A section is just a name repeated on neighbouring lines: sections() gathers the names
 * and writePdf() makes a table of each. No state is kept between calls.
 */
#include "checkout/CloseReport.h"

#include "data/Formats.h"

#include <algorithm>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace CloseReport {

namespace {

// Counts travel as Money so that a Line has one type for pieces, payments and fractional
// quantities.
Money count(qint64 n)
{
    return Money::fromInt(n);
}

// A CSV field: quoted when it holds a separator, a quote or a line break,
// its quotes doubled.
QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // The inner quotes are doubled before the outer ones are added, or the outer ones would be
    // doubled too: a"b becomes "a""b".
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

// A missing value gives an empty field, so that it stays distinct from a figure that is zero.
QString plain(const std::optional<Money> &value)
{
    return value ? value->toPlainString() : QString();
}

// A difference of exactly zero is not negative, so it is labelled "Sobrante".
QString overShortLabel(Money difference)
{
    return difference.isNegative() ? u"Faltante"_s : u"Sobrante"_s;
}

// The drawer sessions of a close, station by station, each with its figures,
// their sums, and the cash charged where no session was open.
QList<Line> drawerLines(const CashClose::Figures &f)
{
    QList<Line> list;
    const QString section = u"Caja"_s;
    QList<Drawer::Session> sessions = f.drawers;
    // Sorts a copy, as the figures are const. The sort is stable, so the sessions of one station
    // keep the order they had in f.drawers.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Drawer::Session &a, const Drawer::Session &b) { return a.station < b.station; });
    // In a report of one day the time alone tells the sessions apart; over several days the date
    // is needed too.
    const bool oneDay = f.filter.first == f.filter.last;
    // A Session serves as the accumulator so that sessionLines() can lay out the sums exactly as
    // it does one drawer. Only the fields that function reads are filled in.
    Drawer::Session sum;
    Money counted;
    Money difference; // of the closed sessions
    bool anyClosed = false;
    bool allClosed = true;
    for (const Drawer::Session &s : std::as_const(sessions)) {
        const QString opened = oneDay ? Formats::time(s.opened) : Formats::dateTime(s.opened);
        list.append({section,
                     u"%1: %2, %3%4"_s.arg(s.station, s.user, opened, s.isOpen() ? u" (abierta)"_s : QString()),
                     {},
                     {}});
        list += sessionLines(section, s);
        sum.openingFloat += s.openingFloat;
        sum.accounts += s.accounts;
        sum.cashSales += s.cashSales;
        sum.tips += s.tips;
        sum.change += s.change;
        sum.putIns += s.putIns;
        sum.putIn += s.putIn;
        sum.takeOuts += s.takeOuts;
        sum.takenOut += s.takenOut;
        sum.expected += s.expected;
        allClosed = allClosed && !s.isOpen();
        // overShort() has a value only when the session was counted, which is what allows the
        // dereference of s.counted below.
        if (const std::optional<Money> over = s.overShort()) {
            anyClosed = true;
            counted += *s.counted;
            difference += *over;
        }
        // Keeps the latest closing time; the null test lets the first closed session in.
        if (!s.isOpen() && (sum.closed.isNull() || s.closed > sum.closed))
            sum.closed = s.closed;
    }
    if (!sessions.isEmpty()) {
        // the sums: what the open ones should hold so far, and only the
        // closed ones' count and its difference
        list.append({section, u"Todas las cajas"_s, count(sessions.size()), {}});
        // One open session is enough to drop the closing time of the sums, which sessionLines()
        // consults through isOpen() to word the expected cash as "hasta ahora".
        if (!allClosed)
            sum.closed = QDateTime();
        if (anyClosed)
            sum.counted = counted;
        QList<Line> sums = sessionLines(section, sum);
        // sessionLines() subtracts the expected cash of all sessions, the open ones included, so
        // its last line is replaced. With one drawer closed at 990 of 1000 and another open
        // expecting 500, it would give 990 - 1500 = -510; the line put here says -10. This relies
        // on the difference being the last line whenever counted is set.
        if (anyClosed)
            sums.last() = {section, overShortLabel(difference), {}, difference};
        list += sums;
    }
    // This cash belongs to no session, so it is not part of the sums above and gets a line of its
    // own.
    if (f.accountsWithoutDrawer > 0)
        list.append({section, u"Efectivo sin sesión de caja"_s, count(f.accountsWithoutDrawer), f.cashWithoutDrawer});
    return list;
}

} // namespace

QString Line::shownQuantity() const
{
    return quantity ? Formats::quantity(*quantity) : QString();
}

QString Line::shownAmount() const
{
    return amount ? Formats::currency(*amount) : QString();
}

// The order of the appends is the order of every output. Lines of one section must stay together,
// because sections() and the ticket compare a line's section only with the one before it.
QList<Line> lines(const CashClose::Figures &f)
{
    QList<Line> list;
    const QString sales = u"Ventas"_s;
    list.append({sales, u"Cuentas cobradas"_s, count(f.accounts), {}});
    list.append({sales, u"Personas atendidas"_s, count(f.persons), {}});
    list.append({sales, u"Subtotal"_s, {}, f.subtotal});
    list.append({sales, u"Descuentos"_s, {}, f.discounts});
    list.append({sales, u"Total"_s, {}, f.total});

    const QString pays = u"Formas de pago"_s;
    for (const CashClose::WayPay &way : f.waysPay)
        list.append({pays, way.description, count(way.count), way.amount});
    list.append({pays, u"Total pagado"_s, {}, f.paid});
    list.append({pays, u"Cambio entregado"_s, {}, f.change});

    // tips are never sales: a section of their own, only when there are any
    if (!f.tips.isZero()) {
        const QString tips = u"Propinas"_s;
        // The ways of pay are walked a second time for their tips, with the number of tips rather
        // than of payments; those without tips are left out.
        for (const CashClose::WayPay &way : f.waysPay)
            if (!way.tips.isZero())
                list.append({tips, way.description, count(way.tipCount), way.tips});
        list.append({tips, u"Total de propinas"_s, {}, f.tips});
        for (const CashClose::WaiterTips &waiter : f.tipsByWaiter)
            list.append({u"Propinas por mesero"_s, waiter.userName, count(waiter.count), waiter.tips});
    }

    // An empty list adds no line, so its section does not appear at all. The same goes for the
    // articles and the hours.
    for (const CashClose::Sales &category : f.categories)
        list.append({u"Ventas por categoría"_s, category.description, category.qty, category.amount});
    for (const CashClose::Sales &article : f.topArticles)
        list.append({u"Artículos más vendidos"_s, article.description, article.qty, article.amount});
    // The hour is padded to two digits, so 9 is shown as "09:00".
    for (const CashClose::Hour &hour : f.hours)
        list.append(
            {u"Ventas por hora"_s, u"%1:00"_s.arg(hour.hour, 2, 10, QChar(u'0')), count(hour.accounts), hour.total});

    // Added even when no account is open, so that the report states the zero.
    list.append({u"Cuentas abiertas"_s, u"Abiertas ahora"_s, count(f.openAccounts), f.openTotal});

    const QString undone = u"Cancelaciones y cambios"_s;
    list.append({undone, u"Pedidos de cocina cancelados"_s, count(f.cancelledKitchen), {}});
    list.append({undone, u"Pedidos de bar cancelados"_s, count(f.cancelledBar), {}});
    for (const CashClose::AuditAct &act : f.audit)
        list.append({undone, Audit::kindName(act.kind), count(act.count), act.amount});

    list += drawerLines(f);
    return list;
}

// The expected cash is taken from the session as it stands, not added up again from the lines
// above it. An uncounted session gives eight lines, a counted one ten, with the difference last,
// where drawerLines() replaces it.
QList<Line> sessionLines(const QString &section, const Drawer::Session &s)
{
    QList<Line> list = {
        {section, u"Fondo inicial"_s, {}, s.openingFloat},
        {section, u"Cuentas cobradas"_s, count(s.accounts), {}},
        {section, u"Efectivo recibido"_s, {}, s.cashSales},
        {section, u"Propinas en efectivo"_s, {}, s.tips},
        {section, u"Cambio entregado"_s, {}, s.change},
        {section, u"Efectivo ingresado"_s, count(s.putIns), s.putIn},
        {section, u"Efectivo retirado"_s, count(s.takeOuts), s.takenOut},
        {section, s.isOpen() ? u"Efectivo esperado hasta ahora"_s : u"Efectivo esperado"_s, {}, s.expected},
    };
    if (s.counted) {
        const Money difference = *s.counted - s.expected;
        list.append({section, u"Efectivo contado"_s, {}, *s.counted});
        list.append({section, overShortLabel(difference), {}, difference});
    }
    return list;
}

QList<Line> sessionReport(const Drawer::Session &s, const Drawer::Count &counted)
{
    const QString section = u"Caja"_s;
    QList<Line> list = {{section, u"Abierta el "_s + Formats::dateTime(s.opened), {}, {}}};
    if (!s.isOpen())
        list.append({section, u"Cerrada el "_s + Formats::dateTime(s.closed), {}, {}});
    list += sessionLines(section, s);
    const QList<Drawer::Denomination> &all = Drawer::denominations();
    // The pieces match denominations() by position. A count typed as a total has no pieces, so no
    // "Conteo" line is made, and denominations with zero pieces are skipped. Three bills of 200
    // give quantity 3 and amount 600.
    for (qsizetype i = 0; i < counted.pieces.size() && i < all.size(); ++i)
        if (counted.pieces.at(i) != 0)
            list.append(
                {u"Conteo"_s, all.at(i).name(), count(counted.pieces.at(i)), all.at(i).value * counted.pieces.at(i)});
    return list;
}

// Compares only with the last name found, which is enough while the lines of a section are
// adjacent. If a section came back after another, it would be listed twice and writePdf() would
// print its whole table twice.
QStringList sections(const QList<Line> &lines)
{
    QStringList list;
    for (const Line &line : lines)
        if (list.isEmpty() || list.last() != line.section)
            list.append(line.section);
    return list;
}

Heading heading(const CashClose::Filter &filter, const QString &userName, const QString &businessName,
                const QDateTime &madeAt)
{
    Heading h;
    h.businessName = businessName;
    h.range = filter.first == filter.last
                  ? u"Del %1"_s.arg(Formats::date(filter.first))
                  : u"Del %1 al %2"_s.arg(Formats::date(filter.first), Formats::date(filter.last));
    // An idUser of 0 stands for all users, and userName is then ignored.
    h.user = filter.idUser == 0 ? u"Todos los usuarios"_s : u"Usuario: "_s + userName;
    h.madeAt = madeAt;
    return h;
}

QString fileName(const CashClose::Filter &filter, const QString &suffix)
{
    // ISO dates hold no slashes, so they can go in a file name, and names of this form sort by
    // date.
    QString name = u"corte-"_s + filter.first.toString(Qt::ISODate);
    if (filter.last != filter.first)
        name += u"-al-"_s + filter.last.toString(Qt::ISODate);
    return name + suffix;
}

QByteArray csv(const QList<Line> &lines)
{
    QString text = u"sección,concepto,cantidad,importe\r\n"_s;
    // Only the texts go through csvField(): plain decimals hold no comma or quote. The title line
    // of a drawer session has a comma after the user, so its label is quoted.
    for (const Line &line : lines)
        text += csvField(line.section) + u',' + csvField(line.label) + u',' + plain(line.quantity) + u',' +
                plain(line.amount) + u"\r\n"_s;
    return text.toUtf8();
}

bool writePdf(const QString &file, const Heading &heading, const QList<Line> &lines)
{
    QString html = u"<html><body>"_s;
    if (!heading.businessName.isEmpty())
        html += u"<h2 align=\"center\">%1</h2>"_s.arg(heading.businessName.toHtmlEscaped());
    html += u"<h1 align=\"center\">Corte de caja</h1>"_s;
    // One arg() call with the three texts fills the places in a single pass, so a "%2" inside a
    // user name is left as it is. Escaping keeps names from being read as markup.
    html += u"<p align=\"center\">%1<br>%2<br>Hecho el %3</p>"_s.arg(
        heading.range.toHtmlEscaped(), heading.user.toHtmlEscaped(), Formats::dateTime(heading.madeAt).toHtmlEscaped());
    for (const QString &section : sections(lines)) {
        html += u"<h3>%1</h3>"_s.arg(section.toHtmlEscaped());
        html += u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"0\">"_s;
        for (const Line &line : lines) {
            if (line.section != section)
                continue;
            html += u"<tr><td width=\"60%\">%1</td><td width=\"15%\" align=\"right\">%2</td>"
                    u"<td width=\"25%\" align=\"right\">%3</td></tr>"_s.arg(line.label.toHtmlEscaped(),
                                                                            line.shownQuantity(), line.shownAmount());
        }
        html += u"</table>"_s;
    }
    html += u"</body></html>"_s;

    QFile out(file);
    // Opening for writing empties a file that already exists, so its old contents are gone even if
    // a later step fails.
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter writer(&out);
    writer.setTitle(u"Corte de caja"_s);
    writer.setCreator(u"Velarmo"_s);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    QTextDocument document;
    QFont font(u"Segoe UI"_s, 10);
    document.setDefaultFont(font);
    document.setHtml(html);
    // The document has no page size of its own, so print() lays out a copy broken into pages to
    // suit the writer.
    document.print(&writer);
    return out.error() == QFileDevice::NoError;
}

} // namespace CloseReport
