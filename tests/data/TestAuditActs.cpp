// The audit trail: each act that undoes or changes what an account holds
// leaves one row saying who, where, on which account, table and item, and
// the values before and after; acts that undo nothing leave none. The row
// and its act are kept or lost together. The reason box shows only when the
// business asks for one.
#include "checkout/AccountsHistory.h"
#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/Database.h"
#include "floor/TableAccounts.h"
#include "ordering/AccountItems.h"
#include "requests/RequestsHistory.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every audit row as text, one per line: kind, user, station, account,
// table, alias, item, article, request, isBar, quantity, price and amount
// before and after, reason ("-" for null).
const auto kRowsSql =
    u"SELECT kind || '|' || id_user || '|' || COALESCE(id_station, '-') || '|' || id_account || '|' || "
    u"COALESCE(id_table, '-') || '|' || aliasName || '|' || COALESCE(id_item, '-') || '|' || "
    u"COALESCE(id_article, '-') || '|' || COALESCE(id_request, '-') || '|' || "
    u"COALESCE(CAST(isBar AS VARCHAR(5)), '-') || '|' || COALESCE(CAST(qtyBefore AS VARCHAR(24)), '-') || '|' || "
    u"COALESCE(CAST(qtyAfter AS VARCHAR(24)), '-') || '|' || COALESCE(CAST(priceBefore AS VARCHAR(24)), '-') || "
    u"'|' || COALESCE(CAST(priceAfter AS VARCHAR(24)), '-') || '|' || "
    u"COALESCE(CAST(amountBefore AS VARCHAR(24)), '-') || '|' || COALESCE(CAST(amountAfter AS VARCHAR(24)), '-') "
    u"|| '|' || reason FROM audit_trail ORDER BY id"_s;

} // namespace

// QtTest builds one object of this class for the whole run and calls init() and cleanup() around
// each test and each data row. The act under test is called as the program would call it, and its
// trace is then read back from audit_trail as text. Helpers take their ids from the members, so
// they work only after init().
class TestAuditActs : public QObject
{
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> m_fixture;
    // These ids come from the database that init() has just prepared. They are put into the
    // expected rows too, so no test relies on fixed numbers for them.
    quint16 m_station = 0;
    qint32 m_account = 0;
    quint16 m_table = 0;
    quint16 m_article = 0;

    Database &db() { return m_fixture->db(); }
    // User 2 is the number after the kind in each expected row, and the default reason is the text
    // those rows end with. Changing either one means changing the expected texts.
    Audit::Actor by(const QString &reason = u"Producto agotado"_s) const { return {2, m_station, reason}; }

    // Joins the rows in the order they were written, so an act that leaves two rows is checked for
    // their order too. With no rows the result is empty, which is why an expected QString() means
    // that nothing was recorded.
    QString rows()
    {
        QStringList out;
        for (const TArrayOfVariant &row : db().queryRows(kRowsSql))
            out << row.value(0).toString();
        return out.join(u'\n');
    }

    // A result that is null or no number comes out as 0, so a count of 0 alone does not tell an
    // empty table from a failed query.
    int count(const QString &sql, const QVariantList &params = {}) { return db().queryValue(sql, params).toInt(); }

    // Two of the article at 10.00, sent to the kitchen by request *request
    // (or unsent, when request is null).
    TAccountItem item(qint32 *request)
    {
        const qint32 id = DemoRows::addItem(
            db(),
            {.idAccount = m_account, .idArticle = m_article, .qty = Money::fromInt(2), .price = Money::fromInt(10)});
        // RETURNING gives the new request's id in the same statement. The id is handed back
        // through the pointer because the expected rows of the request acts need it.
        if (request) {
            *request = db().queryValue(u"INSERT INTO kitchen (id_account, id_user, id_station, isPrinted) VALUES "
                                       u"(:a, 2, :s, TRUE) RETURNING id"_s,
                                       {m_account, m_station})
                           .toInt();
            // The link is stored twice, in the item's id_kitchen and as a row of kitchen_items.
            // Both are filled so that the item counts as sent whichever side is looked at.
            db().execSQL(u"UPDATE account_items SET id_kitchen = :k WHERE id = :i"_s, {*request, id});
            db().execSQL(u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (:k, :i)"_s, {*request, id});
        }
        // The item is filled by hand, not read back, so its values must agree with the row
        // inserted above: 2 at 10.00 make an amount of 20.00.
        TAccountItem item;
        item.id = id;
        item.idAccount = m_account;
        item.idArticle = m_article;
        item.qty = Money::fromInt(2);
        item.price = Money::fromInt(10);
        item.amount = Money::fromInt(20);
        // An item without a request carries 0 here, while its row in the table was left without an
        // id_kitchen by this helper.
        item.idKitchen = request ? *request : 0;
        return item;
    }

private slots:
    void init()
    {
        // The fixture comes first because db() goes through it, and everything below goes through
        // db().
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_station = DemoRows::addStation(db(), u"caja"_s, u"ABC"_s);
        // The same two names are given to RecordingPrinting in the tests, so the station's
        // printers exist there when an act prints.
        db().execSQL(u"UPDATE stations SET kitchen = 'Cocina', bar = 'Barra' WHERE id = :id"_s, {m_station});
        m_account = DemoRows::openAccount(db(), {.persons = 2});
        // This id replaces {t} in the expected rows, so the account opened above has to be on Mesa
        // 1.
        m_table = DemoRows::tableId(db(), u"Mesa 1"_s);
        // Takes the lowest id among the articles not deleted, so the choice stays the same from
        // run to run.
        m_article = quint16(count(u"SELECT FIRST 1 id FROM articles WHERE NOT isDeleted ORDER BY id"_s));
    }

    void cleanup() { m_fixture.reset(); }

    void eachActLeavesItsRow_data()
    {
        QTest::addColumn<QString>("act");
        // {s} station, {a} account, {t} table, {i} item, {r} request, {p} article
        QTest::addColumn<QString>("expected");
        // Middle part shared by the item rows, from the user to isBar. The two dashes at its end
        // are the request and isBar, which stay null for item acts. Each row puts its kind in
        // front and the values before and after behind.
        const QString item = u"2|{s}|{a}|{t}|cliente 1|{i}|{p}|-|-|"_s;
        // The whole account row except its kind. Item, article, request, isBar, quantities and
        // prices are null; the amount before is the single item's 2 x 10 = 20, and there is none
        // after.
        const QString account = u"2|{s}|{a}|{t}|cliente 1|-|-|-|-|-|-|-|-|20.0000|-|Producto agotado"_s;
        // A removed item has values before and none after, hence a dash in second place of each
        // pair.
        QTest::newRow("sent item removed")
            << u"remove sent"_s << u"1|"_s + item + u"2.0000|-|10.0000|-|20.0000|-|Producto agotado"_s;
        QTest::newRow("unsent item removed: nothing was voided") << u"remove unsent"_s << QString();
        QTest::newRow("sent item reduced")
            << u"reduce sent"_s << u"2|"_s + item + u"2.0000|1.0000|10.0000|10.0000|20.0000|10.0000|Producto agotado"_s;
        QTest::newRow("unsent item reduced") << u"reduce unsent"_s << QString();
        // Going from 2 to 3 takes nothing away, so no row is due even though the kitchen already
        // has the item.
        QTest::newRow("sent item raised") << u"raise sent"_s << QString();
        // Unlike a reduction, a new price is recorded for an unsent item as well. The quantity
        // stays at 2, so the amount goes from 20 to 2 x 12 = 24.
        QTest::newRow("price changed") << u"price unsent"_s
                                       << u"3|"_s + item +
                                              u"2.0000|2.0000|10.0000|12.0000|20.0000|24.0000|Producto agotado"_s;
        // One save leaves a row of kind 2 and then one of kind 3. Both carry the full change, not
        // a step of it: quantity 2 to 1, price 10 to 12, amount 20 to 1 x 12 = 12.
        QTest::newRow("sent item reduced at a new price: two acts")
            << u"reduce and price sent"_s
            << u"2|"_s + item + u"2.0000|1.0000|10.0000|12.0000|20.0000|12.0000|Producto agotado\n3|"_s + item +
                   u"2.0000|1.0000|10.0000|12.0000|20.0000|12.0000|Producto agotado"_s;
        QTest::newRow("account cancelled") << u"cancel account"_s << u"4|"_s + account;
        QTest::newRow("account deleted from the history") << u"delete account"_s << u"5|"_s + account;
        QTest::newRow("account reopened") << u"reopen account"_s << u"6|"_s + account;
        // The request's id is filled in and isBar is FALSE because the request is a kitchen one.
        // The item columns and all quantities, prices and amounts are null.
        QTest::newRow("request cancelled")
            << u"cancel request"_s << u"7|2|{s}|{a}|{t}|cliente 1|-|-|{r}|FALSE|-|-|-|-|-|-|Producto agotado"_s;
        QTest::newRow("request deleted") << u"delete request"_s
                                         << u"8|2|{s}|{a}|{t}|cliente 1|-|-|{r}|FALSE|-|-|-|-|-|-|Producto agotado"_s;
    }

    void eachActLeavesItsRow()
    {
        QFETCH(QString, act);
        QFETCH(QString, expected);
        qint32 request = 0;
        // Acts whose name ends in "unsent" get an item without a request. All the others, the
        // account and request acts included, get a sent one and leave its id in request.
        TAccountItem it = item(act.endsWith(u"unsent"_s) ? nullptr : &request);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        bool done = false;
        // The order of the branches matters: "reduce and price" also starts with "reduce", so it
        // has to be tested before the shorter name.
        if (act.startsWith(u"remove"_s)) {
            done = AccountItems::removeItem(db(), printing, it, by());
        } else if (act.startsWith(u"reduce and price"_s)) {
            // saveItem takes quantity and price as typed text. Its result tests true when the save
            // was not done, hence the negation here and in the branches below.
            done = !AccountItems::saveItem(db(), printing, it, u"1"_s, u"12"_s, true, by());
        } else if (act.startsWith(u"reduce"_s)) {
            done = !AccountItems::saveItem(db(), printing, it, u"1"_s, u"10"_s, true, by());
        } else if (act.startsWith(u"raise"_s)) {
            done = !AccountItems::saveItem(db(), printing, it, u"3"_s, u"10"_s, true, by());
        } else if (act.startsWith(u"price"_s)) {
            // Quantity 2 is what the item already has, so the price is the sole change.
            done = !AccountItems::saveItem(db(), printing, it, u"2"_s, u"12"_s, true, by());
        } else if (act == u"cancel account"_s) {
            done = TableAccounts::deleteAccount(db(), m_account, by());
        } else if (act == u"delete account"_s) {
            done = AccountsHistory::deleteAccount(db(), m_account, by()) == AccountsHistory::Outcome::Done;
        } else if (act == u"reopen account"_s) {
            // An account can be reopened only once it is closed, and the one from init() is open,
            // so it is closed directly in the table.
            db().execSQL(u"UPDATE accounts SET isOpen = FALSE, dateClose = CURRENT_TIMESTAMP WHERE id = :id"_s,
                         {m_account});
            done = AccountsHistory::reopenAccount(db(), m_account, by()) == AccountsHistory::Outcome::Done;
        } else if (act == u"cancel request"_s) {
            // The station is passed on its own as well as inside the actor. kKitchen is what the
            // FALSE of the expected row answers to.
            done = RequestsHistory::cancel(db(), printing, RequestsHistory::kKitchen, request, m_station, false,
                                           by()) == RequestsHistory::Outcome::Done;
        } else if (act == u"delete request"_s) {
            done = RequestsHistory::remove(db(), RequestsHistory::kKitchen, request, by()) ==
                   RequestsHistory::Outcome::Done;
        }
        // done stays false when the act's name matches no branch, so a misspelt data row fails
        // here instead of passing unnoticed.
        QVERIFY(done);
        // The placeholders can be filled only now: the data function runs before init(), and the
        // item and request ids exist only after item() has run.
        expected.replace(u"{s}"_s, QString::number(m_station))
            .replace(u"{a}"_s, QString::number(m_account))
            .replace(u"{t}"_s, QString::number(m_table))
            .replace(u"{i}"_s, QString::number(it.id))
            .replace(u"{r}"_s, QString::number(request))
            .replace(u"{p}"_s, QString::number(m_article));
        QCOMPARE(rows(), expected);
        QVERIFY(m_fixture->messages().errors().isEmpty());
    }

    // The row is written in the act's unit of work: when it cannot be
    // written the act is not done, and when the act fails after it the row
    // goes too.
    void rowAndActAreKeptOrLostTogether()
    {
        qint32 request = 0;
        const TAccountItem sent = item(&request);
        // nobody of that number: the row is refused, so is the act
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        QVERIFY(!AccountItems::removeItem(db(), printing, sent, {9999, m_station, {}}));
        // The item is still in its table, so its removal was undone or never done once the audit
        // row was refused.
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id = :id"_s, {sent.id}), 1);
        QVERIFY(!m_fixture->messages().errors().isEmpty());
        m_fixture->messages().clear();

        // the account's delete fails after the row was written
        QVERIFY(db().execSQL(u"CREATE EXCEPTION e_refused 'refused'"_s));
        // The trigger fires on deletes from accounts alone, so writing the audit row is not
        // hindered and the failure falls on the delete itself.
        QVERIFY(
            db().execSQL(u"CREATE TRIGGER t_refuse FOR accounts BEFORE DELETE AS BEGIN EXCEPTION e_refused; END"_s));
        QVERIFY(!TableAccounts::deleteAccount(db(), m_account, by()));
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :id"_s, {m_account}), 1);
        // Covers both halves of the test, since nothing was checked in audit_trail after the
        // refused removal.
        QCOMPARE(rows(), QString());
    }

    // Cancelling from the floor an account another station charged
    // meanwhile: refused, and the money received stays.
    void chargedAccountIsNeverCancelled()
    {
        item(nullptr);
        // Stands in for the other station: the account is closed straight in the table, without
        // going through the acts under test.
        db().execSQL(u"UPDATE accounts SET isOpen = FALSE, dateClose = CURRENT_TIMESTAMP WHERE id = :id"_s,
                     {m_account});
        QVERIFY(!TableAccounts::deleteAccount(db(), m_account, by()));
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :id"_s, {m_account}), 1);
        QCOMPARE(rows(), QString());
        // Exactly one box, so the refusal is told once and no second error follows it.
        QCOMPARE(m_fixture->messages().shown.size(), 1);
        QCOMPARE(m_fixture->messages().shown.first().message, kAccountNotOpen);
        // one cancelled elsewhere counts as cancelled, with nothing to record
        db().execSQL(u"DELETE FROM accounts WHERE id = :id"_s, {m_account});
        QVERIFY(TableAccounts::deleteAccount(db(), m_account, by()));
        QCOMPARE(rows(), QString());
    }

    void reasonIsAskedOnlyWhenTheBusinessWantsOne()
    {
        RecordingMessages &messages = m_fixture->messages();
        // An empty text and no value mean different things: the first lets the act go on without a
        // reason, the second says the user backed out.
        QCOMPARE(Audit::askReason(db(), messages, u"Cancelar cuenta"_s), std::optional<QString>(QString()));
        QVERIFY(messages.shown.isEmpty());

        db().execSQL(u"UPDATE config SET isAskVoidReason = TRUE"_s);
        // The answers are used up in order: the first question gets a reason, the second is
        // cancelled.
        messages.choiceAnswers = {u"Producto agotado"_s, std::nullopt};
        QCOMPARE(Audit::askReason(db(), messages, u"Cancelar cuenta"_s), std::optional<QString>(u"Producto agotado"_s));
        QCOMPARE(messages.shown.last().caption, u"Cancelar cuenta"_s);
        QCOMPARE(messages.offeredChoices.first(), Audit::reasons(db()));
        QVERIFY(Audit::reasons(db()).contains(u"Producto agotado"_s));
        QCOMPARE(Audit::askReason(db(), messages, u"Cancelar cuenta"_s), std::nullopt); // cancelled

        // an empty list asks nothing
        db().execSQL(u"DELETE FROM void_reasons"_s);
        // The two questions above left boxes in the record, which would make the isEmpty() check
        // below fail.
        messages.clear();
        QCOMPARE(Audit::askReason(db(), messages, u"Cancelar cuenta"_s), std::optional<QString>(QString()));
        QVERIFY(messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestAuditActs)
#include "TestAuditActs.moc"
