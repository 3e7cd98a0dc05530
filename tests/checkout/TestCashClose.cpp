// The close's figures, each against what a small known day says it must be:
// five accounts charged around two midnights, with discounts, change and
// several ways of pay, two accounts still open, cancelled requests and acts
// of the audit trail, read for everybody and for each waiter, for one day,
// two days, the day before and a day without anything. Demo users: admin 1,
// maria 2, jose 3.
#include "checkout/CashClose.h"
#include "checkout/CloseReport.h"
#include "checkout/Drawer.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed date, so that the expected figures do not depend on the day the tests run. Moments and
// ranges below are given as days from it.
const QDate kDay(2024, 3, 5);

// For literals that Money::parse accepts only, as its result is dereferenced unchecked. Amounts
// are passed as text so that values such as 33.3333 stay exact.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// at(-1, 23, 59, 59) is the last second of 4 March and at(1, 0, 0) the first of 6 March, the two
// edges that a range of kDay alone must leave out.
QDateTime at(int dayOffset, int hour, int minute, int second = 0)
{
    return QDateTime(kDay.addDays(dayOffset), QTime(hour, minute, second));
}

// The lists of the figures as short texts, so that a case reads as a line.
QString text(const QList<CashClose::WayPay> &list)
{
    QStringList parts;
    for (const CashClose::WayPay &w : list)
        parts.append(u"%1:%2:%3"_s.arg(w.description).arg(w.count).arg(w.amount.toPlainString()));
    return parts.join(u" | "_s);
}

// Serves both the categories and the top articles, which share this type. The three strings go
// into one arg() call, so a "%" in a description cannot be taken for a later placeholder.
QString text(const QList<CashClose::Sales> &list)
{
    QStringList parts;
    for (const CashClose::Sales &s : list)
        parts.append(u"%1:%2:%3"_s.arg(s.description, s.qty.toPlainString(), s.amount.toPlainString()));
    return parts.join(u" | "_s);
}

QString text(const QList<CashClose::Hour> &list)
{
    QStringList parts;
    for (const CashClose::Hour &h : list)
        parts.append(u"%1:%2:%3"_s.arg(h.hour).arg(h.accounts).arg(h.total.toPlainString()));
    return parts.join(u" | "_s);
}

// The kinds with acts only, by number.
QString text(const QList<CashClose::AuditAct> &list)
{
    QStringList parts;
    for (const CashClose::AuditAct &a : list)
        if (a.count != 0)
            parts.append(u"%1:%2:%3"_s.arg(int(a.kind)).arg(a.count).arg(a.amount.toPlainString()));
    return parts.join(u" | "_s);
}

// Quantity and price as text for money(); the article must be the name of one in the demo data, as
// account() looks up its id by it.
struct Item
{
    const char *article;
    const char *qty;
    const char *price;
};

// The way of pay by its exact description in waysPay, since charged() finds its id with a
// subselect on it.
struct Pay
{
    const char *wayPay;
    const char *amount;
};

} // namespace

// Every case writes its accounts, payments and acts straight into a demo database, runs
// CashClose::compute() over a range of days and compares the result as short texts. The data rows
// give the range, the user or the acts, and the expected texts next to them.
class TestCashClose : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    Database &db() { return m_fixture->db(); }

    // Opens an account with its items and leaves it open; charged() builds on it. The discount is
    // a fraction of the subtotal: "0.1" takes 10 % off.
    qint32 account(int user, int persons, const char *discount, const QList<Item> &items)
    {
        const qint32 id =
            DemoRows::openAccount(db(), {.idUser = quint16(user), .discount = money(discount), .persons = persons});
        for (const Item &item : items)
            DemoRows::addItem(db(), {.idAccount = id,
                                     .idArticle = DemoRows::articleId(db(), QString::fromUtf8(item.article)),
                                     .qty = money(item.qty),
                                     .price = money(item.price)});
        return id;
    }

    // An account charged at a moment, as the charge window leaves it.
    qint32 charged(const QDateTime &when, int user, int persons, const char *discount, const QList<Item> &items,
                   const QList<Pay> &pays, const char *change)
    {
        const qint32 id = account(user, persons, discount, items);
        // Payments go in before the account is closed, because the update below adds them up into
        // totalWaysPay. Several payments of one account are several rows.
        for (const Pay &pay : pays)
            db().execSQL(u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) VALUES "
                         u"(:a, (SELECT id FROM waysPay WHERE description = :w), :m)"_s,
                         {id, QString::fromUtf8(pay.wayPay), QVariant::fromValue(money(pay.amount))});
        // The id is bound once, although :a stands in the statement twice. dateClose gets the
        // given moment, and that is what places the account in a day and an hour of the close.
        db().execSQL(u"UPDATE accounts SET isOpen = FALSE, dateClose = :d, change = :c, id_userCashed = :u, charged = "
                     u"ROUND(total, 2), "
                     u"totalWaysPay = (SELECT SUM(amount) FROM account_waysPay WHERE id_account = :a) "
                     u"WHERE id = :a"_s,
                     {when, QVariant::fromValue(money(change)), user, id});
        return id;
    }

    // The table is "kitchen" or "bar"; a table name cannot be a bound value, so it is put into the
    // statement's text.
    void request(const char *table, qint32 idAccount, int user, const QDateTime &when, bool cancelled)
    {
        db().execSQL(u"INSERT INTO %1 (id_account, id_user, dateCreated, isCanceled, isPrinted) "
                     u"VALUES (:a, :u, :d, :c, TRUE)"_s.arg(QString::fromLatin1(table)),
                     {idAccount, user, when, cancelled});
    }

    // An act as the audit trail stores it; an item's quantities and prices
    // before and after as "qty@price".
    void act(Audit::Kind kind, int user, qint32 idAccount, const QDateTime &when, const char *before, const char *after,
             const char *itemBefore = nullptr, const char *itemAfter = nullptr)
    {
        // A null pointer becomes an SQL NULL, which differs from an amount of 0: a removed item
        // has an amount before and none after.
        const auto value = [](const char *m) { return m ? QVariant::fromValue(money(m)) : QVariant(); };
        // Index 0 is the quantity and 1 the price: "3@45" gives 3 and 45. Without an item both
        // columns stay NULL.
        const auto part = [&value](const char *item, int i) {
            return item ? value(QByteArray(item).split('@').at(i).constData()) : QVariant();
        };
        db().execSQL(
            u"INSERT INTO audit_trail (kind, id_user, id_account, dateCreated, amountBefore, amountAfter, "
            u"qtyBefore, priceBefore, qtyAfter, priceAfter) VALUES (:k, :u, :a, :d, :b, :f, :qb, :pb, :qa, :pa)"_s,
            {int(kind), user, idAccount, when, value(before), value(after), part(itemBefore, 0), part(itemBefore, 1),
             part(itemAfter, 0), part(itemAfter, 1)});
    }

    // The known day (kDay) and what lies around it.
    void makeTheDay()
    {
        // the last moment of the day before, and the first of the day after
        const qint32 before =
            charged(at(-1, 23, 59, 59), 3, 1, "0", {{"Café americano", "1", "35"}}, {{"Efectivo", "35"}}, "0");
        // Charged exactly at midnight, so it belongs to the next day and to hour 0.
        charged(at(1, 0, 0), 2, 3, "0", {{"Margarita", "2", "95"}}, {{"Tarjeta de débito", "190"}}, "0");
        // the day: maria's paid in cash with change; jose's with 10 % off,
        // by card and cash; maria's third with 15 % off an amount of four
        // decimals (99.9999 less 14.9999: 85), in vouchers with change
        const qint32 a1 =
            charged(at(0, 12, 10), 2, 2, "0", {{"Taco al pastor", "2", "22"}, {"Agua de jamaica", "1", "35"}},
                    {{"Efectivo", "100"}}, "21");
        const qint32 a2 =
            charged(at(0, 13, 30), 3, 4, "0.1", {{"Chiles en nogada", "1", "210"}, {"Cerveza clara", "3", "45"}},
                    {{"Tarjeta de crédito", "200"}, {"Efectivo", "110.5"}}, "0");
        charged(at(0, 13, 45), 2, 1, "0.15", {{"Flan napolitano", "3", "33.3333"}}, {{"Vales de despensa", "90"}}, "5");
        // open now, whatever their day
        account(2, 2, "0", {{"Gringa", "1", "55"}});
        // With maria's 55 these 96 make the "2 151" that every row for everybody expects, even the
        // day without anything; each waiter's row has only his own.
        account(3, 2, "0", {{"Capuchino", "2", "48"}});

        request("kitchen", a1, 2, at(0, 12, 0), true);
        // Not cancelled, so it must not count: the kitchen's figure for the day stays at 1. The
        // next request is cancelled but belongs to the day before.
        request("kitchen", a1, 2, at(0, 12, 5), false);
        request("kitchen", before, 3, at(-1, 23, 0), true);
        request("bar", a2, 3, at(0, 13, 0), true);

        act(Audit::Kind::SentItemRemoved, 2, a1, at(0, 12, 20), "44", nullptr);
        act(Audit::Kind::SentItemReduced, 3, a2, at(0, 13, 0), "135", "90", "3@45", "2@45");
        // Done by the administrator on jose's account. It shows for everybody but not for jose, so
        // an act belongs to whoever did it and not to the account's waiter.
        act(Audit::Kind::PriceChanged, 1, a2, at(0, 14, 0), "210", "180", "1@210", "1@180");
        // The id is not that of an account made here; the act has to count with its 120.5 all the
        // same.
        act(Audit::Kind::AccountCancelled, 2, 9999, at(0, 15, 0), "120.5", nullptr);
        act(Audit::Kind::RequestCancelled, 2, a1, at(0, 12, 0), nullptr, nullptr);
        // On the next day: the day alone has one such act for 44, the two days together have two
        // for 66.
        act(Audit::Kind::SentItemRemoved, 2, a1, at(1, 10, 0), "22", nullptr);
        QVERIFY(m_fixture->messages().errors().isEmpty());
    }

private slots:
    // Qt Test calls init() before every data row as well, so each row starts from a demo database
    // of its own and makeTheDay() can run again without adding to the last one.
    void init() { m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo); }
    void cleanup() { m_fixture.reset(); }

    void figures_data()
    {
        // 0 for first and last is kDay alone; 0 for the user is everybody.
        QTest::addColumn<int>("first"); // days from kDay
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("user");
        // accounts, persons, subtotal, discounts, total, paid, change
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("waysPay");
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("open");      // count, total
        QTest::addColumn<QString>("cancelled"); // kitchen, bar
        QTest::addColumn<QString>("audit");

        // The subtotal is 79 + 345 + 100, although the flan's items add up to 99.9999, which the
        // categories and articles keep. The discounts are 34.5 + 15, and the paid 500.5 less the
        // change 26 gives the total 474.5. Cash is what was received, 100 + 110.5, without taking
        // off the change.
        QTest::newRow("the day, everybody")
            << 0 << 0 << 0 << u"3 7 524 49.5 474.5 500.5 26"_s
            << u"Efectivo:2:210.5 | Tarjeta de crédito:1:200 | Vales de despensa:1:90"_s
            << u"Platos fuertes:1:210 | Cervezas:3:135 | Postres:3:99.9999 | Tacos:2:44 | Aguas frescas:1:35"_s
            << u"Cerveza clara:3:135 | Flan napolitano:3:99.9999 | Taco al pastor:2:44 | Chiles en nogada:1:210 | "
               u"Agua de jamaica:1:35"_s
            << u"12:1:79 | 13:2:395.5"_s << u"2 151"_s << u"1 1"_s << u"1:1:44 | 2:1:45 | 3:1:30 | 4:1:120.5 | 7:1:0"_s;
        // Her two accounts: 79 + 100 = 179 less 15 is 164, and 190 paid less 26 of change gives
        // the same. Her account after midnight is not in it.
        QTest::newRow("the day, maria") << 0 << 0 << 2 << u"2 3 179 15 164 190 26"_s
                                        << u"Efectivo:1:100 | Vales de despensa:1:90"_s
                                        << u"Postres:3:99.9999 | Tacos:2:44 | Aguas frescas:1:35"_s
                                        << u"Flan napolitano:3:99.9999 | Taco al pastor:2:44 | Agua de jamaica:1:35"_s
                                        << u"12:1:79 | 13:1:85"_s << u"1 55"_s << u"1 0"_s
                                        << u"1:1:44 | 4:1:120.5 | 7:1:0"_s;
        // The ways of pay are not sorted by amount: cash with 110.5 comes before the credit card
        // with 200.
        QTest::newRow("the day, jose") << 0 << 0 << 3 << u"1 4 345 34.5 310.5 310.5 0"_s
                                       << u"Efectivo:1:110.5 | Tarjeta de crédito:1:200"_s
                                       << u"Platos fuertes:1:210 | Cervezas:3:135"_s
                                       << u"Cerveza clara:3:135 | Chiles en nogada:1:210"_s << u"13:1:310.5"_s
                                       << u"1 96"_s << u"0 1"_s << u"2:1:45"_s;
        // The margaritas of midnight add 3 persons and 190 to the day's figures, and an hour 0
        // ahead of the others. Among the articles they come before the tacos, equal in quantity
        // but lower in amount.
        QTest::newRow("the day and the next, everybody")
            << 0 << 1 << 0 << u"4 10 714 49.5 664.5 690.5 26"_s
            << u"Efectivo:2:210.5 | Tarjeta de crédito:1:200 | Tarjeta de débito:1:190 | Vales de despensa:1:90"_s
            << u"Platos fuertes:1:210 | Coctelería:2:190 | Cervezas:3:135 | Postres:3:99.9999 | Tacos:2:44 | "
               u"Aguas frescas:1:35"_s
            << u"Cerveza clara:3:135 | Flan napolitano:3:99.9999 | Margarita:2:190 | Taco al pastor:2:44 | "
               u"Chiles en nogada:1:210 | Agua de jamaica:1:35"_s
            << u"0:1:190 | 12:1:79 | 13:2:395.5"_s << u"2 151"_s << u"1 1"_s
            << u"1:2:66 | 2:1:45 | 3:1:30 | 4:1:120.5 | 7:1:0"_s;
        // The account charged at 23:59:59 is in, so the last day of a range counts to its end.
        QTest::newRow("the day before, to its last moment")
            << -1 << -1 << 0 << u"1 1 35 0 35 35 0"_s << u"Efectivo:1:35"_s << u"Cafetería:1:35"_s
            << u"Café americano:1:35"_s << u"23:1:35"_s << u"2 151"_s << u"1 0"_s << QString();
        // A range with nothing still gives figures, all at zero, and not an empty optional; only
        // the open accounts remain, as they do not depend on the range.
        QTest::newRow("a day without anything") << -10 << -10 << 0 << u"0 0 0 0 0 0 0"_s << QString() << QString()
                                                << QString() << QString() << u"2 151"_s << u"0 0"_s << QString();
    }

    void figures()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, user);
        QFETCH(QString, sales);
        QFETCH(QString, waysPay);
        QFETCH(QString, categories);
        QFETCH(QString, top);
        QFETCH(QString, hours);
        QFETCH(QString, open);
        QFETCH(QString, cancelled);
        QFETCH(QString, audit);
        makeTheDay();

        const std::optional<CashClose::Figures> f =
            CashClose::compute(db(), {kDay.addDays(first), kDay.addDays(last), quint16(user)});
        QVERIFY(f);
        // The two numbers are filled in first and the five amounts then go into one arg() call for
        // %3 to %7.
        QCOMPARE(u"%1 %2 %3 %4 %5 %6 %7"_s.arg(f->accounts)
                     .arg(f->persons)
                     .arg(f->subtotal.toPlainString(), f->discounts.toPlainString(), f->total.toPlainString(),
                          f->paid.toPlainString(), f->change.toPlainString()),
                 sales);
        QCOMPARE(text(f->waysPay), waysPay);
        QCOMPARE(text(f->categories), categories);
        QCOMPARE(text(f->topArticles), top);
        QCOMPARE(text(f->hours), hours);
        QCOMPARE(u"%1 %2"_s.arg(f->openAccounts).arg(f->openTotal.toPlainString()), open);
        QCOMPARE(u"%1 %2"_s.arg(f->cancelledKitchen).arg(f->cancelledBar), cancelled);
        QCOMPARE(text(f->audit), audit);
        // The list has an entry for each kind in that span, with or without acts, which text()
        // does not show.
        QCOMPARE(f->audit.size(), Audit::kLastUndoKind - Audit::kFirstKind + 1);
        QVERIFY(m_fixture->messages().errors().isEmpty());
    }

    // Ten articles at most, by quantity, then amount, then name; the items
    // of an article without a category count under "Sin categoría".
    // Each act counts what it changed, as its row in the audit trail shows
    // it: an edit of an item's quantity and price together is a price change
    // of the price taken off on the quantity left; a sent item lowered and
    // repriced is both a reduction and a price change, together its amount
    // before less its amount after.
    void actsCountWhatTheyChanged_data()
    {
        QTest::addColumn<QString>("acts"); // kind:before:after, the item as qty@price, ";" between acts
        QTest::addColumn<QString>("figures");
        // The price fell by 9 on the 1.5 left: 13.5. The difference between the amounts, 70 and
        // 91.5, would give -21.5 and is not what counts.
        QTest::newRow("quantity and price of one edit") << u"3:1@70:1.5@61"_s << u"3:1:13.5"_s;
        // A raise counts as negative: 10 more on 2 units is -20.
        QTest::newRow("a price raised") << u"3:2@50:2@60"_s << u"3:1:-20"_s;
        // One edit stored as two acts with the same before and after. The unit less counts at the
        // old price, 45, and the 5 taken off counts on the 2 left, 10: together 135 - 80 = 55.
        QTest::newRow("a sent item lowered and repriced") << u"2:3@45:2@40;3:3@45:2@40"_s << u"2:1:45 | 3:1:10"_s;
        QTest::newRow("a fraction of a unit") << u"2:1.5@33.3333:0.5@33.3333"_s << u"2:1:33.3333"_s;
    }

    void actsCountWhatTheyChanged()
    {
        QFETCH(QString, acts);
        QFETCH(QString, figures);
        // The account only lends its id to the acts; its own item plays no part in the figures
        // compared.
        const qint32 id = account(2, 1, "0", {{"Cerveza clara", "3", "45"}});
        for (const QString &a : acts.split(u';')) {
            const QStringList parts = a.split(u':');
            const QByteArray before = parts.at(1).toLatin1(), after = parts.at(2).toLatin1();
            // Quantity times price, in the text form act() takes: "3@45" gives "135".
            const auto amount = [](const QByteArray &item) {
                const QList<QByteArray> qp = item.split('@');
                return Money::multiply(money(qp.at(0).constData()), money(qp.at(1).constData()))
                    ->toPlainString()
                    .toLatin1();
            };
            // The byte arrays that amount() returns live until this call ends, so the pointers
            // into them are valid while act() reads them. The day is a week after kDay, and the
            // range below is that day alone.
            act(Audit::Kind(parts.at(0).toInt()), 2, id, at(7, 12, 0), amount(before).constData(),
                amount(after).constData(), before.constData(), after.constData());
        }
        const std::optional<CashClose::Figures> f = CashClose::compute(db(), {kDay.addDays(7), kDay.addDays(7), 0});
        QVERIFY(f);
        QCOMPARE(text(f->audit), figures);
    }

    void theTenArticlesSoldMost()
    {
        // Takes the category off one of the articles sold below, so that its 4 units for 40 are
        // listed under "Sin categoría".
        db().execSQL(u"UPDATE articles SET id_category = NULL WHERE description = 'Gringa'"_s);
        // Twelve articles in pairs of equal quantity, two more than the list holds. Their amounts
        // add up to 580, so 1000 in cash leaves 420 of change.
        charged(at(0, 20, 0), 2, 1, "0",
                {{"Guacamole con totopos", "1", "20"},
                 {"Queso fundido", "1", "10"},
                 {"Sopes (3 piezas)", "2", "20"},
                 {"Tostada de tinga", "2", "10"},
                 {"Taco de asada", "3", "20"},
                 {"Taco de suadero", "3", "10"},
                 {"Taco de pescado", "4", "20"},
                 {"Gringa", "4", "10"},
                 {"Sopa de tortilla", "5", "10"},
                 {"Pozole rojo", "5", "10"},
                 {"Caldo de res", "6", "10"},
                 {"Consomé de pollo", "6", "20"}},
                {{"Efectivo", "1000"}}, "420");

        const std::optional<CashClose::Figures> f = CashClose::compute(db(), {kDay, kDay, 0});
        QVERIFY(f);
        // Caldo and Consomé tie at 6 and the larger amount goes first; Pozole and Sopa tie at 5
        // and at 50, so the name decides. Guacamole and Queso, with 1 each, drop out.
        QCOMPARE(text(f->topArticles),
                 u"Consomé de pollo:6:120 | Caldo de res:6:60 | Pozole rojo:5:50 | Sopa de tortilla:5:50 | "
                 u"Taco de pescado:4:80 | Gringa:4:40 | Taco de asada:3:60 | Taco de suadero:3:30 | "
                 u"Sopes (3 piezas):2:40 | Tostada de tinga:2:20"_s);
        // The categories count all twelve articles, including the two outside the top ten:
        // Entradas has 2 + 2 + 1 + 1 = 6.
        QCOMPARE(text(f->categories), u"Sopas:22:280 | Tacos:10:170 | Entradas:6:90 | Sin categoría:4:40"_s);
        QCOMPARE(f->total, money("580"));
    }

    // The stations' drawers in the close: station by station each session
    // opened in the range with its figures (an open one what it should hold
    // so far), their sums, and the cash of accounts charged where no session
    // was open; for one waiter, only the sessions he opened and his accounts.
    void drawerSection_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QStringList>("lines"); // label|quantity|amount; %1 and %2 the opening times
        // Jose's account and its tip were paid by card, so the drawer received no cash: 300 + 50
        // put in makes 350. The session is open, so there is no counted amount and no shortage.
        const QStringList bar = {
            u"Barra: jose, %2 (abierta)||"_s, u"Fondo inicial||300"_s,      u"Cuentas cobradas|1|"_s,
            u"Efectivo recibido||0"_s,        u"Propinas en efectivo||0"_s, u"Cambio entregado||0"_s,
            u"Efectivo ingresado|1|50"_s,     u"Efectivo retirado|0|0"_s,   u"Efectivo esperado hasta ahora||350"_s};
        // 500 + 100 + 10 - 56 - 200 = 354 expected and 352 counted, hence -2.
        const QStringList main = {u"Caja principal: maria, %1||"_s,
                                  u"Fondo inicial||500"_s,
                                  u"Cuentas cobradas|1|"_s,
                                  u"Efectivo recibido||100"_s,
                                  u"Propinas en efectivo||10"_s,
                                  u"Cambio entregado||56"_s,
                                  u"Efectivo ingresado|0|0"_s,
                                  u"Efectivo retirado|1|200"_s,
                                  u"Efectivo esperado||354"_s,
                                  u"Efectivo contado||352"_s,
                                  u"Faltante||-2"_s};
        // Maria's cash payment of 100 less 20 of change, for an account without a session.
        const QString withoutSession = u"Efectivo sin sesión de caja|1|80"_s;
        // The bar comes first although its station was added second and its session opened later.
        // The sums expect 350 + 354 = 704, but counted and missing come only from the closed
        // session: -2, not 352 less 704.
        QTest::newRow("everybody") << 0
                                   << bar + main +
                                          QStringList{u"Todas las cajas|2|"_s,
                                                      u"Fondo inicial||800"_s,
                                                      u"Cuentas cobradas|2|"_s,
                                                      u"Efectivo recibido||100"_s,
                                                      u"Propinas en efectivo||10"_s,
                                                      u"Cambio entregado||56"_s,
                                                      u"Efectivo ingresado|1|50"_s,
                                                      u"Efectivo retirado|1|200"_s,
                                                      u"Efectivo esperado hasta ahora||704"_s,
                                                      u"Efectivo contado||352"_s,
                                                      u"Faltante||-2"_s,
                                                      withoutSession};
        // With one session, the sums repeat its own lines; mid(1) leaves out the title with the
        // station and the waiter.
        QTest::newRow("maria") << 2
                               << main + QStringList{u"Todas las cajas|1|"_s} + main.mid(1) +
                                      QStringList{withoutSession};
        // his account charged with no session was paid by card: no cash
        QTest::newRow("jose") << 3 << bar + QStringList{u"Todas las cajas|1|"_s} + bar.mid(1);
    }

    void drawerSection()
    {
        QFETCH(int, user);
        QFETCH(QStringList, lines);
        const Permissions cashier = Permissions::fromFlags(u"00001");
        const quint16 main = DemoRows::addStation(db(), u"Caja principal"_s, u"CAJA-1"_s);
        const quint16 bar = DemoRows::addStation(db(), u"Barra"_s, u"CAJA-2"_s);
        // Drawer::open() takes no moment, so the opening time that places a session in a day is
        // written afterwards.
        const auto openedAt = [this](qint32 id, const QDateTime &when) {
            db().execSQL(u"UPDATE drawer_sessions SET dateOpen = :d WHERE id = :id"_s, {when, id});
        };
        // Ties an account to a session and gives the tip to each of its payments, so an account
        // with several would carry it several times; those used here have one.
        const auto attach = [this](qint32 idAccount, qint32 idDrawer, const char *tip) {
            db().execSQL(u"UPDATE accounts SET id_drawer = :d WHERE id = :a"_s, {idDrawer, idAccount});
            db().execSQL(u"UPDATE account_waysPay SET tip = :t WHERE id_account = :a"_s,
                         {QVariant::fromValue(money(tip)), idAccount});
        };
        Drawer::Count count;
        // the day before's, not in the day's close
        const qint32 before = Drawer::open(db(), {2, main, cashier}, u"100"_s).session.id;
        Drawer::countTotal(u"100"_s, &count);
        Drawer::close(db(), {2, main, cashier}, before, count);
        // Dated to the previous day once closed; if the range let it in, the main station would
        // show a second session and the initial funds would be 100 higher.
        openedAt(before, at(-1, 9, 0));
        // maria's on the main station: 500 + 100 + a tip of 10 - 56 - 200 = 354, $2 short
        const qint32 maria = Drawer::open(db(), {2, main, cashier}, u"500"_s).session.id;
        openedAt(maria, at(0, 9, 0));
        // 2 x 22 = 44 paid with 100 leaves the 56 of change. The account and the withdrawal are
        // entered before the session is counted and closed.
        attach(charged(at(0, 12, 10), 2, 2, "0", {{"Taco al pastor", "2", "22"}}, {{"Efectivo", "100"}}, "56"), maria,
               "10");
        Drawer::move(db(), {2, main, cashier}, maria, Drawer::Move::TakeOut, u"200"_s, u"Banco"_s);
        Drawer::countTotal(u"352"_s, &count);
        QCOMPARE(Drawer::close(db(), {2, main, cashier}, maria, count).result, Drawer::Result::Done);
        // jose's on the bar, open: a card payment and 50 put in
        const qint32 jose = Drawer::open(db(), {3, bar, cashier}, u"300"_s).session.id;
        openedAt(jose, at(0, 10, 0));
        // 3 x 45 = 135 and a tip of 15, both by card: the account counts in the session, but its
        // money does not reach the drawer.
        attach(charged(at(0, 13, 30), 3, 4, "0", {{"Cerveza clara", "3", "45"}}, {{"Tarjeta de crédito", "135"}}, "0"),
               jose, "15");
        Drawer::move(db(), {3, bar, cashier}, jose, Drawer::Move::PutIn, u"50"_s, QString());
        // charged with no session: maria's in cash, jose's by card
        charged(at(0, 15, 0), 2, 1, "0", {{"Gringa", "1", "80"}}, {{"Efectivo", "100"}}, "20");
        // Neither of these two accounts is attached to a session. This one was paid by card, so it
        // leaves the cash without a session at one account and 80.
        charged(at(0, 16, 0), 3, 1, "0", {{"Gringa", "1", "55"}}, {{"Tarjeta de débito", "55"}}, "0");
        QVERIFY(m_fixture->messages().errors().isEmpty());

        const std::optional<CashClose::Figures> f = CashClose::compute(db(), {kDay, kDay, quint16(user)});
        QVERIFY(f);
        QStringList shown;
        // Only the drawer's lines are kept. A missing quantity or amount becomes an empty field,
        // so "Fondo inicial||500" differs from a line with a quantity of 0.
        for (const CloseReport::Line &line : CloseReport::lines(*f))
            if (line.section == u"Caja"_s)
                shown.append(u"%1|%2|%3"_s.arg(line.label, line.quantity ? line.quantity->toPlainString() : QString(),
                                               line.amount ? line.amount->toPlainString() : QString()));
        // The opening times are written with the report's own format; %1 is maria's 9:00 and %2
        // jose's 10:00.
        for (QString &line : lines)
            line = line.replace(u"%1"_s, Formats::time(at(0, 9, 0))).replace(u"%2"_s, Formats::time(at(0, 10, 0)));
        QCOMPARE(shown, lines);

        // a day without sessions or cash has no such section
        const std::optional<CashClose::Figures> empty =
            CashClose::compute(db(), {kDay.addDays(-10), kDay.addDays(-10), 0});
        QVERIFY(empty);
        // The section has to be absent altogether, not present with zeros, although sessions exist
        // on other days.
        QVERIFY(!CloseReport::sections(CloseReport::lines(*empty)).contains(u"Caja"_s));
        QVERIFY(m_fixture->messages().errors().isEmpty());
    }
};

// Only a QCoreApplication is created, as nothing here shows a window; a test that needs widgets
// could not run under this macro.
QTEST_GUILESS_MAIN(TestCashClose)
#include "TestCashClose.moc"
