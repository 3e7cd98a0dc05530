/*
 * Checks two things about the record types: the exact text their toString functions produce, and
 * how the static from...Row functions turn a database row into a record. A row is a plain list of
 * variants read by position, so the order of values in each test list is the column order the
 * matching function expects. The tests also fix what happens to nulls, to fields a row does not
 * carry, and to doubles that become Money.
 */
#include "data/MasterRecords.h"
#include "data/Records.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes a QString, unlike a Latin-1 helper, but has the same rule: value() throws if the text is
// not a valid amount.
Money m(const QString &text)
{
    return Money::parse(text).value();
}

// The space inside these day-period marks is a no-break space, U+00A0. An ordinary space looks the
// same on screen but makes the comparisons fail.
const QString am = u"a.\u00a0m."_s;
const QString pm = u"p.\u00a0m."_s;

// An afternoon time with seconds, so the text must show both the change to a 12-hour clock and,
// for accounts, the loss of the seconds: 14:30:15 becomes 02:30.
const QDateTime opened(QDate(2024, 3, 5), QTime(14, 30, 15));
const QDateTime closed(QDate(2024, 3, 5), QTime(16, 5, 0));

} // namespace

// textForms is driven by rows holding both the produced and the expected text; the other tests
// build records from rows or set fields and compare them one by one.
class TestRecords final : public QObject
{
    Q_OBJECT

private slots:
    void textForms_data();
    void textForms();
    void moneyKeepsFourPlaces();
    void accountItemsFromRows();
    void accountsFromRows();
    void requestsFromRows();
    void paysFromRows();
    void userFromLoginRow();
    void userFromEditorRow();
    void permissions_data();
    void permissions();
    void tablesFromRows();
    void wayPayFromRow();
};

void TestRecords::textForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The amount 3.125 lies exactly on a half and must print as 3.13. isBar is true here but has
    // no place in the expected text.
    const TAccountItem item(7, 3, m(u"0.25"_s), 12, u"Café americano"_s, m(u"12.5"_s), m(u"3.125"_s), u"sin azúcar"_s,
                            true, 0, 1234);
    QTest::newRow("TAccountItem")
        << item.toString()
        << uR"(TAccountItem: {"id": 7, "idAccount": 3, "qty": 0.25, "idArticle": 12, "article": "Café americano", )"
           uR"("price": 12.50, "amount": 3.13, "note": "sin azúcar", "idKitchen": 0, "idBar": 1234})"_s;
    // The short constructor leaves the ids at 0 and the note empty, and the text still lists them
    // all.
    QTest::newRow("TAccountItem, short")
        << TAccountItem(m(u"2"_s), u"Agua"_s, m(u"15"_s), m(u"30"_s)).toString()
        << uR"(TAccountItem: {"id": 0, "idAccount": 0, "qty": 2.00, "idArticle": 0, "article": "Agua", )"
           uR"("price": 15.00, "amount": 30.00, "note": "", "idKitchen": 0, "idBar": 0})"_s;
    QTest::newRow("TAccountLite") << TAccountLite(0, u"cliente 1"_s).toString()
                                  << uR"(TAccountLite: {"id": 0, "aliasName": "cliente 1"})"_s;

    // The figures agree with each other: 1234.5 x 0.15 = 185.175, and 1234.5 - 185.175 = 1049.325.
    // Both end on a half at two places, so they print as 185.18 and 1049.33. The empty braces
    // leave the closing date null.
    const TAccount open(41, 3, u"Mesa 3"_s, 1, u"Publico"_s, u"Comedor"_s, u"cliente 2"_s, 4, opened, {}, true,
                        m(u"1234.5"_s), m(u"0.15"_s), m(u"185.175"_s), m(u"1049.325"_s), m(u"0"_s), m(u"0"_s), u"ana"_s,
                        u""_s);
    // The layout is matched to the character: dates stand without quotes, there is no space after
    // "change":, and booleans are capitalised. A null closing date prints as 30/12/1899 at 12:00
    // a. m., which is midnight on the 12-hour clock.
    QTest::newRow("TAccount, open")
        << open.toString()
        << uR"(TAccount: {"id": 41, "idTable": 3, "table": "Mesa 3", "idClient": 1, "client": "Publico", )"
           uR"("service": "Comedor", "aliasName": "cliente 2", "persons": 4, "dateOpen": 05/03/2024 02:30 )"_s +
               pm + uR"(, "dateClose": 30/12/1899 12:00 )" + am +
               uR"(, "isOpen": True, "subtotal": 1234.50, "discount": 0.15, "discountAmount": 185.18, )"
               uR"("total": 1049.33, "totalWaysPay": 0.00, "change":0.00, "user": "ana", "userCashed": ""})";
    // A charged account fills both dates and both users: 500 paid on a total of 230 leaves 270
    // change, and 16:05 prints as 04:05.
    const TAccount charged(42, 5, u"Barra"_s, 7, u"Luis"_s, u""_s, u"cliente 1"_s, 1, opened, closed, false,
                           m(u"230"_s), m(u"0"_s), m(u"0"_s), m(u"230"_s), m(u"500"_s), m(u"270"_s), u"ana"_s,
                           u"beto"_s);
    QTest::newRow("TAccount, charged")
        << charged.toString()
        << uR"(TAccount: {"id": 42, "idTable": 5, "table": "Barra", "idClient": 7, "client": "Luis", )"
           uR"("service": "", "aliasName": "cliente 1", "persons": 1, "dateOpen": 05/03/2024 02:30 )"_s +
               pm + uR"(, "dateClose": 05/03/2024 04:05 )" + pm +
               uR"(, "isOpen": False, "subtotal": 230.00, "discount": 0.00, "discountAmount": 0.00, )"
               uR"("total": 230.00, "totalWaysPay": 500.00, "change":270.00, "user": "ana", "userCashed": "beto"})";
    QTest::newRow("TAccount(A)") << TAccount(41, u"cliente 2"_s).toStringA()
                                 << uR"(TAccount(A): {"id": 41, "aliasName": "cliente 2"})"_s;
    // Uses the constructor without table, closing date or payments. Its text names the user
    // "userName", whereas toString() writes "user".
    const TAccount shown(41, 1, u"Comedor"_s, u"cliente 2"_s, 4, opened, u"ana"_s, m(u"100"_s), m(u"0.1"_s), m(u"10"_s),
                         m(u"90"_s));
    QTest::newRow("TAccount(B)")
        << shown.toStringB()
        << uR"(TAccount(B): {"id": 41, "idClient": 1, "service": "Comedor", "aliasName": "cliente 2", )"
           uR"("persons": 4, "dateOpen": 05/03/2024 02:30 )"_s +
               pm +
               uR"(, "userName": "ana", "subtotal": 100.00, "discount": 0.10, "discountAmount": 10.00, )"
               uR"("total": 90.00})";

    QTest::newRow("TPay") << TPay(2, 42, 1, u"Efectivo"_s, m(u"12.5"_s), true).toString()
                          << uR"(TPay: {"id": 2, "idAccount": 42, "idWayPay": 1, "description": "Efectivo", )"
                             uR"("amount": 12.50, "isReturnChange": True})"_s;
    // Without an explicit flag, isReturnChange is false and the three ids are 0.
    QTest::newRow("TPay, short") << TPay(u"Tarjeta"_s, m(u"0.25"_s)).toString()
                                 << uR"(TPay: {"id": 0, "idAccount": 0, "idWayPay": 0, "description": "Tarjeta", )"
                                    uR"("amount": 0.25, "isReturnChange": False})"_s;
    // Here the date is quoted and keeps its seconds, unlike in TAccount. The id 70000 is above
    // 65535, so a 16-bit field would not hold it.
    const TRequest request(70000, 42, QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)), u"Mesa 3"_s, 4, u"Comedor"_s,
                           u"ana"_s, u"Caja 1"_s, false);
    QTest::newRow("TRequest") << request.toString()
                              << uR"(TRequest: {"id": 70000, "idAccount": 42, "dateCreated": "05/03/2024 09:05:07 )"_s +
                                     am +
                                     uR"(", "tableName": "Mesa 3", "persons": 4, "service": "Comedor", )"
                                     uR"("userName": "ana", "stationName": "Caja 1", "isCanceled": False})";
    QTest::newRow("TRequestItem") << TRequestItem(m(u"1.5"_s), u"Tacos"_s, u"sin cebolla"_s).toString()
                                  << uR"(TRequestItem: {"qty": 1.50, "article": "Tacos", "note": "sin cebolla"})"_s;

    // The flags alternate between true and false so that swapping two neighbouring constructor
    // arguments changes the text.
    const TUser user(5, u"ana"_s, u"Ana López"_s, u"555 1234"_s, true, false, true, false, true, true, u""_s);
    QTest::newRow("TUser")
        << user.toString()
        << uR"(TUser: {"id": 5, "username": "ana", "namefull": "Ana López", "phone": "555 1234", "isAdmin": True, )"
           uR"("isEditPriceArticleOfAccount": False, "isDelArticleOfAccount": True, "isCancelAccounts": False, )"
           uR"("isCashier": True, "isAuthorized": True, "pass": ""})"_s;
    // The same TUser type gives this shorter form, with its own label and the key "userName" where
    // the long form has "username".
    QTest::newRow("TUserLite") << TUser(5, u"ana"_s).toShortString() << uR"(TUserLite: {"id": 5, "userName": "ana"})"_s;

    // The constructor takes the three flags before the coordinates, while the text puts x and y
    // between isFree and isAvailable. The negative y checks that the sign is kept.
    const TTable table(3, u"Mesa 3"_s, false, true, false, 120, -4, 5, u"ana"_s);
    QTest::newRow("TTable")
        << table.toString()
        << uR"(TTable: {"id": 3, "description": "Mesa 3", "isFree": False, "x": 120, "y": -4, )"
           uR"("isAvailable": True, "isDeleted": False, "idUserAsigned": 5, "userAsigned": "ana"})"_s;
    // 65535 is the largest value a quint16 id can hold.
    QTest::newRow("TTable, short") << TTable(65535, u"Terraza"_s, false, 0).toShortString()
                                   << uR"(TTable: {"id": 65535, "description": "Terraza", "isAvailable": False, )"
                                      uR"("idUserAsigned": 0})"_s;
    // The label is WayPay without the T of the type name, and the description is printed without
    // quotes.
    QTest::newRow("WayPay") << TWayPay(1, u"Efectivo"_s, true, false).toString()
                            << uR"(WayPay: {"id": 1, "description": Efectivo, "isReturnChange": True, )"
                               uR"("isDeleted": False})"_s;
}

void TestRecords::textForms()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Whole strings are compared, so any change of spacing, key order or punctuation in a record's
    // text breaks its row.
    QCOMPARE(text, expected);
}

void TestRecords::moneyKeepsFourPlaces()
{
    // The fields must keep all four decimals even though the text shows two: 0.3333 stays 3333
    // units and prints as 0.33, and 12.3456 prints as 12.35.
    const TAccountItem item(m(u"0.3333"_s), u"Pastel"_s, m(u"12.3456"_s), m(u"4.1148"_s));
    QCOMPARE(item.qty.units(), 3333);
    QCOMPARE(item.price.units(), 123456);
    QVERIFY(item.toString().contains(u"\"qty\": 0.33, "_s));
    QVERIFY(item.toString().contains(u"\"price\": 12.35, "_s));
}

void TestRecords::accountItemsFromRows()
{
    // The shown account: one column holds whichever request the item went to.
    const TArrayOfVariant shown{9, 1.5, 12, u"Café"_s, 35.1, 52.65, QVariant(), true, 1234};
    // The row carries no account id, so the caller passes it as a second argument.
    const TAccountItem item = TAccountItem::fromShownAccountRow(shown, 41);
    QCOMPARE(item.id, 9);
    QCOMPARE(item.idAccount, 41);
    QCOMPARE(item.qty, m(u"1.5"_s));
    QCOMPARE(item.idArticle, quint16(12));
    QCOMPARE(item.article, u"Café"_s);
    QCOMPARE(item.price, m(u"35.1"_s));
    QCOMPARE(item.amount, m(u"52.65"_s));
    // A null note reads as an empty string.
    QCOMPARE(item.note, QString());
    QVERIFY(item.isBar);
    // The single request column, 1234, is copied to both idKitchen and idBar, so isBar is what
    // tells which of the two it belongs to.
    QCOMPARE(item.idKitchen, 1234);
    QCOMPARE(item.idBar, 1234);

    // An article deleted since: the description comes back null.
    const TArrayOfVariant split{10, 2.0, 13, QVariant(), 20.0, 40.0, u"tibio"_s, false, 7, 0};
    // This row has separate last columns for the two requests, so 7 and 0 go to different fields
    // instead of being duplicated.
    const TAccountItem moved = TAccountItem::fromSplitRow(split, 43);
    QCOMPARE(moved.idAccount, 43);
    QCOMPARE(moved.article, QString());
    QCOMPARE(moved.note, u"tibio"_s);
    QCOMPARE(moved.idKitchen, 7);
    QCOMPARE(moved.idBar, 0);

    // A lite row holds just quantity, description, price and amount; the id it does not carry
    // stays 0.
    const TAccountItem lite = TAccountItem::fromLiteRow({0.25, u"Pan"_s, 8.0, 2.0});
    QCOMPARE(lite.qty, m(u"0.25"_s));
    QCOMPARE(lite.article, u"Pan"_s);
    QCOMPARE(lite.amount, m(u"2"_s));
    QCOMPARE(lite.id, 0);
}

void TestRecords::accountsFromRows()
{
    // Two columns are enough here, and toStringA() is the text form that prints just those two.
    const TAccount alias = TAccount::fromAliasRow({41, u"cliente 2"_s});
    QCOMPARE(alias.id, 41);
    QCOMPARE(alias.aliasName, u"cliente 2"_s);
    QVERIFY(alias.toStringA().contains(u"\"id\": 41"_s));

    // The subtotal arrives as the double 0.1 + 0.2, slightly more than 0.3, and must become
    // exactly 0.3. The other figures follow from it: 0.3 x 0.15 = 0.045, leaving 0.255.
    const TArrayOfVariant shownRow{41,       1,         u"Comedor"_s, u"cliente 2"_s, 4,    opened,
                                   u"ana"_s, 0.1 + 0.2, 0.15,         0.045,          0.255};
    const TAccount shown = TAccount::fromShownAccountRow(shownRow);
    QCOMPARE(shown.idClient, quint16(1));
    QCOMPARE(shown.service, u"Comedor"_s);
    QCOMPARE(shown.aliasName, u"cliente 2"_s);
    QCOMPARE(shown.persons, quint8(4));
    QCOMPARE(shown.dateOpen, opened);
    QCOMPARE(shown.user, u"ana"_s);
    QCOMPARE(shown.subtotal, m(u"0.3"_s));
    QCOMPARE(shown.discount, m(u"0.15"_s));
    QCOMPARE(shown.total, m(u"0.255"_s));

    // The history delivers the zero date for an account still open.
    const TArrayOfVariant historyRow{41,
                                     3,
                                     u"Mesa 3"_s,
                                     1,
                                     u"Publico"_s,
                                     u"Comedor"_s,
                                     u"cliente 2"_s,
                                     4,
                                     opened,
                                     QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                                     true,
                                     100.0,
                                     0.0,
                                     0.0,
                                     100.0,
                                     0.0,
                                     0.0,
                                     u"ana"_s,
                                     u""_s};
    const TAccount open = TAccount::fromHistoryRow(historyRow);
    QCOMPARE(open.idTable, quint16(3));
    QCOMPARE(open.table, u"Mesa 3"_s);
    QCOMPARE(open.client, u"Publico"_s);
    QVERIFY(open.isOpen);
    // The zero date is turned into a null QDateTime on reading, so code can test isNull().
    // toString() then writes the zero date back, as the next check shows.
    QVERIFY(open.dateClose.isNull());
    QVERIFY(open.toString().contains(u"\"dateClose\": 30/12/1899 12:00 "_s + am + u", "));

    // Starts from the open account and overwrites by column index: 9 closing date, 10 open flag,
    // 15 amount paid, 16 change, 18 the user who charged. Inserting a column in historyRow would
    // shift these.
    TArrayOfVariant chargedRow = historyRow;
    chargedRow[9] = closed;
    chargedRow[10] = false;
    chargedRow[15] = 500.0;
    // Change for a total of 100 paid with 500.
    chargedRow[16] = 400.0;
    chargedRow[18] = u"beto"_s;
    const TAccount charged = TAccount::fromHistoryRow(chargedRow);
    QCOMPARE(charged.dateClose, closed);
    QCOMPARE(charged.totalWaysPay, m(u"500"_s));
    QCOMPARE(charged.change, m(u"400"_s));
    QCOMPARE(charged.userCashed, u"beto"_s);
    QVERIFY(charged.toString().contains(u"\"totalWaysPay\": 500.00, \"change\":400.00, "_s));
}

void TestRecords::requestsFromRows()
{
    const QDateTime created(QDate(2024, 3, 5), QTime(21, 0, 30));
    // The history row has the station in column 7 and the cancelled flag in column 8.
    const TRequest history =
        TRequest::fromHistoryRow({70000, 42, created, u"Mesa 3"_s, 4, u"Comedor"_s, u"ana"_s, u""_s, true});
    QCOMPARE(history.id, 70000);
    QCOMPARE(history.dateCreated, created);
    QCOMPARE(history.stationName, QString());
    QVERIFY(history.isCanceled);

    // An account deleted since: its columns come back null.
    const TRequest ticket =
        TRequest::fromTicketRow({8, 42, created, QVariant(), QVariant(), QVariant(), u"ana"_s, false});
    QCOMPARE(ticket.id, 8);
    QCOMPARE(ticket.tableName, QString());
    // A null number of persons reads as 0, just as null texts read as empty.
    QCOMPARE(ticket.persons, quint8(0));
    QCOMPARE(ticket.userName, u"ana"_s);
    QCOMPARE(ticket.stationName, QString());
    QVERIFY(!ticket.isCanceled);

    // The third column is the note; null gives an empty text here too.
    const TRequestItem line = TRequestItem::fromRow({0.5, u"Sopa"_s, QVariant()});
    QCOMPARE(line.qty, m(u"0.5"_s));
    QCOMPARE(line.article, u"Sopa"_s);
    QCOMPARE(line.note, QString());
}

void TestRecords::paysFromRows()
{
    const TPay pay = TPay::fromLiteRow({u"Efectivo"_s, 12.345649999});
    QCOMPARE(pay.description, u"Efectivo"_s);
    // The double is rounded to the nearest unit: 123456.49999 gives 123456, the same result
    // fromDouble() must give.
    QCOMPARE(pay.amount.units(), 123456);
}

void TestRecords::userFromLoginRow()
{
    // The login row brings only the id and the name, so every permission flag has to start as
    // false and be granted later.
    const TUser user = TUser::fromLoginRow({5, u"ana"_s});
    QCOMPARE(user.toShortString(), uR"(TUserLite: {"id": 5, "userName": "ana"})"_s);
    QVERIFY(!user.isAdmin && !user.isEditPriceArticleOfAccount && !user.isDelArticleOfAccount);
    QVERIFY(!user.isCancelAccounts && !user.isCashier && !user.isAuthorized);
    QCOMPARE(user.namefull, QString());
    QCOMPARE(user.pass, QString());
}

void TestRecords::userFromEditorRow()
{
    TUser user = TUser::fromEditorRow({5, u"ana"_s, u"Ana López"_s, QVariant(), true});
    QCOMPARE(user.namefull, u"Ana López"_s);
    QCOMPARE(user.phone, QString());
    QVERIFY(user.isAuthorized);
    // isAuthorized comes from the row's last column and is not one of the five permission flags,
    // which stay denied because the row does not contain them.
    QCOMPARE(user.permissions(), u"00000"_s);
}

void TestRecords::permissions_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("granted");

    QTest::newRow("all") << u"11111"_s << u"11111"_s;
    QTest::newRow("cashier only") << u"00001"_s << u"00001"_s;
    QTest::newRow("admin and remove") << u"10100"_s << u"10100"_s;
    // The two characters present fill the first two flags and the missing three are denied.
    QTest::newRow("short string") << u"11"_s << u"11000"_s;
    QTest::newRow("empty") << QString() << u"00000"_s;
    QTest::newRow("extra characters ignored") << u"0000011"_s << u"00000"_s;
    // Only the character 1 grants: x and T deny their own positions, so x1T01 becomes 01001.
    QTest::newRow("only 1 grants") << u"x1T01"_s << u"01001"_s;
}

void TestRecords::permissions()
{
    QFETCH(QString, flags);
    QFETCH(QString, granted);
    // All flags start as true, so a row that denies something passes only if setPermissions()
    // clears old grants as well as setting new ones.
    TUser user(5, u"ana"_s, {}, {}, true, true, true, true, true, true, {});
    user.setPermissions(flags);
    QCOMPARE(user.permissions(), granted);
    // The round trip alone would not notice two flags swapped in both directions, so the first and
    // last positions are also tied to their named fields.
    QCOMPARE(user.isAdmin, granted.at(0) == u'1');
    QCOMPARE(user.isCashier, granted.at(4) == u'1');
}

void TestRecords::tablesFromRows()
{
    // The floor plan query turns a missing user into 0 and ''; a null is read the same.
    for (const TArrayOfVariant &row : {TArrayOfVariant{3, u"Mesa 3"_s, true, 10, 20, 0, u""_s},
                                       TArrayOfVariant{3, u"Mesa 3"_s, true, 10, 20, QVariant(), QVariant()}}) {
        // The columns are id, description, free flag, x, y, user id and user name. Both versions
        // of the row must give the same table.
        const TTable table = TTable::fromFloorRow(row);
        QCOMPARE(table.idUserAsigned, quint16(0));
        QCOMPARE(table.userAsigned, QString());
        QVERIFY(table.isFree);
        // The floor row has no columns for availability or deletion, so these values are supplied
        // by fromFloorRow itself.
        QVERIFY(table.isAvailable);
        QVERIFY(!table.isDeleted);
        QCOMPARE(table.x, 10);
        QCOMPARE(table.y, 20);
        QVERIFY(table.toString().endsWith(u"\"idUserAsigned\": 0, \"userAsigned\": \"\"}"_s));
    }

    // In this row the third column is isAvailable, whereas the floor row has isFree there. isFree
    // is not delivered and stays false, and the user name stays empty although an id is present.
    const TTable edited = TTable::fromEditorRow({65535, u"Terraza"_s, false, 5});
    QCOMPARE(edited.id, quint16(65535));
    QVERIFY(!edited.isAvailable);
    QCOMPARE(edited.idUserAsigned, quint16(5));
    QVERIFY(!edited.isFree);
    QCOMPARE(edited.userAsigned, QString());
}

void TestRecords::wayPayFromRow()
{
    // The row holds id, description and the change flag; isDeleted is not among them and must come
    // out false.
    const TWayPay way = TWayPay::fromRow({2, u"Tarjeta"_s, false});
    QCOMPARE(way.id, quint16(2));
    QCOMPARE(way.description, u"Tarjeta"_s);
    QVERIFY(!way.isReturnChange);
    QVERIFY(!way.isDeleted);
}

// Runs the slots without a GUI application, which is enough because the records need only core
// types such as QVariant and QDateTime.
QTEST_GUILESS_MAIN(TestRecords)
#include "TestRecords.moc"
