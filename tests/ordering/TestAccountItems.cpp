// The items of an account against the demo database: every account here is
// opened on Mesa 1 by maria (user 2), with a first line of its own (a base
// item of the subtotal asked for) that the checks of lines leave out.
#include "data/AccountLock.h"
#include "data/Audit.h"
#include "data/RowValues.h"
#include "ordering/AccountItems.h"
#include "ordering/Modifiers.h"
#include "requests/SendRequests.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The administrator on no particular station, as the audit trail records who acted.
const Audit::Actor kBy{1, 0, {}};

// Registers the enum with Qt's meta-type system, which QTest needs before it can keep a Field in a
// data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(AccountItems::Field)

// What an account holds before a tap on Tostada de tinga (45.00).
enum class BeforeTap { Nothing, UnsentLine, TwoUnsentLines, NotedLine, SentLine, OtherPrice, OtherArticleLast };
// The macro specializes a global Qt template, so it has to stay at global scope and come before
// the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(BeforeTap)

namespace {

// The parsed value is dereferenced without a check, so pass only literals that Money::parse
// accepts. Text that comes from a data row or from a box goes through the code under test instead.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Why a save failed, for comparing: empty when it went through.
QString why(const std::optional<AccountItems::ItemError> &error)
{
    if (!error)
        return QString();
    // An error without a message is how saveItem reports that the database refused the work.
    // Without this substitute text it would compare equal to QString(), and a failed save would
    // pass for a successful one.
    return error->message.isEmpty() ? u"(database)"_s : error->message;
}

// The three sums stored with an account, compared as one value. The discount is a fraction: with
// 0.10, a subtotal of 191 gives a discountAmount of 19.10 and a total of 171.90. The field order
// matters, because accountMoney and the expected values fill the struct by position.
struct AccountMoney
{
    Money subtotal;
    Money discountAmount;
    Money total;
    bool operator==(const AccountMoney &) const = default;
};

} // namespace

namespace QTest {
// QCOMPARE calls this to print both values when they differ. QTest frees the text with delete[],
// so it has to come from qstrdup. The specialization must stand before the first comparison of the
// type.
template <> char *toString(const Money &value)
{
    return qstrdup(value.toString(4).toLatin1().constData());
}
template <> char *toString(const AccountMoney &value)
{
    return qstrdup(QStringLiteral("subtotal %1, discountAmount %2, total %3")
                       .arg(value.subtotal.toString(4), value.discountAmount.toString(4), value.total.toString(4))
                       .toLatin1()
                       .constData());
}
} // namespace QTest

// QtTest runs each private slot as a test, once for each row of the slot with the same name plus
// _data, and calls init before and cleanup after every such run. One object serves the whole run,
// so a member that init does not set again carries its content over to the next row.
class TestAccountItems : public QObject
{
    Q_OBJECT

private:
    // Exists only between init and cleanup. db() and messages() dereference it, so neither may be
    // called outside a test.
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Looked up again by init for each run, because the id belongs to the database of the current
    // fixture.
    quint16 m_article = 0; // Tostada de tinga
    // Not emptied between runs, so documents pile up across rows. A test that counts printouts has
    // to take the number beforehand and compare against that.
    RecordingPrinting m_printing{{u"Cocina"_s, u"Barra"_s}};

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Ids of the lines that openAccount put in to reach a subtotal. lines() skips them, so the
    // expected lists hold just what the test itself caused. The ids mean something in one database
    // only, which is why init clears the list.
    QList<qint32> m_baseItems;

    // An open account with that discount whose items already add up to subtotal.
    qint32 openAccount(Money subtotal, Money discount)
    {
        // The discount goes in with the account, and the base item then raises the sums: 100 with
        // a discount of 0.10 is stored as 100, 10 and 90. With a subtotal of zero no base item is
        // added, so the account starts without any line.
        const qint32 account = DemoRows::openAccount(db(), {.discount = discount});
        if (!subtotal.isZero())
            m_baseItems.append(
                DemoRows::addItem(db(), {.idAccount = account, .idArticle = m_article, .price = subtotal}));
        return account;
    }

    // An item as the dialog would hold it before its first save: id 0 makes saveItem insert a
    // line, while a greater id makes it change the stored one. Quantity, price and amount are
    // starting values that saveItem replaces with what its two texts say.
    TAccountItem newItem(qint32 idAccount)
    {
        return TAccountItem(0, idAccount, Money::fromInt(1), m_article, u"Tostada de tinga"_s, m("45"), m("45"),
                            QString(), false, 0, 0);
    }

    AccountMoney accountMoney(qint32 idAccount)
    {
        // Reads the stored row rather than anything held in memory, so a check through this method
        // proves what was written. The indexes below follow the column order of the SELECT.
        const TArrayOfVariant row =
            db().queryRow(u"SELECT subtotal, discountAmount, total FROM accounts WHERE id = :id"_s, {idAccount});
        return {RowValues::toMoney(row, 0), RowValues::toMoney(row, 1), RowValues::toMoney(row, 2)};
    }

    // Every line of the account as "id qty price amount note".
    QStringList lines(qint32 idAccount)
    {
        // Sorting by id gives the lines in the order they were added. An empty note leaves a blank
        // at the end, so expected texts look like "7 2 45.5 91 " with that blank. toPlainString
        // drops closing zeros, hence 45.5 for 45.50.
        QStringList out;
        const QList<TArrayOfVariant> rows =
            db().queryRows(u"SELECT id, qty, price, amount, note FROM account_items WHERE id_account = :id "
                           u"ORDER BY id"_s,
                           {idAccount});
        for (const TArrayOfVariant &row : rows)
            if (!m_baseItems.contains(RowValues::toInt(row, 0)))
                out.append(u"%1 %2 %3 %4 %5"_s.arg(RowValues::toInt(row, 0))
                               .arg(RowValues::toMoney(row, 1).toPlainString(),
                                    RowValues::toMoney(row, 2).toPlainString(),
                                    RowValues::toMoney(row, 3).toPlainString(), RowValues::toText(row, 4)));
        return out;
    }

    // An item stored through the dialog's save, as a new line of the account.
    TAccountItem storedItem(qint32 idAccount, const QString &qty, const QString &price)
    {
        // saveItem takes the item by reference and fills in its id, quantity, price and amount, so
        // the returned item matches the stored row. A failure is only logged here: the item comes
        // back with id 0, and the checks of the calling test have to notice it.
        TAccountItem item = newItem(idAccount);
        const auto error = AccountItems::saveItem(db(), m_printing, item, qty, price, false, kBy);
        if (error)
            qWarning("could not store the item: %s", qPrintable(error->message));
        return item;
    }

private slots:
    void init()
    {
        m_baseItems.clear();
        // Each run gets a fixture of its own. The tests depend on that: they add a constraint
        // under a fixed name, insert kitchen rows with fixed ids and change settings, and none of
        // them undoes it.
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_article = DemoRows::articleId(db(), u"Tostada de tinga"_s);
        QVERIFY(m_article > 0);
    }

    void cleanup()
    {
        // The errors are copied first because the messages belong to the fixture. The fixture is
        // then dropped before the check, since QVERIFY2 returns from the function when it fails. A
        // test that expects a database error has to clear the messages itself, or it fails here.
        const QStringList errors = messages().errors();
        m_fixture.reset();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

    // Quantity 2 at 45.50 on an account with discount 0.10 and subtotal 100,
    // then removed again.
    void addingAndRemovingMoveTheAccount()
    {
        const qint32 account = openAccount(m("100"), m("0.10"));
        // The expected value stands in parentheses because the preprocessor would otherwise take
        // the commas inside the braces as separators of the macro's arguments.
        QCOMPARE(accountMoney(account), (AccountMoney{m("100"), m("10"), m("90")}));

        TAccountItem item = newItem(account);
        // 2 × 45.50 is 91, so the subtotal goes from 100 to 191. The discount is worked out again
        // from the new subtotal: 19.10 instead of 10, leaving 171.90.
        QCOMPARE(why(AccountItems::saveItem(db(), m_printing, item, u"2"_s, u"45.50"_s, false, kBy)), QString());
        QVERIFY(item.id > 0);
        QCOMPARE(item.qty, m("2"));
        QCOMPARE(item.price, m("45.5"));
        QCOMPARE(item.amount, m("91"));
        QCOMPARE(lines(account), QStringList{u"%1 2 45.5 91 "_s.arg(item.id)});
        QCOMPARE(accountMoney(account), (AccountMoney{m("191"), m("19.10"), m("171.90")}));

        // Removal takes the 91 off again and brings the discount back to 10, so the account has to
        // end exactly where it started.
        QVERIFY(AccountItems::removeItem(db(), m_printing, item, kBy));
        QVERIFY(lines(account).isEmpty());
        QCOMPARE(accountMoney(account), (AccountMoney{m("100"), m("10"), m("90")}));
    }

    // Modifying moves the account by the difference from the stored amount.
    void modifyingMovesTheAccountByTheDifference()
    {
        const qint32 account = openAccount(m("100"), m("0.10"));
        TAccountItem item = storedItem(account, u"2"_s, u"45.5"_s);
        // The item now has an id, so this save changes its line. The amount goes from 91 to 150, a
        // difference of 59, and the subtotal from 191 to 250. Adding the whole new amount would
        // give 341.
        QCOMPARE(why(AccountItems::saveItem(db(), m_printing, item, u"3"_s, u"50"_s, false, kBy)), QString());
        QCOMPARE(item.amount, m("150"));
        QCOMPARE(lines(account), QStringList{u"%1 3 50 150 "_s.arg(item.id)});
        QCOMPARE(accountMoney(account), (AccountMoney{m("250"), m("25"), m("225")}));
    }

    // saveItem does not merge equal lines: two saves of new items with the same article, price and
    // empty note stay two lines. Raising an existing line is what tapArticle does, tested further
    // down.
    void sameArticleTwiceGivesTwoLines()
    {
        const qint32 account = openAccount(Money(), Money());
        const TAccountItem first = storedItem(account, u"1"_s, u"45"_s);
        const TAccountItem second = storedItem(account, u"1"_s, u"45"_s);
        QVERIFY(first.id > 0 && second.id > first.id);
        QCOMPARE(lines(account), (QStringList{u"%1 1 45 45 "_s.arg(first.id), u"%1 1 45 45 "_s.arg(second.id)}));
        QCOMPARE(accountMoney(account), (AccountMoney{m("90"), Money(), m("90")}));
    }

    // What the boxes may hold. Grouping commas are read as the locale writes
    // them, a decimal comma is no number, more than four decimals round.
    void acceptedInput_data()
    {
        QTest::addColumn<bool>("existing"); // an item of quantity 3 at 45.50
        QTest::addColumn<QString>("qtyText");
        QTest::addColumn<QString>("priceText");
        // Whether the quantity may go below the stored one. It has a meaning for existing items
        // only; a new item has nothing to be reduced from.
        QTest::addColumn<bool>("mayReduce");
        QTest::addColumn<Money>("qty");
        QTest::addColumn<Money>("price");
        QTest::addColumn<Money>("amount");
        QTest::newRow("whole") << false << u"2"_s << u"45.5"_s << false << m("2") << m("45.5") << m("91");
        QTest::newRow("fraction of a unit")
            << false << u"1.5"_s << u"45.50"_s << false << m("1.5") << m("45.5") << m("68.25");
        QTest::newRow("blanks around") << false << u" 2 "_s << u" 10 "_s << false << m("2") << m("10") << m("20");
        // A comma is accepted where it groups thousands. The text "1,5" in refusedInput_data is
        // the counterpart.
        QTest::newRow("thousands separator")
            << false << u"1,000"_s << u"2"_s << false << m("1000") << m("2") << m("2000");
        QTest::newRow("no whole part") << false << u".5"_s << u"10"_s << false << m("0.5") << m("10") << m("5");
        // The exact product is 0.11108889. Cut after four decimals it is 0.1110, while rounding
        // would give 0.1111, so this row tells the two apart.
        QTest::newRow("product truncated")
            << false << u"0.3333"_s << u"0.3333"_s << false << m("0.3333") << m("0.3333") << m("0.111");
        // Both inputs are rounded before they are multiplied: 1.00005 becomes 1.0001, 2.00004
        // becomes 2, and the product is 2.0002. Multiplying the typed values first would give
        // 2.00014 and so 2.0001.
        QTest::newRow("fifth decimal rounds")
            << false << u"1.00005"_s << u"2.00004"_s << false << m("1.0001") << m("2") << m("2.0002");
        QTest::newRow("raising without permission")
            << true << u"4"_s << u"45.5"_s << false << m("4") << m("45.5") << m("182");
        // Keeping the quantity is no reduction, and the price may fall from 45.50 to 40 without
        // the permission, because the permission covers the quantity alone.
        QTest::newRow("same quantity without permission")
            << true << u"3"_s << u"40"_s << false << m("3") << m("40") << m("120");
        QTest::newRow("reducing with permission")
            << true << u"2"_s << u"45.5"_s << true << m("2") << m("45.5") << m("91");
        // with the account's 100, the most a money column holds
        QTest::newRow("up to what is stored") << false << u"1"_s << u"99,999,999,899.9999"_s << false << m("1")
                                              << m("99999999899.9999") << m("99999999899.9999");
    }

    void acceptedInput()
    {
        QFETCH(bool, existing);
        QFETCH(QString, qtyText);
        QFETCH(QString, priceText);
        QFETCH(bool, mayReduce);
        QFETCH(Money, qty);
        QFETCH(Money, price);
        QFETCH(Money, amount);
        // No discount, so that the subtotal can be checked on its own. The 100 also counts in the
        // largest row: 100 + 99,999,999,899.9999 is exactly 99,999,999,999.9999.
        const qint32 account = openAccount(m("100"), Money());
        TAccountItem item = existing ? storedItem(account, u"3"_s, u"45.5"_s) : newItem(account);
        QCOMPARE(why(AccountItems::saveItem(db(), m_printing, item, qtyText, priceText, mayReduce, kBy)), QString());
        QCOMPARE(item.qty, qty);
        QCOMPARE(item.price, price);
        QCOMPARE(item.amount, amount);
        QCOMPARE(lines(account), QStringList{u"%1 %2 %3 %4 "_s.arg(item.id).arg(
                                     qty.toPlainString(), price.toPlainString(), amount.toPlainString())});
        // Holds for a changed item too, because its old amount comes off first: with 3 × 45.50
        // stored the subtotal is 236.50, and raising to 4 gives 236.50 − 136.50 + 182 = 282, which
        // is 100 + 182.
        QCOMPARE(accountMoney(account).subtotal, m("100") + amount);
    }

    void refusedInput_data()
    {
        QTest::addColumn<bool>("existing"); // an item of quantity 3 at 45.50
        QTest::addColumn<QString>("qtyText");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<bool>("mayReduce");
        QTest::addColumn<QString>("message");
        QTest::addColumn<AccountItems::Field>("field");
        // The rows fix the order of the checks: a quantity that cannot be used is reported before
        // a bad price, a forbidden reduction also comes before a bad price, and the size of the
        // amount is looked at once both values are valid. Field names the box the message is
        // about.
        const QString badQty = u"Cantidad no válida."_s;
        const QString badPrice = u"Precio no válido."_s;
        const QString noReduce = u"No se permite reducir la cantidad anterior."_s;
        using AccountItems::Field;
        QTest::newRow("quantity 0") << false << u"0"_s << u"45"_s << true << badQty << Field::Qty;
        QTest::newRow("empty quantity") << false << QString() << u"45"_s << true << badQty << Field::Qty;
        QTest::newRow("blank quantity") << false << u"   "_s << u"45"_s << true << badQty << Field::Qty;
        QTest::newRow("letters") << false << u"dos"_s << u"45"_s << true << badQty << Field::Qty;
        QTest::newRow("negative") << false << u"-1"_s << u"45"_s << true << badQty << Field::Qty;
        QTest::newRow("decimal comma") << false << u"1,5"_s << u"45"_s << true << badQty << Field::Qty;
        // The text is a number above zero, but at four decimals it becomes 0.0000. The check for
        // zero therefore has to look at the rounded value.
        QTest::newRow("rounds to zero") << false << u"0.00004"_s << u"45"_s << true << badQty << Field::Qty;
        QTest::newRow("bad quantity before bad price") << false << u"x"_s << u"0"_s << true << badQty << Field::Qty;
        QTest::newRow("price 0") << false << u"1"_s << u"0"_s << true << badPrice << Field::Price;
        QTest::newRow("empty price") << false << u"1"_s << QString() << true << badPrice << Field::Price;
        QTest::newRow("negative price") << false << u"1"_s << u"-45"_s << true << badPrice << Field::Price;
        QTest::newRow("price in letters") << false << u"1"_s << u"abc"_s << true << badPrice << Field::Price;
        QTest::newRow("reducing 3 to 2") << true << u"2"_s << u"45.5"_s << false << noReduce << Field::Qty;
        // Both the quantity and the price are wrong here, and the reduction is what gets reported.
        QTest::newRow("reducing before a bad price") << true << u"2"_s << u"0"_s << false << noReduce << Field::Qty;
        // The permission to reduce does not stretch to zero. Taking a line off the account goes
        // through removeItem.
        QTest::newRow("zero is no reduction") << true << u"0"_s << u"45.5"_s << true << badQty << Field::Qty;
        // Going from 3 to 4 passes the check for reductions even without permission, so the price
        // is what stops this save.
        QTest::newRow("bad price of a raised item") << true << u"4"_s << u"0"_s << false << badPrice << Field::Price;
        // The product is 810,000,000,000,000,000,000. The multiplication itself has to report that
        // it cannot hold this, before any comparison with the storable limit. Amounts that are too
        // large point to the quantity box, whichever factor caused them.
        QTest::newRow("amount beyond what money holds") << false << u"900,000,000,000"_s << u"900,000,000"_s << true
                                                        << u"Importe demasiado grande."_s << Field::Qty;
        // the program stores amounts up to 99,999,999,999.9999
        QTest::newRow("amount beyond what is stored")
            << false << u"1"_s << u"100,000,000,000"_s << true << u"Importe demasiado grande."_s << Field::Qty;
        // The amount alone would fit, but with the 100 already on the account the subtotal would
        // be 100,000,000,050. The limit therefore has to be checked on the sum as well as on the
        // line.
        QTest::newRow("the account's subtotal beyond what is stored")
            << false << u"1"_s << u"99,999,999,950"_s << true << u"Importe demasiado grande."_s << Field::Qty;
        // 3 × 33,333,333,333 is 99,999,999,999, which fits as an amount. The stored 136.50 comes
        // off the subtotal of 236.50 and the new amount goes on, giving 100,000,000,099, which
        // does not fit.
        QTest::newRow("a raised item's subtotal beyond what is stored")
            << true << u"3"_s << u"33,333,333,333"_s << true << u"Importe demasiado grande."_s << Field::Qty;
    }

    // A refusal writes nothing and leaves the item as it was.
    void refusedInput()
    {
        QFETCH(bool, existing);
        QFETCH(QString, qtyText);
        QFETCH(QString, priceText);
        QFETCH(bool, mayReduce);
        QFETCH(QString, message);
        QFETCH(AccountItems::Field, field);
        const qint32 account = openAccount(m("100"), m("0.10"));
        TAccountItem item = existing ? storedItem(account, u"3"_s, u"45.5"_s) : newItem(account);
        // A copy taken after any earlier save and before the refused one. saveItem works on the
        // caller's item, so without the copy a half-applied change to that item would go
        // unnoticed.
        const TAccountItem shown = item;
        const QStringList linesBefore = lines(account);
        const AccountMoney moneyBefore = accountMoney(account);

        const auto error = AccountItems::saveItem(db(), m_printing, item, qtyText, priceText, mayReduce, kBy);
        // Has to come before the next two lines, which dereference the error.
        QVERIFY(error);
        QCOMPARE(error->message, message);
        QCOMPARE(error->field, field);
        QCOMPARE(item.toString(), shown.toString());
        QCOMPARE(lines(account), linesBefore);
        QCOMPARE(accountMoney(account), moneyBefore);
    }

    // The item and its account's totals are one unit of work: when the
    // account cannot take the change, the item is not stored either.
    void failedAccountUpdateStoresNoItem_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new item") << false;
        QTest::newRow("modified item") << true;
    }

    void failedAccountUpdateStoresNoItem()
    {
        QFETCH(bool, existing);
        const qint32 account = openAccount(m("100"), m("0.10"));
        TAccountItem item = existing ? storedItem(account, u"1"_s, u"45.5"_s) : newItem(account);
        // The constraint makes the account update fail inside the database. It goes in after the
        // preparation, whose subtotal of 100 or 145.50 it allows. The save below needs 100 + 3 ×
        // 45.50 = 236.50 in both rows, which is above 200.
        QVERIFY(db().execSQL(u"ALTER TABLE accounts ADD CONSTRAINT ck_test_subtotal CHECK (subtotal <= 200)"_s));
        const TAccountItem shown = item;
        const QStringList linesBefore = lines(account);
        const AccountMoney moneyBefore = accountMoney(account);

        const auto error = AccountItems::saveItem(db(), m_printing, item, u"3"_s, u"45.5"_s, false, kBy);
        QVERIFY(error);
        // An empty message means that this was no refusal of the input. The database error has
        // already been reported through the messages, once, as the next line checks.
        QVERIFY(error->message.isEmpty());
        QCOMPARE(messages().errors().size(), 1);
        QCOMPARE(item.toString(), shown.toString());
        QCOMPARE(lines(account), linesBefore);
        QCOMPARE(accountMoney(account), moneyBefore);
        // The error was expected. Left in place, it would make cleanup fail the test.
        messages().clear();
    }

    // What another station changed since this one showed the account: the
    // stored rows decide, and the waiter is told what happened.
    void changedUnderneath_data()
    {
        QTest::addColumn<QString>("change"); // run by "another station" before the save (%1 account, %2 item)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedQty"); // the item's stored quantity afterwards; empty when gone
        const QString noReduce = u"No se permite reducir la cantidad anterior."_s;
        // The account is still open and only the line is gone, so the message speaks of the item.
        // The save must not bring the line back by inserting it again.
        QTest::newRow("item removed") << u"DELETE FROM account_items WHERE id = %2"_s << AccountItems::kItemGone
                                      << QString();
        QTest::newRow("account charged") << u"UPDATE accounts SET isOpen = false WHERE id = %1"_s << kAccountNotOpen
                                         << u"2"_s;
        // The items go together with their account, so both are missing here. The message is the
        // one about the account, which means the account is checked before the item.
        QTest::newRow("account cancelled") << u"DELETE FROM accounts WHERE id = %1"_s << kAccountNotOpen << QString();
        // shown at 2, raised to 5 elsewhere: 4 is a reduction of what is stored
        QTest::newRow("quantity raised elsewhere")
            << u"UPDATE account_items SET qty = 5, amount = 227.5 WHERE id = %2"_s << noReduce << u"5"_s;
    }

    // The item is shown at 2 × 45.50; the waiter raises it to 4.
    void changedUnderneath()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, storedQty);
        const qint32 account = openAccount(m("100"), Money());
        TAccountItem item = storedItem(account, u"2"_s, u"45.5"_s);
        // Prepared while the account is still open, as a waiter would have it on screen. It is
        // used further down, in the rows where the account is closed or gone.
        TAccountItem added = newItem(account);
        // replace() puts each id where its own marker stands. With arg() the first value would go
        // to the lowest marker present, so a statement that has only %2 would receive the
        // account's id instead of the item's.
        QVERIFY(
            db().execSQL(change.replace(u"%1"_s, QString::number(account)).replace(u"%2"_s, QString::number(item.id))));

        auto error = AccountItems::saveItem(db(), m_printing, item, u"4"_s, u"45.5"_s, false, kBy);
        QVERIFY(error);
        QCOMPARE(error->message, message);
        // These refusals are findings of the save itself, so nothing may be reported as a database
        // error.
        QCOMPARE(messages().errors(), QStringList());
        const TArrayOfVariant row = db().queryRow(u"SELECT qty FROM account_items WHERE id = :id"_s, {item.id});
        QCOMPARE(row.isEmpty() ? QString() : RowValues::toMoney(row, 0).toPlainString(), storedQty);
        if (message == kAccountNotOpen) {
            // nothing is added to an account that is no longer open either
            error = AccountItems::saveItem(db(), m_printing, added, u"1"_s, u"45"_s, false, kBy);
            // No box is at fault when the account is closed, hence Field::None.
            QVERIFY(error && error->message == kAccountNotOpen && error->field == AccountItems::Field::None);
            QCOMPARE(added.id, 0);
        }
    }

    // A change of an item already sent tells the kitchen just that: raised,
    // the difference waits on a line of its own for the next "Pedir";
    // lowered or removed, what was taken off is a void of the request that
    // sent it, printed at once. Changes of unsent items tell it nothing.
    void sentItemsTellTheKitchen_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("qty"); // typed in the dialog; empty: "Quitar"
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("after"); // "qty price amount note sent|unsent", by id
        QTest::addColumn<QString>("voided");    // the void's line, "qty note"; empty: none
        const QStringList none;
        // The sent line keeps its 2, and the 3 added ones get a new line with the same note.
        // Raising the sent line itself would hide the extra 3 from the next sending.
        QTest::newRow("sent, raised") << true << u"5"_s << u"10"_s
                                      << QStringList{u"2 10 20 sin sal sent"_s, u"3 10 30 sin sal unsent"_s} << QString();
        // The new price applies to both parts: 2 × 12 + 3 × 12 = 60, the same as 5 × 12 on one
        // line.
        QTest::newRow("sent, raised at a new price")
            << true << u"5"_s << u"12"_s << QStringList{u"2 12 24 sin sal sent"_s, u"3 12 36 sin sal unsent"_s}
            << QString();
        // A price is of no concern to the kitchen, so there is neither a new line nor a void.
        QTest::newRow("sent, new price only") << true << u"2"_s << u"12"_s << QStringList{u"2 12 24 sin sal sent"_s}
                                              << QString();
        // Lowering 2 to 0.5 leaves the line as sent and voids the difference of 1.5, under the
        // note of the line.
        QTest::newRow("sent, lowered") << true << u"0.5"_s << u"10"_s << QStringList{u"0.5 10 5 sin sal sent"_s}
                                       << u"1.5 sin sal"_s;
        QTest::newRow("sent, removed") << true << QString() << QString() << none << u"2 sin sal"_s;
        QTest::newRow("unsent, raised") << false << u"5"_s << u"10"_s << QStringList{u"5 10 50 sin sal unsent"_s}
                                        << QString();
        QTest::newRow("unsent, lowered") << false << u"1"_s << u"10"_s << QStringList{u"1 10 10 sin sal unsent"_s}
                                         << QString();
        QTest::newRow("unsent, removed") << false << QString() << QString() << none << QString();
    }

    void sentItemsTellTheKitchen()
    {
        QFETCH(bool, sent);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QStringList, after);
        QFETCH(QString, voided);
        const quint16 station = DemoRows::addStation(db(), u"caja"_s, u"ABC"_s);
        // The station gets one of the kitchens that m_printing was set up with, so what is sent
        // from it has a place to be printed.
        QVERIFY(db().execSQL(u"UPDATE stations SET kitchen = 'Cocina' WHERE id = :id"_s, {station}));
        // Unlike kBy this actor stands at a real station, whose id must turn up in the void
        // further down.
        const Audit::Actor by{2, station, {}};
        const qint32 account = openAccount(Money(), Money());
        TAccountItem item = storedItem(account, u"2"_s, u"10"_s);
        QVERIFY(AccountItems::setNote(db(), account, item.id, u"sin sal"_s));
        if (sent) {
            QVERIFY(SendRequests(db(), m_printing, account, 2, station));
            // Sending writes the request's id to the stored line, but the item held here was
            // filled before that. It is brought up to date because the void is later compared with
            // this id.
            item.idKitchen = db().queryValue(u"SELECT id_kitchen FROM account_items WHERE id = :id"_s, {item.id}).toInt();
        }
        // Counted after the sending, so that only what the change itself prints is measured.
        const qsizetype printed = m_printing.documents.size();

        AccountItems::Told told;
        if (qty.isEmpty())
            QVERIFY(AccountItems::removeItem(db(), m_printing, item, by, &told));
        else
            QCOMPARE(why(AccountItems::saveItem(db(), m_printing, item, qty, price, true, by, &told)), QString());

        QStringList stored;
        for (const TArrayOfVariant &row :
             db().queryRows(u"SELECT qty, price, amount, note, id_kitchen FROM account_items WHERE id_account = :a "
                            u"ORDER BY id"_s,
                            {account}))
            stored.append(u"%1 %2 %3 %4 %5"_s.arg(RowValues::toMoney(row, 0).toPlainString(),
                                                  RowValues::toMoney(row, 1).toPlainString(),
                                                  RowValues::toMoney(row, 2).toPlainString(), RowValues::toText(row, 3),
                                                  row.value(4).isNull() ? u"unsent"_s : u"sent"_s));
        QCOMPARE(stored, after);
        // a raised sent item: the dialog's item is the new line
        if (sent && qty == u"5"_s)
            QCOMPARE(item.qty, Money::fromInt(3));

        // The query goes over all voids in the database and not just those of this account. It
        // therefore relies on the demo data holding none.
        const TArrayOfVariant row = db().queryRow(
            u"SELECT k.id_voided, ki.qty, ki.note, k.isPrinted, k.id_station FROM kitchen k "
            u"JOIN kitchen_items ki ON ki.id_kitchen = k.id WHERE k.isVoid"_s);
        QCOMPARE(told.voided.has_value(), !voided.isEmpty());
        if (voided.isEmpty()) {
            QVERIFY(row.isEmpty());
            QCOMPARE(m_printing.documents.size(), printed);
            return;
        }
        // A void points back to the request that sent the dishes, so the kitchen can match the
        // two.
        QCOMPARE(row.value(0).toInt(), item.idKitchen);
        QCOMPARE(u"%1 %2"_s.arg(RowValues::toMoney(row, 1).toPlainString(), RowValues::toText(row, 2)), voided);
        QVERIFY(RowValues::toBool(row, 3));
        QCOMPARE(row.value(4).toInt(), int(station));
        QVERIFY(told.voidPrinted);
        QCOMPARE(m_printing.documents.size(), printed + 1);
        const QStringList texts = m_printing.documents.last()->allTexts();
        QVERIFY(texts.contains(u"CANCELACION"_s));
        // The part of the expected text before the first blank is the quantity, for example 1.5
        // from "1.5 sin sal".
        QVERIFY(texts.contains(voided.section(u' ', 0, 0)));
        QVERIFY(texts.contains(u"(sin sal)"_s));
    }

    void failedRemovalKeepsTheItem()
    {
        const qint32 account = openAccount(m("100"), m("0.10"));
        const TAccountItem item = storedItem(account, u"2"_s, u"45.5"_s);
        // The mirror image of the constraint in failedAccountUpdateStoresNoItem: the present 191
        // satisfies it, but without the item the subtotal would be 100 and the update is rejected.
        // The deletion of the line has to be undone with it.
        QVERIFY(db().execSQL(u"ALTER TABLE accounts ADD CONSTRAINT ck_test_subtotal CHECK (subtotal >= 150)"_s));
        const QStringList linesBefore = lines(account);

        QVERIFY(!AccountItems::removeItem(db(), m_printing, item, kBy));
        QCOMPARE(messages().errors().size(), 1);
        QCOMPARE(lines(account), linesBefore);
        QCOMPARE(accountMoney(account), (AccountMoney{m("191"), m("19.10"), m("171.90")}));
        messages().clear();
    }

    void notes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text") << u"  Sin cebolla, bien dorada "_s << u"Sin cebolla, bien dorada"_s;
        QTest::newRow("accents") << u"Jalapeños aparte"_s << u"Jalapeños aparte"_s;
        // A note cleared in this way is stored as an empty text and not as NULL, which the test
        // checks separately.
        QTest::newRow("blanks clear it") << u"    "_s << u""_s;
        QTest::newRow("empty clears it") << QString() << u""_s;
    }

    void notes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const qint32 account = openAccount(Money(), Money());
        const TAccountItem item = storedItem(account, u"1"_s, u"45"_s);
        // A second line of the same article on the same account. It shows that setNote goes by the
        // id of the line.
        const TAccountItem other = storedItem(account, u"1"_s, u"45"_s);
        // A note is set first, so that in the rows that clear it there is really something to
        // clear.
        QVERIFY(AccountItems::setNote(db(), account, item.id, u"Para llevar"_s));
        QVERIFY(AccountItems::setNote(db(), account, item.id, typed));
        const TArrayOfVariant row =
            db().queryRow(u"SELECT note, note IS NULL FROM account_items WHERE id = :id"_s, {item.id});
        QCOMPARE(RowValues::toText(row, 0), stored);
        QCOMPARE(RowValues::toBool(row, 1), false);
        QCOMPARE(db().queryValue(u"SELECT note FROM account_items WHERE id = :id"_s, {other.id}).toString(), QString());
    }

    // One tap: the last unsent line of the article at its price and without
    // a note takes the quantity; anything else gets a line of its own.
    void tapAddsOrRaises_data()
    {
        QTest::addColumn<BeforeTap>("before");
        QTest::addColumn<QString>("qtyText");
        // the lines after, "qty price note" (the earlier lines first), whether
        // a line was raised, and which line the tap went to
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<int>("tappedLine");
        using B = BeforeTap;
        QTest::newRow("first tap") << B::Nothing << QString() << QStringList{u"1 45 "_s} << false << 0;
        QTest::newRow("3 × first") << B::Nothing << u"3"_s << QStringList{u"3 45 "_s} << false << 0;
        QTest::newRow("raises the unsent line") << B::UnsentLine << QString() << QStringList{u"2 45 "_s} << true << 0;
        // The typed quantity is added to the line and does not replace it: 1 + 2.5 = 3.5.
        QTest::newRow("2.5 × raises") << B::UnsentLine << u"2.5"_s << QStringList{u"3.5 45 "_s} << true << 0;
        QTest::newRow("raises the last of two")
            << B::TwoUnsentLines << QString() << QStringList{u"1 45 "_s, u"2 45 "_s} << true << 1;
        QTest::newRow("a noted line is another dish")
            << B::NotedLine << QString() << QStringList{u"1 45 sin cebolla"_s, u"1 45 "_s} << false << 1;
        QTest::newRow("a sent line stays as sent")
            << B::SentLine << QString() << QStringList{u"1 45 "_s, u"1 45 "_s} << false << 1;
        QTest::newRow("another price") << B::OtherPrice << QString() << QStringList{u"1 50 "_s, u"1 45 "_s} << false << 1;
        QTest::newRow("another article after it")
            << B::OtherArticleLast << QString() << QStringList{u"2 45 "_s, u"1 30 "_s} << true << 0;
    }

    void tapAddsOrRaises()
    {
        QFETCH(BeforeTap, before);
        QFETCH(QString, qtyText);
        QFETCH(QStringList, after);
        QFETCH(bool, raised);
        QFETCH(int, tappedLine);
        const qint32 account = openAccount(m("100"), m("0.10"));
        // Takes the item by value and fills the gaps, so line({}) is an unsent line without a
        // note, one that a tap may raise. A row names only what sets its line apart, such as a
        // note or a price of 50.
        const auto line = [&](DemoRows::Item item) {
            item.idAccount = account;
            if (item.idArticle == 0)
                item.idArticle = m_article;
            if (item.price.isZero())
                item.price = m("45");
            return DemoRows::addItem(db(), item);
        };
        switch (before) {
        case BeforeTap::Nothing:
            break;
        case BeforeTap::UnsentLine:
            line({});
            break;
        case BeforeTap::TwoUnsentLines:
            line({});
            line({});
            break;
        case BeforeTap::NotedLine:
            line({.note = u"sin cebolla"_s});
            break;
        case BeforeTap::SentLine: {
            // The kitchen row is inserted first because the line below refers to it by this id. A
            // line with such an id counts as sent.
            QVERIFY(db().execSQL(u"INSERT INTO kitchen (id, id_account, id_user) VALUES (900, :a, 2)"_s, {account}));
            line({.idKitchen = 900});
            break;
        }
        case BeforeTap::OtherPrice:
            line({.price = m("50")});
            break;
        case BeforeTap::OtherArticleLast:
            line({});
            line({.idArticle = DemoRows::articleId(db(), u"Taco de pescado"_s), .price = m("30")});
            break;
        }
        // Taken after the earlier lines are in place, so that the later difference is due to the
        // tap alone.
        const Money subtotal = accountMoney(account).subtotal;
        const std::optional<Money> qty = AccountItems::tapQuantity(qtyText);
        QVERIFY(qty);
        const auto tapped = AccountItems::tapArticle(db(), account, m_article, *qty);
        // Checked first because std::get throws when the variant holds the refusal instead.
        QVERIFY(std::holds_alternative<AccountItems::Tapped>(tapped));
        const AccountItems::Tapped &t = std::get<AccountItems::Tapped>(tapped);
        QCOMPARE(t.raised, raised);

        QStringList shown;
        QStringList ids;
        for (const QString &l : lines(account)) {
            // Taking the id off moves the other parts down by one, so the amount is then at index
            // 2. "8 1 45 45 sin cebolla" becomes "1 45 sin cebolla". An empty note survives as an
            // empty last part and gives back the closing blank.
            QStringList parts = l.split(u' ');
            ids.append(parts.takeFirst());
            parts.removeAt(2); // the amount, checked through the account below
            shown.append(parts.join(u' '));
        }
        QCOMPARE(shown, after);
        QCOMPARE(ids.indexOf(QString::number(t.idItem)), tappedLine);
        // the account moved by what the tap added, and no more
        const Money added = *Money::multiply(*qty, m("45"));
        // For 2.5 taps on a line of 1 at 45 the account may grow by 112.50. Had the whole new
        // amount of 157.50 been added, the first 45 would count twice.
        QCOMPARE(accountMoney(account).subtotal, subtotal + added);
    }

    void tapRefused_data()
    {
        QTest::addColumn<QString>("change"); // run first, on the account ($account) or the article ($article)
        QTest::addColumn<QString>("qtyText");
        QTest::addColumn<QString>("message");
        QTest::newRow("account charged")
            << u"UPDATE accounts SET isOpen = false WHERE id = $account"_s << QString() << kAccountNotOpen;
        QTest::newRow("article unavailable") << u"UPDATE articles SET isAvailable = false WHERE id = $article"_s
                                             << QString() << u"Artículo no disponible."_s;
        QTest::newRow("article deleted") << u"UPDATE articles SET isDeleted = true WHERE id = $article"_s << QString()
                                         << u"Artículo no disponible."_s;
        // The quantity is readable as a number, but at 45.00 the amount would be
        // 4,499,999,999,955, above the 99,999,999,999.9999 that can be stored. The refusal comes
        // from tapArticle and not from tapQuantity.
        QTest::newRow("too much") << QString() << u"99999999999"_s << AccountItems::kAmountTooLarge;
    }

    void tapRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, qtyText);
        QFETCH(QString, message);
        const qint32 account = openAccount(m("100"), Money());
        if (!change.isEmpty())
            QVERIFY(db().execSQL(QString(change)
                                     .replace(u"$account"_s, QString::number(account))
                                     .replace(u"$article"_s, QString::number(m_article))));
        const auto tapped =
            AccountItems::tapArticle(db(), account, m_article, AccountItems::tapQuantity(qtyText).value());
        QVERIFY(std::holds_alternative<AccountItems::TapRefusal>(tapped));
        QCOMPARE(std::get<AccountItems::TapRefusal>(tapped).message, message);
        QVERIFY(lines(account).isEmpty());
        QCOMPARE(accountMoney(account).subtotal, m("100"));
    }

    // Modifiers chosen with a tap: checked against the groups as stored,
    // priced into the line, stored as rows of it, and only the very same
    // choices meet on one line.
    void tapWithModifiers()
    {
        const auto id = [this](const QString &sql) { return qint32(db().queryValue(sql).toInt()); };
        // With at least one and at most one choice, this group has to be answered. The next one,
        // from 0 to 2, may be left out.
        const qint32 term =
            id(u"INSERT INTO modifier_groups (description, minChoices, maxChoices) VALUES ('Término', 1, 1) "
               u"RETURNING id"_s);
        const qint32 extras =
            id(u"INSERT INTO modifier_groups (description, minChoices, maxChoices) VALUES ('Extras', 0, 2) "
               u"RETURNING id"_s);
        const auto option = [&](qint32 group, const QString &name, const QString &price) {
            return qint32(db().queryValue(u"INSERT INTO modifier_options (id_group, description, price) "
                                          u"VALUES (:g, :d, :p) RETURNING id"_s,
                                          {group, name, price.toDouble()})
                              .toInt());
        };
        const qint32 medio = option(term, u"Medio"_s, u"0"_s);
        const qint32 cocido = option(term, u"Bien cocido"_s, u"0"_s);
        const qint32 queso = option(extras, u"Extra queso"_s, u"15"_s);
        const qint32 tocino = option(extras, u"Tocino"_s, u"20.50"_s);
        const qint32 aguacate = option(extras, u"Aguacate"_s, u"15"_s);
        // Extras listed first for the article, Término still asked first: it is required
        QVERIFY(db().execSQL(u"INSERT INTO article_modifiers (id_article, id_group, sortOrder) VALUES (:a, :g, 2)"_s,
                             {m_article, term}));
        QVERIFY(db().execSQL(u"INSERT INTO article_modifiers (id_article, id_group, sortOrder) VALUES (:a, :g, 1)"_s,
                             {m_article, extras}));
        // Required groups come first whatever their sortOrder says: Término has 2 and Extras has
        // 1, yet Término leads.
        const QList<Modifiers::Group> groups = Modifiers::forArticle(db(), m_article);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.first().description, u"Término"_s);
        QCOMPARE(groups.first().rule(), u"elige 1"_s);
        QCOMPARE(groups.last().rule(), u"hasta 2"_s);

        const qint32 account = openAccount(Money(), Money());
        // Gives back either the refusal's message or the id of the line as text, so one comparison
        // covers both outcomes. An unexpected refusal then shows its message in the failed check.
        const auto tap = [&](const QList<qint32> &options) {
            const auto tapped = AccountItems::tapArticle(db(), account, m_article, Money::fromInt(1), options);
            if (const auto *refusal = std::get_if<AccountItems::TapRefusal>(&tapped))
                return refusal->message;
            return QString::number(std::get<AccountItems::Tapped>(tapped).idItem);
        };
        // refused: nothing stored
        QCOMPARE(tap({}), u"Elige Término."_s);
        QCOMPARE(tap({queso}), u"Elige Término."_s);
        QCOMPARE(tap({medio, cocido}), u"En Término se eligen hasta 1."_s);
        QCOMPARE(tap({medio, queso, tocino, aguacate}), u"En Extras se eligen hasta 2."_s);
        QCOMPARE(tap({medio, 999999}), u"Opción no disponible."_s);
        // Choosing one option twice also exceeds the limit of 1 in Término, but the message is the
        // one for an option that cannot be had. Repeated options are thus turned down before the
        // choices of a group are counted.
        QCOMPARE(tap({medio, medio}), u"Opción no disponible."_s);
        QVERIFY(lines(account).isEmpty());

        const QString first = tap({medio, queso});
        QCOMPARE(tap({queso, medio}), first); // the same choices, in another order: the same line
        // Both dishes cost 45 + 15 = 60, so the price cannot tell them apart. The choices have to
        // be compared as well, or a well-done dish would be added to a medium one.
        const QString cooked = tap({cocido, queso}); // the same price, other choices
        QVERIFY(cooked != first);
        // 45 + 0 + 15 + 20.50 = 80.50. Together with 2 × 60 and 60 this makes the subtotal of
        // 260.50 below.
        const QString richer = tap({medio, queso, tocino});
        QCOMPARE(lines(account),
                 (QStringList{first + u" 2 60 120 "_s, cooked + u" 1 60 60 "_s, richer + u" 1 80.5 80.5 "_s}));
        QCOMPARE(accountMoney(account).subtotal, m("260.5"));
        const QList<TArrayOfVariant> rows = db().queryRows(
            u"SELECT groupName || ': ' || optionName || ' ' || CAST(price AS NUMERIC(18,2)) FROM "
            u"account_item_modifiers WHERE id_accountItem = :i ORDER BY id"_s,
            {first.toInt()});
        // The line was tapped twice but still has two rows: raising a line does not store its
        // choices again. The rows follow the order of the groups, with Término first.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(0).toString(), u"Término: Medio 0.00"_s);
        QCOMPARE(rows.at(1).value(0).toString(), u"Extras: Extra queso 15.00"_s);
        // a sent line raised: the raise goes as a line of its own, with the same choices
        QVERIFY(db().execSQL(u"INSERT INTO kitchen (id, id_account, id_user) VALUES (901, :a, 2)"_s, {account}));
        QVERIFY(db().execSQL(u"UPDATE account_items SET id_kitchen = 901 WHERE id = :i"_s, {cooked.toInt()}));
        // Stands for the stored line with its id and price, but knows nothing of the kitchen
        // request just written to it. The save still has to treat the line as sent, so it must go
        // by the stored row.
        TAccountItem sent = newItem(account);
        sent.id = cooked.toInt();
        sent.price = m("60");
        AccountItems::Told told;
        QCOMPARE(why(AccountItems::saveItem(db(), m_printing, sent, u"3"_s, u"60"_s, false, kBy, &told)), QString());
        // The stored quantity is 1 and the typed one 3, so 2 are still to be sent. They wait on a
        // new line, whose id the item takes over.
        QCOMPARE(told.raised, m("2"));
        QVERIFY(sent.id != cooked.toInt());
        // Puts the line's modifierKey and the names of its options into one text, so that a single
        // comparison covers both places where choices are kept. RDB$DATABASE is Firebird's table
        // with one row, used to select plain expressions.
        const auto choicesOf = [this](qint32 item) {
            return db().queryValue(u"SELECT (SELECT modifierKey FROM account_items WHERE id = :i) || ' ' || "
                                   u"(SELECT CAST(LIST(optionName, ',') AS VARCHAR(200)) FROM (SELECT optionName FROM "
                                   u"account_item_modifiers WHERE id_accountItem = :i ORDER BY id)) FROM RDB$DATABASE"_s,
                                   {item})
                .toString();
        };
        QCOMPARE(choicesOf(sent.id), choicesOf(cooked.toInt()));
        // Compares with a written-out value too, since the comparison above would also pass if
        // both lines had lost their choices.
        QCOMPARE(choicesOf(sent.id), Modifiers::key({cocido, queso}) + u" Bien cocido,Extra queso"_s);

        // a line removed takes its choices with it
        QVERIFY(db().execSQL(u"DELETE FROM account_items WHERE id = :i"_s, {first.toInt()}));
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM account_item_modifiers WHERE id_accountItem = :i"_s,
                                 {first.toInt()})
                     .toInt(),
                 0);
    }

    // What the pad's field holds before the tap, and where one tap applies.
    void tapQuantityAndSetting()
    {
        // An untouched field means one piece. Texts that are no quantity above zero give an empty
        // result instead of falling back to 1.
        QCOMPARE(AccountItems::tapQuantity(QString()), m("1"));
        QCOMPARE(AccountItems::tapQuantity(u" 3 "_s), m("3"));
        QCOMPARE(AccountItems::tapQuantity(u"1.5"_s), m("1.5"));
        for (const QString &bad : {u"0"_s, u"-2"_s, u"x"_s, u"1,5"_s})
            QVERIFY2(!AccountItems::tapQuantity(bad), qPrintable(bad));
        // a database as created: one tap on touch stations only
        QVERIFY(AccountItems::isOneTap(db(), true));
        QVERIFY(!AccountItems::isOneTap(db(), false));
        // The setting overrides the kind of station: with 2 a single tap adds even on a station
        // without touch, and with 0 it does not even on a touch station.
        QVERIFY(db().execSQL(u"UPDATE config SET oneTapAdd = 2"_s));
        QVERIFY(AccountItems::isOneTap(db(), false));
        QVERIFY(db().execSQL(u"UPDATE config SET oneTapAdd = 0"_s));
        QVERIFY(!AccountItems::isOneTap(db(), true));
    }

    void editText_data()
    {
        QTest::addColumn<Money>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << m("1") << u"1"_s;
        QTest::newRow("one decimal") << m("1.5") << u"1.5"_s;
        QTest::newRow("price") << m("45.50") << u"45.5"_s;
        QTest::newRow("four decimals") << m("0.0001") << u"0.0001"_s;
        QTest::newRow("tens") << m("100") << u"100"_s;
        // The text goes into a box to be edited, so it carries no thousands separator, although a
        // typed one would be understood.
        QTest::newRow("no grouping") << m("1234.5") << u"1234.5"_s;
    }

    void editText()
    {
        QFETCH(Money, value);
        QFETCH(QString, text);
        QCOMPARE(AccountItems::editText(value), text);
        // The text must read back as the same value, or opening and saving an item unchanged would
        // alter it. The fallback of -1 equals none of the rows, so unreadable text shows up as a
        // failed comparison.
        QCOMPARE(AccountItems::readDecimal(text).value_or(Money::fromInt(-1)), value);
    }
};

// Supplies main(), which creates the application object and runs the slots. The include after it
// brings in the meta-object code that a Q_OBJECT class defined in a .cpp file needs, and it has to
// follow the class.
QTEST_MAIN(TestAccountItems)
#include "TestAccountItems.moc"
