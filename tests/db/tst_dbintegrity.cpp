// What the database does with the rows that depend on a row the program
// deletes: the program issues only the one DELETE (an account, a request, an
// item, a category, ...) and relies on the declared referential rules.
#include "SqlRunner.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Deletes rows from a small restaurant scene and checks which dependent rows go, stay or lose
// their reference. Before each test, and each data row of one, init() opens a copy and builds two
// alike accounts with items, requests and payments; cleanup() closes it again. Tests therefore may
// damage the scene freely, and their exact counts rely on starting from it. Most tests act on the
// first account, while the second shows whether the effect spread. The ids are kept in members, so
// a test can still ask about rows that are already gone.
class DbIntegrityTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QSqlDatabase db;
    const QString name = u"integrity"_s;

    // ids of the scene built by init()
    int station = 0, kitchenCategory = 0, taco = 0, beer = 0, card = 0;

    // The ids of one account and of what hangs on it. Two of its three items are sent, one to the
    // kitchen and one to the bar; the third stays unsent.
    struct Account
    {
        int id = 0, kitchenItem = 0, barItem = 0, unsentItem = 0, kitchenRequest = 0, barRequest = 0;
    };
    Account first, second;

    // The SQL must end in RETURNING id, since the returned value is what the caller gets as the
    // new row's id. A failure is logged, not raised, so it surfaces in a later check.
    int insert(const QString &sql, const QVariantMap &params = {})
    {
        const SqlResult r = runSql(db, sql, params);
        if (!r.ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(r.error));
        return r.value().toInt();
    }

    int count(const QString &sql, const QVariantMap &params = {})
    {
        const SqlResult r = runSql(db, sql, params);
        if (!r.ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(r.error));
        return r.value().toInt();
    }

    // Adds one piece at price 10, so amount is 1 x 10 = 10. The item starts without a request
    // mark, which is what makes it unsent.
    int addItem(int account, int article, bool isBar)
    {
        // The placeholder names differ from the column names; what matters is that the text and
        // the map below spell them alike.
        return insert(u"INSERT INTO account_items (id_account, qty, id_article, price, amount, isBar) VALUES "
                      "(:id_acount, :qty, :id_description, :price, :amount, :isBar) RETURNING id"_s,
                      {{u":id_acount"_s, account},
                       {u":qty"_s, 1},
                       {u":id_description"_s, article},
                       {u":price"_s, 10},
                       {u":amount"_s, 10},
                       {u":isBar"_s, isBar}});
    }

    // Sends one item the way "Pedir" does: request row, link row, item mark.
    int send(const QString &kind, int account, int item)
    {
        // kind is both the table name and the ending of the mark's column, so it must be "kitchen"
        // or "bar". The request comes first because the link and the mark both need its id.
        const int request = insert(u"INSERT INTO "_s + kind +
                                       u" (id_account, id_user, id_station) VALUES (:idAccount, :idUser, :idStation) "
                                       "RETURNING id"_s,
                                   {{u":idAccount"_s, account}, {u":idUser"_s, 1}, {u":idStation"_s, station}});
        const QString link = kind == u"kitchen" ? u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES "
                                                  "(:idKitchen, :idAccountItem)"_s
                                                : u"INSERT INTO bar_items (id_bar, id_accountItem) VALUES (:idBar, "
                                                  ":idAccountItem)"_s;
        // The same placeholder serves the link row and the mark below, so it is chosen once.
        const QString request_param = kind == u"kitchen" ? u":idKitchen"_s : u":idBar"_s;
        runSql(db, link, {{request_param, request}, {u":idAccountItem"_s, item}});
        // For the kitchen this becomes UPDATE account_items SET id_kitchen = :idKitchen WHERE id =
        // :idItem.
        runSql(db, u"UPDATE account_items SET id_"_s + kind + u" = "_s + request_param + u" WHERE id = :idItem"_s,
               {{request_param, request}, {u":idItem"_s, item}});
        return request;
    }

    // Uses taco, beer, card and station, so init() must have set them before the call. User 1,
    // client 1 and way of pay 1 are not inserted by this class and have to be in the copy already.
    Account makeAccount(int table, const QString &alias)
    {
        Account a;
        a.id =
            insert(u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, discount, id_user) "
                   "VALUES(:id_table, :id_client, :aliasName, :service, :persons, :discount, :id_user) RETURNING id"_s,
                   {{u":id_table"_s, table},
                    {u":id_client"_s, 1},
                    {u":aliasName"_s, alias},
                    {u":service"_s, u""_s},
                    {u":persons"_s, 1},
                    {u":discount"_s, 0},
                    {u":id_user"_s, 1}});
        a.kitchenItem = addItem(a.id, taco, false);
        a.barItem = addItem(a.id, beer, true);
        a.unsentItem = addItem(a.id, taco, false);
        a.kitchenRequest = send(u"kitchen"_s, a.id, a.kitchenItem);
        a.barRequest = send(u"bar"_s, a.id, a.barItem);
        // Two payments of 15 make 30, the sum of the three items at 10 each.
        for (int wayPay : {1, card})
            runSql(
                db,
                u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES (:idAccount, :idWayPay, :amount)"_s,
                {{u":idAccount"_s, a.id}, {u":idWayPay"_s, wayPay}, {u":amount"_s, 15}});
        return a;
    }

    // rows that belong to an account, whatever the path to them
    int rowsOf(const Account &a)
    {
        // The request ids are passed along because the link tables hold no account id. Once the
        // requests are deleted, no join could lead from the account to links left behind.
        const QVariantMap p{{u":id"_s, a.id}, {u":k"_s, a.kitchenRequest}, {u":b"_s, a.barRequest}};
        // RDB$DATABASE is Firebird's system table with exactly one row, so the sum of the six
        // counts comes back once.
        return count(u"SELECT (SELECT COUNT(*) FROM account_items WHERE id_account = :id) + "
                     "(SELECT COUNT(*) FROM account_waysPay WHERE id_account = :id) + "
                     "(SELECT COUNT(*) FROM kitchen WHERE id_account = :id) + "
                     "(SELECT COUNT(*) FROM bar WHERE id_account = :id) + "
                     "(SELECT COUNT(*) FROM kitchen_items WHERE id_kitchen = :k) + "
                     "(SELECT COUNT(*) FROM bar_items WHERE id_bar = :b) FROM RDB$DATABASE"_s,
                     p);
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        db = openCopy(dir.path(), name);
        const int table = insert(u"INSERT INTO tables (description) VALUES ('Mesa 1') RETURNING id"_s);
        // The station has to exist before makeAccount(), as each request sent there refers to it.
        station = insert(u"INSERT INTO stations (name, code) VALUES ('CAJA', 'C1') RETURNING id"_s);
        kitchenCategory = insert(u"INSERT INTO categories (description) VALUES ('Tacos') RETURNING id"_s);
        const int barCategory =
            insert(u"INSERT INTO categories (description, isBar) VALUES ('Cervezas', true) RETURNING id"_s);
        taco = insert(u"INSERT INTO articles (description, price, id_category) VALUES ('Taco', 10, :c) RETURNING id"_s,
                      {{u":c"_s, kitchenCategory}});
        beer =
            insert(u"INSERT INTO articles (description, price, id_category) VALUES ('Cerveza', 10, :c) RETURNING id"_s,
                   {{u":c"_s, barCategory}});
        card = insert(u"INSERT INTO waysPay (description) VALUES ('Tarjeta') RETURNING id"_s);
        first = makeAccount(table, u"cliente 1"_s);
        second = makeAccount(table, u"cliente 2"_s);
        // Three items, two payments, one kitchen request, one bar request and one link for each
        // request: 9 rows. This also proves that the helpers' inserts of these rows worked before
        // a test relies on them.
        QCOMPARE(rowsOf(first), 3 + 2 + 1 + 1 + 1 + 1);
    }

    void cleanup()
    {
        // The handle goes first, so that none is left when closeCopy() is given the connection's
        // name.
        db = {};
        closeCopy(name);
    }

    // Cancelling an open account, or deleting one from the history, removes
    // the account with everything that was its own; other accounts keep theirs.
    void deletingAnAccountRemovesItsRows_data()
    {
        QTest::addColumn<bool>("closedFirst");
        // Both rows expect the same outcome: being closed must not change what the delete takes
        // along.
        QTest::newRow("open account cancelled") << false;
        QTest::newRow("closed account deleted") << true;
    }

    void deletingAnAccountRemovesItsRows()
    {
        QFETCH(bool, closedFirst);
        if (closedFirst)
            QVERIFY(runSql(db, u"UPDATE accounts SET isOpen = false WHERE id = :id"_s, {{u":id"_s, first.id}}).ok);
        // Taken before the delete, so the last check compares the second account with itself.
        const int before = rowsOf(second);
        const SqlResult r = runSql(db, u"DELETE FROM accounts WHERE id = :id"_s, {{u":id"_s, first.id}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :id"_s, {{u":id"_s, first.id}}), 0);
        // Works although the account is gone, since the count uses the remembered ids. Any row
        // left in one of the six places would make it more than 0.
        QCOMPARE(rowsOf(first), 0);
        QCOMPARE(rowsOf(second), before);
    }

    // Deleting a request drops its item links and makes its items unsent, so
    // the next "Pedir" sends them again; the account and the items stay.
    void deletingARequest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("kitchen") << u"kitchen"_s;
        QTest::newRow("bar") << u"bar"_s;
    }

    void deletingARequest()
    {
        QFETCH(QString, kind);
        // From here on the test is the same for both kinds; only the request, its item and the
        // table names differ.
        const bool isBar = kind == u"bar";
        const int request = isBar ? first.barRequest : first.kitchenRequest;
        const int item = isBar ? first.barItem : first.kitchenItem;
        const SqlResult r = runSql(db, u"DELETE FROM "_s + kind + u" WHERE id = :id"_s, {{u":id"_s, request}});
        QVERIFY2(r.ok, qPrintable(r.error));
        // For the bar this reads SELECT COUNT(*) FROM bar_items WHERE id_bar = :id.
        QCOMPARE(count(u"SELECT COUNT(*) FROM "_s + kind + u"_items WHERE id_"_s + kind + u" = :id"_s,
                       {{u":id"_s, request}}),
                 0);
        // The count of 1 says two things: the item survived the delete, and its mark was cleared.
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id = :id AND id_kitchen IS NULL AND id_bar IS NULL"_s,
                       {{u":id"_s, item}}),
                 1);
        const SqlResult unsent =
            runSql(db,
                   u"SELECT id, isBar FROM account_items WHERE id_account = :idAccount AND id_kitchen IS NULL AND "
                   "id_bar IS NULL ORDER BY id"_s,
                   {{u":idAccount"_s, first.id}});
        // The item that was never sent, plus the one just released. The item sent with the other
        // kind of request keeps its mark and is not among them.
        QCOMPARE(unsent.rows.size(), 2);
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :id"_s, {{u":id"_s, first.id}}), 1);
    }

    // A sent item can be removed from its account; its request stays, and
    // its link stays without the item, keeping what it told the kitchen.
    void removingASentItem()
    {
        const SqlResult r = runSql(db, u"DELETE FROM account_items WHERE id = :id"_s, {{u":id"_s, first.kitchenItem}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id = :id"_s, {{u":id"_s, first.kitchenRequest}}), 1);
        // The link is looked up by its request, because its reference to the item is expected to
        // be NULL now.
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen_items WHERE id_kitchen = :id AND id_accountItem IS NULL"_s,
                       {{u":id"_s, first.kitchenRequest}}),
                 1);
    }

    // Splitting rewrites the items of both accounts: delete all, insert again
    // with their request marks.
    void splittingRewritesSentItems()
    {
        // Takes the sent and the unsent items alike. The requests must outlive this, or the insert
        // below would refer to a request that no longer exists.
        QVERIFY(
            runSql(db, u"DELETE FROM account_items WHERE id_account = :id_account"_s, {{u":id_account"_s, first.id}})
                .ok);
        // The new item carries the id of the old kitchen request. The bar mark is bound as a
        // QVariant that has the type int but no value, which stands for NULL.
        const SqlResult r = runSql(
            db,
            u"INSERT INTO account_items (id_account, qty, id_article, price, amount, note, isBar, id_kitchen, id_bar) "
            "VALUES (:idAccount, :qty, :idArticle, :price, :amount, :note, :isBar, :idKitchen, :idBar)"_s,
            {{u":idAccount"_s, first.id},
             {u":qty"_s, 1},
             {u":idArticle"_s, taco},
             {u":price"_s, 10},
             {u":amount"_s, 10},
             {u":note"_s, u""_s},
             {u":isBar"_s, false},
             {u":idKitchen"_s, first.kitchenRequest},
             {u":idBar"_s, QVariant(QMetaType::fromType<int>())}});
        QVERIFY2(r.ok, qPrintable(r.error));
        // Neither the delete nor the insert may have cost the request.
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id = :id"_s, {{u":id"_s, first.kitchenRequest}}), 1);
    }

    // Users, tables, clients, articles and ways of pay are only soft-deleted;
    // a hard delete of one in use is refused.
    void softDeletedRowsInUseCannotBeDeleted_data()
    {
        QTest::addColumn<QString>("sql");
        // User 1 and client 1 are the ones makeAccount() puts on both accounts. The statements
        // without WHERE need no id: one row in use is enough to refuse the whole statement.
        QTest::newRow("user") << u"DELETE FROM users WHERE id = 1"_s;
        QTest::newRow("table") << u"DELETE FROM tables"_s;
        QTest::newRow("client") << u"DELETE FROM clients WHERE id = 1"_s;
        QTest::newRow("article") << u"DELETE FROM articles"_s;
        QTest::newRow("way of pay") << u"DELETE FROM waysPay"_s;
    }

    void softDeletedRowsInUseCannotBeDeleted()
    {
        QFETCH(QString, sql);
        const SqlResult r = runSql(db, sql);
        QVERIFY(!r.ok);
        // Makes sure the refusal comes from a foreign key and not from some other error, such as a
        // misspelt table name.
        QVERIFY2(r.error.contains(u"FOREIGN KEY"_s, Qt::CaseInsensitive), qPrintable(r.error));
        // The same 9 rows init() counted: a refused delete leaves the account's rows as they were.
        QCOMPARE(rowsOf(first), 9);
    }

    // A category is deleted for good once no article in use belongs to it;
    // deleted articles let go of it, live ones keep it from going.
    void deletingACategory_data()
    {
        // articleDeleted sets the scene, accepted is the outcome expected of the delete.
        QTest::addColumn<bool>("articleDeleted");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("with an article in use") << false << false;
        QTest::newRow("with only deleted articles") << true << true;
    }

    void deletingACategory()
    {
        QFETCH(bool, articleDeleted);
        QFETCH(bool, accepted);
        // The taco is the only article init() puts in this category, so marking it leaves no live
        // one there.
        if (articleDeleted)
            QVERIFY(runSql(db, u"UPDATE articles SET isDeleted = true WHERE id = :id"_s, {{u":id"_s, taco}}).ok);
        const SqlResult r = runSql(db, u"DELETE FROM categories WHERE id = :id"_s, {{u":id"_s, kitchenCategory}});
        // A refusal is a valid outcome here, so the result is compared with the expected one
        // instead of being required to succeed.
        QCOMPARE(r.ok, accepted);
        QCOMPARE(count(u"SELECT COUNT(*) FROM categories WHERE id = :id"_s, {{u":id"_s, kitchenCategory}}),
                 accepted ? 0 : 1);
        // The article's row must exist in both cases. COALESCE turns a missing category into -1,
        // which tells it apart from an id.
        const SqlResult article = runSql(
            db, u"SELECT COALESCE(id_category, -1), description FROM articles WHERE id = :id"_s, {{u":id"_s, taco}});
        QCOMPARE(article.rows[0][0].toInt(), accepted ? -1 : kitchenCategory);
        // closed accounts still show the article's name
        QCOMPARE(article.rows[0][1].toString(), u"Taco"_s);
    }

    void deletingAnEmptyCategory()
    {
        // With no article in the category there is nothing to mark as deleted first.
        const int empty = insert(u"INSERT INTO categories (description) VALUES ('Postres') RETURNING id"_s);
        QVERIFY(runSql(db, u"DELETE FROM categories WHERE id = :id"_s, {{u":id"_s, empty}}).ok);
    }

    // Accounts copy the service's text: deleting the service touches nothing.
    void deletingAServiceInUse()
    {
        const int service = insert(u"INSERT INTO services(description) VALUES('Comedor') RETURNING id"_s);
        // Without WHERE this sets both accounts, hence the 2 expected below.
        QVERIFY(runSql(db, u"UPDATE accounts SET service = 'Comedor'"_s).ok);
        const SqlResult r = runSql(db, u"DELETE FROM services WHERE id = :id"_s, {{u":id"_s, service}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE service = 'Comedor'"_s), 2);
    }

    // A station removed by hand leaves its accounts and requests in the
    // history, without a station name.
    void deletingAStation()
    {
        // makeAccount() sets no station on the account itself, so it is set here; otherwise
        // id_station would be NULL before the delete and the check would prove nothing. The
        // requests got theirs in send().
        QVERIFY(runSql(db, u"UPDATE accounts SET isOpen = false, id_station = :s"_s, {{u":s"_s, station}}).ok);
        const SqlResult r = runSql(db, u"DELETE FROM stations WHERE id = :id"_s, {{u":id"_s, station}});
        QVERIFY2(r.ok, qPrintable(r.error));
        // Two accounts, each with one kitchen and one bar request, so each of the three counts is
        // 2. The rows must still be there, as a row removed with its station would not be counted.
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id_station IS NULL"_s), 2);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_station IS NULL"_s), 2);
        QCOMPARE(count(u"SELECT COUNT(*) FROM bar WHERE id_station IS NULL"_s), 2);
    }

    // Reopening removes the payments with a plain delete.
    void reopeningRemovesPayments()
    {
        QVERIFY(
            runSql(db, u"DELETE FROM account_waysPay WHERE id_account = :idAccount"_s, {{u":idAccount"_s, first.id}})
                .ok);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :id"_s, {{u":id"_s, first.id}}), 0);
        // The second account keeps both its payments, the one with way of pay 1 and the one by
        // card.
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :id"_s, {{u":id"_s, second.id}}), 2);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(DbIntegrityTest)
#include "tst_dbintegrity.moc"
