// Charging an account: the pay lines against the total, and the one unit of
// work that stores the payments and closes the account, or stores nothing.
#include "checkout/Charge.h"
#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/RowValues.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The ids have to match the demo rows of waysPay, since they are stored with the payments. The
// first flag tells whether the way of pay may give change: cash does, the card does not.
const TWayPay kCash(1, u"Efectivo"_s, true, false);
const TWayPay kCard(2, u"Tarjeta de crédito"_s, false, false);

// Takes plain decimals such as "0.9999" and expects text that parses; the result is used without a
// test.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// The first tests work on a Payment in memory, the later ones charge accounts of the demo
// database, which is rebuilt before every test row.
class TestCharge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    quint16 m_station = 0;

    Database &db() { return m_fixture->db(); }
    // Runs a query with one parameter, the id, and returns its first value as a number.
    int count(const QString &sql, qint32 id) { return db().queryValue(sql, {id}).toInt(); }

    // An open account of demo article 1 at the price given.
    qint32 accountOf(const char *price)
    {
        const qint32 id = DemoRows::openAccount(db());
        // A price of "0" means no item at all, which leaves an account whose total is 0.
        if (QByteArray(price) != "0")
            DemoRows::addItem(db(), {.idAccount = id, .idArticle = 1, .price = money(price)});
        return id;
    }

    // Takes the total stored at this moment, as a window does when it opens. A later change to the
    // account is therefore not seen by the payment, which the "changed" case below depends on.
    Charge::Payment paymentFor(qint32 idAccount)
    {
        return Charge::Payment(idAccount, RowValues::toMoney(db().queryValue(
                                              u"SELECT total FROM accounts WHERE id = :id"_s, {idAccount})));
    }

private slots:
    void init()
    {
        // A new database for every row, since charging changes it for good.
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_station = DemoRows::addStation(db(), u"Caja"_s, u"CAJA-1"_s);
    }
    void cleanup() { m_fixture.reset(); }

    // The pay lines against a total, as "amount" (gives change) or
    // "amount!" (does not).
    void linesAgainstTheTotal_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("lines");
        // covered means the lines reach the total; changeCovered means the lines that give change
        // are enough for the change due. The two are independent, as the rows show.
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("changeCovered");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("remainder");

        QTest::newRow("150 in cash on 100: 50 back")
            << u"100"_s << QStringList{u"150"_s} << true << true << u"50"_s << u"0"_s;
        // The 50 over the total would have to come out of a card payment, so the total is covered
        // but the change is not.
        QTest::newRow("150 by card on 100: no change to give")
            << u"100"_s << QStringList{u"150!"_s} << true << false << u"50"_s << u"0"_s;
        // 50 + 80 = 130 gives 30 in change, which the 50 in cash can provide.
        QTest::newRow("50 in cash and 80 by card on 100: 30 of the cash back")
            << u"100"_s << QStringList{u"50"_s, u"80!"_s} << true << true << u"30"_s << u"0"_s;
        QTest::newRow("100 by card on 100 exactly")
            << u"100"_s << QStringList{u"100!"_s} << true << true << u"0"_s << u"0"_s;
        QTest::newRow("nothing on a total of 0") << u"0"_s << QStringList{} << true << true << u"0"_s << u"0"_s;
        // 40.25 - 100.50 = -60.25: the change is negative while money is missing, and the
        // remainder shows the same amount as positive. With nothing to hand back, the change
        // counts as covered.
        QTest::newRow("short of the total")
            << u"100.5"_s << QStringList{u"40.25"_s} << false << true << u"-60.25"_s << u"60.25"_s;
    }

    void linesAgainstTheTotal()
    {
        QFETCH(QString, total);
        QFETCH(QStringList, lines);
        Charge::Payment payment(7, *Money::parse(total));
        for (const QString &line : lines) {
            // The "!" picks the card and is cut off before the amount is parsed.
            const bool card = line.endsWith(u'!');
            // Each line must be accepted, so a data row may not go on adding lines after its total
            // is covered.
            QCOMPARE(payment.add(card ? line.chopped(1) : line, card ? kCard : kCash), Charge::Payment::Added::Added);
        }
        // QTEST compares with the column of that name in the current data row.
        QTEST(payment.isCovered(), "covered");
        QTEST(payment.isChangeCovered(), "changeCovered");
        QTEST(payment.change().toPlainString(), "change");
        QTEST(payment.remainderText(), "remainder");
    }

    void linesRefusedAndRemoved()
    {
        Charge::Payment payment(7, Money::fromInt(100));
        // Zero, a negative amount, letters and a blank are all refused alike, and none of them
        // leaves a line behind.
        for (const QString &bad : {u"0"_s, u"-5"_s, u"abc"_s, u" "_s}) {
            QCOMPARE(payment.add(bad, kCash), Charge::Payment::Added::InvalidAmount);
            QCOMPARE(Charge::message(Charge::Payment::Added::InvalidAmount), u"Importe no válido"_s);
        }
        QVERIFY(payment.lines().isEmpty());
        // what an account stores bounds a line and the lines' sum: no sum
        // overflows, however many digits are typed
        QCOMPARE(payment.add(u"100,000,000,000"_s, kCash), Charge::Payment::Added::TooLarge);
        QCOMPARE(payment.add(u"922337203685477"_s, kCash), Charge::Payment::Added::TooLarge);
        QCOMPARE(Charge::message(Charge::Payment::Added::TooLarge), u"Importe demasiado grande."_s);
        QCOMPARE(payment.add(u"10"_s, kCard), Charge::Payment::Added::Added);
        // 10 + 99,999,999,989 = 99,999,999,999, which is 0.9999 below the largest amount stored.
        // It is accepted because the 10 had not yet covered the total of 100.
        QCOMPARE(payment.add(u"99,999,999,989"_s, kCash), Charge::Payment::Added::Added);
        QCOMPARE(payment.paid(), Money::largestStored() - money("0.9999"));
        // remove() takes a position in the list, not a line's id; this leaves only the 10 by card.
        payment.remove(1);
        // This amount would fit by itself, but with the 10 already there it makes
        // 100,000,000,000.0001, over the limit. The sum is checked, not only the line.
        QCOMPARE(payment.add(u"99,999,999,990.0001"_s, kCash), Charge::Payment::Added::TooLarge);
        payment.remove(0);
        QVERIFY(payment.lines().isEmpty());

        QCOMPARE(payment.add(u"30"_s, kCard), Charge::Payment::Added::Added);
        // 30 + 70.50 = 100.50, so a line may go past the total as long as the total was not
        // covered before it.
        QCOMPARE(payment.add(u"70.5"_s, kCash), Charge::Payment::Added::Added);
        // covered: a further line is refused and nothing changes
        QCOMPARE(payment.add(u"10"_s, kCash), Charge::Payment::Added::TotalCovered);
        QCOMPARE(Charge::message(Charge::Payment::Added::TotalCovered), u"El total ya ha sido cubierto."_s);
        QCOMPARE(payment.lines().size(), 2);
        QCOMPARE(payment.paid(), money("100.5"));

        // a line taken out gives its amount back to the remainder
        payment.remove(0);
        // Without the 30 by card, 70.50 of the 100 is paid and 29.50 is missing.
        QVERIFY(!payment.isCovered());
        QCOMPARE(payment.remainderText(), u"29.5"_s);
        // A position outside the list is ignored and the lines stay as they are.
        payment.remove(5); // no such line
        QCOMPARE(payment.lines().size(), 1);
        // ids are local: one more than the largest
        QCOMPARE(payment.add(u"29.5"_s, kCard), Charge::Payment::Added::Added);
        // The 70.50 line keeps id 1 although it is now first in the list; the new line gets 2, so
        // an id is not a position.
        QCOMPARE(payment.lines().first().id, 1);
        QCOMPARE(payment.lines().last().id, 2);
        QCOMPARE(payment.lines().last().description, u"Tarjeta de crédito"_s);
        QCOMPARE(payment.lines().last().idAccount, 7);
    }

    void waysOfPayInAlphabeticalOrder()
    {
        const QList<TWayPay> ways = Charge::loadWaysPay(db());
        QVERIFY(ways.size() >= 2);
        QCOMPARE(ways.first().description, u"Efectivo"_s);
        // Strictly less: two equal descriptions in a row would fail as well.
        for (qsizetype i = 1; i < ways.size(); ++i)
            QVERIFY(QString::localeAwareCompare(ways.at(i - 1).description, ways.at(i).description) < 0);
    }

    void chargeStoresPaymentsAndClosesTogether()
    {
        const qint32 id = accountOf("100");
        Charge::Payment payment = paymentFor(id);
        // 50 in cash and 80 by card on 100 make 130 paid and 30 in change, which the cash covers.
        payment.add(u"50"_s, kCash);
        payment.add(u"80"_s, kCard);
        const Charge::Outcome outcome = Charge::chargeAccount(db(), payment, m_station, 3);
        QCOMPARE(outcome.kind, Charge::Outcome::Kind::Charged);
        QVERIFY(outcome.dateClose.isValid());
        // totalWaysPay holds everything received, 130, and not the account's total of 100; the
        // difference is kept in change.
        const TArrayOfVariant row = db().queryRow(
            u"SELECT isOpen, totalWaysPay, change, id_station, id_userCashed FROM accounts WHERE id = :id"_s, {id});
        QCOMPARE(row.value(0).toBool(), false);
        QCOMPARE(RowValues::toMoney(row.value(1)), money("130"));
        QCOMPARE(RowValues::toMoney(row.value(2)), money("30"));
        QCOMPARE(row.value(3).toInt(), int(m_station));
        QCOMPARE(row.value(4).toInt(), 3);
        // Ordered by id, so the rows must have been stored in the order the lines were added.
        const QList<TArrayOfVariant> pays =
            db().queryRows(u"SELECT id_wayPay, amount FROM account_waysPay WHERE id_account = :id ORDER BY id"_s, {id});
        QCOMPARE(pays.size(), 2);
        QCOMPARE(pays.at(0).value(0).toInt(), 1);
        QCOMPARE(RowValues::toMoney(pays.at(0).value(1)), money("50"));
        QCOMPARE(pays.at(1).value(0).toInt(), 2);
        QCOMPARE(RowValues::toMoney(pays.at(1).value(1)), money("80"));
        // a second press finds it closed and stores nothing more
        const Charge::Outcome again = Charge::chargeAccount(db(), payment, m_station, 3);
        QCOMPARE(again.kind, Charge::Outcome::Kind::NotOpen);
        QCOMPARE(Charge::message(again), kAccountNotOpen);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :id"_s, id), 2);
    }

    void accountOfTotalZeroClosesWithoutPayments()
    {
        const qint32 id = accountOf("0");
        const Charge::Payment payment = paymentFor(id);
        // With a total of 0 an empty list of lines already covers it, so the account can be closed
        // without a payment row.
        QVERIFY(payment.isCovered());
        QCOMPARE(Charge::chargeAccount(db(), payment, m_station, 3).kind, Charge::Outcome::Kind::Charged);
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :id AND NOT isOpen AND totalWaysPay = 0"_s, id), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :id"_s, id), 0);
    }

    // Nothing is stored when the rule refuses it, when another station
    // changed the account since the window opened, or when a statement fails
    // halfway (here: a way of pay that is gone).
    void refusedOrInterruptedChargeStoresNothing_data()
    {
        QTest::addColumn<QString>("what");
        // The outcome's kind travels through the data table as a plain int and is compared as one.
        QTest::addColumn<int>("kind");
        QTest::newRow("change not covered") << u"card"_s << int(Charge::Outcome::Kind::ChangeNotCovered);
        QTest::newRow("an item added elsewhere") << u"changed"_s << int(Charge::Outcome::Kind::AccountChanged);
        QTest::newRow("a failure after the first payment") << u"gone way"_s << int(Charge::Outcome::Kind::Failed);
    }

    void refusedOrInterruptedChargeStoresNothing()
    {
        QFETCH(QString, what);
        QFETCH(int, kind);
        const qint32 id = accountOf("100");
        Charge::Payment payment = paymentFor(id);
        if (what == u"card"_s) {
            // 50 in change with no cash to take it from; the rule refuses the charge.
            payment.add(u"150"_s, kCard);
        } else if (what == u"changed"_s) {
            payment.add(u"100"_s, kCash);
            // Added after paymentFor() read a total of 100, so the 100 paid no longer matches the
            // stored 125.50.
            DemoRows::addItem(db(), {.idAccount = id, .idArticle = 1, .price = money("25.5")});
        } else {
            payment.add(u"60"_s, kCash);
            // 60 + 40 covers the total, so the rules let it through. The second payment names a
            // way of pay that does not exist, so storing it fails when the first has already been
            // written.
            payment.add(u"40"_s, TWayPay(999, u"Vale"_s, false, false));
        }
        const Charge::Outcome outcome = Charge::chargeAccount(db(), payment, m_station, 3);
        QCOMPARE(int(outcome.kind), kind);
        // One count checks both that the account is still open and that no payment total was
        // written to it.
        QCOMPARE(count(u"SELECT COUNT(*) FROM accounts WHERE id = :id AND isOpen AND totalWaysPay = 0"_s, id), 1);
        // In the "gone way" case this shows that the first payment of 60 was undone along with the
        // rest.
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_waysPay WHERE id_account = :id"_s, id), 0);
        if (what == u"changed"_s) {
            // 100 + 25.50: the outcome carries the new total so that the message can show it to
            // the user.
            QCOMPARE(outcome.storedTotal, money("125.5"));
            QVERIFY2(Charge::message(outcome).contains(u"$125.50"_s), qPrintable(Charge::message(outcome)));
        }
        if (what == u"card"_s)
            QCOMPARE(Charge::message(outcome), u"El cambio es mayor a las formas de pago que lo permiten."_s);
        // A failing statement is also reported through the database's messages, in addition to the
        // outcome returned.
        if (what == u"gone way"_s)
            QVERIFY(!m_fixture->messages().errors().isEmpty());
    }
};

// No widgets are used here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestCharge)
#include "TestCharge.moc"
