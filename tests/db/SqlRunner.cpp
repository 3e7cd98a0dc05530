#include "SqlRunner.h"

#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

SqlResult runSql(QSqlDatabase db, const QString &sql, const QVariantMap &params)
{
    SqlResult result;
    if (!db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    {
        QSqlQuery query(db);
        if (!query.prepare(sql)) {
            result.error = query.lastError().text();
        } else {
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                query.bindValue(it.key(), it.value());
            if (!query.exec()) {
                result.error = query.lastError().text();
            } else if (query.isSelect() && query.record().count() > 0) {
                // (an EXECUTE PROCEDURE without outputs counts as a select
                // whose next() never ends: it has no columns to fetch)
                while (query.next()) {
                    QVariantList row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row.append(query.value(i));
                    result.rows.append(row);
                }
                // an error while fetching looks like the end of the rows
                if (query.lastError().isValid())
                    result.error = query.lastError().text();
            }
        }
    }
    if (!result.error.isEmpty()) {
        db.rollback();
        return result;
    }
    // some errors (constraints checked at commit, DDL) only show here
    if (!db.commit() || db.lastError().isValid()) {
        result.error = db.lastError().text();
        db.rollback();
        return result;
    }
    result.ok = true;
    return result;
}

QSqlDatabase openCopy(const QString &dir, const QString &name, bool demo)
{
    const QString path =
        TestDatabase::copyTemplate(dir, demo ? TestDatabase::Kind::Demo : TestDatabase::Kind::Plain, name + u".fdb");
    return TestDatabase::openEmbedded(path, name);
}

void closeCopy(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
