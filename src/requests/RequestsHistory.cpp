/*
 * Reads the requests sent to the kitchen and the bar back from the database page by page, and
 * sends one again, cancels it or deletes it. A Destination carries the SQL of one of the two
 * tables, so every function here serves both. The three acts lock accounts before the request's
 * own row, inside a unit of work whose body leaves its verdict in an Outcome; resend and cancel
 * print only after that unit has ended. Model shows the rows: its loader calls loadPage, and keyOf
 * tells where the following page starts.
 */
#include "requests/RequestsHistory.h"

#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "printing/RequestTicket.h"
#include "requests/PrintClaims.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RequestsHistory {

// The SQL and wording of one destination. Callers pass the values as a plain list, in the order
// each parameter name first appears in the statement: page takes since, until, afterId, idUser,
// limit, although since and idUser occur twice. Both destinations must keep the same order of
// parameters and of columns.
struct Destination
{
    bool isBar;
    QString suffix; // of the count: " a COCINA", " al BAR"
    // Has the same range and user filter as page; change one without the other and the total no
    // longer matches the rows listed.
    QString count;
    // Columns are read by position: loadPage takes 9, 10 and 11 as printed, void and the request
    // voided, and hands the whole row to TRequest::fromHistoryRow.
    QString page;
    QString items;
    QString account;
    // Locks the request's row until the unit ends. Columns: 0 cancelled, 1 printed, 2 a claim
    // still in force, 3 void. A request nobody claims has a null printingSince, which makes column
    // 2 FALSE.
    QString lockRequest;
    // The accounts where the request's items are now, which may not include the account the
    // request was stored for.
    QString itemAccounts;
    QString cancel;
    // Unlinks the account's items from the request. The destination's own item rows stay, and the
    // items statement reads through those, so a cancelled request can still list what it held.
    QString release;
    QString remove;
};

// The range is written on dateCreated itself, midnight to midnight, so that
// the index on (dateCreated, id) reads just the range, in order; a page starts
// after the last one's last row. The user filter never ranges over the
// users' foreign key (+ 0): the dates lead.
const Destination kKitchen{
    false,
    u" a COCINA"_s,
    u"SELECT COUNT(*) FROM kitchen k WHERE k.dateCreated >= :since AND k.dateCreated < :until "
    u"AND (:idUser = 0 OR k.id_user + 0 = :idUser)"_s,
    u"SELECT k.id, k.id_account, k.dateCreated, t.description, a.persons, a.service, u.userName, "
    u"COALESCE(s.name, ''), k.isCanceled, k.isPrinted, k.isVoid, COALESCE(k.id_voided, 0) FROM kitchen k "
    u"LEFT JOIN accounts a ON a.id = k.id_account "
    u"LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN users u ON u.id = k.id_user "
    u"LEFT JOIN stations s ON s.id = k.id_station "
    u"WHERE k.dateCreated >= :since AND k.dateCreated < :until AND NOT (k.dateCreated = :since AND k.id <= :afterId) "
    u"AND (:idUser = 0 OR k.id_user + 0 = :idUser) ORDER BY k.dateCreated, k.id ROWS :limit"_s,
    // a request's items as they are now; a void's lines, what it took off (its
    // few links sorted once read, "+ 0", never by walking the links' key)
    u"SELECT COALESCE(ai.qty, ki.qty), a.description, COALESCE(ai.note, ki.note) FROM kitchen_items ki "
    u"JOIN kitchen r ON r.id = ki.id_kitchen LEFT JOIN account_items ai ON ai.id = ki.id_accountItem "
    u"LEFT JOIN articles a ON a.id = COALESCE(ai.id_article, ki.id_article) "
    u"WHERE ki.id_kitchen = :idKitchen AND (ai.id IS NOT NULL OR r.isVoid) ORDER BY ki.id + 0"_s,
    u"SELECT id_account FROM kitchen WHERE id = :id"_s,
    u"SELECT isCanceled, isPrinted, IIF(printingSince >= DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP), TRUE, FALSE), "
    u"isVoid FROM kitchen WHERE id = :id WITH LOCK"_s,
    u"SELECT DISTINCT id_account FROM account_items WHERE id_kitchen = :idKitchen"_s,
    u"UPDATE kitchen SET isCanceled = true WHERE id = :id"_s,
    u"UPDATE account_items SET id_kitchen = null WHERE id_kitchen = :idKitchen"_s,
    u"DELETE FROM kitchen WHERE id = :id"_s,
};

// Filled by position, in the order the fields are declared: two strings swapped here still compile
// and run the wrong statement.
const Destination kBar{
    true,
    u" al BAR"_s,
    u"SELECT COUNT(*) FROM bar b WHERE b.dateCreated >= :since AND b.dateCreated < :until "
    u"AND (:idUser = 0 OR b.id_user + 0 = :idUser)"_s,
    u"SELECT b.id, b.id_account, b.dateCreated, t.description, a.persons, a.service, u.userName, "
    u"COALESCE(s.name, ''), b.isCanceled, b.isPrinted, b.isVoid, COALESCE(b.id_voided, 0) FROM bar b "
    u"LEFT JOIN accounts a ON a.id = b.id_account "
    u"LEFT JOIN tables t ON t.id = a.id_table LEFT JOIN users u ON u.id = b.id_user "
    u"LEFT JOIN stations s ON s.id = b.id_station "
    u"WHERE b.dateCreated >= :since AND b.dateCreated < :until AND NOT (b.dateCreated = :since AND b.id <= :afterId) "
    u"AND (:idUser = 0 OR b.id_user + 0 = :idUser) ORDER BY b.dateCreated, b.id ROWS :limit"_s,
    // a request's items as they are now; a void's lines, what it took off
    u"SELECT COALESCE(ai.qty, bi.qty), a.description, COALESCE(ai.note, bi.note) FROM bar_items bi "
    u"JOIN bar r ON r.id = bi.id_bar LEFT JOIN account_items ai ON ai.id = bi.id_accountItem "
    u"LEFT JOIN articles a ON a.id = COALESCE(ai.id_article, bi.id_article) "
    u"WHERE bi.id_bar = :idBar AND (ai.id IS NOT NULL OR r.isVoid) ORDER BY bi.id + 0"_s,
    u"SELECT id_account FROM bar WHERE id = :id"_s,
    u"SELECT isCanceled, isPrinted, IIF(printingSince >= DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP), TRUE, FALSE), "
    u"isVoid FROM bar WHERE id = :id WITH LOCK"_s,
    u"SELECT DISTINCT id_account FROM account_items WHERE id_bar = :idBar"_s,
    u"UPDATE bar SET isCanceled = true WHERE id = :id"_s,
    u"UPDATE account_items SET id_bar = null WHERE id_bar = :idBar"_s,
    u"DELETE FROM bar WHERE id = :id"_s,
};

namespace {

const auto kResendFailed = u"No se pudo volver a enviar el pedido."_s;
const auto kCancelFailed = u"No se pudo cancelar el pedido; sigue como estaba."_s;
const auto kDeleteFailed = u"No se pudo eliminar el pedido; sigue como estaba."_s;

// The first moment of the day in local time, which is later than 00:00 where a clock change skips
// midnight.
QDateTime startOf(QDate day)
{
    return day.startOfDay();
}

// The request's account, locked: the one lock order of the program. Nothing
// when the request is gone or a read failed.
std::optional<qint32> lockAccountOf(Database &db, const Destination &to, qint32 idRequest)
{
    // Callers tell the two empty results apart by asking db.lastSucceeded() right afterwards, so
    // no other statement may run in between: still true means the request is gone, false means a
    // statement failed.
    const QVariant idAccount = db.queryValue(to.account, {idRequest});
    if (!db.lastSucceeded() || idAccount.isNull())
        return std::nullopt;
    const auto id = qint32(RowValues::toInt(idAccount));
    lockAccount(db, id);
    if (!db.lastSucceeded())
        return std::nullopt;
    return id;
}

// The audit row of an act on a request of the account.
bool recordRequestAct(Database &db, Audit::Kind kind, const Audit::Actor &by, const Destination &to, qint32 idAccount,
                      qint32 idRequest)
{
    // Runs inside the caller's unit, ahead of the change itself. A false here makes the caller's
    // body return false, so neither the act nor its audit row is kept without the other.
    Audit::Act act;
    act.kind = kind;
    act.by = by;
    act.idAccount = idAccount;
    act.idRequest = idRequest;
    act.isBar = to.isBar;
    return Audit::describeAccount(db, act) && Audit::record(db, act);
}

// Where a page that ends with the request starts the next.
Position keyOf(const Request &request)
{
    // The same two columns, in the same order, as the ORDER BY of the page statement. The id
    // decides between requests created at the same instant.
    return {request.request.dateCreated, request.request.id};
}

} // namespace

bool isBar(const Destination &to)
{
    return to.isBar;
}

qint64 count(Database &db, const Destination &to, const Filter &filter)
{
    // The end is exclusive and is the start of the day after the last: a filter from the 1st to
    // the 3rd counts from the start of the 1st up to, not including, the start of the 4th. A user
    // of 0 means all users.
    return RowValues::toInt(
        db.queryValue(to.count, {startOf(filter.first), startOf(filter.last.addDays(1)), int(filter.idUser)}));
}

QList<Request> loadPage(Database &db, const Destination &to, const Filter &filter, const Position &after, int limit)
{
    QDateTime since = startOf(filter.first);
    qint32 afterId = 0;
    // Moves the start of the range to the last row shown. If that was request 41 at 10:15:00, the
    // next page reads from 10:15:00 and drops the ids up to 41 at that instant, so request 42 of
    // the same instant is not lost. An invalid date, as in a default Position, or one before the
    // range reads from the beginning.
    if (after.dateCreated.isValid() && after.dateCreated >= since) {
        since = after.dateCreated;
        afterId = after.id;
    }
    QList<Request> requests;
    const QList<TArrayOfVariant> rows =
        db.queryRows(to.page, {since, startOf(filter.last.addDays(1)), afterId, int(filter.idUser), limit});
    requests.reserve(rows.size());
    for (const TArrayOfVariant &row : rows)
        requests.append({TRequest::fromHistoryRow(row), RowValues::toBool(row, 9), RowValues::toBool(row, 10),
                         qint32(RowValues::toInt(row, 11))});
    // one line a page: a line a row cost as much as the page's statement
    db.log().append(u"Pedidos: página de %1 filas"_s.arg(requests.size()));
    return requests;
}

QList<TRequestItem> loadItems(Database &db, const Destination &to, qint32 idRequest)
{
    // For an ordinary request, a line whose account item no longer exists is left out by the
    // statement, and the others show their present quantity: 3 sent and lowered to 2 reads 2 here,
    // while the void of that change reads 1.
    QList<TRequestItem> items;
    for (const TArrayOfVariant &row : db.queryRows(to.items, {idRequest})) {
        items.append(TRequestItem::fromRow(row));
        db.log().appendRecord(items.last().toString());
    }
    return items;
}

// The claim is committed before printing starts, so other stations see the request as being
// printed and no database lock is held while the printer works.
Outcome resend(Database &db, PrintingFacility &printing, const Destination &to, qint32 idRequest, quint16 idStation)
{
    Outcome outcome = Outcome::Failed;
    bool wasPrinted = true;
    const Database::Work work = db.unitOfWork(kResendFailed, [&] {
        // Set again on each run of the body, or a retry would start from the verdict of the try
        // before.
        outcome = Outcome::Failed;
        if (!lockAccountOf(db, to, idRequest)) {
            if (db.lastSucceeded())
                outcome = Outcome::Gone;
            return false;
        }
        // The seconds go in negative, to be added to the server's clock. With a lapse of 15 s, a
        // claim stamped 10 s ago counts as in force and gives BeingPrinted; one stamped 20 s ago
        // does not, and is taken over below.
        const TArrayOfVariant row = db.queryRow(to.lockRequest, {-PrintClaims::kLapseSeconds, idRequest});
        if (!db.lastSucceeded())
            return false;
        if (row.isEmpty())
            outcome = Outcome::Gone;
        else if (RowValues::toBool(row, 0))
            outcome = Outcome::Canceled;
        else if (RowValues::toBool(row, 2))
            outcome = Outcome::BeingPrinted;
        // Failed is still the starting value here, so it means that none of the checks above found
        // an obstacle.
        if (outcome != Outcome::Failed)
            return false;
        wasPrinted = RowValues::toBool(row, 1);
        if (!PrintClaims::take(db, {to.isBar, idRequest}))
            return false;
        outcome = Outcome::Done;
        return true;
    });
    // A unit that neither committed nor failed was turned down by its own body, and outcome says
    // why. Failed is tested first because outcome may already read Done when the commit itself
    // fails.
    if (work != Database::Work::Committed)
        return work == Database::Work::Failed ? Outcome::Failed : outcome;

    // a request the kitchen never got goes as it was first meant to
    const bool printed = PrintRequest(db, printing, idRequest, to.isBar, idStation, wasPrinted, false);
    // A request printed earlier is marked printed again even if this copy did not go out. Giving
    // it back would not do: that statement skips printed rows, so the claim would stay and the
    // request would read as BeingPrinted until it lapsed.
    PrintClaims::release(db, {to.isBar, idRequest}, wasPrinted || printed);
    return printed ? Outcome::Done : Outcome::NotPrinted;
}

Outcome cancel(Database &db, PrintingFacility &printing, const Destination &to, qint32 idRequest, quint16 idStation,
               bool shownCanceled, const Audit::Actor &by)
{
    Outcome outcome = Outcome::Failed;
    const Database::Work work = db.unitOfWork(kCancelFailed, [&] {
        outcome = Outcome::Failed;
        // every account with an item of the request (a split may have spread
        // them), locked in ascending order before anything else
        const std::optional<qint32> own = [&] {
            const QVariant id = db.queryValue(to.account, {idRequest});
            return id.isNull() ? std::nullopt : std::optional<qint32>(qint32(RowValues::toInt(id)));
        }();
        if (!db.lastSucceeded())
            return false;
        if (!own) {
            outcome = Outcome::Gone;
            return false;
        }
        // The request's own account is locked even when none of its items are there any more,
        // since the audit row is written for it.
        QList<qint32> accounts{*own};
        for (const TArrayOfVariant &row : db.queryRows(to.itemAccounts, {idRequest}))
            accounts.append(qint32(RowValues::toInt(row, 0)));
        if (!db.lastSucceeded())
            return false;
        // One ascending order for everybody keeps two programs from each waiting for an account
        // the other holds. Own account 12 with items in 7 and 12 gives 12, 7, 12, then 7, 12, 12,
        // then 7, 12. std::unique drops only neighbours, so the sort has to come first.
        std::sort(accounts.begin(), accounts.end());
        accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
        for (const qint32 id : std::as_const(accounts)) {
            lockAccount(db, id);
            if (!db.lastSucceeded())
                return false;
        }
        // Read only now that the accounts are locked, so that the checks below judge the request
        // as it stands and not as it was before the wait.
        const TArrayOfVariant row = db.queryRow(to.lockRequest, {-PrintClaims::kLapseSeconds, idRequest});
        if (!db.lastSucceeded())
            return false;
        if (row.isEmpty()) {
            outcome = Outcome::Gone;
            return false;
        }
        if (RowValues::toBool(row, 3)) {
            // a void is what was taken off an account: nothing to give back
            outcome = Outcome::IsVoid;
            return false;
        }
        // Returning false stores nothing a second time, and so writes no second audit row, yet an
        // outcome of Done still passes the test after the unit and prints the ticket.
        if (RowValues::toBool(row, 0)) {
            // cancelled already: its ticket again when the cashier saw it so
            outcome = shownCanceled ? Outcome::Done : Outcome::Canceled;
            return false;
        }
        // The first of the three to fail ends the chain, and returning false undoes those before
        // it.
        if (!recordRequestAct(db, Audit::Kind::RequestCancelled, by, to, *own, idRequest) ||
            !db.execSQL(to.cancel, {idRequest}) || !db.execSQL(to.release, {idRequest}))
            return false;
        outcome = Outcome::Done;
        return true;
    });
    // Compared with Failed and not with Committed: the reprint of a request already cancelled ends
    // its unit without a commit and must still reach the printing below.
    if (work == Database::Work::Failed)
        return Outcome::Failed;
    if (outcome != Outcome::Done)
        return outcome;
    // the cancellation is stored; a ticket that does not go out has shown its box
    return PrintRequest(db, printing, idRequest, to.isBar, idStation, false, true) ? Outcome::Done
                                                                                   : Outcome::NotPrinted;
}

Outcome remove(Database &db, const Destination &to, qint32 idRequest, const Audit::Actor &by)
{
    Outcome outcome = Outcome::Failed;
    const Database::Work work = db.unitOfWork(kDeleteFailed, [&] {
        outcome = Outcome::Failed;
        const std::optional<qint32> idAccount = lockAccountOf(db, to, idRequest);
        if (!idAccount) {
            if (db.lastSucceeded())
                outcome = Outcome::Gone;
            return false;
        }
        if (!recordRequestAct(db, Audit::Kind::RequestDeleted, by, to, *idAccount, idRequest) ||
            !db.execSQL(to.remove, {idRequest}))
            return false;
        // No row deleted means another program removed the request after its account was read.
        // Returning false then also takes back the audit row just written, as this program deleted
        // nothing.
        outcome = db.rowsAffected() == 1 ? Outcome::Done : Outcome::Gone;
        return outcome == Outcome::Done;
    });
    // A commit that fails leaves outcome at Done, so the unit's own result is looked at first.
    return work == Database::Work::Failed ? Outcome::Failed : outcome;
}

QString message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Gone:
        return u"El pedido ya no existe: otro equipo lo eliminó."_s;
    case Outcome::Canceled:
        return u"El pedido ya fue cancelado en otro equipo."_s;
    case Outcome::BeingPrinted:
        return u"Otro equipo está enviando este pedido en este momento."_s;
    case Outcome::IsVoid:
        return u"Es la cancelación de artículos de otro pedido: no se puede cancelar. Con \"Volver a pedir\" se "
               u"imprime de nuevo."_s;
    // No text for these: a failure's wording was already given to unitOfWork, and a ticket that
    // did not go out has shown its own box. With no default label, a compiler can warn about an
    // Outcome added later and not handled here.
    case Outcome::Done:
    case Outcome::NotPrinted:
    case Outcome::Failed:
        break;
    }
    return {};
}

QString countText(const Destination &to, qint64 count)
{
    // Singular for exactly 1, so zero takes the plural: "0 pedidos a COCINA", "1 pedido al BAR".
    return Formats::number(count) + u" pedido"_s + (count == 1 ? u""_s : u"s"_s) + to.suffix;
}

QString itemsText(qsizetype count)
{
    return Formats::number(count) + u" artículo"_s + (count == 1 ? u""_s : u"s"_s) + u" del pedido"_s;
}

const QList<SqlStatement> &statements()
{
    // Written out by hand: a statement added to Destination needs an entry for the kitchen and
    // another for the bar.
    static const QList<SqlStatement> list = {
        {"kitchen: count", kKitchen.count},
        {"kitchen: page", kKitchen.page},
        {"kitchen: items", kKitchen.items},
        {"kitchen: account", kKitchen.account},
        {"kitchen: lock the request", kKitchen.lockRequest},
        {"kitchen: accounts of its items", kKitchen.itemAccounts},
        {"kitchen: cancel", kKitchen.cancel},
        {"kitchen: release its items", kKitchen.release},
        {"kitchen: delete", kKitchen.remove},
        {"bar: count", kBar.count},
        {"bar: page", kBar.page},
        {"bar: items", kBar.items},
        {"bar: account", kBar.account},
        {"bar: lock the request", kBar.lockRequest},
        {"bar: accounts of its items", kBar.itemAccounts},
        {"bar: cancel", kBar.cancel},
        {"bar: release its items", kBar.release},
        {"bar: delete", kBar.remove},
    };
    return list;
}

// ---------------------------------------------------------------------------

Model::Model(Database &db, const Destination &to, QObject *parent)
    : PagedTableModel(ColumnCount, kPageSize, &keyOf, parent), m_db(db), m_to(to)
{}

void Model::load(const Filter &filter)
{
    // The filter is captured by value, so the loader can be called for further pages after this
    // function has returned. A null position asks for the first page.
    resetRows([this, filter](const Position *after,
                             int limit) { return loadPage(m_db, m_to, filter, after ? *after : Position{}, limit); });
}

void Model::clear()
{
    clearRows();
}

int Model::rowOf(qint32 idRequest) const
{
    return findHeld([idRequest](const Request &request) { return request.request.id == idRequest; });
}

QString Model::cellText(const Request &request, int column)
{
    const TRequest &r = request.request;
    switch (column) {
    case No:
        return Formats::number(r.id);
    case Created:
        return Formats::dateTime(r.dateCreated);
    case Account:
        return Formats::number(r.idAccount);
    case Table:
        return r.tableName;
    case Persons:
        return Formats::number(r.persons);
    case User:
        return r.userName;
    case Station:
        return r.stationName;
    default:
        return {}; // "Cancelado?" is drawn as a mark
    }
}

Qt::Alignment Model::alignment(int column)
{
    switch (column) {
    case No:
    case Account:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Persons:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant Model::data(const QModelIndex &index, int role) const
{
    // With an invalid index or no row to show, every role gets an empty value, so the code below
    // can rely on a real request.
    const Request *shown = index.isValid() ? shownRow(index.row()) : nullptr;
    if (!shown)
        return {};
    const Request &request = *shown;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(request, index.column());
    case Qt::TextAlignmentRole:
        return int(alignment(index.column()));
    // Both sentences can apply at once: an unprinted kitchen void of request 57 names request 57
    // and then says that the kitchen has not received it. An idVoided of 0 stands for a void with
    // no known request, which gets the general wording. With neither sentence the value is empty
    // and no tip appears.
    case Qt::ToolTipRole: {
        QStringList tips;
        if (request.isVoid)
            tips.append(request.idVoided > 0 ? u"Cancelación de artículos del pedido %1."_s.arg(request.idVoided)
                                             : u"Cancelación de artículos."_s);
        if (!request.isPrinted)
            tips.append(u"No se imprimió: la %1 no lo ha recibido."_s.arg(m_to.isBar ? u"barra"_s : u"cocina"_s));
        return tips.isEmpty() ? QVariant() : QVariant(tips.join(u' '));
    }
    // These three describe the request and ignore the column, so a delegate gets the same answer
    // from any cell of the row.
    case IsCanceledRole:
        return request.request.isCanceled;
    case IsPrintedRole:
        return request.isPrinted;
    case IsVoidRole:
        return request.isVoid;
    default:
        return {};
    }
}

QVariant Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Looked up by column number, so the captions must stay in the order of the columns that
    // cellText switches on.
    static const QStringList kCaptions = {u"No"_s,       u"Fecha"_s,   u"Cuenta"_s, u"Mesa"_s,
                                          u"Personas"_s, u"Usuario"_s, u"Equipo"_s, u"Cancelado?"_s};
    // value gives an empty string for a section past the last caption, where at would assert.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return kCaptions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace RequestsHistory
