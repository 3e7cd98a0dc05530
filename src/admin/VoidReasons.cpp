/*
 * Reads and writes the void_reasons table, where a row is an id and a description. save picks
 * insert or update by the id, but neither cleans the text nor looks for duplicates;
 * cleanDescription and isDescriptionTaken do that and have to be called before it. remove deletes
 * the row itself instead of marking it.
 */
#include "admin/VoidReasons.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

namespace VoidReasons {

namespace {

const auto kListSql = u"SELECT id, description FROM void_reasons ORDER BY description"_s;
const auto kDescriptionTakenSql = u"SELECT 1 FROM void_reasons WHERE description = :description AND id <> :id"_s;
const auto kAddSql = u"INSERT INTO void_reasons (description) VALUES (:description) RETURNING id"_s;
const auto kModifySql = u"UPDATE void_reasons SET description = :description WHERE id = :id"_s;
const auto kDeleteSql = u"DELETE FROM void_reasons WHERE id = :id"_s;

} // namespace

QString Reason::toString() const
{
    return u"TVoidReason: {\"id\": "_s + QString::number(id) + u", \"description\": \"" + description + u"\"}";
}

QString cleanDescription(const QString &typed)
{
    // Trimmed again because the cut can fall just after a space: with a limit of 5, "abcd efg" is
    // cut to "abcd " and ends as "abcd".
    return typed.trimmed().left(kLongestDescription).trimmed();
}

QList<Reason> load(Database &db)
{
    QList<Reason> reasons;
    for (const TArrayOfVariant &row : db.queryRows(kListSql)) {
        const Reason reason{qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1)};
        db.log().append(reason.toString());
        reasons.append(reason);
    }
    return reasons;
}

// Pass 0 for a new reason, which leaves no stored row out, or the reason's own id so that it does
// not clash with itself.
bool isDescriptionTaken(Database &db, const QString &description, qint32 idReason)
{
    return !db.queryRow(kDescriptionTakenSql, {description, idReason}).isEmpty();
}

std::optional<qint32> save(Database &db, const Reason &reason)
{
    if (reason.id == 0) {
        const auto id = qint32(db.queryValue(kAddSql, {reason.description}).toInt());
        // A missing id converts to 0, so it counts as a failure too.
        if (!db.lastSucceeded() || id <= 0)
            return std::nullopt;
        return id;
    }
    if (!db.execSQL(kModifySql, {reason.description, reason.id}))
        return std::nullopt;
    return reason.id;
}

bool remove(Database &db, qint32 idReason)
{
    return db.execSQL(kDeleteSql, {idReason});
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"reasons", kListSql},  {"description taken", kDescriptionTakenSql}, {"add", kAddSql}, {"modify", kModifySql},
        {"delete", kDeleteSql},
    };
    return list;
}

} // namespace VoidReasons
