// The floor plan draws a table free or occupied from tables.isFree, which the
// program never writes: the database derives it from the table's open
// accounts. Each case runs the program's own statements for a sequence of
// account events and reads the flag through the floor plan's query.
#include "SqlRunner.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// A case is a list of events in words: apply() turns each into SQL, and freeFlags() reads the
// outcome. No statement here sets isFree, so the flags can only come from the database itself.
class DbTableFreeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QSqlDatabase db;
    const QString name = u"tablefree"_s;
    QHash<QString, int> accounts; // alias -> account id

    // One event: "open ALIAS TABLE", "move ALIAS TABLE", "close ALIAS",
    // "reopen ALIAS" or "delete ALIAS" (tables are numbered 1 and 2).
    void apply(const QString &event)
    {
        // Words are split at single spaces, so an alias is one word: "open a 1" gives open, a and
        // 1. The events must be complete, as w[1] and w[2] are read without a check.
        const QStringList w = event.split(u' ');
        SqlResult r;
        if (w[0] == u"open") {
            // isOpen is not among the columns, so it is the database that makes a new account
            // open.
            r = runSql(
                db,
                u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, discount, id_user) "
                "VALUES(:id_table, :id_client, :aliasName, :service, :persons, :discount, :id_user) RETURNING id"_s,
                {{u":id_table"_s, w[2].toInt()},
                 {u":id_client"_s, 1},
                 {u":aliasName"_s, w[1]},
                 {u":service"_s, u"Comedor"_s},
                 {u":persons"_s, 2},
                 {u":discount"_s, 0},
                 {u":id_user"_s, 1}});
            // Later events know the account only by its alias; this entry leads them to its row.
            accounts.insert(w[1], r.value().toInt());
        } else if (w[0] == u"move") {
            // An alias never opened would give id 0, and an UPDATE that finds no row is no error,
            // so a case must open an alias before it uses it.
            r = runSql(db, u"UPDATE accounts SET id_table = :id_table WHERE id = :id"_s,
                       {{u":id_table"_s, w[2].toInt()}, {u":id"_s, accounts.value(w[1])}});
        } else if (w[0] == u"close") {
            // The station is a null of type int: the account is closed without one.
            r = runSql(db,
                       u"UPDATE accounts SET isOpen = false, dateClose = CURRENT_TIMESTAMP, totalWaysPay = "
                       ":totalWaysPay, change = :change, id_station = :idStation, id_userCashed = :idUserCashed "
                       "WHERE id = :id"_s,
                       {{u":totalWaysPay"_s, 0},
                        {u":change"_s, 0},
                        {u":idStation"_s, QVariant(QMetaType::fromType<int>())},
                        {u":idUserCashed"_s, 1},
                        {u":id"_s, accounts.value(w[1])}});
        } else if (w[0] == u"reopen") {
            // Puts back each column that "close" sets, so the account is open again on the table
            // it last had.
            r = runSql(db,
                       u"UPDATE accounts SET isOpen = true, dateClose = NULL, change = 0, totalWaysPay = 0, "
                       "id_station = NULL, id_userCashed = NULL WHERE id = :id"_s,
                       {{u":id"_s, accounts.value(w[1])}});
        } else if (w[0] == u"delete") {
            r = runSql(db, u"DELETE FROM accounts WHERE id = :id"_s, {{u":id"_s, accounts.value(w[1])}});
        } else {
            QFAIL(qPrintable(u"unknown event "_s + event));
        }
        // A failed check returns from apply() only, not from the test; the caller has to ask
        // currentTestFailed() before going on.
        QVERIFY2(r.ok, qPrintable(event + u": "_s + r.error));
    }

    // One flag for each table that is available and not deleted, in order of id, so the first
    // belongs to table 1 and the second to table 2.
    QList<bool> freeFlags()
    {
        const SqlResult r = runSql(
            db,
            u"SELECT t.id, t.description, t.isFree, t.x, t.y, COALESCE(t.id_userAsigned, 0), COALESCE(u.userName, '') "
            "FROM tables t LEFT JOIN users u ON u.id = t.id_userAsigned WHERE NOT t.isDeleted AND t.isAvailable "
            "ORDER BY t.id"_s);
        QList<bool> flags;
        for (const QVariantList &row : r.rows)
            flags.append(row[2].toBool());
        return flags;
    }

private slots:
    // Runs before each row. The numbers 1 and 2 in the events fit only if the copy starts without
    // tables and its ids begin at 1.
    void init()
    {
        QVERIFY(dir.isValid());
        db = openCopy(dir.path(), name);
        // The test object lives through all rows, and ids from the previous copy mean nothing in
        // the new one.
        accounts.clear();
        for (const QString &table : {u"Mesa 1"_s, u"Mesa 2"_s})
            QVERIFY(runSql(db,
                           u"INSERT INTO tables (description, isAvailable, x, y, id_userAsigned) VALUES "
                           "(:description, :isAvailable, 0, 0, :idUserAsigned) RETURNING id"_s,
                           {{u":description"_s, table},
                            {u":isAvailable"_s, true},
                            {u":idUserAsigned"_s, QVariant(QMetaType::fromType<int>())}})
                        .ok);
    }

    void cleanup()
    {
        // db is a handle to the connection, and Qt wants no handle left when a connection is
        // removed, so it is emptied before closeCopy().
        db = {};
        closeCopy(name);
    }

    void isFreeFollowsAccounts_data()
    {
        // The events run in order, and the two flags are those expected after the last one.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("table1Free");
        QTest::addColumn<bool>("table2Free");

        QTest::newRow("new tables") << QStringList{} << true << true;
        QTest::newRow("open") << QStringList{u"open a 1"_s} << false << true;
        QTest::newRow("open two") << QStringList{u"open a 1"_s, u"open b 1"_s} << false << true;
        QTest::newRow("close the only account") << QStringList{u"open a 1"_s, u"close a"_s} << true << true;
        // Account b still holds table 1 after a is closed, so closing one account must not free
        // the table by itself.
        QTest::newRow("close one of two") << QStringList{u"open a 1"_s, u"open b 1"_s, u"close a"_s} << false << true;
        QTest::newRow("close both") << QStringList{u"open a 1"_s, u"open b 1"_s, u"close a"_s, u"close b"_s} << true
                                    << true;
        // A move touches two tables: 1 loses its last account and becomes free, 2 becomes
        // occupied.
        QTest::newRow("move the last account off") << QStringList{u"open a 1"_s, u"move a 2"_s} << true << false;
        QTest::newRow("move one of two") << QStringList{u"open a 1"_s, u"open b 1"_s, u"move a 2"_s} << false << false;
        // Old and new table are the same here; leaving it must not mark it free.
        QTest::newRow("move to its own table") << QStringList{u"open a 1"_s, u"move a 1"_s} << false << true;
        QTest::newRow("move back and forth")
            << QStringList{u"open a 1"_s, u"move a 2"_s, u"move a 1"_s} << false << true;
        // A closed account holds no table, so moving it must leave table 2 free as well.
        QTest::newRow("move a closed account")
            << QStringList{u"open a 1"_s, u"close a"_s, u"move a 2"_s} << true << true;
        QTest::newRow("reopen") << QStringList{u"open a 1"_s, u"close a"_s, u"reopen a"_s} << false << true;
        // Reopening a takes table 1 again while b holds table 2, so both end up occupied.
        QTest::newRow("reopen after the table freed")
            << QStringList{u"open a 1"_s, u"close a"_s, u"open b 2"_s, u"reopen a"_s} << false << false;
        QTest::newRow("delete the only open account") << QStringList{u"open a 1"_s, u"delete a"_s} << true << true;
        QTest::newRow("delete one of two") << QStringList{u"open a 1"_s, u"open b 1"_s, u"delete a"_s} << false << true;
        // Only the closed b goes; a is still open on table 1 and keeps it occupied.
        QTest::newRow("delete a closed account")
            << QStringList{u"open a 1"_s, u"open b 1"_s, u"close b"_s, u"delete b"_s} << false << true;
        QTest::newRow("open again after delete")
            << QStringList{u"open a 1"_s, u"delete a"_s, u"open b 1"_s} << false << true;
    }

    void isFreeFollowsAccounts()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, table1Free);
        QFETCH(bool, table2Free);
        for (const QString &event : events) {
            apply(event);
            // Stops at the first event that failed, so the flags are not compared after half a
            // sequence.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(freeFlags(), (QList<bool>{table1Free, table2Free}));
        // the open-account check of the tables editor reads the same flag
        const SqlResult r = runSql(db, u"SELECT isFree FROM tables WHERE id = :idTable"_s, {{u":idTable"_s, 1}});
        // Reads table 1 by its id alone, without the floor plan's conditions, and must agree with
        // the first flag above.
        QCOMPARE(r.value().toBool(), table1Free);
    }
};

QTEST_GUILESS_MAIN(DbTableFreeTest)
#include "tst_dbtablefree.moc"
