#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Runs one statement the way the program does: in its own explicit
// transaction, with a query object that lives only inside it, committed at
// once. Named parameters are bound from a map (":name" -> value).
struct SqlResult
{
    bool ok = false;
    QString error;
    QList<QVariantList> rows;

    // first column of the first row (invalid when there is none)
    QVariant value() const { return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first(); }
};

SqlResult runSql(QSqlDatabase db, const QString &sql, const QVariantMap &params = {});

// Every test of this folder works on its own copy of a template database:
// openCopy() copies it into dir and opens an embedded connection named name.
QSqlDatabase openCopy(const QString &dir, const QString &name, bool demo = false);
void closeCopy(const QString &name);
