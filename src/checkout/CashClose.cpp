#include "checkout/CashClose.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/ReadControl.h"
#include "data/RowValues.h"

#include <QHash>
#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace RowValues;

namespace CashClose {

namespace {

// The accounts charged in the range, written on dateClose itself (from the
// first day's midnight to the midnight after the last) so that the index on
// dateClose reads just the range. "+ 0" keeps the engine off the index of the
// waiter's every account of the years, and the closed accounts are asked
// for through an expression: the index of the open accounts would read every
// closed account of the years (the engine combines it with the range).
//
// Every statement below starts from these accounts, whatever the index
// statistics say: the rows of other tables are joined outer (Firebird keeps
// an outer join's order), each through the index of its account or its key.
// Joined inner, the engine may start from a small table (the ways of pay,
// the articles) and walk the payments or the items of the years, which it
// does on a long-lived database whose statistics say every index is
// perfectly selective.
const QString kCharged = u"a.dateClose >= :since AND a.dateClose < :until AND NOT COALESCE(a.isOpen, FALSE) "
                         u"AND (:idUser = 0 OR a.id_user + 0 = :idUser)"_s;

// Each account as its ticket shows it (the subtotal in cents as
// Money::cents() rounds it, what was charged, the discount between them), by
// the hour it was charged: the day's figures are these rows added up.
const QString kAccountsSql =
    u"SELECT EXTRACT(HOUR FROM a.dateClose), COUNT(*), SUM(a.persons), SUM(ROUND(a.subtotal, 2)), "
    u"SUM(ROUND(a.subtotal, 2) - a.charged), SUM(a.charged), SUM(a.change) FROM accounts a WHERE "_s +
    kCharged + u" GROUP BY 1"_s;
// Their payments by way of pay and by the waiter who opened the account,
// added up first and named after: a way or a waiter is looked up once per
// group, not once per payment.
const QString kPaymentsSql =
    u"SELECT w.description, u.userName, s.n, s.amount, s.tips, s.tipped FROM "
    u"(SELECT p.id_wayPay, a.id_user, COUNT(*) AS n, SUM(p.amount) AS amount, "
    u"SUM(IIF(p.tip > 0, p.tip, 0)) AS tips, SUM(IIF(p.tip > 0, 1, 0)) AS tipped FROM accounts a "
    u"LEFT JOIN account_waysPay p ON p.id_account = a.id WHERE "_s +
    kCharged +
    u" AND p.id IS NOT NULL GROUP BY p.id_wayPay, a.id_user) s "
    u"LEFT JOIN waysPay w ON w.id = s.id_wayPay LEFT JOIN users u ON u.id = s.id_user"_s;
// Their items added up by article, read once for the categories and the
// articles sold most; each article sold is looked up once, and its category
// named from the few categories, read apart.
const QString kSalesSql = u"SELECT ar.description, ar.id_category, s.qty, s.amount FROM "
                          u"(SELECT i.id_article, SUM(i.qty) AS qty, SUM(i.amount) AS amount FROM accounts a "
                          u"LEFT JOIN account_items i ON i.id_account = a.id WHERE "_s +
                          kCharged +
                          u" AND i.id IS NOT NULL GROUP BY i.id_article) s "
                          u"LEFT JOIN articles ar ON ar.id = s.id_article"_s;
const QString kCategoriesSql = u"SELECT c.id, c.description FROM categories c"_s;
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
// that took or gave back cash, and what that cash comes to. "+ 0": the index
// on id_drawer holds, under NULL, every account charged before the drawers
// and without one.
const QString kWithoutDrawerSql =
    u"SELECT COUNT(*), COALESCE(SUM(x.cash - x.change), 0) FROM (SELECT a.change, "
    u"(SELECT COALESCE(SUM(p.amount + p.tip), 0) FROM account_waysPay p LEFT JOIN waysPay w ON w.id = p.id_wayPay "
    u"WHERE p.id_account = a.id AND w.isReturnChange) AS cash FROM accounts a WHERE "_s +
    kCharged + u" AND a.id_drawer + 0 IS NULL) x WHERE x.cash <> 0 OR x.change <> 0"_s;

// The categories (by amount, largest first, then by name) and the articles
// sold most (by quantity, then amount, then name) from the sales of each
// article: the sums are exact in fixed point, the same as the database's.
void addSales(Figures &f, const QList<TArrayOfVariant> &rows, const QHash<qint64, QString> &categories)
{
    QList<Sales> articles;
    articles.reserve(rows.size());
    QHash<QString, Sales> byCategory;
    for (const TArrayOfVariant &row : rows) {
        articles.append({toText(row, 0), toMoney(row, 2), toMoney(row, 3)});
        const QString name = categories.value(toInt(row, 1)); // empty: none
        Sales &category = byCategory[name];
        category.description = name;
        category.qty += articles.last().qty;
        category.amount += articles.last().amount;
    }
    f.categories = byCategory.values();
    std::sort(f.categories.begin(), f.categories.end(), [](const Sales &a, const Sales &b) {
        return a.amount != b.amount ? a.amount > b.amount : a.description < b.description;
    });
    for (Sales &category : f.categories)
        if (category.description.isEmpty())
            category.description = noCategory();
    const auto most = [](const Sales &a, const Sales &b) {
        if (a.qty != b.qty)
            return a.qty > b.qty;
        return a.amount != b.amount ? a.amount > b.amount : a.description < b.description;
    };
    const qsizetype top = std::min<qsizetype>(kTopArticles, articles.size());
    std::partial_sort(articles.begin(), articles.begin() + top, articles.end(), most);
    f.topArticles = articles.first(top);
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
    ReadControl onTheSpot;
    return compute(db, filter, onTheSpot);
}

std::optional<Figures> compute(Database &db, const Filter &filter, ReadControl &control)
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
    // after each statement: on to the next one, unless it failed or the
    // close was cancelled (the statement running then was cut)
    int step = 0;
    const auto next = [&] {
        if (!db.lastSucceeded() || control.stopped())
            return false;
        control.progress(++step, kSteps);
        return true;
    };

    const QList<TArrayOfVariant> hours = db.queryRows(kAccountsSql, range);
    if (!next())
        return std::nullopt;
    for (const TArrayOfVariant &row : hours) {
        f.hours.append({int(toInt(row, 0)), toInt(row, 1), toMoney(row, 5)});
        f.accounts += toInt(row, 1);
        f.persons += toInt(row, 2);
        f.subtotal += toMoney(row, 3);
        f.discounts += toMoney(row, 4);
        f.total += toMoney(row, 5);
        f.change += toMoney(row, 6);
    }
    std::sort(f.hours.begin(), f.hours.end(), [](const Hour &a, const Hour &b) { return a.hour < b.hour; });

    const QList<TArrayOfVariant> payments = db.queryRows(kPaymentsSql, range);
    if (!next())
        return std::nullopt;
    QMap<QString, WayPay> ways;       // in the order of their description
    QMap<QString, WaiterTips> tipped; // in the order of their name
    for (const TArrayOfVariant &row : payments) {
        WayPay &way = ways[toText(row, 0)];
        way.description = toText(row, 0);
        way.count += toInt(row, 2);
        way.amount += toMoney(row, 3);
        way.tips += toMoney(row, 4);
        way.tipCount += toInt(row, 5);
        if (toInt(row, 5) > 0) {
            WaiterTips &waiter = tipped[toText(row, 1)];
            waiter.userName = toText(row, 1);
            waiter.count += toInt(row, 5);
            waiter.tips += toMoney(row, 4);
        }
    }
    f.waysPay = ways.values();
    f.tipsByWaiter = tipped.values();
    for (const WayPay &way : std::as_const(f.waysPay)) {
        // exact in fixed point: the same as the database's sum of every payment
        f.paid += way.amount;
        f.tips += way.tips;
    }

    const QList<TArrayOfVariant> sales = db.queryRows(kSalesSql, range);
    if (!next())
        return std::nullopt;
    QHash<qint64, QString> categories;
    for (const TArrayOfVariant &row : db.queryRows(kCategoriesSql))
        categories.insert(toInt(row, 0), toText(row, 1));
    if (!next())
        return std::nullopt;
    addSales(f, sales, categories);

    const TArrayOfVariant open = db.queryRow(kOpenSql, {int(filter.idUser)});
    if (!next())
        return std::nullopt;
    f.openAccounts = toInt(open, 0);
    f.openTotal = toMoney(open, 1);

    const TArrayOfVariant cancelled = db.queryRow(kCancelledSql, range);
    if (!next())
        return std::nullopt;
    f.cancelledKitchen = toInt(cancelled, 0);
    f.cancelledBar = toInt(cancelled, 1);

    const QList<TArrayOfVariant> acts = db.queryRows(kAuditSql, range);
    if (!next())
        return std::nullopt;
    for (int kind = Audit::kFirstKind; kind <= Audit::kLastUndoKind; ++kind)
        f.audit.append({Audit::Kind(kind), 0, {}});
    for (const TArrayOfVariant &row : acts) {
        const qint64 kind = toInt(row, 0);
        if (kind >= Audit::kFirstKind && kind <= Audit::kLastUndoKind)
            f.audit[kind - Audit::kFirstKind] = {Audit::Kind(kind), toInt(row, 1), toMoney(row, 2)};
    }

    f.drawers = Drawer::sessions(db, filter.first, filter.last, filter.idUser);
    if (!next())
        return std::nullopt;
    const TArrayOfVariant without = db.queryRow(kWithoutDrawerSql, range);
    if (!next())
        return std::nullopt;
    f.accountsWithoutDrawer = toInt(without, 0);
    f.cashWithoutDrawer = toMoney(without, 1);
    return f;
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"accounts charged, by hour", kAccountsSql},
        {"payments by way and waiter", kPaymentsSql},
        {"sales by article", kSalesSql},
        {"the categories", kCategoriesSql},
        {"open accounts", kOpenSql},
        {"cancelled requests", kCancelledSql},
        {"audit trail", kAuditSql},
        {"cash without a drawer session", kWithoutDrawerSql},
    };
    return list;
}

} // namespace CashClose
