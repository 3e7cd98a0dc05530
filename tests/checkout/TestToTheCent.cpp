// Money to the cent from the charge to the close: accounts whose total has
// fractions of a cent (33.33 less 15 % is 28.3305, 275.50 less 15 % is
// 234.175) and a table of discounts, each charged as a cashier does it, then
// its ticket, the day's close and its CSV read back, every figure a person
// sees agreeing with what was paid and given back.
#include "checkout/CashClose.h"
#include "checkout/Charge.h"
#include "checkout/CloseReport.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Log.h"
#include "data/RowValues.h"
#include "printing/AccountTicket.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const TWayPay kCash(1, u"Efectivo"_s, true, false);
const TWayPay kCard(2, u"Tarjeta de crédito"_s, false, false);

Money money(const QString &text)
{
    return *Money::parse(text);
}

} // namespace

class TestToTheCent : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    quint16 m_station = 0;

    Database &db() { return m_fixture->db(); }

    Money stored(const QString &column, qint32 id)
    {
        return RowValues::toMoney(db().queryValue(u"SELECT "_s + column + u" FROM accounts WHERE id = :id"_s, {id}));
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_station = DemoRows::addStation(db(), u"Caja 1"_s, u"T1"_s);
    }
    void cleanup() { m_fixture.reset(); }

    // "amount" in cash, "amount!" by card; "+tip" after either.
    void chargedAsShown_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total"); // as stored, four places
        QTest::addColumn<QString>("due");   // as the customer is asked
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("change");

        QTest::newRow("28.3305 by card, exactly what was shown")
            << u"33.33"_s << u"0.15"_s << u"28.3305"_s << u"28.33"_s << QStringList{u"28.33!"_s} << u"0"_s;
        QTest::newRow("28.3305 on two cards")
            << u"33.33"_s << u"0.15"_s << u"28.3305"_s << u"28.33"_s << QStringList{u"14.17!"_s, u"14.16!"_s} << u"0"_s;
        QTest::newRow("234.175 paid 300 in cash")
            << u"275.50"_s << u"0.15"_s << u"234.175"_s << u"234.18"_s << QStringList{u"300"_s} << u"65.82"_s;
        QTest::newRow("no discount") << u"99.99"_s << u"0"_s << u"99.99"_s << u"99.99"_s << QStringList{u"100"_s}
                                     << u"0.01"_s;
        QTest::newRow("10 %") << u"33.35"_s << u"0.1"_s << u"30.015"_s << u"30.02"_s
                              << QStringList{u"20!"_s, u"10.02!"_s} << u"0"_s;
        QTest::newRow("12.5 %") << u"10.01"_s << u"0.125"_s << u"8.7588"_s << u"8.76"_s << QStringList{u"10"_s}
                                << u"1.24"_s;
        QTest::newRow("33 %, a tip by card on top")
            << u"45.55"_s << u"0.33"_s << u"30.5185"_s << u"30.52"_s << QStringList{u"30.52!+4.58"_s} << u"0"_s;
        QTest::newRow("15 %, cash and a tip in cash")
            << u"33.33"_s << u"0.15"_s << u"28.3305"_s << u"28.33"_s << QStringList{u"10!"_s, u"50+5"_s} << u"31.67"_s;
    }

    void chargedAsShown()
    {
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, total);
        QFETCH(QString, due);
        QFETCH(QStringList, lines);
        QFETCH(QString, change);

        const qint32 id = DemoRows::openAccount(db(), {.discount = money(discount)});
        DemoRows::addItem(db(), {.idAccount = id, .idArticle = 1, .price = money(price)});
        QCOMPARE(stored(u"total"_s, id), money(total));

        // the charge window's payment, as the cashier types the lines
        Charge::Payment payment(id, stored(u"total"_s, id));
        QCOMPARE(payment.due(), money(due));
        QCOMPARE(payment.remainderText(), money(due).toPlainString());
        Money tips;
        for (QString line : lines) {
            QString tip;
            if (line.contains(u'+')) {
                tip = line.section(u'+', 1);
                line = line.section(u'+', 0, 0);
                tips += money(tip);
            }
            const bool card = line.endsWith(u'!');
            QCOMPARE(payment.add(card ? line.chopped(1) : line, card ? kCard : kCash, tip),
                     Charge::Payment::Added::Added);
        }
        QVERIFY(payment.isCovered());
        QVERIFY(payment.isChangeCovered());
        QCOMPARE(payment.change(), money(change));
        QCOMPARE(payment.tips(), tips);
        QCOMPARE(Charge::chargeAccount(db(), payment, m_station, 2).kind, Charge::Outcome::Kind::Charged);

        // stored: what was charged is what was shown, and paid - change is it
        QCOMPARE(stored(u"charged"_s, id), money(due));
        QCOMPARE(stored(u"totalWaysPay"_s, id) - stored(u"change"_s, id), money(due));
        QCOMPARE(stored(u"ROUND(total, 2)"_s, id), money(due));
        QCOMPARE(
            RowValues::toMoney(db().queryValue(u"SELECT SUM(tip) FROM account_waysPay WHERE id_account = :id"_s, {id})),
            tips);

        // the ticket: subtotal - discount = total = what was charged
        const std::optional<AccountTicket> ticket = loadAccountTicket(db(), id, m_station);
        QVERIFY(ticket);
        RecordingPrinting printing({u"VelarmoTicket"_s});
        const std::unique_ptr<PrintSurface> surface = printing.begin(u"VelarmoTicket"_s, u"Cuenta"_s);
        Log log;
        drawAccountTicket(*surface, *ticket, {}, log);
        surface->end();
        const auto doc = printing.documents.constLast();
        const Money shownSubtotal = money(price).cents();
        QCOMPARE(doc->line(doc->find(u"subtotal"_s).y).last().text, Formats::money(shownSubtotal));
        const int discountRow = doc->find(u"subtotal"_s).y + (doc->find(u"Total"_s).y - doc->find(u"subtotal"_s).y) / 2;
        QCOMPARE(doc->line(discountRow).last().text, Formats::money(shownSubtotal - money(due)));
        QCOMPARE(doc->line(doc->find(u"Total"_s).y).last().text, Formats::currency(money(due)));
        QCOMPARE(doc->line(doc->find(u"Cambio"_s).y).last().text, Formats::money(money(change)));

        // the close and its CSV: the same cents, and they add up
        const std::optional<CashClose::Figures> f =
            CashClose::compute(db(), {QDate::currentDate(), QDate::currentDate(), 0});
        QVERIFY(f);
        QCOMPARE(f->accounts, 1);
        QCOMPARE(f->total, money(due));
        QCOMPARE(f->subtotal, shownSubtotal);
        QCOMPARE(f->subtotal - f->discounts, f->total);
        QCOMPARE(f->paid - f->change, f->total);
        QCOMPARE(f->tips, tips);
        const QString csv = QString::fromUtf8(CloseReport::csv(CloseReport::lines(*f)));
        QVERIFY2(csv.contains(u"Ventas,Total,,"_s + money(due).toPlainString() + u"\r\n"_s), qPrintable(csv));
        QVERIFY2(csv.contains(u"Ventas,Descuentos,,"_s + (shownSubtotal - money(due)).toPlainString() + u"\r\n"_s),
                 qPrintable(csv));
        if (!tips.isZero())
            QVERIFY2(csv.contains(u"Propinas por mesero,maria,"_s), qPrintable(csv));
    }

    // What a cashier may type: whole cents, and a tip of 0 or more; a tip
    // of a percentage is of what is due, in cents.
    void linesInCents()
    {
        Charge::Payment payment(7, money(u"234.175"_s));
        QCOMPARE(payment.add(u"234.175"_s, kCard), Charge::Payment::Added::CentsOnly);
        QCOMPARE(Charge::message(Charge::Payment::Added::CentsOnly),
                 u"El importe no puede tener más de dos decimales."_s);
        QCOMPARE(payment.add(u"100"_s, kCard, u"-1"_s), Charge::Payment::Added::InvalidTip);
        QCOMPARE(payment.add(u"100"_s, kCard, u"abc"_s), Charge::Payment::Added::InvalidTip);
        QCOMPARE(Charge::message(Charge::Payment::Added::InvalidTip), u"Propina no válida"_s);
        QCOMPARE(payment.add(u"100"_s, kCard, u"1.005"_s), Charge::Payment::Added::CentsOnly);
        QCOMPARE(payment.add(u"100"_s, kCard, u"100,000,000,000"_s), Charge::Payment::Added::TooLarge);
        QVERIFY(payment.lines().isEmpty());

        QCOMPARE(payment.tipOf(10), money(u"23.42"_s)); // 23.418
        QCOMPARE(payment.tipOf(15), money(u"35.13"_s)); // 35.127
        QCOMPARE(payment.tipOf(20), money(u"46.84"_s)); // 46.836
        // a tip covers nothing and is never change
        QCOMPARE(payment.add(u"234.18"_s, kCard, u"35.13"_s), Charge::Payment::Added::Added);
        QVERIFY(payment.isCovered());
        QCOMPARE(payment.change(), Money());
        QCOMPARE(payment.tips(), money(u"35.13"_s));
        payment.remove(0);
        QCOMPARE(payment.tips(), Money());
        QCOMPARE(payment.remainderText(), u"234.18"_s);
        // tips up to what is stored, and no more in all
        QCOMPARE(payment.add(u"1"_s, kCard, u"99,999,999,999.99"_s), Charge::Payment::Added::Added);
        QCOMPARE(payment.add(u"1"_s, kCard, u"0.01"_s), Charge::Payment::Added::TooLarge);
    }
};

QTEST_MAIN(TestToTheCent)
#include "TestToTheCent.moc"
