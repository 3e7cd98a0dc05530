/*
 * Lists the accounts opened in a range of days, optionally for one user, and deletes or reopens
 * one of them. summarize gives the count and sum of the range, while loadPage reads it piece by
 * piece, each page starting after the opening time and id of the last row before it; Model hands
 * keyOf and loadPage to FilteredTableModel for that. deleteAccount and reopenAccount each lock the
 * account, check its state, write the audit entry and then make the change, all in one unit of
 * work. Their Outcome is put into words by message.
 */
#include "checkout/AccountsHistory.h"

#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "floor/TableAccounts.h"

using namespace Qt::StringLiterals;

namespace AccountsHistory {

namespace {

// The range is written on dateOpen itself, from the first day's midnight to
// the midnight after the last, so that the index on (dateOpen, id) reads just
// the range, in order.
// each account in cents, as the page shows it: what it was charged, or its total
const auto kSummarySql =
    u"SELECT COUNT(*), COALESCE(SUM(IIF(a.isOpen, ROUND(a.total, 2), a.charged)), 0) FROM accounts a "
    u"WHERE a.dateOpen >= :since AND a.dateOpen < :until "
    u"AND (:idUser = 0 OR a.id_user + 0 = :idUser OR a.id_userCashed + 0 = :idUser)"_s;
// A page starts where the last one ended (the account at :since with id
// :afterId was its last row); its first rows come straight from the index.
const auto kPageSql =
    u"SELECT a.id, a.id_table, t.description, a.id_client, c.clientName, a.service, a.aliasName, a.persons, "
    u"a.dateOpen, COALESCE(a.dateClose, CAST('1899-12-30' AS TIMESTAMP)), a.isOpen, a.subtotal, a.discount, "
    u"a.discountAmount, IIF(a.isOpen, a.total, a.charged), a.totalWaysPay, a.change, u1.userName, "
    u"COALESCE(u2.userName, '') "
    u"FROM accounts a LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN clients c ON c.id = a.id_client "
    u"LEFT JOIN users u1 ON u1.id = a.id_user LEFT JOIN users u2 ON u2.id = a.id_userCashed "
    u"WHERE a.dateOpen >= :since AND a.dateOpen < :until AND NOT (a.dateOpen = :since AND a.id <= :afterId) "
    u"AND (:idUser = 0 OR a.id_user + 0 = :idUser OR a.id_userCashed + 0 = :idUser) "
    u"ORDER BY a.dateOpen, a.id ROWS :limit"_s;
const auto kItemsSql = u"SELECT qty, article, price, amount FROM p_getItemsAccount_lite(:idAccount)"_s;
// The left join keeps a payment in the list even when its way of pay has no row.
const auto kPaysSql =
    u"SELECT w.description, a.amount, a.tip FROM account_wayspay a LEFT JOIN waysPay w ON w.id = a.id_wayPay "
    u"WHERE id_account = :id_account ORDER BY a.id"_s;
const auto kDeleteSql = u"DELETE FROM accounts WHERE id = :id"_s;
const auto kTableOfAccountSql = u"SELECT id_table FROM accounts WHERE id = :id"_s;
const auto kDeletePaysSql = u"DELETE FROM account_waysPay WHERE id_account = :idAccount"_s;
// Clears what cashing left on the account. With isOpen true, the summary and the page take its
// total again instead of charged.
const auto kReopenSql = u"UPDATE accounts SET isOpen = true, dateClose = NULL, change = 0, totalWaysPay = 0, "
                        u"charged = 0, id_drawer = NULL, id_station = NULL, id_userCashed = NULL WHERE id = :id"_s;

const auto kDeleteFailed = u"No se pudo eliminar la cuenta; sigue como estaba."_s;
const auto kReopenFailed = u"No se pudo reabrir la cuenta; sigue cobrada."_s;

QDateTime startOf(QDate day)
{
    // Midnight in local time, or the first moment that exists on a day when the clock change skips
    // midnight.
    return day.startOfDay();
}

// Where a page that ends with the account starts the next.
Position keyOf(const TAccount &account)
{
    return {account.dateOpen, account.id};
}

} // namespace

// A user matches either as the one who attended the account or as the one who cashed it, and
// idUser 0 matches everyone. The + 0 in the statement keeps Firebird from using an index on those
// columns, which leaves the date range to lead.
Summary summarize(Database &db, const Filter &filter)
{
    // The upper bound is exclusive, hence the added day: 1 to 3 May runs from 1 May 00:00 up to,
    // but not including, 4 May 00:00, so the whole of the 3rd counts.
    const TArrayOfVariant row =
        db.queryRow(kSummarySql, {startOf(filter.first), startOf(filter.last.addDays(1)), int(filter.idUser)});
    // A failed query gives no full row; an empty summary is returned before at() could reach past
    // its end.
    if (row.size() < 2)
        return {};
    return {RowValues::toInt(row.at(0)), RowValues::toMoney(row.at(1))};
}

// Pages follow a key and not an offset, so accounts deleted from earlier pages do not shift the
// next one. If a page ended with account 812 opened at 14:05:10, the next reads from 14:05:10,
// skips the ids up to 812 at that moment and still returns 813 opened at the same time.
QList<TAccount> loadPage(Database &db, const Filter &filter, const Position &after, int limit)
{
    // An invalid dateOpen asks for the first page. A position earlier than the range is moved up
    // to its start.
    const QDateTime since =
        after.dateOpen.isValid() ? std::max(after.dateOpen, startOf(filter.first)) : startOf(filter.first);
    // The id only counts together with its own opening time. When since is the start of the range
    // instead, 0 skips no account.
    const qint32 afterId = after.dateOpen == since ? after.id : 0;
    QList<TAccount> accounts;
    const QList<TArrayOfVariant> rows =
        db.queryRows(kPageSql, {since, startOf(filter.last.addDays(1)), afterId, int(filter.idUser), limit});
    accounts.reserve(rows.size());
    for (const TArrayOfVariant &row : rows)
        accounts.append(TAccount::fromHistoryRow(row));
    // one line a page: a line a row cost as much as the page's statement
    db.log().append(u"Cuentas: página de %1 filas"_s.arg(accounts.size()));
    return accounts;
}

QList<TAccountItem> loadItems(Database &db, qint32 idAccount)
{
    QList<TAccountItem> items;
    for (const TArrayOfVariant &row : db.queryRows(kItemsSql, {idAccount})) {
        items.append(TAccountItem::fromLiteRow(row));
        db.log().appendRecord(items.last().toString());
    }
    return items;
}

QList<TPay> loadPays(Database &db, qint32 idAccount)
{
    QList<TPay> pays;
    for (const TArrayOfVariant &row : db.queryRows(kPaysSql, {idAccount})) {
        pays.append(TPay::fromLiteRow(row));
        db.log().appendRecord(pays.last().toString());
    }
    return pays;
}

// An administrator may delete open and closed accounts, the cancel permission reaches open ones
// only. deleteAccount itself checks just that the account exists, so this has to be settled before
// calling it.
bool mayDelete(const TAccount &account, bool isAdmin, bool isCancelAccounts)
{
    return isAdmin || (account.isOpen && isCancelAccounts);
}

Outcome deleteAccount(Database &db, qint32 idAccount, const Audit::Actor &by)
{
    Outcome outcome = Outcome::Failed;
    const Database::Work work = db.unitOfWork(kDeleteFailed, [&] {
        // Set again on entry, so that a repeated run does not keep the outcome of the one before.
        outcome = Outcome::Failed;
        const std::optional<bool> isOpen = lockAccount(db, idAccount);
        // lockAccount gives no value both when the query fails and when there is no such account.
        // Asking this first keeps a database failure from being reported as Gone.
        if (!db.lastSucceeded())
            return false;
        if (!isOpen) {
            outcome = Outcome::Gone;
            return false;
        }
        // The audit entry is written while the account's row still exists. If either statement
        // fails, both are undone.
        if (!Audit::recordAccountAct(db, Audit::Kind::AccountDeleted, by, idAccount) ||
            !db.execSQL(kDeleteSql, {idAccount}))
            return false;
        outcome = Outcome::Done;
        return true;
    });
    // Done is set before the commit, so a commit that fails has to override it.
    return work == Database::Work::Failed ? Outcome::Failed : outcome;
}

Outcome reopenAccount(Database &db, qint32 idAccount, const Audit::Actor &by)
{
    Outcome outcome = Outcome::Failed;
    const Database::Work work = db.unitOfWork(kReopenFailed, [&] {
        outcome = Outcome::Failed;
        const std::optional<bool> isOpen = lockAccount(db, idAccount);
        if (!db.lastSucceeded())
            return false;
        // Only an account that exists and is closed goes on. No value means it is gone, true means
        // it is already open.
        if (!isOpen || *isOpen) {
            outcome = isOpen ? Outcome::NotClosed : Outcome::Gone;
            return false;
        }
        // open again on a deleted table, no floor would show it
        const auto table = quint16(RowValues::toInt(db.queryValue(kTableOfAccountSql, {idAccount})));
        // Taken after the account's lock. No value is handled as a failure before the flag itself
        // is read.
        const std::optional<bool> tableDeleted = TableAccounts::lockTable(db, table);
        if (!tableDeleted)
            return false;
        if (*tableDeleted) {
            outcome = Outcome::TableDeleted;
            return false;
        }
        // Payments and account change together: the reopened account has totalWaysPay 0 and no
        // payment rows left to contradict it.
        if (!Audit::recordAccountAct(db, Audit::Kind::AccountReopened, by, idAccount) ||
            !db.execSQL(kDeletePaysSql, {idAccount}) || !db.execSQL(kReopenSql, {idAccount}))
            return false;
        outcome = Outcome::Done;
        return true;
    });
    return work == Database::Work::Failed ? Outcome::Failed : outcome;
}

QString message(Outcome outcome)
{
    // Without a default branch, the compiler can warn when a new Outcome is not handled here. Done
    // and Failed give an empty text; for a failure, the unit of work already has its own message.
    switch (outcome) {
    case Outcome::Gone:
        return u"La cuenta ya no existe: otro equipo la eliminó."_s;
    case Outcome::NotClosed:
        return u"La cuenta ya está abierta: otro equipo la reabrió."_s;
    case Outcome::TableDeleted:
        return u"La mesa de la cuenta fue eliminada: la cuenta no puede reabrirse."_s;
    case Outcome::Done:
    case Outcome::Failed:
        break;
    }
    return {};
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"count and sum", kSummarySql},
        {"page of accounts", kPageSql},
        {"items", kItemsSql},
        {"payments", kPaysSql},
        {"delete the account", kDeleteSql},
        {"delete payments", kDeletePaysSql},
        {"reopen", kReopenSql},
        {"an account's table", kTableOfAccountSql},
    };
    return list;
}

// ---------------------------------------------------------------------------

Model::Model(Database &db, QObject *parent) : FilteredTableModel(db, ColumnCount, kPageSize, &keyOf, &loadPage, parent)
{}

// Searches the rows the model holds, so an account of a page not yet read is not found.
int Model::rowOf(qint32 idAccount) const
{
    return findHeld([idAccount](const TAccount &account) { return account.id == idAccount; });
}

QString Model::cellText(const TAccount &account, int column)
{
    switch (column) {
    case No:
        return Formats::number(account.id);
    case Table:
        return account.table;
    case Client:
        return account.client;
    case Alias:
        return account.aliasName;
    case Service:
        return account.service;
    case IsOpen:
        return {}; // drawn as the open mark
    case Opened:
        return Formats::dateTime(account.dateOpen);
    case Closed:
        // An open account has no closing time and the page statement puts 30 December 1899 in its
        // place, a date that must not reach the screen.
        return account.isOpen ? QString() : Formats::dateTime(account.dateClose);
    case Total:
        return Formats::money(account.total);
    case User:
        return account.user;
    case UserCashed:
        return account.userCashed;
    default:
        return {};
    }
}

QVariant Model::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, so it is tested before the row is looked up; a row that is not
    // there shows as blank.
    const TAccount *shown = index.isValid() ? shownRow(index.row()) : nullptr;
    if (!shown)
        return {};
    const TAccount &account = *shown;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(account, index.column());
    case Qt::TextAlignmentRole:
        return int((isNumber(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Lets the view draw the open mark, as cellText leaves that column empty.
    case IsOpenRole:
        return account.isOpen;
    default:
        return {};
    }
}

QVariant Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions stand in the order of the columns; a column moved or added has to be changed
    // here and in cellText. value() gives an empty caption past the end.
    static const QStringList kCaptions = {u"No"_s,       u"Mesa"_s,    u"Cliente"_s, u"Apodo"_s,
                                          u"Servicio"_s, u"Abierta"_s, u"Inicio"_s,  u"Cierre"_s,
                                          u"Total"_s,    u"Atendió"_s, u"Cobró"_s};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return kCaptions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace AccountsHistory
