// Every SQL statement the program runs must prepare against the schema: a
// name, a column type or a routine that does not match fails here rather than
// in front of a waiter. The texts come from the modules' own statement lists,
// the constants their calls run, so this test cannot drift from the program.
#include "SqlRunner.h"

#include "ProgramStatements.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class DbStatementsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QSqlDatabase db;
    const QString name = u"statements"_s;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = openCopy(dir.path(), name);
    }

    void cleanupTestCase()
    {
        db = {};
        closeCopy(name);
    }

    // A module whose list came out empty, or two statements of one module
    // under one purpose, would leave statements out of the table below.
    void everyModuleListsItsStatements()
    {
        for (const ProgramModule &module : kProgramModules) {
            const QList<SqlStatement> &list = module.statements();
            QVERIFY2(!list.isEmpty(), module.name);
            QSet<QByteArray> purposes;
            for (const SqlStatement &s : list) {
                QVERIFY2(s.purpose && *s.purpose, module.name);
                const QByteArray tag = QByteArray(module.name) + ": " + s.purpose;
                QVERIFY2(!purposes.contains(s.purpose), tag.constData());
                purposes.insert(s.purpose);
                QVERIFY2(!s.sql.trimmed().isEmpty(), tag.constData());
            }
        }
    }

    void statementPrepares_data()
    {
        QTest::addColumn<QString>("sql");
        for (const ProgramModule &module : kProgramModules)
            for (const SqlStatement &s : module.statements())
                QTest::addRow("%s: %s", module.name, s.purpose) << s.sql;
    }

    // Prepared in a transaction of its own, as the program runs every
    // statement, and rolled back: only the compilation is checked here.
    //
    // The program's query layer turns each :name into a positional '?'
    // itself, skipping literals, quoted identifiers and comments; Qt's driver
    // does the same here but skips only literals. For a text with no comment
    // and no quoted identifier both give Firebird the same text, so what
    // prepares here prepares in the program.
    void statementPrepares()
    {
        QFETCH(QString, sql);
        QVERIFY2(!sql.contains(u"--"_s) && !sql.contains(u"/*"_s) && !sql.contains(u'"'),
                 "a comment or a quoted identifier: Qt's driver would not see the text the program sends");
        QVERIFY(db.transaction());
        QString error;
        {
            QSqlQuery query(db);
            if (!query.prepare(sql))
                error = query.lastError().text();
        }
        db.rollback();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(DbStatementsTest)
#include "tst_dbstatements.moc"
