// The accounts history's core: the range and user filters, count and sum by
// the database, pages that follow one another without a gap or a repeat,
// deleting and reopening as units of work. Demo users: admin 1, maria 2,
// jose 3.
#include "checkout/AccountsHistory.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/RowValues.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The administrator on no particular station, as the audit trail records who acted.
const Audit::Actor kBy{1, 0, {}};

namespace {

const QDate kDay(2024, 3, 5);
const QDateTime kStart = kDay.startOfDay().addSecs(8 * 3600);

Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

class TestAccountsHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    Database &db() { return m_fixture->db(); }

    // An account opened at a time by a user, charged by another when
    // cashier is not 0, with one item of the price given.
    qint32 account(const QDateTime &opened, int user, int cashier, const char *price)
    {
        const qint32 id = db().queryValue(u"INSERT INTO accounts (id_table, aliasName, id_user, dateOpen) VALUES "
                                          u"(1, 'cliente 1', :u, :d) RETURNING id"_s,
                                          {user, opened})
                              .toInt();
        DemoRows::addItem(db(), {.idAccount = id, .idArticle = 1, .price = money(price)});
        if (cashier != 0) {
            db().execSQL(u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES (:a, 1, :t)"_s,
                         {id, QVariant::fromValue(money(price))});
            db().execSQL(u"UPDATE accounts SET isOpen = FALSE, dateClose = :d, totalWaysPay = total, charged = total, "
                         u"id_userCashed = :c, id_station = NULL WHERE id = :a"_s,
                         {opened.addSecs(3600), cashier, id});
        }
        return id;
    }

    // count accounts on kDay from 8:00, three at each second, in one
    // statement; their ids in the history's order.
    QList<qint32> fill(int count)
    {
        const bool made = db().execSQL(
            u"INSERT INTO accounts (id_table, aliasName, id_user, dateOpen) "
            u"WITH RECURSIVE n (i) AS (SELECT 0 FROM rdb$database UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
            u"SELECT 1, 'c', 2, DATEADD((a.i * 100 + b.i) / 3 SECOND TO :start) FROM n a CROSS JOIN n b "
            u"WHERE a.i * 100 + b.i < :count"_s,
            {kStart, count});
        if (!made)
            qWarning() << m_fixture->messages().errors();
        QList<qint32> list;
        if (made)
            for (const TArrayOfVariant &row : db().queryRows(
                     u"SELECT id FROM accounts WHERE dateOpen >= :d ORDER BY dateOpen, id"_s, {kDay.startOfDay()}))
                list.append(qint32(row.value(0).toInt()));
        return list;
    }

    QList<qint32> ids(const QList<TAccount> &accounts)
    {
        QList<qint32> list;
        for (const TAccount &a : accounts)
            list.append(a.id);
        return list;
    }

private slots:
    void init() { m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo); }
    void cleanup() { m_fixture.reset(); }

    // Whole days, first and last included; a user's accounts are those he
    // opened or charged.
    void rangeAndUser_data()
    {
        QTest::addColumn<int>("firstOffset"); // days from kDay
        QTest::addColumn<int>("lastOffset");
        QTest::addColumn<int>("user");
        QTest::addColumn<QList<int>>("expected"); // indexes of the accounts below
        QTest::addColumn<QString>("sum");

        QTest::newRow("the day, everybody") << 0 << 0 << 0 << QList<int>{1, 2, 3} << u"60"_s;
        QTest::newRow("opened or charged by maria") << 0 << 0 << 2 << QList<int>{1, 2} << u"30"_s;
        QTest::newRow("opened or charged by jose") << 0 << 0 << 3 << QList<int>{2, 3} << u"50"_s;
        QTest::newRow("nobody's: admin") << 0 << 0 << 1 << QList<int>{} << u"0"_s;
        QTest::newRow("the day before and the day") << -1 << 0 << 0 << QList<int>{0, 1, 2, 3} << u"61"_s;
        QTest::newRow("three days") << -1 << 1 << 0 << QList<int>{0, 1, 2, 3, 4} << u"161"_s;
        QTest::newRow("last before first") << 1 << 0 << 0 << QList<int>{} << u"0"_s;
    }

    void rangeAndUser()
    {
        QFETCH(int, firstOffset);
        QFETCH(int, lastOffset);
        QFETCH(int, user);
        QFETCH(QList<int>, expected);
        QFETCH(QString, sum);

        const QDateTime midnight = kDay.startOfDay();
        const QList<qint32> made = {
            account(midnight.addMSecs(-1), 2, 0, "1"),        // 0: the last moment of the day before
            account(midnight, 2, 0, "10"),                    // 1: open, maria's
            account(midnight.addSecs(12 * 3600), 3, 2, "20"), // 2: jose's, charged by maria
            account(midnight.addSecs(13 * 3600), 3, 3, "30"), // 3: jose's, charged by himself
            account(midnight.addDays(1), 2, 0, "100"),        // 4: the first moment of the day after
        };
        const AccountsHistory::Filter filter{kDay.addDays(firstOffset), kDay.addDays(lastOffset), quint16(user)};
        QList<qint32> want;
        for (int i : expected)
            want.append(made.at(i));

        QCOMPARE(ids(AccountsHistory::loadPage(db(), filter, {}, 100)), want);
        const AccountsHistory::Summary summary = AccountsHistory::summarize(db(), filter);
        QCOMPARE(summary.count, want.size());
        QCOMPARE(summary.sum, *Money::parse(sum));
    }

    // 450 accounts on one day, many opened at the very same moment: the pages
    // follow one another in order without a gap or a repeat, and the grid
    // gets them as it scrolls to them.
    void pagesFollowOneAnother()
    {
        const QDateTime noon = kDay.startOfDay().addSecs(12 * 3600);
        QList<qint32> made;
        for (int i = 0; i < 450; ++i)
            made.append(db().queryValue(u"INSERT INTO accounts (id_table, aliasName, id_user, dateOpen) VALUES "
                                        u"(1, 'c', 2, :d) RETURNING id"_s,
                                        {noon.addSecs(i / 100)}) // five moments, up to 100 accounts each
                            .toInt());
        AccountsHistory::Model model(db());
        model.load({kDay, kDay, 0});
        QCOMPARE(AccountsHistory::summarize(db(), {kDay, kDay, 0}).count, 450);
        QCOMPARE(model.rowCount(), AccountsHistory::Model::kPageSize);
        QVERIFY(model.canFetchMore({}));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(ids(model.accounts()), made);

        // a user's pages, of whom only every third account is
        db().execSQL(u"UPDATE accounts SET id_user = 3 WHERE MOD(id, 3) = 0 AND dateOpen >= :d"_s, {noon});
        QList<qint32> jose;
        for (qint32 id : made)
            if (id % 3 == 0)
                jose.append(id);
        model.load({kDay, kDay, 3});
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(ids(model.accounts()), jose);
        QCOMPARE(AccountsHistory::summarize(db(), {kDay, kDay, 3}).count, jose.size());
    }

    // More accounts than the model holds (three at each moment, so that the
    // pages meet inside a moment): scrolled to the end it holds a few pages;
    // rows scrolled away come back the same at the same indexes, at once for
    // the section and once the paint is over for the grid.
    void farPagesDroppedAndReadAgain()
    {
        const QList<qint32> made = fill(1500);
        QCOMPARE(made.size(), 1500);
        using M = AccountsHistory::Model;
        M model(db());
        model.load({kDay, kDay, 0});
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), 1500);
        const qsizetype bound = M::kHeldPages * M::kPageSize;
        QVERIFY(model.heldRows() <= bound);
        QCOMPARE(model.rowOf(made.first()), -1); // dropped
        QCOMPARE(model.rowOf(made.last()), 1499);

        // a paint asks for a dropped row: nothing now, its page right after
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.data(model.index(1, M::No), Qt::DisplayRole), QVariant());
        QVERIFY(changed.wait());
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), M::kPageSize - 1);
        QCOMPARE(model.data(model.index(1, M::No), Qt::DisplayRole).toString(), Formats::number(made.at(1)));

        for (int index : {1499, 0, 777, 200, 199, 1200, 3, 1499})
            QCOMPARE(model.account(index).id, made.at(index));
        QCOMPARE(ids(model.accounts()), made);
        QVERIFY(model.heldRows() <= bound);
        QVERIFY(!model.changedMeanwhile());
    }

    // Another station deletes accounts of pages that were dropped: read
    // again, a page shows what is there now from its start, the list keeps
    // its length, and rows nothing came back for are empty.
    void droppedPageChangedMeanwhile()
    {
        const QList<qint32> made = fill(1500);
        QCOMPARE(made.size(), 1500);
        using M = AccountsHistory::Model;
        M model(db());
        model.load({kDay, kDay, 0});
        while (model.canFetchMore({}))
            model.fetchMore({});
        // two of the first page, and the last twelve (from the moment of the 1,489th)
        QVERIFY(db().execSQL(u"DELETE FROM accounts WHERE id IN (:a, :b) OR dateOpen >= :c"_s,
                             {made.at(10), made.at(11), kStart.addSecs(1488 / 3)}));
        QCOMPARE(model.account(9).id, made.at(9));
        QCOMPARE(model.account(10).id, made.at(12));
        QCOMPARE(model.account(199).id, made.at(201)); // the next page's first rows
        QVERIFY(model.changedMeanwhile());
        for (int index = 0; index < 1300; index += M::kPageSize) // the last page dropped
            model.account(index);
        QCOMPARE(model.account(1487).id, made.at(1487));
        QCOMPARE(model.account(1488).id, 0);
        QCOMPARE(model.rowCount(), 1500);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (int index = 0; index < 1400; index += M::kPageSize)
            model.account(index);
        QCOMPARE(model.data(model.index(1499, M::No), Qt::DisplayRole), QVariant());
        QVERIFY(changed.wait());
        QCOMPARE(model.data(model.index(1499, M::No), Qt::DisplayRole), QVariant());
        QCOMPARE(model.data(model.index(1487, M::No), Qt::DisplayRole).toString(), Formats::number(made.at(1487)));

        // a new load lists them as they are
        model.load({kDay, kDay, 0});
        QCOMPARE(AccountsHistory::summarize(db(), {kDay, kDay, 0}).count, 1486);
        QVERIFY(!model.changedMeanwhile());
    }

    void cellsAsTheGridShowsThem()
    {
        const qint32 open = account(kDay.startOfDay().addSecs(15 * 3600 + 7 * 60), 2, 0, "1234.5");
        const qint32 closed = account(kDay.startOfDay().addSecs(9 * 3600), 2, 3, "5");
        AccountsHistory::Model model(db());
        model.load({kDay, kDay, 0});
        QCOMPARE(model.rowCount(), 2);
        using M = AccountsHistory::Model;
        const TAccount first = model.account(0);
        QCOMPARE(first.id, closed);
        QCOMPARE(M::cellText(first, M::Closed), u"05/03/2024 10:00 a.\u00A0m."_s);
        QCOMPARE(M::cellText(first, M::UserCashed), u"jose"_s);
        QCOMPARE(model.data(model.index(0, M::IsOpen), M::IsOpenRole).toBool(), false);
        const TAccount second = model.account(1);
        QCOMPARE(second.id, open);
        QCOMPARE(M::cellText(second, M::No), Formats::number(open));
        QCOMPARE(M::cellText(second, M::Table), u"Mesa 1"_s);
        QCOMPARE(M::cellText(second, M::Opened), u"05/03/2024 03:07 p.\u00A0m."_s);
        QCOMPARE(M::cellText(second, M::Closed), QString()); // still open
        QCOMPARE(M::cellText(second, M::Total), u"1,234.50"_s);
        QCOMPARE(M::cellText(second, M::User), u"maria"_s);
        QCOMPARE(M::cellText(second, M::UserCashed), QString());
        QCOMPARE(model.data(model.index(1, M::IsOpen), Qt::DisplayRole).toString(), QString());
        QCOMPARE(model.data(model.index(1, M::IsOpen), M::IsOpenRole).toBool(), true);
        QCOMPARE(model.headerData(M::UserCashed, Qt::Horizontal, Qt::DisplayRole).toString(), u"Cobró"_s);

        QCOMPARE(AccountsHistory::loadItems(db(), open).size(), 1);
        const QList<TPay> pays = AccountsHistory::loadPays(db(), closed);
        QCOMPARE(pays.size(), 1);
        QCOMPARE(pays.first().description, u"Efectivo"_s);
        QCOMPARE(pays.first().amount, money("5"));
    }

    // Reopening deletes the payments and clears what charging wrote, all
    // together; an account reopened or deleted elsewhere is told apart.
    void reopenAndDelete()
    {
        const qint32 id = account(kDay.startOfDay(), 2, 3, "40");
        db().execSQL(u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES (:a, 2, 5)"_s, {id});
        QCOMPARE(AccountsHistory::reopenAccount(db(), id, kBy), AccountsHistory::Outcome::Done);
        const TArrayOfVariant row = db().queryRow(
            u"SELECT isOpen, dateClose, change, totalWaysPay, id_station, id_userCashed, total FROM accounts "
            u"WHERE id = :id"_s,
            {id});
        QCOMPARE(row.at(0).toBool(), true);
        QVERIFY(row.at(1).isNull());
        QCOMPARE(RowValues::toMoney(row.at(2)), Money());
        QCOMPARE(RowValues::toMoney(row.at(3)), Money());
        QVERIFY(row.at(4).isNull());
        QVERIFY(row.at(5).isNull());
        QCOMPARE(RowValues::toMoney(row.at(6)), money("40")); // what it owes stays
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :a"_s, {id}).toInt(), 0);
        QCOMPARE(AccountsHistory::reopenAccount(db(), id, kBy), AccountsHistory::Outcome::NotClosed);

        QCOMPARE(AccountsHistory::deleteAccount(db(), id, kBy), AccountsHistory::Outcome::Done);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a"_s, {id}).toInt(), 0);
        QCOMPARE(AccountsHistory::deleteAccount(db(), id, kBy), AccountsHistory::Outcome::Gone);
        QCOMPARE(AccountsHistory::reopenAccount(db(), id, kBy), AccountsHistory::Outcome::Gone);
        QVERIFY(!AccountsHistory::message(AccountsHistory::Outcome::Gone).isEmpty());
    }

    // An account whose table was deleted since it was charged is not
    // reopened: no floor would show it.
    void reopenOnADeletedTable()
    {
        const qint32 id = account(kDay.startOfDay(), 2, 3, "40");
        db().execSQL(u"UPDATE tables SET isDeleted = true WHERE id = (SELECT id_table FROM accounts WHERE id = :a)"_s,
                     {id});
        QCOMPARE(AccountsHistory::reopenAccount(db(), id, kBy), AccountsHistory::Outcome::TableDeleted);
        QCOMPARE(AccountsHistory::message(AccountsHistory::Outcome::TableDeleted),
                 u"La mesa de la cuenta fue eliminada: la cuenta no puede reabrirse."_s);
        QCOMPARE(db().queryValue(u"SELECT isOpen FROM accounts WHERE id = :a"_s, {id}).toBool(), false);
    }

    // A reopen that fails half-way leaves the account charged with its payments.
    void interruptedReopenChangesNothing()
    {
        const qint32 id = account(kDay.startOfDay(), 2, 3, "40");
        // a trigger refuses the update of the account after the payments went
        QVERIFY(db().execSQL(u"CREATE EXCEPTION e_test_refused 'refused'"_s));
        QVERIFY(db().execSQL(u"CREATE TRIGGER t_test_refuse FOR accounts BEFORE UPDATE AS BEGIN "
                             u"IF (NEW.isOpen AND NOT OLD.isOpen) THEN EXCEPTION e_test_refused; END"_s));
        QCOMPARE(AccountsHistory::reopenAccount(db(), id, kBy), AccountsHistory::Outcome::Failed);
        QCOMPARE(db().queryValue(u"SELECT isOpen FROM accounts WHERE id = :a"_s, {id}).toBool(), false);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :a"_s, {id}).toInt(), 1);
    }

    void whoMayDelete_data()
    {
        QTest::addColumn<bool>("isOpen");
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("isCancelAccounts");
        QTest::addColumn<bool>("may");
        QTest::newRow("open, administrator") << true << true << false << true;
        QTest::newRow("open, may cancel accounts") << true << false << true << true;
        QTest::newRow("open, waiter") << true << false << false << false;
        QTest::newRow("charged, administrator") << false << true << false << true;
        QTest::newRow("charged, may cancel accounts") << false << false << true << false;
    }

    void whoMayDelete()
    {
        QFETCH(bool, isOpen);
        QFETCH(bool, isAdmin);
        QFETCH(bool, isCancelAccounts);
        QFETCH(bool, may);
        TAccount account;
        account.isOpen = isOpen;
        QCOMPARE(AccountsHistory::mayDelete(account, isAdmin, isCancelAccounts), may);
    }
};

QTEST_MAIN(TestAccountsHistory)
#include "TestAccountsHistory.moc"
