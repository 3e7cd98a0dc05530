/*
 * Keeps the waysPay table for its editor: lists the rows not marked deleted, looks for a clashing
 * description, and adds, changes or marks rows. save and remove test for the default way of pay
 * themselves, so the rule holds whatever the window has already refused.
 */
#include "admin/WaysPay.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace WaysPay {

namespace {

const auto kListSql = u"SELECT id, description, isReturnChange FROM waysPay WHERE NOT isDeleted ORDER BY description"_s;
// deleted ways of pay keep their description: it is unique in the table
const auto kDescriptionTakenSql = u"SELECT 1 FROM waysPay WHERE description = :description AND id <> :id"_s;
const auto kAddSql = u"INSERT INTO waysPay(description, isReturnChange) values(:description, :isReturnChange) "
                     u"RETURNING id"_s;
const auto kModifySql =
    u"UPDATE waysPay SET description = :description, isReturnChange = :isReturnChange WHERE id = :id"_s;
const auto kDeleteSql = u"UPDATE waysPay SET isDeleted = true WHERE id = :id"_s;

} // namespace

QList<TWayPay> load(Database &db)
{
    QList<TWayPay> waysPay;
    for (const TArrayOfVariant &row : db.queryRows(kListSql))
        waysPay.append(TWayPay::fromRow(row));
    return waysPay;
}

bool isDescriptionTaken(Database &db, const QString &description, qint32 idWayPay)
{
    return !db.queryRow(kDescriptionTakenSql, {description, idWayPay}).isEmpty();
}

std::optional<qint32> save(Database &db, const TWayPay &wayPay)
{
    // Has to come before the isDefault test: that one is true for any id up to 1, so 0 would be
    // taken for the default and no way of pay could be added.
    if (wayPay.id == 0) {
        const auto id = qint32(db.queryValue(kAddSql, {wayPay.description, wayPay.isReturnChange}).toInt());
        if (!db.lastSucceeded() || id <= 0)
            return std::nullopt;
        return id;
    }
    // Returns before any statement is run, so the caller gets nothing without a database error.
    if (isDefault(wayPay.id))
        return std::nullopt;
    if (!db.execSQL(kModifySql, {wayPay.description, wayPay.isReturnChange, wayPay.id}))
        return std::nullopt;
    return wayPay.id;
}

bool remove(Database &db, qint32 idWayPay)
{
    // The && keeps the update from running for the default, so false can mean refused as well as
    // failed.
    return !isDefault(idWayPay) && db.execSQL(kDeleteSql, {idWayPay});
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"ways of pay", kListSql}, {"description taken", kDescriptionTakenSql},
        {"add", kAddSql},          {"modify", kModifySql},
        {"delete", kDeleteSql},
    };
    return list;
}

} // namespace WaysPay
