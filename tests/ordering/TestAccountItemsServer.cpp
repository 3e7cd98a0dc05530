// Two stations changing the items of one account at the same time, over the
// private server: the account moves by differences in SQL, so neither change
// is lost.
#include "data/Audit.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "ordering/AccountItems.h"
#include "support/RecordingPrinting.h"
#include "support/DemoRows.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// The administrator on no particular station, as the audit trail records who acted.
const Audit::Actor kBy{1, 0, {}};

namespace QTest {
template <> char *toString(const Money &value)
{
    return qstrdup(value.toString(4).toLatin1().constData());
}
} // namespace QTest

namespace {

Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// One station: its own connection, messages and log.
struct Station
{
    Station() : db(messages, log) {}

    bool open(const QString &path)
    {
        return db.open({TestDatabase::serverHost(), QString::number(TestDatabase::serverPort()), path},
                       {u"SYSDBA"_s, TestDatabase::serverPassword()});
    }

    // What the item dialog starts from: the shown account's row is read, the
    // item is copied from the shown list (or is a new one from the menu).
    TAccountItem shownItem(qint32 idAccount, qint32 idItem, quint16 idArticle)
    {
        db.queryRow(u"SELECT subtotal, discount, discountAmount, total FROM accounts WHERE id = :id"_s, {idAccount});
        if (idItem == 0)
            return TAccountItem(0, idAccount, Money::fromInt(1), idArticle, QString(), m("45.5"), m("45.5"), QString(),
                                false, 0, 0);
        return TAccountItem::fromShownAccountRow(
            db.queryRow(u"SELECT ai.id, ai.qty, ai.id_article, a.description, ai.price, ai.amount, ai.note, "
                        u"ai.isBar, COALESCE(ai.id_kitchen, ai.id_bar, 0) FROM account_items ai LEFT JOIN articles a "
                        u"ON a.id = ai.id_article WHERE ai.id = :id"_s,
                        {idItem}),
            idAccount);
    }

    RecordingMessages messages;
    Log log;
    Database db;
};

QString why(const std::optional<AccountItems::ItemError> &error)
{
    if (!error)
        return QString();
    return error->message.isEmpty() ? u"(database)"_s : error->message;
}

} // namespace

class TestAccountItemsServer final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_path = TestDatabase::copyTemplateForServer(TestDatabase::Kind::Demo); }

    void cleanup() { QFile::remove(m_path); }

    // The account starts at subtotal 100 with discount 0.10. The first station
    // ends with 3 at 45.50 (136.50), either a new line or its line of 1 at
    // 45.50 raised; the second adds 2 at 45.50 (91): 327.50 either way.
    void interleavedChangesBothCount_data()
    {
        QTest::addColumn<bool>("firstModifies");
        QTest::newRow("two additions") << false;
        QTest::newRow("a modification and an addition") << true;
    }

    void interleavedChangesBothCount()
    {
        QFETCH(bool, firstModifies);
        Station first;
        Station second;
        QVERIFY(first.open(m_path));
        QVERIFY(second.open(m_path));

        const quint16 article = DemoRows::articleId(first.db, u"Tostada de tinga"_s);
        const qint32 account = DemoRows::openAccount(first.db, {.discount = m("0.10")});
        QVERIFY(account > 0);
        qint32 existing = 0;
        if (firstModifies) {
            TAccountItem item = first.shownItem(account, 0, article);
            QCOMPARE(why(AccountItems::saveItem(first.db, m_printing, item, u"1"_s, u"45.5"_s, false, kBy)), QString());
            existing = item.id;
        }

        // both dialogs are shown before either is accepted
        TAccountItem onFirst = first.shownItem(account, existing, article);
        TAccountItem onSecond = second.shownItem(account, 0, article);
        QCOMPARE(why(AccountItems::saveItem(first.db, m_printing, onFirst, u"3"_s, u"45.5"_s, false, kBy)), QString());
        QCOMPARE(why(AccountItems::saveItem(second.db, m_printing, onSecond, u"2"_s, u"45.5"_s, false, kBy)), QString());

        const TArrayOfVariant row = second.db.queryRow(
            u"SELECT subtotal, discountAmount, total, (SELECT COUNT(*) FROM account_items WHERE id_account = :id), "
            u"(SELECT SUM(amount) FROM account_items WHERE id_account = :id) FROM accounts WHERE id = :id"_s,
            {account});
        QCOMPARE(RowValues::toMoney(row, 0), m("227.5"));
        QCOMPARE(RowValues::toMoney(row, 1), m("22.75"));
        QCOMPARE(RowValues::toMoney(row, 2), m("204.75"));
        QCOMPARE(RowValues::toInt(row, 3), qint64(2));
        QCOMPARE(RowValues::toMoney(row, 4), m("227.5"));
        QVERIFY2(first.messages.errors().isEmpty(), qPrintable(first.messages.errors().join(u'\n')));
        QVERIFY2(second.messages.errors().isEmpty(), qPrintable(second.messages.errors().join(u'\n')));
    }

    // An item shown on both stations and removed on one: the other can neither
    // write it again nor take its amount off the account a second time.
    void itemRemovedOnAnotherStation()
    {
        Station first;
        Station second;
        QVERIFY(first.open(m_path));
        QVERIFY(second.open(m_path));
        const quint16 article = DemoRows::articleId(first.db, u"Tostada de tinga"_s);
        const qint32 account = DemoRows::openAccount(first.db, {.discount = m("0.10")});
        TAccountItem added = first.shownItem(account, 0, article);
        QCOMPARE(why(AccountItems::saveItem(first.db, m_printing, added, u"1"_s, u"45.5"_s, false, kBy)), QString());

        TAccountItem onFirst = first.shownItem(account, added.id, article);
        const TAccountItem onSecond = second.shownItem(account, added.id, article);
        QVERIFY(AccountItems::removeItem(second.db, m_printing, onSecond, kBy));

        const TAccountItem shown = onFirst;
        QCOMPARE(why(AccountItems::saveItem(first.db, m_printing, onFirst, u"3"_s, u"45.5"_s, false, kBy)),
                 u"El artículo ya no está en la cuenta."_s);
        QCOMPARE(onFirst.toString(), shown.toString());
        QVERIFY(AccountItems::removeItem(first.db, m_printing, onFirst, kBy));

        const TArrayOfVariant row = second.db.queryRow(
            u"SELECT subtotal, discountAmount, total, (SELECT COUNT(*) FROM account_items WHERE id_account = :id) "
            u"FROM accounts WHERE id = :id"_s,
            {account});
        QCOMPARE(RowValues::toMoney(row, 0), Money());
        QCOMPARE(RowValues::toMoney(row, 1), Money());
        QCOMPARE(RowValues::toMoney(row, 2), Money());
        QCOMPARE(RowValues::toInt(row, 3), qint64(0));
        QVERIFY2(first.messages.errors().isEmpty(), qPrintable(first.messages.errors().join(u'\n')));
        QVERIFY2(second.messages.errors().isEmpty(), qPrintable(second.messages.errors().join(u'\n')));
    }

private:
    RecordingPrinting m_printing{{u"Cocina"_s, u"Barra"_s}};
    QString m_path;
};

QTEST_MAIN(TestAccountItemsServer)
#include "TestAccountItemsServer.moc"
