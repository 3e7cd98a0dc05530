// What the open account shows: the cells of its items, its discount, and the
// buttons each user sees.
#include "ordering/AccountView.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Calls the AccountView functions directly, with no window and no database, and compares what they
// return with literal text. The cell and button checks are data driven: a slot ending in _data
// declares typed columns and rows, and Qt Test runs the slot of the same name once for each row.
// Column names and types must match between the two, since QFETCH looks a value up by both.
class TestAccountView : public QObject
{
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("isBar");
        QTest::addColumn<int>("request");
        QTest::addColumn<QStringList>("expected");
        // The cells run quantity, article, price, amount, whether there is a note, and the
        // request. Here 2 x 45.5 gives 91.00; price and amount get two decimals while the quantity
        // keeps its own digits, and request 0 leaves the last cell empty.
        QTest::newRow("unsent") << u"2"_s << u"45.5"_s << QString() << false << 0
                                << QStringList{u"2"_s, u"Taco"_s, u"45.50"_s, u"91.00"_s, u"False"_s, QString()};
        QTest::newRow("kitchen request 7")
            << u"1.5"_s << u"1200"_s << u"sin cebolla"_s << false << 7
            << QStringList{u"1.5"_s, u"Taco"_s, u"1,200.00"_s, u"1,800.00"_s, u"True"_s, u"C-7"_s};
        // Both ids hold 1234, so isBar alone picks the B prefix over C, and the number is grouped
        // by thousands.
        QTest::newRow("bar request 1234")
            << u"3"_s << u"0.25"_s << QString() << true << 1234
            << QStringList{u"3"_s, u"Taco"_s, u"0.25"_s, u"0.75"_s, u"False"_s, u"B-1,234"_s};
    }

    void cells()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, note);
        QFETCH(bool, isBar);
        QFETCH(int, request);
        QFETCH(QStringList, expected);
        TAccountItem item;
        // The parse result is dereferenced at once, so each row must hold text that Money accepts.
        item.qty = *Money::parse(qty);
        item.price = *Money::parse(price);
        item.amount = item.qty * item.price;
        item.article = u"Taco"_s;
        item.note = note;
        item.isBar = isBar;
        // a loaded item carries its request in both ids
        item.idKitchen = item.idBar = request;
        QCOMPARE(AccountView::cells(item), expected);
    }

    void discountText()
    {
        // A discount is a fraction of one, so 0.15 reads as 15%, and a default Money counts as
        // zero.
        QCOMPARE(AccountView::discountText(*Money::parse(u"0.15")), u"15%"_s);
        QCOMPARE(AccountView::discountText(Money()), u"0%"_s);
        QCOMPARE(AccountView::discountText(Money::fromInt(1)), u"100%"_s);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<bool>("showCancel");
        QTest::addColumn<bool>("showEdit");
        QTest::addColumn<bool>("showRemove");
        QTest::addColumn<bool>("hasItems");
        // cancel, request/divide/print/note, charge, edit, remove
        QTest::addColumn<QString>("expected");
        // Without items only cancelling is offered, whatever the user's rights; the last row shows
        // the same for an administrator with all settings on.
        QTest::newRow("empty account, nobody") << u"00000"_s << false << false << false << false << u"10000"_s;
        QTest::newRow("items, nobody") << u"00000"_s << false << false << false << true << u"01000"_s;
        QTest::newRow("items, cashier") << u"00001"_s << false << false << false << true << u"01100"_s;
        QTest::newRow("items, canceller") << u"00010"_s << false << false << false << true << u"11000"_s;
        QTest::newRow("items, remover") << u"00100"_s << false << false << false << true << u"01001"_s;
        QTest::newRow("items, administrator") << u"10000"_s << false << false << false << true << u"11111"_s;
        // The settings open cancel, edit and remove to everybody, but none of them covers
        // charging, so the third digit stays 0.
        QTest::newRow("items, settings for all") << u"00000"_s << true << true << true << true << u"11011"_s;
        QTest::newRow("empty account, administrator") << u"10000"_s << true << true << true << false << u"10000"_s;
    }

    void buttons()
    {
        QFETCH(QString, permissions);
        QFETCH(bool, showCancel);
        QFETCH(bool, showEdit);
        QFETCH(bool, showRemove);
        QFETCH(bool, hasItems);
        QFETCH(QString, expected);
        const AccountView::Buttons b = AccountView::visibleButtons(Permissions::fromFlags(permissions),
                                                                   {showCancel, showEdit, showRemove}, hasItems);
        // These four buttons share one digit below, built from request alone, so their agreement
        // has to be checked first.
        QVERIFY(b.request == b.divide && b.divide == b.print && b.print == b.note);
        const QString actual = QString(b.cancelAccount ? u'1' : u'0') + (b.request ? u'1' : u'0') +
                               (b.charge ? u'1' : u'0') + (b.editQty ? u'1' : u'0') + (b.delItem ? u'1' : u'0');
        QCOMPARE(actual, expected);
    }
};

// The functions need no widgets, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestAccountView)
#include "TestAccountView.moc"
