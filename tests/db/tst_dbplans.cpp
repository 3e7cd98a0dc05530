// Years of accounts must not slow a waiter down: every statement the program
// runs on a table that grows with the years reads only what it returns. On a
// database generated like five years of a restaurant at a thirtieth of the
// size, made to look to the engine like one of a big restaurant (a million
// accounts: the generator's --look-big), with fresh index statistics as
// after a restore and with those the indexes got when they were made on
// empty tables (a database that grew from its first day), the engine's own
// plan of each statement of the program's lists must not read a big table
// whole, walk a whole index of one, or range over an index that spans years
// (a waiter's or a table's whole history, every closed account). The stored
// routines and triggers, whose plans the engine does not show, are held to
// the records they read.
//
// VELARMO_PLANS_DATABASE=file checks the plans on that database instead (a
// copy of a restaurant's, a benchmark's); VELARMO_PLANS_SHOW=1 prints every
// plan.
#include "ProgramStatements.h"

#include "data/ConnectionSettings.h"
#include "data/Log.h"
#include "support/RecordingMessages.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The tables that grow with the years (or with the catalogue and the clients).
const QSet<QString> kBigTables = {
    u"ACCOUNTS"_s,  u"ACCOUNT_ITEMS"_s,   u"KITCHEN"_s,  u"BAR"_s,     u"KITCHEN_ITEMS"_s,
    u"BAR_ITEMS"_s, u"ACCOUNT_WAYSPAY"_s, u"ARTICLES"_s, u"CLIENTS"_s, u"AUDIT_TRAIL"_s, u"DONE_ACTIONS"_s,
    u"DRAWER_SESSIONS"_s, u"DRAWER_MOVES"_s,
};

// The indexes of big tables whose ranges are narrow: one account's rows, one
// request's, one item's, today's open accounts, one day, one category, one
// name. A range over any other index of a big table (a table's, a waiter's or
// an article's every row of the years) fails.
const QSet<QString> kNarrowIndexes = {
    u"IX_ACCOUNTS_OPEN"_s,        // the open accounts of a table
    u"IX_ACCOUNTS_DAYOPEN"_s,     // one day's accounts
    u"IX_ACCOUNTS_DATEOPEN"_s,    // the days chosen in the history, a page at a time
    u"IX_ACCOUNTS_DATECLOSE"_s,   // the days chosen for the close
    u"IX_AUDIT_DATECREATED"_s,    // the audit trail of the days chosen, a page at a time
    u"FK_ITEMS_ACCOUNT"_s,        // one account's items
    u"IX_ITEMS_ACCOUNT"_s,        //   in order
    u"FK_KITCHEN_ACCOUNT"_s,      // one account's requests
    u"FK_BAR_ACCOUNT"_s,          //
    u"IX_KITCHEN_DAYCREATED"_s,   // one day's requests
    u"IX_BAR_DAYCREATED"_s,       //
    u"IX_KITCHEN_DATECREATED"_s,  // the days chosen in the requests history, a page at a time
    u"IX_BAR_DATECREATED"_s,      //
    u"IX_KITCHEN_CLAIMS"_s,       // the claims in force: printed and cancelled requests are not in it
    u"IX_BAR_CLAIMS"_s,           //
    u"IX_DONEACTIONS_DATECREATED"_s, // the days before those kept: deleted as they pass
    u"FK_ITEMS_KITCHEN"_s,        // the items one request sent
    u"FK_ITEMS_BAR"_s,            //
    u"FK_KITCHENITEMS_KITCHEN"_s, // one request's items
    u"FK_BARITEMS_BAR"_s,         //
    u"FK_KITCHENITEMS_ITEM"_s,    // one item's requests
    u"FK_BARITEMS_ITEM"_s,        //
    u"FK_PAYMENTS_ACCOUNT"_s,     // one account's payments
    u"IX_PAYMENTS_ACCOUNT"_s,     //   in order
    u"FK_ARTICLES_CATEGORY"_s,    // one category's articles
    u"IX_ARTICLES_DESCRIPTION"_s, // an article by name
    u"IX_CLIENTS_CLIENTNAME"_s,   // a client by name
    u"FK_ACCOUNTS_DRAWER"_s,      // one drawer session's accounts
    u"FK_MOVES_DRAWER"_s,         // one session's cash put in and taken out
    u"IX_DRAWER_DATEOPEN"_s,      // the drawer sessions of the days chosen
    u"UQ_DRAWER_OPENSTATION"_s,   // a station's open session
};

// The statements that read a whole catalogue on purpose, and which table: a
// substring search ("CONTAINING") can use no index. The catalogue is tens of
// thousands of rows, not years of them; the editor's list and search are
// timed in bench/README.md.
const QHash<QString, QString> kWholeCatalogue = {
    {u"admin/Articles: articles"_s, u"ARTICLES"_s},
    {u"admin/Clients: clients"_s, u"CLIENTS"_s},
};

// The index of the open accounts begins with isOpen: matched on that alone
// it reads either the few accounts open now or every closed account of the
// years, and the plan does not say which. It is narrow only for a statement
// that asks for the open ones and never for closed ones.
bool asksForOpenAccounts(const QString &sql)
{
    static const QRegularExpression open(u"isOpen\\s*=\\s*TRUE"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression closed(u"NOT\\s+(\\w+\\.)?isOpen\\b|isOpen\\s*=\\s*FALSE"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return open.match(sql).hasMatch() && !closed.match(sql).hasMatch();
}

// What is wrong with a detailed plan, one line per fault; empty when nothing.
QStringList faultsOf(const QString &plan, const QHash<QString, QString> &tableOfIndex, const QString &sql = {})
{
    static const QRegularExpression tableScan(u"Table \"(\\w+)\"(?: as \"[^\"]+\")? Full Scan"_s);
    static const QRegularExpression indexScan(u"Index \"([\\w$]+)\" (Full Scan|Range Scan)"_s);
    QStringList faults;
    for (const QString &line : plan.split(u'\n')) {
        if (const auto m = tableScan.match(line); m.hasMatch() && kBigTables.contains(m.captured(1)))
            faults.append(u"reads the whole table "_s + m.captured(1));
        const auto m = indexScan.match(line);
        if (!m.hasMatch())
            continue;
        const QString index = m.captured(1);
        const QString table = tableOfIndex.value(index);
        if (!kBigTables.contains(table))
            continue;
        if (m.captured(2) == u"Full Scan"_s)
            faults.append(u"walks the whole index %1 of %2"_s.arg(index, table));
        else if (index == u"IX_ACCOUNTS_OPEN"_s && line.contains(u"(partial match: 1/"_s) &&
                 !asksForOpenAccounts(sql))
            faults.append(u"ranges over IX_ACCOUNTS_OPEN for every closed account of the years"_s);
        else if (!kNarrowIndexes.contains(index))
            faults.append(u"ranges over %1, which spans years of %2"_s.arg(index, table));
    }
    return faults;
}

} // namespace

class DbPlansTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingMessages m_messages;
    Log m_log;
    Database m_db{m_messages, m_log};
    Database m_grown{m_messages, m_log}; // statistics as the indexes were made
    QHash<QString, QString> m_tableOfIndex;

    // Records the attachment has read (sequentially or through an index).
    qint64 recordsRead()
    {
        return m_db
            .queryValue(u"SELECT r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS a "
                        u"JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = a.MON$STAT_ID "
                        u"WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"_s)
            .toLongLong();
    }

    int value(const QString &sql) { return m_db.queryValue(sql).toInt(); }

    bool generate(Database &db, const QString &name, QStringList options)
    {
        const QString path = m_dir.filePath(name);
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        generator.start(QStringLiteral(VELARMO_GENERATOR),
                        options << u"--path"_s << path << u"--scale"_s << u"0.03"_s << u"--look-big"_s);
        if (!generator.waitForFinished(300'000) || generator.exitCode() != 0)
            return false;
        QString error;
        if (!db.open({{}, {}, path}, {u"SYSDBA"_s, {}}, &error))
            qWarning("%s", qPrintable(error));
        return db.isOpen();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // a database of one's own (a copy of a restaurant's, a benchmark's)
        // instead of the generated ones: its plans as they are
        if (const QString own = qEnvironmentVariable("VELARMO_PLANS_DATABASE"); !own.isEmpty()) {
            QString error;
            for (Database *db : {&m_db, &m_grown})
                QVERIFY2(db->open({{}, {}, own}, {u"SYSDBA"_s, {}}, &error), qPrintable(error));
            for (const TArrayOfVariant &row :
                 m_db.queryRows(u"SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$INDICES"_s))
                m_tableOfIndex.insert(row.value(0).toString(), row.value(1).toString());
            return;
        }
        QVERIFY(generate(m_db, u"restored.fdb"_s, {}));
        QVERIFY(generate(m_grown, u"grown.fdb"_s, {u"--no-statistics"_s}));
        for (const TArrayOfVariant &row :
             m_db.queryRows(u"SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$INDICES"_s))
            m_tableOfIndex.insert(row.value(0).toString(), row.value(1).toString());
        QVERIFY(m_tableOfIndex.contains(u"IX_ACCOUNTS_OPEN"_s));
        // years indeed: thousands of accounts, a hundred per table
        QVERIFY(value(u"SELECT COUNT(*) FROM accounts"_s) > 15000);
        // and years of the audit trail
        QVERIFY(value(u"SELECT COUNT(*) FROM audit_trail"_s) > 500);
    }

    // The rule itself, on plans as the engine writes them.
    void faultsAreFound_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("fault");
        const QString any;
        QTest::newRow("a big table read whole")
            << u"-> Table \"ACCOUNTS\" as \"A\" Full Scan"_s << any << u"reads the whole table ACCOUNTS"_s;
        QTest::newRow("a small table read whole") << u"-> Table \"CONFIG\" Full Scan"_s << any << QString();
        QTest::newRow("the primary key walked to sort")
            << u"-> Index \"RDB$PRIMARY16\" Full Scan\n    -> Bitmap\n        -> Index \"FK_ITEMS_ACCOUNT\" Range "
               u"Scan (full match)"_s
            << any << u"walks the whole index RDB$PRIMARY16 of ACCOUNT_ITEMS"_s;
        QTest::newRow("a table's whole history") << u"-> Index \"FK_ACCOUNTS_TABLE\" Range Scan (full match)"_s << any
                                                 << u"ranges over FK_ACCOUNTS_TABLE, which spans years of ACCOUNTS"_s;
        QTest::newRow("one account's items")
            << u"-> Index \"IX_ITEMS_ACCOUNT\" Range Scan (partial match: 1/2)"_s << any << QString();
        QTest::newRow("a row by its key") << u"-> Index \"RDB$PRIMARY16\" Unique Scan"_s << any << QString();
        QTest::newRow("a user's every act") << u"-> Index \"FK_AUDIT_USER\" Range Scan (full match)"_s << any
                                            << u"ranges over FK_AUDIT_USER, which spans years of AUDIT_TRAIL"_s;
        QTest::newRow("the audit trail's days chosen")
            << u"-> Index \"IX_AUDIT_DATECREATED\" Range Scan (lower bound: 1/2, upper bound: 1/2)"_s << any
            << QString();
        const QString openIndex = u"-> Index \"IX_ACCOUNTS_OPEN\" Range Scan (partial match: 1/3)"_s;
        const QString everyClosed = u"ranges over IX_ACCOUNTS_OPEN for every closed account of the years"_s;
        QTest::newRow("the open accounts")
            << openIndex << u"SELECT COUNT(*) FROM accounts a WHERE a.isOpen = TRUE"_s << QString();
        QTest::newRow("the closed accounts, combined with a range")
            << u"-> Bitmap And\n    -> Bitmap\n        -> Index \"IX_ACCOUNTS_DATECLOSE\" Range Scan (lower bound: "
               u"1/1, upper bound: 1/1)\n    -> Bitmap\n        "_s +
                   openIndex
            << u"SELECT COUNT(*) FROM accounts a WHERE a.dateClose >= :since AND NOT a.isOpen"_s << everyClosed;
        QTest::newRow("the closed accounts, asked as false")
            << openIndex << u"SELECT id FROM accounts WHERE isOpen = FALSE"_s << everyClosed;
        QTest::newRow("the open accounts of a table")
            << u"-> Index \"IX_ACCOUNTS_OPEN\" Range Scan (partial match: 2/3)"_s
            << u"SELECT id FROM accounts WHERE isOpen = FALSE AND id_table = :t"_s << QString();
    }

    void faultsAreFound()
    {
        QFETCH(QString, plan);
        QFETCH(QString, sql);
        QFETCH(QString, fault);
        QCOMPARE(faultsOf(plan, m_tableOfIndex, sql).join(u"; "_s), fault);
    }

    void statementReadsOnlyWhatItReturns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("grown");
        for (const bool grown : {false, true})
            for (const ProgramModule &module : kProgramModules)
                for (const SqlStatement &s : module.statements())
                    QTest::addRow("%s: %s%s", module.name, s.purpose, grown ? " (grown)" : "") << s.sql << grown;
    }

    void statementReadsOnlyWhatItReturns()
    {
        QFETCH(QString, sql);
        QFETCH(bool, grown);
        const QString plan = (grown ? m_grown : m_db).explain(sql);
        QVERIFY2(m_messages.errors().isEmpty(), qPrintable(m_messages.errors().join(u'\n')));
        if (qEnvironmentVariableIsSet("VELARMO_PLANS_SHOW"))
            qInfo("%s", qPrintable(plan));
        QStringList faults = faultsOf(plan, m_tableOfIndex, sql);
        const QString name = QString::fromUtf8(QTest::currentDataTag()).remove(u" (grown)"_s);
        if (const QString table = kWholeCatalogue.value(name); !table.isEmpty())
            faults.removeIf([&table](const QString &fault) { return fault.endsWith(u" "_s + table); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n') + u"\n"_s + plan));
    }

    void routineReadsOnlyWhatItNeeds_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("mostRecords");

        const int table = value(u"SELECT FIRST 1 id_table FROM accounts WHERE isOpen ORDER BY id"_s);
        const int open = value(u"SELECT FIRST 1 id FROM accounts WHERE isOpen ORDER BY id"_s);
        const int closed = value(u"SELECT FIRST 1 id FROM accounts WHERE NOT isOpen ORDER BY id"_s);
        const int item = value(u"SELECT FIRST 1 id FROM account_items WHERE id_account = %1"_s.arg(open));
        const auto arg = [](const QString &sql, int id) { return sql.arg(id); };
        // an open account has 20 items; a closed one has a payment
        QTest::newRow("a table's isFree") << arg(u"SELECT isFree FROM tables WHERE id = %1"_s, table) << 4;
        QTest::newRow("the alias check") << arg(u"SELECT f_isExistsAliasOnTableOpen(%1, 'x', 0) FROM config"_s, table)
                                         << 4;
        QTest::newRow("the ticket's lines") << arg(u"SELECT COUNT(*) FROM p_getItemsAccount_lite(%1)"_s, open) << 45;
        QTest::newRow("the ticket's payments")
            << arg(u"SELECT COUNT(*) FROM p_getWayspayAccount_lite(%1)"_s, closed) << 6;
        QTest::newRow("an item's amount changed: the account adds its items up")
            << arg(u"UPDATE account_items SET amount = amount + 1 WHERE id = %1"_s, item) << 45;
    }

    // Run twice (the first run reads the routine's definition) in a unit of
    // work that is rolled back; the second run's records count.
    void routineReadsOnlyWhatItNeeds()
    {
        QFETCH(QString, sql);
        QFETCH(int, mostRecords);
        const auto run = [&] {
            m_db.unitOfWork(u"no"_s, [&] {
                if (sql.startsWith(u"SELECT"_s))
                    m_db.queryRows(sql); // every row fetched
                else
                    m_db.execSQL(sql);
                return false;
            });
        };
        run();
        const qint64 before = recordsRead();
        const qint64 nothing = recordsRead() - before; // what reading the figures costs
        const qint64 start = recordsRead();
        run();
        const qint64 read = recordsRead() - start - nothing;
        QVERIFY2(m_messages.errors().isEmpty(), qPrintable(m_messages.errors().join(u'\n')));
        QVERIFY2(read <= mostRecords, qPrintable(u"%1 records read"_s.arg(read)));
    }
};

QTEST_GUILESS_MAIN(DbPlansTest)
#include "tst_dbplans.moc"
