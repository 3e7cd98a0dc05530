// The stations' cash drawers through the core: a session from its float to
// its count, its accounts charged by the charge itself, checked to the cent
// against sums made by hand; the close done
// once; every refusal storing nothing; the count by denominations; the
// sessions of a range for one cashier or everybody. Demo users: admin 1,
// maria 2 (charges), jose 3 (charges only).
#include "checkout/Charge.h"
#include "checkout/Drawer.h"
#include "data/Database.h"
#include "data/RowValues.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The text must parse: the optional is dereferenced without a test, so this is for literals known
// to be valid.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Expected texts in the tests depend on this form: no grouping comma and no trailing zeros, so a
// float typed as 1,500.50 is compared as "1500.5".
QString plain(Money m)
{
    return m.toPlainString();
}

// Only the first flag is set, not the fifth one a cashier carries, so the tests with admin() show
// what that flag allows by itself.
const Permissions kAdmin = Permissions::fromFlags(u"10000");
const Permissions kCashier = Permissions::fromFlags(u"00001");

// One payment line for charged(), kept as literals so that a test can list its payments inline.
struct Pay
{
    // Must equal the description of a stored way of pay exactly; it is read as UTF-8 because of
    // accents such as "Tarjeta de crédito".
    const char *wayPay;
    const char *amount;
    // Both "" and "0" stand for no tip; the tests use the two forms.
    const char *tip;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a _data table, so no session or account passes from one test or row to the next. The
// helpers above the slots are not run by themselves; they turn stored rows and sessions into
// one-line texts, so that a single comparison covers many columns.
class TestDrawer : public QObject
{
    Q_OBJECT

private:
    // Owns the database and the recorded messages, so db() and messages() may be used only between
    // init() and cleanup().
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Ids given by the database in init(). The cashier helpers below take 0 to mean this station,
    // so 0 cannot be used there as a station's id.
    quint16 m_station = 0;
    quint16 m_otherStation = 0;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // The permissions travel with the cashier next to the user id, which lets refusals() give the
    // same user other flags. With no argument the cashier works at m_station.
    Drawer::Cashier maria(quint16 station = 0) { return {2, station ? station : m_station, kCashier}; }
    Drawer::Cashier jose(quint16 station = 0) { return {3, station ? station : m_station, kCashier}; }
    Drawer::Cashier admin(quint16 station = 0) { return {1, station ? station : m_station, kAdmin}; }

    // For queries that give one whole number, such as a COUNT; the stored id_drawer is read
    // through it as well.
    qint64 number(const QString &sql, const QVariantList &params = {})
    {
        return RowValues::toInt(db().queryValue(sql, params));
    }

    // An account of one item at total charged with the charge itself on a
    // station by maria: its payments (amount and tip) and the change, and
    // the station's open session, if any, as the charge finds it. The
    // session it was charged into (0: none).
    qint32 charged(quint16 station, const char *total, const QList<Pay> &pays)
    {
        // One item with quantity 1 and the total as its price makes the stored account add up to
        // exactly the total handed to the payment below.
        const qint32 id = DemoRows::openAccount(db());
        DemoRows::addItem(db(), {.idAccount = id,
                                 .idArticle = DemoRows::articleId(db(), u"Gringa"_s),
                                 .qty = Money::fromInt(1),
                                 .price = money(total)});
        // The total is given here and the pay lines are added one by one, as the charge window
        // would do; chargeAccount() then stores everything in one call.
        Charge::Payment payment(id, money(total));
        const QList<TWayPay> ways = Charge::loadWaysPay(db());
        for (const Pay &pay : pays) {
            const auto way = std::find_if(ways.cbegin(), ways.cend(), [&pay](const TWayPay &w) {
                return w.description == QString::fromUtf8(pay.wayPay);
            });
            // qFatal ends the whole run. QVERIFY and QCOMPARE cannot be used in this method, since
            // they leave with a plain return and it has a value to give back.
            if (way == ways.cend() || payment.add(QString::fromLatin1(pay.amount), *way,
                                                  QString::fromLatin1(pay.tip)) != Charge::Payment::Added::Added)
                qFatal("pay line %s %s refused", pay.wayPay, pay.amount);
        }
        // The user is fixed at 2, whoever opened the session. No session is passed either: the
        // charge finds it from the station, so an account charged by maria can land in a session
        // of jose.
        if (Charge::chargeAccount(db(), payment, station, 2).kind != Charge::Outcome::Kind::Charged)
            qFatal("account %d not charged", id);
        return qint32(number(u"SELECT COALESCE(id_drawer, 0) FROM accounts WHERE id = :id"_s, {id}));
    }

    // The stored rows of a session: expected, counted, countDetail, whether
    // closed, who closed it and whether it is still the station's open one.
    QString stored(qint32 id)
    {
        // The order of the columns matters, as the values are read by position below.
        const TArrayOfVariant row = db().queryRow(
            u"SELECT expected, counted, countDetail, dateClose IS NOT NULL, id_userClosed, openStation FROM "
            u"drawer_sessions WHERE id = :id"_s,
            {id});
        // The first arg() fills %1 to %3 together and each later one fills the lowest number left,
        // so the calls must keep the order of the places. A NULL amount or station shows as "-",
        // which keeps it apart from a stored 0.
        return u"%1 %2 [%3] %4 %5 %6"_s
            .arg(row.value(0).isNull() ? u"-"_s : plain(RowValues::toMoney(row, 0)),
                 row.value(1).isNull() ? u"-"_s : plain(RowValues::toMoney(row, 1)), RowValues::toText(row, 2))
            .arg(RowValues::toBool(row, 3) ? u"closed"_s : u"open"_s)
            .arg(RowValues::toInt(row, 4))
            .arg(row.value(5).isNull() ? u"-"_s : QString::number(RowValues::toInt(row, 5)));
    }

    // float, accounts, cash, tips, change, put in (times), taken out (times), expected
    static QString figures(const Drawer::Session &s)
    {
        // Each arg() takes the lowest places left, so amounts and counts must be chained in the
        // order of the text. A drawer with a float of 0, one account paid with 100, change of 20
        // and one withdrawal of 50 reads "0 1 100 0 20 0/0 50/1 30".
        return u"%1 %2 %3 %4 %5 %6/%7 %8/%9 %10"_s.arg(plain(s.openingFloat))
            .arg(s.accounts)
            .arg(plain(s.cashSales), plain(s.tips), plain(s.change), plain(s.putIn))
            .arg(s.putIns)
            .arg(plain(s.takenOut))
            .arg(s.takeOuts)
            .arg(plain(s.expected));
    }

    // The sessions, moves and acts stored.
    QString storedRows()
    {
        // Counts reveal rows added or removed but not rows altered, which is why refusals()
        // compares the text of stored() as well.
        return u"%1 %2 %3"_s.arg(number(u"SELECT COUNT(*) FROM drawer_sessions"_s))
            .arg(number(u"SELECT COUNT(*) FROM drawer_moves"_s))
            .arg(number(u"SELECT COUNT(*) FROM audit_trail"_s));
    }

private slots:
    // Both stations start with no open session, so each test decides which drawers are open. The
    // first one's name is checked later as the station's name in the session.
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_station = DemoRows::addStation(db(), u"Caja principal"_s, u"CAJA-1"_s);
        m_otherStation = DemoRows::addStation(db(), u"Barra"_s, u"CAJA-2"_s);
        // An error while preparing the data stops the test at this point, before it could look
        // like a failure of the drawer.
        QVERIFY(messages().errors().isEmpty());
    }
    // Qt Test calls this after a failed test too, so the next one still gets a new database.
    void cleanup() { m_fixture.reset(); }

    // A session from its float to its count, over by $1.95, then the
    // station's next one, short by ten cents. Only the session's own
    // accounts count, and of their payments only those in ways of pay that
    // give change, with their tips.
    void aSessionEndToEnd()
    {
        // charged before the station's drawer opened: no session's
        QCOMPARE(charged(m_station, "40", {{"Efectivo", "50", "0"}}), 0);
        // The blanks around the amount and its thousands comma are part of the test: the float
        // must come out as 1500.5.
        const Drawer::Outcome opened = Drawer::open(db(), maria(), u" 1,500.50 "_s);
        QCOMPARE(opened.result, Drawer::Result::Done);
        const qint32 id = opened.session.id;
        QVERIFY(opened.session.isOpen());
        QCOMPARE(opened.session.station, u"Caja principal"_s);
        QCOMPARE(opened.session.user, u"maria"_s);
        // With no account or move yet, what is expected equals the float; the 40 charged before
        // the opening adds nothing.
        QCOMPARE(figures(opened.session), u"1500.5 0 0 0 0 0/0 0/0 1500.5"_s);

        // cash with change; by card with a tip (not in the drawer); cash
        // with a tip on it; half cash, half card; vouchers give change, so
        // they are the drawer's too
        const QList<qint32> into = {
            charged(m_station, "178.5", {{"Efectivo", "200", "0"}}),
            charged(m_station, "310.25", {{"Tarjeta de crédito", "310.25", "30"}}),
            charged(m_station, "95", {{"Efectivo", "100", "15"}}),
            charged(m_station, "50", {{"Efectivo", "20", ""}, {"Tarjeta de débito", "30", ""}}),
            charged(m_station, "87.3", {{"Vales de despensa", "90", ""}}),
        };
        // The account paid wholly by card belongs to the session too: it counts among the 5
        // accounts below, although its 310.25 and its tip of 30 do not enter the cash.
        QCOMPARE(into, QList<qint32>(5, id));
        // cash charged on another station, into its own session
        const qint32 other = Drawer::open(db(), maria(m_otherStation), u"100"_s).session.id;
        // If this account leaked into the first session, its figures below would show cash of 470
        // and tips of 20 instead of 410 and 15.
        QCOMPARE(charged(m_otherStation, "60", {{"Efectivo", "60", "5"}}), other);

        QCOMPARE(Drawer::move(db(), maria(), id, Drawer::Move::PutIn, u"500"_s, u"Cambio del banco"_s).result,
                 Drawer::Result::Done);
        // The amount is typed without a sign even for a withdrawal; Move::TakeOut gives the
        // direction. The blanks around the reason must be gone when it is stored, as the rows read
        // below show.
        const Drawer::Outcome out =
            Drawer::move(db(), maria(), id, Drawer::Move::TakeOut, u"1200.75"_s, u"  Pago al proveedor  "_s);
        QCOMPARE(out.result, Drawer::Result::Done);
        // 1500.5 + (200 + 100 + 20 + 90) + 15 - (21.5 + 5 + 2.7) + 500 - 1200.75
        QCOMPARE(figures(out.session), u"1500.5 5 410 15 29.2 500/1 1200.75/1 1195.55"_s);
        // Reads the open session again from its station, so the figures returned by the move are
        // compared with those of a separate reading.
        QCOMPARE(figures(*Drawer::current(db(), m_station)), figures(out.session));

        // the moves and their acts, with the session and no account
        QStringList moves;
        // The join pairs a move with its act by the sign of the amount: kind 9 for cash put in, 10
        // for cash taken out. This gives one row per move because the session has one of each; a
        // second move of the same sign would be paired with both acts of that kind.
        for (const TArrayOfVariant &row :
             db().queryRows(u"SELECT m.amount, m.reason, m.id_user, t.kind, t.amountAfter, t.reason, "
                            u"t.id_account IS NULL, t.id_station FROM drawer_moves m JOIN audit_trail t ON "
                            u"t.id_drawer = m.id_drawer AND t.kind = IIF(m.amount > 0, 9, 10) WHERE m.id_drawer = :id "
                            u"ORDER BY m.id"_s,
                            {id}))
            moves.append(u"%1 %2 %3 %4 %5 %6 %7 %8"_s.arg(plain(RowValues::toMoney(row, 0)), RowValues::toText(row, 1))
                             .arg(RowValues::toInt(row, 2))
                             .arg(RowValues::toInt(row, 3))
                             .arg(plain(RowValues::toMoney(row, 4)), RowValues::toText(row, 5))
                             .arg(RowValues::toBool(row, 6))
                             .arg(RowValues::toInt(row, 7) == m_station));
        // The withdrawal is negative in drawer_moves but positive in the act's amountAfter:
        // -1200.75 against 1200.75.
        QCOMPARE(moves, (QStringList{u"500 Cambio del banco 2 9 500 Cambio del banco 1 1"_s,
                                     u"-1200.75 Pago al proveedor 2 10 1200.75 Pago al proveedor 1 1"_s}));

        // one each of 1000, 100, 50, 20 (a bill and a coin, one value
        // stored), 5, 2 and 0.50: $1,197.50, $1.95 over
        Drawer::Count count;
        // The texts go by position: 1000, 500, 200, 100, 50, 20 as a bill, 20 as a coin, 10, 5, 2,
        // 1 and 0.50. Both an empty text and "0" mean no pieces and leave no entry in the detail.
        QCOMPARE(
            Drawer::countByPieces(
                {u"1"_s, u""_s, u""_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u""_s, u"1"_s, u"1"_s, u"0"_s, u"1"_s}, &count),
            Drawer::Result::Done);
        QCOMPARE(plain(count.total), u"1197.5"_s);
        // Only the count is handed over. What was expected is worked out by the close from the
        // session's accounts and moves, and both amounts are stored with it.
        const Drawer::Outcome closed = Drawer::close(db(), maria(), id, count);
        QCOMPARE(closed.result, Drawer::Result::Done);
        QVERIFY(!closed.session.isOpen());
        QCOMPARE(plain(closed.session.expected), u"1195.55"_s);
        // Counted less expected: 1197.5 - 1195.55 = 1.95, positive when there is cash to spare.
        QCOMPARE(plain(*closed.session.overShort()), u"1.95"_s);
        // The final "-" is openStation, emptied by the close; that is what lets the station open
        // another session.
        QCOMPARE(stored(id), u"1195.55 1197.5 [1000x1 100x1 50x1 20x2 5x1 2x1 0.5x1] closed 2 -"_s);
        QVERIFY(!Drawer::current(db(), m_station));
        // An empty answer from current() could also come from a query that failed; this tells the
        // two apart.
        QVERIFY(db().lastSucceeded());

        // the station's next session: short by ten cents, counted in total
        QCOMPARE(charged(m_station, "10", {{"Efectivo", "10", "0"}}), 0);
        // A float of 0 is valid, unlike a move of 0. The 10 charged just before belongs to no
        // session, so it must not appear in this one's figures.
        const qint32 next = Drawer::open(db(), jose(), u"0"_s).session.id;
        QVERIFY(next > id);
        // The helper charges as maria while the open session is jose's, so this also shows that an
        // account follows the station's session and not its cashier.
        QCOMPARE(charged(m_station, "80", {{"Efectivo", "100", "0"}}), next);
        QCOMPARE(Drawer::move(db(), jose(), next, Drawer::Move::TakeOut, u"50"_s, u"Propinas del personal"_s).result,
                 Drawer::Result::Done);
        // The same Count still holds the pieces of the first session. countTotal() must drop them,
        // or the stored detail below would not be "[]".
        QCOMPARE(Drawer::countTotal(u"29.90"_s, &count), Drawer::Result::Done);
        const Drawer::Outcome short_ = Drawer::close(db(), jose(), next, count);
        QCOMPARE(short_.result, Drawer::Result::Done);
        // 0 + 100 - 20 - 50 = 30 expected; with 29.90 counted, the difference is -0.1, negative
        // when cash is missing.
        QCOMPARE(figures(short_.session), u"0 1 100 0 20 0/0 50/1 30"_s);
        QCOMPARE(plain(*short_.session.overShort()), u"-0.1"_s);
        QCOMPARE(stored(next), u"30 29.9 [] closed 3 -"_s);
        // the first one kept what was stored at its close
        QCOMPARE(stored(id), u"1195.55 1197.5 [1000x1 100x1 50x1 20x2 5x1 2x1 0.5x1] closed 2 -"_s);
        QVERIFY(messages().errors().isEmpty());
    }

    // A session closes once: a second press, or another station closing it
    // after, is told it is closed already and changes nothing; cash is no
    // longer put in or taken out of it.
    void closesOnce()
    {
        const qint32 id = Drawer::open(db(), maria(), u"200"_s).session.id;
        Drawer::Count count;
        QCOMPARE(Drawer::countTotal(u"200"_s, &count), Drawer::Result::Done);
        QCOMPARE(Drawer::close(db(), maria(), id, count).result, Drawer::Result::Done);
        // Kept as the reference for every attempt below.
        const QString first = stored(id);
        QCOMPARE(first, u"200 200 [] closed 2 -"_s);

        // An amount other than the first 200, so that a second close that wrote anything would
        // change the stored text.
        QCOMPARE(Drawer::countTotal(u"999"_s, &count), Drawer::Result::Done);
        // The session's own cashier and an administrator on another station: both may close it
        // while open, so the refusal can come only from its being closed.
        for (const Drawer::Cashier &who : {maria(), admin(m_otherStation)}) {
            const Drawer::Outcome again = Drawer::close(db(), who, id, count);
            QCOMPARE(again.result, Drawer::Result::NotOpen);
            QCOMPARE(Drawer::message(again), Drawer::kNotOpen);
        }
        // The amount is valid and a cash put in needs no reason, so nothing else could refuse this
        // move.
        QCOMPARE(Drawer::move(db(), maria(), id, Drawer::Move::PutIn, u"10"_s, QString()).result,
                 Drawer::Result::NotOpen);
        QCOMPARE(stored(id), first);
        QCOMPARE(number(u"SELECT COUNT(*) FROM drawer_moves"_s), 0);
        // and the station may open its next one
        QCOMPARE(Drawer::open(db(), maria(), u"0"_s).result, Drawer::Result::Done);
        QVERIFY(messages().errors().isEmpty());
    }

    // What is refused stores nothing, and says why in Spanish. Maria's
    // session is open on the station.
    void refusals_data()
    {
        // The texts must match those tested in refusals(). One that matches none falls into its
        // last branch and is counted by pieces.
        QTest::addColumn<QString>("act"); // open here, open elsewhere, put in, take out, close, close by pieces
        QTest::addColumn<int>("idUser");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("amount"); // by pieces: the texts, separated by "|"
        QTest::addColumn<QString>("reason");
        // The result travels as an int, which QFETCH can read without registering the enum as a
        // metatype.
        QTest::addColumn<int>("result");
        // Only the beginning of the message is compared, so a row may leave out an ending that
        // varies.
        QTest::addColumn<QString>("message");
        const auto r = [](Drawer::Result result) { return int(result); };
        const QString tooLarge = u"Importe demasiado grande."_s;
        // The cashier is jose and the message must name maria, who holds the drawer. The text
        // stops before the moment of opening, which changes with each run.
        QTest::newRow("a second open of the station")
            << u"open here"_s << 3 << u"00001"_s << u"100"_s << QString() << r(Drawer::Result::AlreadyOpen)
            << u"La caja de este equipo ya está abierta: la abrió maria el "_s;
        // 100000000000 is the first whole amount refused. These rows use the other station, whose
        // drawer is closed, so that AlreadyOpen cannot be the answer.
        QTest::newRow("a float beyond what is stored") << u"open elsewhere"_s << 2 << u"00001"_s << u"100000000000"_s
                                                       << QString() << r(Drawer::Result::TooLarge) << tooLarge;
        // Below the limit as typed, but its fifth decimal rounds it up to 100000000000. The
        // expected answer is TooLarge and not CentsOnly, although it has more than two decimals.
        QTest::newRow("a float rounding beyond what is stored")
            << u"open elsewhere"_s << 2 << u"00001"_s << u"99999999999.99995"_s << QString()
            << r(Drawer::Result::TooLarge) << tooLarge;
        QTest::newRow("a float below 0") << u"open elsewhere"_s << 2 << u"00001"_s << u"-5"_s << QString()
                                         << r(Drawer::Result::InvalidAmount) << u"Importe no válido"_s;
        QTest::newRow("a float of no number") << u"open elsewhere"_s << 2 << u"00001"_s << u"mil"_s << QString()
                                              << r(Drawer::Result::InvalidAmount) << u"Importe no válido"_s;
        // User 2 can open a drawer with the flags 00001, so the refusal comes from the flags given
        // in this row and not from the user's id.
        QTest::newRow("opened by a waiter who does not charge")
            << u"open elsewhere"_s << 2 << u"01110"_s << u"100"_s << QString() << r(Drawer::Result::NotAllowed)
            << Drawer::kNotAllowed;
        QTest::newRow("a float of a fraction of a cent")
            << u"open elsewhere"_s << 2 << u"00001"_s << u"100.005"_s << QString() << r(Drawer::Result::CentsOnly)
            << Drawer::kCentsOnly;
        // Refused while the amount is read, so close() is not reached.
        QTest::newRow("a count of a fraction of a cent") << u"close"_s << 2 << u"00001"_s << u"0.125"_s << QString()
                                                         << r(Drawer::Result::CentsOnly) << Drawer::kCentsOnly;
        QTest::newRow("nothing put in") << u"put in"_s << 2 << u"00001"_s << u"0"_s << QString()
                                        << r(Drawer::Result::InvalidAmount) << u"Importe no válido"_s;
        // The grouping commas are accepted as part of the number; only its size is refused.
        QTest::newRow("too much put in") << u"put in"_s << 2 << u"00001"_s << u"100,000,000,000"_s << QString()
                                         << r(Drawer::Result::TooLarge) << tooLarge;
        // A reason made of blanks counts as none.
        QTest::newRow("a withdrawal without its reason")
            << u"take out"_s << 2 << u"00001"_s << u"50"_s << u"   "_s << r(Drawer::Result::ReasonRequired)
            << Drawer::kReasonRequired;
        // The reason is given, so that ReasonRequired cannot hide the refusal of the amount.
        QTest::newRow("an amount as a power of ten") << u"take out"_s << 2 << u"00001"_s << u"1e6"_s << u"banco"_s
                                                     << r(Drawer::Result::InvalidAmount) << u"Importe no válido"_s;
        QTest::newRow("another cashier's session: put in")
            << u"put in"_s << 3 << u"00001"_s << u"50"_s << QString() << r(Drawer::Result::NotOwn) << Drawer::kNotOwn;
        QTest::newRow("another cashier's session: taken out")
            << u"take out"_s << 3 << u"00001"_s << u"50"_s << u"banco"_s << r(Drawer::Result::NotOwn)
            << Drawer::kNotOwn;
        // A count of 0 is valid and passes countTotal(), so the refusal comes from close() itself.
        QTest::newRow("another cashier's session: closed")
            << u"close"_s << 3 << u"00001"_s << u"0"_s << QString() << r(Drawer::Result::NotOwn) << Drawer::kNotOwn;
        QTest::newRow("a count beyond what is stored") << u"close"_s << 2 << u"00001"_s << u"100000000000"_s
                                                       << QString() << r(Drawer::Result::TooLarge) << tooLarge;
        // The 1000s alone make 99999999000, still within the limit; with the 500s and 200s the sum
        // is 169999998300. The running total has to be checked, not just each denomination.
        QTest::newRow("pieces adding up beyond what is stored")
            << u"close by pieces"_s << 2 << u"00001"_s << u"99999999|99999999|99999999"_s << QString()
            << r(Drawer::Result::TooLarge) << tooLarge;
        // Eleven separators put the number in the twelfth place, the 0.50 coins. A quantity this
        // big must be refused as too large, not overflow into a smaller total.
        QTest::newRow("more pieces of one than is stored")
            << u"close by pieces"_s << 2 << u"00001"_s << u"|||||||||||999999999999999999"_s << QString()
            << r(Drawer::Result::TooLarge) << tooLarge;
        QTest::newRow("half a piece") << u"close by pieces"_s << 2 << u"00001"_s << u"1.5"_s << QString()
                                      << r(Drawer::Result::InvalidAmount) << u"Importe no válido"_s;
        // The first text is empty, so the signed one falls on the 500s.
        QTest::newRow("pieces with a sign") << u"close by pieces"_s << 2 << u"00001"_s << u"|+2"_s << QString()
                                            << r(Drawer::Result::InvalidAmount) << u"Importe no válido"_s;
    }

    void refusals()
    {
        QFETCH(QString, act);
        QFETCH(int, idUser);
        QFETCH(QString, flags);
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(int, result);
        QFETCH(QString, message);
        // Opened for each row, since every row has its own database. The rows state their user and
        // flags against this session of maria.
        const qint32 id = Drawer::open(db(), maria(), u"300"_s).session.id;
        QVERIFY(id > 0);
        // Taken after the opening, so the rows the opening itself stored are part of the starting
        // point.
        const QString before = storedRows();
        const QString session = stored(id);
        // Always on m_station; "open elsewhere" replaces just the station and keeps the user and
        // the flags.
        const Drawer::Cashier who{quint16(idUser), m_station, Permissions::fromFlags(flags)};
        Drawer::Outcome outcome;
        Drawer::Count count;
        if (act == u"open here") {
            outcome = Drawer::open(db(), who, amount);
        } else if (act == u"open elsewhere") {
            outcome = Drawer::open(db(), {who.idUser, m_otherStation, who.permissions}, amount);
        } else if (act == u"put in" || act == u"take out") {
            outcome = Drawer::move(db(), who, id, act == u"put in" ? Drawer::Move::PutIn : Drawer::Move::TakeOut,
                                   amount, reason);
        } else if (act == u"close") {
            // A refusal of the amount ends the case here; close() is called only with a count that
            // was accepted.
            outcome.result = Drawer::countTotal(amount, &count);
            if (outcome.result == Drawer::Result::Done)
                outcome = Drawer::close(db(), who, id, count);
        } else {
            // The rows by pieces test the reading of the count alone and do not go on to close().
            outcome.result = Drawer::countByPieces(amount.split(u'|'), &count);
        }
        QCOMPARE(int(outcome.result), result);
        QVERIFY2(Drawer::message(outcome).startsWith(message), qPrintable(Drawer::message(outcome)));
        QCOMPARE(storedRows(), before);
        QCOMPARE(stored(id), session);
        // A refusal is an expected answer carried by the outcome, so nothing may be reported as an
        // error.
        QVERIFY(messages().errors().isEmpty());
    }

    // An administrator may act on any session; a cash put in needs no reason.
    void anAdministratorActsOnAnySession()
    {
        const qint32 id = Drawer::open(db(), maria(), u"300"_s).session.id;
        // Neither the cashier nor the station is the session's own, and the move is still done.
        QCOMPARE(Drawer::move(db(), admin(m_otherStation), id, Drawer::Move::PutIn, u"20"_s, QString()).result,
                 Drawer::Result::Done);
        Drawer::Count count;
        Drawer::countTotal(u"320"_s, &count);
        const Drawer::Outcome closed = Drawer::close(db(), admin(m_otherStation), id, count);
        QCOMPARE(closed.result, Drawer::Result::Done);
        // 300 + 20 = 320 leaves no difference, and the user stored as closing is the
        // administrator, not maria.
        QCOMPARE(stored(id), u"320 320 [] closed 1 -"_s);
        QCOMPARE(plain(*closed.session.overShort()), u"0"_s);
    }

    // The pieces as counted and as stored.
    void countByDenominations_data()
    {
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("detail");
        // Splitting an empty text gives a single empty piece, so lists shorter than the twelve
        // places are accepted.
        QTest::newRow("nothing typed") << QString() << u"0"_s << QString();
        // Twelve pieces give eleven entries, because the bill and the coin of 20 are joined as
        // 20x2. The total is 1000 + 500 + 200 + 100 + 50 + 40 + 10 + 5 + 2 + 1 + 0.5 = 1908.5.
        QTest::newRow("every denomination once") << u"1|1|1|1|1|1|1|1|1|1|1|1"_s << u"1908.5"_s
                                                 << u"1000x1 500x1 200x1 100x1 50x1 20x2 10x1 5x1 2x1 1x1 0.5x1"_s;
        // The 7 is in the seventh place, after the 20-peso bill left blank: 7 x 20 = 140.
        QTest::newRow("only 20-peso coins") << u"||||| |7"_s << u"140"_s << u"20x7"_s;
        QTest::newRow("50-centavo coins, blanks around") << u"|||||||||| | 3 "_s << u"1.5"_s << u"0.5x3"_s;
    }

    void countByDenominations()
    {
        QFETCH(QString, pieces);
        QFETCH(QString, total);
        QFETCH(QString, detail);
        Drawer::Count count;
        QCOMPARE(Drawer::countByPieces(pieces.split(u'|'), &count), Drawer::Result::Done);
        QCOMPARE(plain(count.total), total);
        QCOMPARE(count.detail(), detail);
        // Holds for the row with nothing typed as well: a count by pieces with no pieces is still
        // one by denominations, though its detail is empty.
        QVERIFY(count.isByDenominations());
    }

    // The sessions opened in the days chosen, oldest first, everybody's or
    // one cashier's; an open one shows what it should hold so far.
    void sessionsOfTheDaysChosen()
    {
        const QDate day(2024, 3, 5);
        // Opens the session now and then moves its dateOpen to the moment wanted. A station has
        // one open session at most, so it must be closed if another is to follow there. The count
        // of 90 against a float of 100 leaves each closed one short by 10.
        const auto openAt = [&](const Drawer::Cashier &who, const QDateTime &when, bool close) {
            const qint32 id = Drawer::open(db(), who, u"100"_s).session.id;
            db().execSQL(u"UPDATE drawer_sessions SET dateOpen = :d WHERE id = :id"_s, {when, id});
            if (close) {
                Drawer::Count count;
                Drawer::countTotal(u"90"_s, &count);
                Drawer::close(db(), who, id, count);
            }
            return id;
        };
        // The last second of the day before and, below, the first moment of the next day lie just
        // outside the range; the session at midnight lies just inside.
        const qint32 before = openAt(maria(), QDateTime(day.addDays(-1), QTime(23, 59, 59)), true);
        const qint32 morning = openAt(maria(), QDateTime(day, QTime(0, 0)), true);
        const qint32 jose1 = openAt(jose(m_otherStation), QDateTime(day, QTime(9, 30)), true);
        const qint32 evening = openAt(maria(), QDateTime(day, QTime(18, 0)), false);
        const qint32 after = openAt(jose(m_otherStation), QDateTime(day.addDays(1), QTime(0, 0)), false);
        const auto ids = [](const QList<Drawer::Session> &list) {
            QList<qint32> out;
            for (const Drawer::Session &s : list)
                out.append(s.id);
            return out;
        };
        // Both days are included, so the same day twice means that whole day. A user of 0 means
        // everybody.
        QCOMPARE(ids(Drawer::sessions(db(), day, day, 0)), (QList<qint32>{morning, jose1, evening}));
        QCOMPARE(ids(Drawer::sessions(db(), day, day, 2)), (QList<qint32>{morning, evening}));
        QCOMPARE(ids(Drawer::sessions(db(), day.addDays(-1), day.addDays(1), 3)), (QList<qint32>{jose1, after}));
        QCOMPARE(ids(Drawer::sessions(db(), day.addDays(-1), day.addDays(-1), 0)), (QList<qint32>{before}));
        // Oldest first, so the last one is the evening session, the one of maria left open that
        // day.
        const Drawer::Session open = Drawer::sessions(db(), day, day, 2).last();
        QVERIFY(open.isOpen());
        // With no count yet there is no difference to give, which is not the same as a difference
        // of 0.
        QVERIFY(!open.overShort());
        QCOMPARE(plain(open.expected), u"100"_s);
        // The first is the morning session: 90 counted less 100 expected.
        QCOMPARE(plain(*Drawer::sessions(db(), day, day, 2).first().overShort()), u"-10"_s);
        QVERIFY(messages().errors().isEmpty());
    }
};

// Runs with a QCoreApplication, as these tests use no widgets and need no display.
QTEST_GUILESS_MAIN(TestDrawer)
#include "TestDrawer.moc"
