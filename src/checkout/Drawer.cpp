#include "checkout/Drawer.h"

#include "checkout/CloseReport.h"
#include "checkout/CloseTicket.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "data/Session.h"
#include "platform/Printing.h"
#include "printing/StationPrinter.h"

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace RowValues;

namespace Drawer {

namespace {

// A session's figures, each a sum the database makes over the session's own
// rows: its accounts through the index on accounts.id_drawer, their payments
// through the account's, its moves through the session's. Never a walk of
// the accounts or the payments of the years. The station and the user are
// joined outer (both always exist) so that the sessions lead: joined inner,
// the engine starts from the two stations and reads each one's sessions of
// the years. The payments and their way of pay are joined outer for the same
// reason: the session's accounts lead, not the few ways of pay that give
// change with every payment of the years made in them.
QString sessionsSql(const QString &where, const QString &order = {})
{
    return u"SELECT x.id, x.id_station, x.station, x.id_user, x.userName, x.dateOpen, x.dateClose, x.openingFloat, "
           u"x.nAccounts, x.cash, x.tips, x.change, x.putIns, x.putIn, x.takeOuts, x.takenOut, "
           u"COALESCE(x.expected, x.openingFloat + x.cash + x.tips - x.change + x.putIn - x.takenOut), "
           u"x.counted, x.countDetail FROM (SELECT s.id, s.id_station, st.name AS station, s.id_user, u.userName, "
           u"s.dateOpen, s.dateClose, s.openingFloat, s.expected, s.counted, s.countDetail, "
           u"(SELECT COUNT(*) FROM accounts a WHERE a.id_drawer = s.id) AS nAccounts, "
           u"(SELECT COALESCE(SUM(p.amount), 0) FROM accounts a LEFT JOIN account_waysPay p ON p.id_account = a.id "
           u"LEFT JOIN waysPay w ON w.id = p.id_wayPay WHERE a.id_drawer = s.id AND w.isReturnChange) AS cash, "
           u"(SELECT COALESCE(SUM(p.tip), 0) FROM accounts a LEFT JOIN account_waysPay p ON p.id_account = a.id "
           u"LEFT JOIN waysPay w ON w.id = p.id_wayPay WHERE a.id_drawer = s.id AND w.isReturnChange) AS tips, "
           u"(SELECT COALESCE(SUM(a.change), 0) FROM accounts a WHERE a.id_drawer = s.id) AS change, "
           u"(SELECT COUNT(*) FROM drawer_moves m WHERE m.id_drawer = s.id AND m.amount > 0) AS putIns, "
           u"(SELECT COALESCE(SUM(m.amount), 0) FROM drawer_moves m WHERE m.id_drawer = s.id AND m.amount > 0) "
           u"AS putIn, "
           u"(SELECT COUNT(*) FROM drawer_moves m WHERE m.id_drawer = s.id AND m.amount < 0) AS takeOuts, "
           u"(SELECT COALESCE(-SUM(m.amount), 0) FROM drawer_moves m WHERE m.id_drawer = s.id AND m.amount < 0) "
           u"AS takenOut "
           u"FROM drawer_sessions s LEFT JOIN stations st ON st.id = s.id_station LEFT JOIN users u ON u.id = "
           u"s.id_user "
           u"WHERE "_s +
           where + u") x"_s + order;
}

const QString kSessionSql = sessionsSql(u"s.id = :id"_s);
// the unique openStation: one row at most
const QString kCurrentSql = sessionsSql(u"s.openStation = :idStation"_s);
// the days chosen, on the index of dateOpen; "+ 0" keeps the engine off the
// index of the user's every session of the years
const QString kRangeSql =
    sessionsSql(u"s.dateOpen >= :since AND s.dateOpen < :until AND (:idUser = 0 OR s.id_user + 0 = :idUser)"_s,
                u" ORDER BY x.dateOpen, x.id"_s);

// Two opens of one station queue on the station's row, so the second finds
// the first's session (read once the lock is held) instead of breaking the
// unique openStation.
const auto kLockStationSql = u"SELECT id FROM stations WHERE id = :id WITH LOCK"_s;
const auto kInsertSql = u"INSERT INTO drawer_sessions (id_station, openStation, id_user, openingFloat) "
                        u"VALUES (:idStation, :idStation, :idUser, :openingFloat) RETURNING id"_s;
// Locking a row and reading it are two statements: Firebird 3, read
// committed, may hand out the lock of a row that the transaction it waited
// for has just changed without looking at the row again, so what the lock
// returns is not what is stored. Read once the lock is held, the row is.
const auto kLockSessionSql = u"SELECT id FROM drawer_sessions WHERE id = :id WITH LOCK"_s;
const auto kLockedSessionSql = u"SELECT id_user, openStation FROM drawer_sessions WHERE id = :id"_s;
const auto kInsertMoveSql = u"INSERT INTO drawer_moves (id_drawer, id_user, amount, reason) "
                            u"VALUES (:idDrawer, :idUser, :amount, :reason)"_s;
const auto kOpenSessionSql = u"SELECT id FROM drawer_sessions WHERE openStation = :idStation"_s;
const auto kCloseSql = u"UPDATE drawer_sessions SET openStation = NULL, dateClose = CURRENT_TIMESTAMP, "
                       u"id_userClosed = :idUser, expected = :expected, counted = :counted, countDetail = :detail "
                       u"WHERE id = :id"_s;

const auto kOpenFailed = u"No se pudo abrir la caja."_s;
const auto kMoveFailed = u"No se pudo guardar el movimiento de efectivo; la caja sigue como estaba."_s;
const auto kCloseFailed = u"No se pudo cerrar la caja; sigue abierta."_s;

constexpr int kReasonLength = 64;

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

Session fromRow(const TArrayOfVariant &row)
{
    Session s;
    s.id = qint32(toInt(row, 0));
    s.idStation = quint16(toInt(row, 1));
    s.station = toText(row, 2);
    s.idUser = quint16(toInt(row, 3));
    s.user = toText(row, 4);
    s.opened = toDateTime(row, 5);
    s.closed = toDateTime(row, 6);
    s.openingFloat = toMoney(row, 7);
    s.accounts = toInt(row, 8);
    s.cashSales = toMoney(row, 9);
    s.tips = toMoney(row, 10);
    s.change = toMoney(row, 11);
    s.putIns = toInt(row, 12);
    s.putIn = toMoney(row, 13);
    s.takeOuts = toInt(row, 14);
    s.takenOut = toMoney(row, 15);
    s.expected = toMoney(row, 16);
    if (!row.value(17).isNull())
        s.counted = toMoney(row, 17);
    s.countDetail = toText(row, 18);
    return s;
}

std::optional<Session> readOne(Database &db, const QString &sql, const QVariant &key)
{
    const TArrayOfVariant row = db.queryRow(sql, {key});
    if (!db.lastSucceeded() || row.isEmpty())
        return std::nullopt;
    return fromRow(row);
}

// Locks the session's row for the unit in progress and tells whether the
// cashier may act on it: Done when he may, NotOpen, NotOwn, or Failed.
Result lockSession(Database &db, const Cashier &cashier, qint32 idSession)
{
    db.queryValue(kLockSessionSql, {idSession});
    if (!db.lastSucceeded())
        return Result::Failed;
    const TArrayOfVariant row = db.queryRow(kLockedSessionSql, {idSession});
    if (!db.lastSucceeded())
        return Result::Failed;
    if (row.isEmpty() || row.value(1).isNull())
        return Result::NotOpen;
    if (!Access::everyDrawer(cashier.permissions) && toInt(row, 0) != cashier.idUser)
        return Result::NotOwn;
    return Result::Done;
}

// An act on an open session, as one unit of work: the session locked and the
// cashier's right to it checked first, the session read again after the act
// for the outcome.
std::pair<Database::Work, Outcome> actOnSession(Database &db, const QString &failureMessage, const Cashier &cashier,
                                                qint32 idSession, const std::function<bool()> &act)
{
    Outcome outcome;
    const Database::Work work = db.unitOfWork(failureMessage, [&] {
        outcome = {};
        outcome.result = lockSession(db, cashier, idSession);
        if (outcome.result != Result::Done)
            return false;
        if (!act())
            return false;
        const std::optional<Session> after = session(db, idSession);
        if (!after)
            return false;
        outcome.session = *after;
        return true;
    });
    return {work, outcome};
}

// An act refused before the database is asked, or the unit's own outcome.
Outcome finish(Database::Work work, const Outcome &outcome)
{
    if (work == Database::Work::Failed)
        return {Result::Failed, {}};
    return outcome;
}

} // namespace

Cashier cashier(const TSession &session)
{
    return {session.idUser, session.idPc, session.permissions()};
}

QString Denomination::name() const
{
    QString amount = Formats::currency(value);
    if (amount.endsWith(u".00"_s))
        amount.chop(3);
    return (isCoin ? u"Moneda de "_s : u"Billete de "_s) + amount;
}

const QList<Denomination> &denominations()
{
    static const QList<Denomination> list = {
        {Money::fromInt(1000), false}, {Money::fromInt(500), false}, {Money::fromInt(200), false},
        {Money::fromInt(100), false},  {Money::fromInt(50), false},  {Money::fromInt(20), false},
        {Money::fromInt(20), true},    {Money::fromInt(10), true},   {Money::fromInt(5), true},
        {Money::fromInt(2), true},     {Money::fromInt(1), true},    {Money::fromUnits(5000), true},
    };
    return list;
}

QString Count::detail() const
{
    QStringList parts;
    const QList<Denomination> &all = denominations();
    for (qsizetype i = 0; i < pieces.size() && i < all.size(); ++i) {
        if (pieces.at(i) == 0)
            continue;
        const QString value = all.at(i).value.toPlainString();
        // a bill and a coin of one value make one term
        if (i > 0 && all.at(i - 1).value == all.at(i).value && pieces.at(i - 1) != 0) {
            parts.last() = u"%1x%2"_s.arg(value).arg(pieces.at(i - 1) + pieces.at(i));
            continue;
        }
        parts.append(u"%1x%2"_s.arg(value).arg(pieces.at(i)));
    }
    return parts.join(u' ');
}

Result readAmount(const QString &text, bool positive, Money *amount)
{
    const std::optional<Money> parsed = Money::parse(text.trimmed());
    if (!parsed || parsed->isNegative() || (positive && parsed->isZero()))
        return Result::InvalidAmount;
    if (*parsed > Money::largestStored())
        return Result::TooLarge;
    if (parsed->cents() != *parsed)
        return Result::CentsOnly;
    *amount = *parsed;
    return Result::Done;
}

Result countByPieces(const QStringList &pieces, Count *count)
{
    const QList<Denomination> &all = denominations();
    Count counted;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString text = pieces.value(i).trimmed();
        qint64 n = 0;
        if (!text.isEmpty()) {
            bool ok = false;
            n = text.toLongLong(&ok);
            for (const QChar c : text)
                ok = ok && c.isDigit();
            if (!ok)
                return Result::InvalidAmount;
        }
        counted.pieces.append(n);
    }
    // each product and every partial sum within what an amount may be, so
    // nothing overflows however many pieces are typed
    for (qsizetype i = 0; i < all.size(); ++i) {
        const qint64 n = counted.pieces.at(i);
        const Money value = all.at(i).value;
        if (n > Money::largestStored().units() / value.units())
            return Result::TooLarge;
        counted.total += value * n;
        if (counted.total > Money::largestStored())
            return Result::TooLarge;
    }
    *count = counted;
    return Result::Done;
}

Result countTotal(const QString &text, Count *count)
{
    Money total;
    const Result read = readAmount(text, false, &total);
    if (read == Result::Done)
        *count = {total, {}};
    return read;
}

std::optional<Money> Session::overShort() const
{
    if (!counted)
        return std::nullopt;
    return *counted - expected;
}

QString message(Result result)
{
    switch (result) {
    case Result::InvalidAmount:
        return kInvalidAmount;
    case Result::TooLarge:
        return kAmountTooLarge;
    case Result::CentsOnly:
        return kCentsOnly;
    case Result::ReasonRequired:
        return kReasonRequired;
    case Result::NotAllowed:
        return kNotAllowed;
    case Result::AlreadyOpen:
        return u"La caja de este equipo ya está abierta."_s;
    case Result::NotOpen:
        return kNotOpen;
    case Result::NotOwn:
        return kNotOwn;
    case Result::Done:
    case Result::Failed:
        break;
    }
    return {};
}

QString message(const Outcome &outcome)
{
    if (outcome.result == Result::AlreadyOpen && !outcome.session.user.isEmpty())
        return u"La caja de este equipo ya está abierta: la abrió %1 el %2."_s.arg(
            outcome.session.user, Formats::dateTime(outcome.session.opened));
    return message(outcome.result);
}

std::optional<Session> current(Database &db, quint16 idStation)
{
    return readOne(db, kCurrentSql, int(idStation));
}

std::optional<Session> session(Database &db, qint32 idSession)
{
    return readOne(db, kSessionSql, idSession);
}

Outcome open(Database &db, const Cashier &cashier, const QString &floatText)
{
    if (!Access::drawer(cashier.permissions))
        return {Result::NotAllowed, {}};
    Money openingFloat;
    if (const Result read = readAmount(floatText, false, &openingFloat); read != Result::Done)
        return {read, {}};
    Outcome outcome;
    const Database::Work work = db.unitOfWork(kOpenFailed, [&] {
        outcome = {};
        db.queryValue(kLockStationSql, {int(cashier.idStation)});
        if (!db.lastSucceeded())
            return false;
        if (const std::optional<Session> open = current(db, cashier.idStation)) {
            outcome = {Result::AlreadyOpen, *open};
            return false;
        }
        if (!db.lastSucceeded())
            return false;
        const QVariant id =
            db.queryValue(kInsertSql, {int(cashier.idStation), int(cashier.idUser), money(openingFloat)});
        if (!db.lastSucceeded())
            return false;
        const std::optional<Session> opened = session(db, qint32(toInt(id)));
        if (!opened)
            return false;
        outcome = {Result::Done, *opened};
        return true;
    });
    if (outcome.result == Result::Done)
        db.log().append(u"Caja %1 abierta con un fondo de %2"_s.arg(outcome.session.id)
                            .arg(Formats::currency(outcome.session.openingFloat)));
    return finish(work, outcome);
}

Outcome move(Database &db, const Cashier &cashier, qint32 idSession, Move move, const QString &amountText,
             const QString &reason)
{
    if (!Access::drawer(cashier.permissions))
        return {Result::NotAllowed, {}};
    Money amount;
    if (const Result read = readAmount(amountText, true, &amount); read != Result::Done)
        return {read, {}};
    const QString why = reason.trimmed().left(kReasonLength);
    if (move == Move::TakeOut && why.isEmpty())
        return {Result::ReasonRequired, {}};
    const Money stored = move == Move::PutIn ? amount : -amount;
    const auto [work, outcome] = actOnSession(db, kMoveFailed, cashier, idSession, [&] {
        if (!db.execSQL(kInsertMoveSql, {idSession, int(cashier.idUser), money(stored), why}))
            return false;
        Audit::Act act;
        act.kind = move == Move::PutIn ? Audit::Kind::CashIn : Audit::Kind::CashOut;
        act.by = {cashier.idUser, cashier.idStation, why};
        act.idDrawer = idSession;
        act.amountAfter = amount;
        return Audit::record(db, act);
    });
    if (work == Database::Work::Committed)
        db.log().append(u"Caja %1: %2 %3 (%4)"_s.arg(idSession).arg(
            move == Move::PutIn ? u"ingreso de"_s : u"retiro de"_s, Formats::currency(amount), why));
    return finish(work, outcome);
}

Outcome close(Database &db, const Cashier &cashier, qint32 idSession, const Count &count)
{
    if (!Access::drawer(cashier.permissions))
        return {Result::NotAllowed, {}};
    if (count.total.isNegative() || count.total > Money::largestStored())
        return {Result::TooLarge, {}};
    const auto [work, outcome] = actOnSession(db, kCloseFailed, cashier, idSession, [&] {
        // what the drawer should hold, added up now that no charge of this
        // session can be half done: they all wait on its row
        const std::optional<Session> before = session(db, idSession);
        if (!before)
            return false;
        return db.execSQL(
            kCloseSql, {int(cashier.idUser), money(before->expected), money(count.total), count.detail(), idSession});
    });
    if (work == Database::Work::Committed) {
        const Session &s = outcome.session;
        db.log().append(u"Caja %1 cerrada: esperado %2, contado %3"_s.arg(s.id).arg(
            Formats::currency(s.expected), Formats::currency(s.counted.value_or(Money()))));
    }
    return finish(work, outcome);
}

bool printSession(Database &db, PrintingFacility &printing, quint16 idStation, const Session &session,
                  const Count &count)
{
    CloseReport::Heading heading;
    heading.range = session.station;
    heading.user = u"Cajero: "_s + session.user;
    heading.madeAt = session.closed.isNull() ? session.opened : session.closed;
    return PrintLines(db, printing, idStation, {u"CIERRE DE CAJA"_s, u"Cierre de caja"_s}, heading,
                      CloseReport::sessionReport(session, count));
}

namespace {

// The station's ticket printer when it has a drawer port the program
// reaches: ESC/POS and installed.
std::optional<std::pair<StationPrinter, QString>> drawerPort(Database &db, PrintingFacility &printing,
                                                              quint16 idStation)
{
    const std::optional<StationPrinter> printer = StationPrinter::load(db, idStation, StationPrinter::Printout::Ticket);
    if (!printer || !printer->isEscPos)
        return std::nullopt;
    const QString queue = printer->installedQueue(printing);
    if (queue.isEmpty())
        return std::nullopt;
    return std::pair{*printer, queue};
}

Kick pulse(Database &db, PrintingFacility &printing, const std::pair<StationPrinter, QString> &port)
{
    if (!printing.openDrawer(port.second, port.first.pulse)) {
        db.log().append(u"El cajón no se abrió: la impresora %1 no recibió el pulso"_s.arg(port.second));
        return Kick::Failed;
    }
    db.log().append(u"Cajón abierto en la impresora %1"_s.arg(port.second));
    return Kick::Opened;
}

} // namespace

Kick kick(Database &db, PrintingFacility &printing, quint16 idStation)
{
    const auto port = drawerPort(db, printing, idStation);
    return port ? pulse(db, printing, *port) : Kick::NoPort;
}

Kick openByHand(Database &db, PrintingFacility &printing, const Cashier &cashier)
{
    if (!Access::drawer(cashier.permissions))
        return Kick::NotAllowed;
    const auto port = drawerPort(db, printing, cashier.idStation);
    if (!port)
        return Kick::NoPort;
    const Database::Work work = db.unitOfWork(u"No se pudo registrar la apertura del cajón; no se abrió."_s, [&] {
        Audit::Act act;
        act.kind = Audit::Kind::DrawerOpened;
        act.by = {cashier.idUser, cashier.idStation, {}};
        const QVariant idDrawer = db.queryValue(kOpenSessionSql, {int(cashier.idStation)});
        if (!db.lastSucceeded())
            return false;
        act.idDrawer = qint32(toInt(idDrawer));
        return Audit::record(db, act);
    });
    if (work != Database::Work::Committed)
        return Kick::Failed;
    db.log().append(u"Cajón abierto a mano por el usuario %1"_s.arg(cashier.idUser));
    return pulse(db, printing, *port);
}

QString message(Kick kick)
{
    switch (kick) {
    case Kick::NoPort:
        return u"El cajón se abre por la impresora de las cuentas cuando es \"ESC/POS directo\" "
               u"(Configuración | Éste equipo); la de este equipo no lo es."_s;
    case Kick::Failed:
        return u"No se pudo abrir el cajón: revise la impresora de las cuentas."_s;
    case Kick::NotAllowed:
        return kNotAllowed;
    case Kick::Opened:
        break;
    }
    return {};
}

QList<Session> sessions(Database &db, QDate first, QDate last, quint16 idUser)
{
    QList<Session> list;
    const QList<TArrayOfVariant> rows =
        db.queryRows(kRangeSql, {first.startOfDay(), last.addDays(1).startOfDay(), int(idUser)});
    if (!db.lastSucceeded())
        return list;
    list.reserve(rows.size());
    for (const TArrayOfVariant &row : rows)
        list.append(fromRow(row));
    return list;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"a session", kSessionSql},
        {"the station's open session", kCurrentSql},
        {"the sessions of the days chosen", kRangeSql},
        {"lock the station", kLockStationSql},
        {"open a session", kInsertSql},
        {"lock a session", kLockSessionSql},
        {"a locked session", kLockedSessionSql},
        {"cash put in or taken out", kInsertMoveSql},
        {"close a session", kCloseSql},
        {"the station's open session's id", kOpenSessionSql},
    };
    return list;
}

} // namespace Drawer
