#pragma once

#include "data/SqlStatement.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// A master-data table whose records are only a description (the types of
// service, the void reasons): read by description, checked, added, renamed
// and deleted for good, the same way for each table. Widget-free;
// DescriptionEditor shows one.
class DescriptionTable final
{
public:
    struct Record
    {
        qint32 id = 0;
        QString description;
    };

    // A table's or a column's name, written into the SQL texts. Only a
    // constant of the program can make one (the constructor runs at compile
    // time), and only a plain lower-case name.
    struct SqlName
    {
        consteval SqlName(const char *name) : text(name)
        {
            if (!*name)
                throw "an SQL name is not empty";
            for (const char *c = name; *c; ++c)
                if (!((*c >= 'a' && *c <= 'z') || *c == '_'))
                    throw "an SQL name is lower-case letters and underscores";
        }
        const char *text;
    };

    struct Config
    {
        SqlName table;
        SqlName field;       // the description's column
        qsizetype longest;   // the longest description kept; a longer one is cut
        const char *logName; // how the log names a record: "TService"
    };

    explicit DescriptionTable(const Config &config);

    // A typed description as it is stored: without the blanks around it and
    // cut to the longest kept; empty when nothing but blanks was typed.
    QString cleanDescription(const QString &typed) const;

    // Every record, by description, each logged.
    QList<Record> load(Database &db) const;

    // Whether another record has the description.
    bool isDescriptionTaken(Database &db, const QString &description, qint32 id) const;

    // Adds (id 0) or renames a record: its id, or nothing when the database
    // failed (its box was shown).
    std::optional<qint32> save(Database &db, const Record &record) const;

    // Deletes a record; false when the database refused (its box was shown).
    bool remove(Database &db, qint32 id) const;

    const QList<SqlStatement> &statements() const { return m_statements; }

private:
    QString toString(const Record &record) const;

    Config m_config;
    QString m_listSql;
    QString m_takenSql;
    QString m_addSql;
    QString m_modifySql;
    QString m_deleteSql;
    QList<SqlStatement> m_statements;
};
