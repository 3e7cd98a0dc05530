/*
 * Reads and writes the rows of services by running fixed SQL on the Database handed in; no rows
 * are kept between calls, so each load reads them afresh. save neither trims nor checks a
 * description, so cleanDescription and isDescriptionTaken have to come before it.
 */
#include "admin/Services.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

QString TService::toString() const
{
    return u"TService: {\"id\": "_s + QString::number(id) + u", \"description\": \"" + description + u"\"}";
}

namespace Services {

namespace {

const auto kListSql = u"SELECT id, description FROM services ORDER BY description"_s;
const auto kDescriptionTakenSql = u"SELECT 1 FROM services WHERE description = :description AND id <> :id"_s;
const auto kAddSql = u"INSERT INTO services(description) VALUES(:description) RETURNING id"_s;
const auto kModifySql = u"UPDATE services SET description = :description WHERE id = :id"_s;
const auto kDeleteSql = u"DELETE FROM services WHERE id = :id"_s;

} // namespace

QString cleanDescription(const QString &typed)
{
    // The second trim is for a cut that falls just after a space: with a limit of 5, "abcd efg" is
    // cut to "abcd " and then trimmed to "abcd".
    return typed.trimmed().left(kLongestDescription).trimmed();
}

QList<TService> load(Database &db)
{
    QList<TService> services;
    for (const TArrayOfVariant &row : db.queryRows(kListSql)) {
        const TService service{qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1)};
        db.log().append(service.toString());
        services.append(service);
    }
    return services;
}

bool isDescriptionTaken(Database &db, const QString &description, qint32 idService)
{
    // Leaving out the service's own id lets it keep its description; a new one passes 0, which no
    // saved service has.
    return !db.queryRow(kDescriptionTakenSql, {description, idService}).isEmpty();
}

std::optional<qint32> save(Database &db, const TService &service)
{
    if (service.id == 0) {
        // The insert itself returns the new id. An id of 0 or less counts as a failure, because 0
        // marks a service not stored yet.
        const auto id = qint32(db.queryValue(kAddSql, {service.description}).toInt());
        if (!db.lastSucceeded() || id <= 0)
            return std::nullopt;
        return id;
    }
    if (!db.execSQL(kModifySql, {service.description, service.id}))
        return std::nullopt;
    return service.id;
}

bool remove(Database &db, qint32 idService)
{
    return db.execSQL(kDeleteSql, {idService});
}

const QList<SqlStatement> &statements()
{
    static const QList<SqlStatement> list = {
        {"services", kListSql}, {"description taken", kDescriptionTakenSql}, {"add", kAddSql}, {"modify", kModifySql},
        {"delete", kDeleteSql},
    };
    return list;
}

} // namespace Services
