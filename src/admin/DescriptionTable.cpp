/*
 * Builds the statements of one table from its name and its column's name, once, and runs them on
 * the Database each call is given. The object holds no records, so its methods are const and every
 * load reads the table again. A typed text is meant to pass cleanDescription and
 * isDescriptionTaken before save, which repeats neither.
 */
#include "admin/DescriptionTable.h"

#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"

using namespace Qt::StringLiterals;

DescriptionTable::DescriptionTable(const Config &config) : m_config(config)
{
    // the names come from SqlName, never from what was typed: the values
    // still go as parameters
    const QString table = QString::fromLatin1(config.table.text);
    const QString field = QString::fromLatin1(config.field.text);
    // Both names are replaced in one pass: table "t" with field "f" gives "SELECT id, f FROM t
    // ORDER BY f".
    m_listSql = u"SELECT id, %2 FROM %1 ORDER BY %2"_s.arg(table, field);
    m_takenSql = u"SELECT 1 FROM %1 WHERE %2 = :description AND id <> :id"_s.arg(table, field);
    m_addSql = u"INSERT INTO %1 (%2) VALUES (:description) RETURNING id"_s.arg(table, field);
    m_modifySql = u"UPDATE %1 SET %2 = :description WHERE id = :id"_s.arg(table, field);
    m_deleteSql = u"DELETE FROM %1 WHERE id = :id"_s.arg(table);
    m_statements = {
        {"list", m_listSql},     {"description taken", m_takenSql}, {"add", m_addSql},
        {"modify", m_modifySql}, {"delete", m_deleteSql},
    };
}

QString DescriptionTable::toString(const Record &record) const
{
    return QString::fromLatin1(m_config.logName) + u": {\"id\": "_s + QString::number(record.id) +
           u", \"description\": \"" + record.description + u"\"}";
}

QString DescriptionTable::cleanDescription(const QString &typed) const
{
    // Trimmed again because the cut can leave a blank at the end: with a longest of 5, " abcd efg"
    // becomes "abcd efg", then "abcd ", then "abcd".
    return typed.trimmed().left(m_config.longest).trimmed();
}

QList<DescriptionTable::Record> DescriptionTable::load(Database &db) const
{
    QList<Record> records;
    for (const TArrayOfVariant &row : db.queryRows(m_listSql)) {
        const Record record{qint32(RowValues::toInt(row, 0)), RowValues::toText(row, 1)};
        db.log().appendRecord(toString(record));
        records.append(record);
    }
    return records;
}

bool DescriptionTable::isDescriptionTaken(Database &db, const QString &description, qint32 id) const
{
    // The record's own id is left out, so a record keeps its description without a clash; 0 serves
    // for one not added yet.
    return !db.queryRow(m_takenSql, {description, id}).isEmpty();
}

std::optional<qint32> DescriptionTable::save(Database &db, const Record &record) const
{
    if (record.id == 0) {
        const auto id = qint32(db.queryValue(m_addSql, {record.description}).toInt());
        // A value that is no number reads as 0, which elsewhere means a record not added yet, so
        // it is reported as a failure and never returned as an id.
        if (!db.lastSucceeded() || id <= 0)
            return std::nullopt;
        return id;
    }
    if (!db.execSQL(m_modifySql, {record.description, record.id}))
        return std::nullopt;
    return record.id;
}

bool DescriptionTable::remove(Database &db, qint32 id) const
{
    return db.execSQL(m_deleteSql, {id});
}
