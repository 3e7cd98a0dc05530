/*
 * Writes rows to the audit trail and supplies the reasons that go with them. A caller fills an
 * Act, or gives recordAccountAct an account to have its table, alias and total read from the
 * stored row, and record turns the Act into one insert. Nothing here starts or commits a unit of
 * work, so a false result is the caller's signal that the act has no row. askReason stands apart:
 * it runs before the act, and its answer travels in the Actor's reason.
 */
#include "data/Audit.h"

#include "data/Database.h"
#include "data/Messages.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace Audit {

namespace {

// The values arrive as a plain list without names, so record must list them in exactly this order.
const auto kInsertSql =
    u"INSERT INTO audit_trail (kind, id_user, id_station, id_account, id_table, aliasName, id_item, id_article, "
    u"id_request, isBar, qtyBefore, qtyAfter, priceBefore, priceAfter, amountBefore, amountAfter, reason, "
    u"id_drawer) VALUES (:kind, :id_user, :id_station, :id_account, :id_table, :aliasName, :id_item, :id_article, "
    u":id_request, "
    u":isBar, :qtyBefore, :qtyAfter, :priceBefore, :priceAfter, :amountBefore, :amountAfter, :reason, :id_drawer)"_s;
const auto kAccountSql = u"SELECT id_table, aliasName, total FROM accounts WHERE id = :id"_s;
const auto kIsAskReasonSql = u"SELECT FIRST 1 isAskVoidReason FROM config"_s;
const auto kReasonsSql = u"SELECT description FROM void_reasons ORDER BY description"_s;

QVariant idOrNull(qint64 id)
{
    return id == 0 ? QVariant() : QVariant(id);
}

// Unset and zero stay distinct: a price lowered to 0.00 is stored as 0, a price that plays no part
// as null.
QVariant moneyOrNull(const std::optional<Money> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::SentItemRemoved:
        return u"Artículo enviado quitado"_s;
    case Kind::SentItemReduced:
        return u"Artículo enviado reducido"_s;
    case Kind::PriceChanged:
        return u"Precio cambiado"_s;
    case Kind::AccountCancelled:
        return u"Cuenta cancelada"_s;
    case Kind::AccountDeleted:
        return u"Cuenta eliminada"_s;
    case Kind::AccountReopened:
        return u"Cuenta reabierta"_s;
    case Kind::RequestCancelled:
        return u"Pedido cancelado"_s;
    case Kind::RequestDeleted:
        return u"Pedido eliminado"_s;
    case Kind::CashIn:
        return u"Efectivo ingresado"_s;
    case Kind::CashOut:
        return u"Efectivo retirado"_s;
    case Kind::DrawerOpened:
        return u"Cajón abierto"_s;
    }
    // Reached only by a number outside the enum, such as 12 cast to Kind.
    return QString();
}

bool record(Database &db, const Act &act)
{
    // For other kinds isBar is stored as null, because its default false would read as the
    // kitchen's.
    const bool isRequest = act.kind == Kind::RequestCancelled || act.kind == Kind::RequestDeleted;
    return db.execSQL(kInsertSql,
                      {int(act.kind), act.by.idUser, idOrNull(act.by.idStation), idOrNull(act.idAccount),
                       idOrNull(act.idTable), act.aliasName.left(32), idOrNull(act.idItem), idOrNull(act.idArticle),
                       idOrNull(act.idRequest), isRequest ? QVariant(act.isBar) : QVariant(),
                       moneyOrNull(act.qtyBefore), moneyOrNull(act.qtyAfter), moneyOrNull(act.priceBefore),
                       moneyOrNull(act.priceAfter), moneyOrNull(act.amountBefore), moneyOrNull(act.amountAfter),
                       act.by.reason.trimmed().left(64), idOrNull(act.idDrawer)});
}

namespace {

// The account's table and alias, and its total as amountBefore when asked.
bool describe(Database &db, Act &act, bool withTotal)
{
    const TArrayOfVariant row = db.queryRow(kAccountSql, {act.idAccount});
    // A failed read stops here; an account that isn't found still gives true and leaves the act's
    // fields as they were.
    if (!db.lastSucceeded())
        return false;
    if (!row.isEmpty()) {
        act.idTable = static_cast<qint32>(RowValues::toInt(row.value(0)));
        act.aliasName = row.value(1).toString();
        if (withTotal)
            act.amountBefore = RowValues::toMoney(row, 2);
    }
    return true;
}

} // namespace

bool describeAccount(Database &db, Act &act)
{
    return describe(db, act, false);
}

bool recordAccountAct(Database &db, Kind kind, const Actor &by, qint32 idAccount)
{
    Act act;
    act.kind = kind;
    act.by = by;
    act.idAccount = idAccount;
    // When the read fails, && skips the insert and nothing is written.
    return describe(db, act, true) && record(db, act);
}

bool isAskReason(Database &db)
{
    // A null setting converts to false, so no reason is asked.
    return db.queryValue(kIsAskReasonSql).toBool();
}

QStringList reasons(Database &db)
{
    QStringList out;
    for (const TArrayOfVariant &row : db.queryRows(kReasonsSql))
        out << row.value(0).toString();
    return out;
}

std::optional<QString> askReason(Database &db, Messages &messages, const QString &caption)
{
    if (!isAskReason(db))
        return QString();
    const QStringList list = reasons(db);
    // A box with no choices could only be cancelled, which would block the act. Callers must test
    // whether the optional holds a value, not whether its text is empty.
    if (list.isEmpty())
        return QString();
    return messages.askChoice(caption, u"Motivo:"_s, list);
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"audit act", kInsertSql},
        {"audited account", kAccountSql},
        {"ask for a void reason", kIsAskReasonSql},
        {"void reasons", kReasonsSql},
    };
    return list;
}

} // namespace Audit
