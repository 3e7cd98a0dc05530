#include "checkout/CashClose.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;
using namespace RowValues;

namespace CashClose {

namespace {

// The accounts charged in the range, written on dateClose itself (from the
// first day's midnight to the midnight after the last) so that the index on
// dateClose reads just the range. "+ 0" keeps the engine off the index of the
// waiter's every account of the years.
const QString kCharged = u"a.dateClose >= :since AND a.dateClose < :until AND NOT a.isOpen "
                         u"AND (:idUser = 0 OR a.id_user + 0 = :idUser)"_s;

// Each account as its ticket shows it: the subtotal in cents (as
// Money::cents() rounds it), what was charged, the discount between them.
const QString kSummarySql = u"SELECT COUNT(*), COALESCE(SUM(a.persons), 0), COALESCE(SUM(ROUND(a.subtotal, 2)), 0), "
                            u"COALESCE(SUM(ROUND(a.subtotal, 2) - a.charged), 0), COALESCE(SUM(a.charged), 0), "
                            u"COALESCE(SUM(a.change), 0) FROM accounts a WHERE "_s +
                            kCharged;
const QString kWaysPaySql = u"SELECT w.description, COUNT(*), SUM(p.amount), "
                            u"COUNT(NULLIF(p.tip, 0)), SUM(p.tip) FROM accounts a "
                            u"JOIN account_waysPay p ON p.id_account = a.id JOIN waysPay w ON w.id = p.id_wayPay "
                            u"WHERE "_s +
                            kCharged + u" GROUP BY w.description ORDER BY w.description"_s;
// Left joins keep the range's accounts the outer stream, whatever the
// statistics say of the payments (no index serves "tip > 0").
const QString kTipsByWaiterSql = u"SELECT u.userName, COUNT(*), SUM(p.tip) FROM accounts a "
                                 u"LEFT JOIN account_waysPay p ON p.id_account = a.id "
                                 u"LEFT JOIN users u ON u.id = a.id_user WHERE "_s +
                                 kCharged + u" AND p.tip > 0 GROUP BY u.userName ORDER BY u.userName"_s;
// The items of those accounts added up by article first, so that each
// article sold is looked up once rather than once per item (half the time
// for a month of 65,000 items: bench/README.md).
const QString kByArticle = u"(SELECT i.id_article, SUM(i.qty) AS qty, SUM(i.amount) AS amount FROM accounts a "
                           u"JOIN account_items i ON i.id_account = a.id WHERE "_s +
                           kCharged + u" GROUP BY i.id_article) s JOIN articles ar ON ar.id = s.id_article"_s;
const QString kCategoriesSql = u"SELECT COALESCE(c.description, ''), SUM(s.qty), SUM(s.amount) FROM "_s + kByArticle +
                               u" LEFT JOIN categories c ON c.id = ar.id_category "
                               u"GROUP BY COALESCE(c.description, '') ORDER BY 3 DESC, 1"_s;
const QString kTopArticlesSql = u"SELECT ar.description, s.qty, s.amount FROM "_s + kByArticle +
                                u" ORDER BY 2 DESC, 3 DESC, 1 ROWS "_s + QString::number(kTopArticles);
const QString kHoursSql = u"SELECT EXTRACT(HOUR FROM a.dateClose), COUNT(*), SUM(a.charged) FROM accounts a WHERE "_s +
                          kCharged + u" GROUP BY 1 ORDER BY 1"_s;
// isOpen first in the index of the open accounts: only those are read
const QString kOpenSql = u"SELECT COUNT(*), COALESCE(SUM(ROUND(a.total, 2)), 0) FROM accounts a "
                         u"WHERE a.isOpen = TRUE AND (:idUser = 0 OR a.id_user + 0 = :idUser)"_s;
const QString kCancelledSql =
    u"SELECT (SELECT COUNT(*) FROM kitchen k WHERE k.dateCreated >= :since AND k.dateCreated < :until "
    u"AND k.isCanceled AND (:idUser = 0 OR k.id_user + 0 = :idUser)), "
    u"(SELECT COUNT(*) FROM bar b WHERE b.dateCreated >= :since AND b.dateCreated < :until "
    u"AND b.isCanceled AND (:idUser = 0 OR b.id_user + 0 = :idUser)) FROM RDB$DATABASE"_s;
// What each act took off (see AuditAct). The products of a reduction or a
// price change go through double precision: two NUMERIC(18,4) multiplied
// keep eight places and overflow at amounts an account may store; the sum is
// read back to four places.
const QString kAuditSql = u"SELECT t.kind, COUNT(*), COALESCE(SUM(CASE t.kind "
                          u"WHEN 2 THEN (t.qtyBefore - t.qtyAfter) * CAST(t.priceBefore AS DOUBLE PRECISION) "
                          u"WHEN 3 THEN CAST(t.qtyAfter AS DOUBLE PRECISION) * (t.priceBefore - t.priceAfter) "
                          u"ELSE COALESCE(t.amountBefore, 0) - COALESCE(t.amountAfter, 0) END), 0) "
                          u"FROM audit_trail t WHERE t.dateCreated >= :since AND t.dateCreated < :until "
                          u"AND (:idUser = 0 OR t.id_user + 0 = :idUser) GROUP BY t.kind ORDER BY t.kind"_s;

// The accounts charged without a drawer session (none open on the station)
// that took or gave back cash, and what that cash comes to.
const QString kWithoutDrawerSql =
    u"SELECT COUNT(*), COALESCE(SUM(x.cash - x.change), 0) FROM (SELECT a.change, "
    u"(SELECT COALESCE(SUM(p.amount + p.tip), 0) FROM account_waysPay p JOIN waysPay w ON w.id = p.id_wayPay "
    u"WHERE p.id_account = a.id AND w.isReturnChange) AS cash FROM accounts a WHERE "_s +
    kCharged + u" AND a.id_drawer IS NULL) x WHERE x.cash <> 0 OR x.change <> 0"_s;

QList<Sales> sales(const QList<TArrayOfVariant> &rows)
{
    QList<Sales> list;
    list.reserve(rows.size());
    for (const TArrayOfVariant &row : rows)
        list.append({toText(row, 0), toMoney(row, 1), toMoney(row, 2)});
    return list;
}

} // namespace

AuditAct Figures::act(Audit::Kind kind) const
{
    for (const AuditAct &a : audit)
        if (a.kind == kind)
            return a;
    return {kind, 0, {}};
}

AuditAct Figures::removedSentItems() const
{
    const AuditAct removed = act(Audit::Kind::SentItemRemoved);
    const AuditAct reduced = act(Audit::Kind::SentItemReduced);
    return {Audit::Kind::SentItemRemoved, removed.count + reduced.count, removed.amount + reduced.amount};
}

QString noCategory()
{
    return u"Sin categoría"_s;
}

std::optional<Figures> compute(Database &db, const Filter &filter)
{
    // the close of a month reads tens of thousands of rows: not a silent
    // network when it takes longer than a waiter's action
    const Database::LongWork patience(db, kAnswerSeconds);
    Figures f;
    f.filter = filter;
    const QVariantList range = {filter.first.startOfDay(), filter.last.addDays(1).startOfDay(), int(filter.idUser)};
    db.log().append(u"Corte de caja: %1 a %2, usuario %3"_s
                        .arg(filter.first.toString(Qt::ISODate), filter.last.toString(Qt::ISODate))
                        .arg(filter.idUser));

    const TArrayOfVariant summary = db.queryRow(kSummarySql, range);
    if (!db.lastSucceeded())
        return std::nullopt;
    f.accounts = toInt(summary, 0);
    f.persons = toInt(summary, 1);
    f.subtotal = toMoney(summary, 2);
    f.discounts = toMoney(summary, 3);
    f.total = toMoney(summary, 4);
    f.change = toMoney(summary, 5);

    const QList<TArrayOfVariant> pays = db.queryRows(kWaysPaySql, range);
    if (!db.lastSucceeded())
        return std::nullopt;
    for (const TArrayOfVariant &row : pays) {
        f.waysPay.append({toText(row, 0), toInt(row, 1), toMoney(row, 2), toInt(row, 3), toMoney(row, 4)});
        // exact in fixed point: the same as the database's sum of every payment
        f.paid += f.waysPay.last().amount;
        f.tips += f.waysPay.last().tips;
    }
    const QList<TArrayOfVariant> waiters = db.queryRows(kTipsByWaiterSql, range);
    if (!db.lastSucceeded())
        return std::nullopt;
    for (const TArrayOfVariant &row : waiters)
        f.tipsByWaiter.append({toText(row, 0), toInt(row, 1), toMoney(row, 2)});

    f.categories = sales(db.queryRows(kCategoriesSql, range));
    if (!db.lastSucceeded())
        return std::nullopt;
    for (Sales &category : f.categories)
        if (category.description.isEmpty())
            category.description = noCategory();
    f.topArticles = sales(db.queryRows(kTopArticlesSql, range));
    if (!db.lastSucceeded())
        return std::nullopt;

    const QList<TArrayOfVariant> hours = db.queryRows(kHoursSql, range);
    if (!db.lastSucceeded())
        return std::nullopt;
    for (const TArrayOfVariant &row : hours)
        f.hours.append({int(toInt(row, 0)), toInt(row, 1), toMoney(row, 2)});

    const TArrayOfVariant open = db.queryRow(kOpenSql, {int(filter.idUser)});
    if (!db.lastSucceeded())
        return std::nullopt;
    f.openAccounts = toInt(open, 0);
    f.openTotal = toMoney(open, 1);

    const TArrayOfVariant cancelled = db.queryRow(kCancelledSql, range);
    if (!db.lastSucceeded())
        return std::nullopt;
    f.cancelledKitchen = toInt(cancelled, 0);
    f.cancelledBar = toInt(cancelled, 1);

    const QList<TArrayOfVariant> acts = db.queryRows(kAuditSql, range);
    if (!db.lastSucceeded())
        return std::nullopt;
    for (int kind = Audit::kFirstKind; kind <= Audit::kLastUndoKind; ++kind)
        f.audit.append({Audit::Kind(kind), 0, {}});
    for (const TArrayOfVariant &row : acts) {
        const qint64 kind = toInt(row, 0);
        if (kind >= Audit::kFirstKind && kind <= Audit::kLastUndoKind)
            f.audit[kind - Audit::kFirstKind] = {Audit::Kind(kind), toInt(row, 1), toMoney(row, 2)};
    }

    f.drawers = Drawer::sessions(db, filter.first, filter.last, filter.idUser);
    if (!db.lastSucceeded())
        return std::nullopt;
    const TArrayOfVariant without = db.queryRow(kWithoutDrawerSql, range);
    if (!db.lastSucceeded())
        return std::nullopt;
    f.accountsWithoutDrawer = toInt(without, 0);
    f.cashWithoutDrawer = toMoney(without, 1);
    return f;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"accounts charged", kSummarySql},
        {"ways of pay", kWaysPaySql},
        {"tips by waiter", kTipsByWaiterSql},
        {"sales by category", kCategoriesSql},
        {"articles sold most", kTopArticlesSql},
        {"sales by hour", kHoursSql},
        {"open accounts", kOpenSql},
        {"cancelled requests", kCancelledSql},
        {"audit trail", kAuditSql},
        {"cash without a drawer session", kWithoutDrawerSql},
    };
    return list;
}

} // namespace CashClose
