// The account ticket read from the demo database, and PrintAccount on the
// recording printing facility (which printer, what it reads, the error
// boxes). Station "Caja 1" prints on "VelarmoTicket" in DejaVu Sans 10; every
// account is on "Mesa 1", service "Comedor", opened by maria. The layout is
// tested without a database in TestAccountTicketLayout.
#include "data/Records.h"
#include "printing/AccountTicket.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Document = RecordingPrinting::Document;

namespace {

// Reads an amount from text, so that 109.5 or 0.125 never passes through a double. The result is
// dereferenced without a check: the text must be one that Money::parse() accepts.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The same font that init() writes to the station's row; change the two together.
const PrintFont kConfigured{u"DejaVu Sans"_s, 10, false, false};
const QDateTime kClosed(QDate(2024, 3, 5), QTime(15, 7));

// The values of one row of accounts, as insertAccount() writes it. The defaults give an open
// account of client 1, so a test sets only what it looks at, and insertAccount({}) will do where
// the content doesn't matter.
struct Account
{
    qint32 id = 0; // 0: the next identity
    bool isOpen = true;
    QDateTime dateClose;
    qint32 idClient = 1; // "Publico"
    Money subtotal;
    Money discount;
    Money discountAmount;
    Money total;
    Money change;
};

// Items are compared as text. It is also the text expected in the log, so one list serves to check
// both the loaded items and the logged lines.
QStringList toStrings(const QList<TAccountItem> &items)
{
    QStringList out;
    for (const TAccountItem &item : items)
        out.append(item.toString());
    return out;
}

QStringList toStrings(const QList<TPay> &pays)
{
    QStringList out;
    for (const TPay &pay : pays)
        out.append(pay.toString());
    return out;
}

} // namespace

// Each test starts from a database fixture and a printing facility made by init(), inserts its own
// account, and then calls loadAccountTicket() or PrintAccount(). The outcome is read in three
// places: the documents of m_printing, the error boxes in messages() and the lines in m_logLines.
class TestAccountTicket : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    // Grows with each line the fixture's log appends; cleared just before the step whose lines are
    // to be looked at.
    QStringList m_logLines;
    std::unique_ptr<RecordingPrinting> m_printing;
    // The id of "Caja 1" in the current test's database, given by init(). It must be set before
    // insertAccount() is called, which writes it into the row.
    quint16 m_station = 0;
    QImage m_logo{400, 100, QImage::Format_RGB32};

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Inserts the account and returns its id. Columns, values and parameters are built side by
    // side, so an optional column has to be added to all three, at the same place in each.
    qint32 insertAccount(const Account &a)
    {
        QString columns = u"id_table, id_client, aliasName, service, subtotal, discount, discountAmount, total, "
                          u"change, isOpen, id_user, id_station"_s;
        QString values = u"(SELECT id FROM tables WHERE description = 'Mesa 1'), :client, 'cuenta', 'Comedor', "
                         u":subtotal, :discount, :discountAmount, :total, :change, :isOpen, 2, :station"_s;
        // One entry for each placeholder, in the order they appear in the values. The table,
        // alias, service and user are written into the statement itself and have no entry here.
        QVariantList params = {a.idClient,
                               QVariant::fromValue(a.subtotal),
                               QVariant::fromValue(a.discount),
                               QVariant::fromValue(a.discountAmount),
                               QVariant::fromValue(a.total),
                               QVariant::fromValue(a.change),
                               a.isOpen,
                               m_station};
        // For an open account both columns are left out of the statement, so a dateClose set in
        // the struct has no effect.
        if (!a.isOpen) {
            // charged its total in cents, as the charge does
            columns += u", dateClose, charged"_s;
            values += u", :dateClose, :charged"_s;
            params.append(a.dateClose);
            params.append(QVariant::fromValue(a.total.cents()));
        }
        // With an id of 0 the column is left out and the database assigns the number; RETURNING
        // gives it back in both cases.
        if (a.id > 0) {
            columns += u", id"_s;
            values += u", :id"_s;
            params.append(a.id);
        }
        return db()
            .queryValue(u"INSERT INTO accounts ("_s + columns + u") VALUES ("_s + values + u") RETURNING id"_s, params)
            .toInt();
    }

    // An article is inserted with a category, whichever has the lowest id, as the ticket's
    // expected values don't depend on it.
    quint16 addArticle(const QString &description, Money price)
    {
        return quint16(db().queryValue(u"INSERT INTO articles (description, price, id_category) VALUES (:d, :p, "
                                       u"(SELECT FIRST 1 id FROM categories ORDER BY id)) RETURNING id"_s,
                                       {description, QVariant::fromValue(price)})
                           .toInt());
    }

    void addItem(qint32 idAccount, quint16 article, Money qty, Money price)
    {
        DemoRows::addItem(db(), {.idAccount = idAccount, .idArticle = article, .qty = qty, .price = price});
    }

    // The way of paying is looked up by its description, which must be spelled as in the demo
    // rows, accents included. A name without a row would make the subquery NULL.
    void addPayment(qint32 idAccount, const QString &wayPay, Money amount)
    {
        db().execSQL(u"INSERT INTO account_waysPay (id_account, id_wayPay, amount) "
                     u"VALUES (:a, (SELECT id FROM waysPay WHERE description = :w), :amount)"_s,
                     {idAccount, wayPay, QVariant::fromValue(amount)});
    }

    // An account of 3 coffees (ordered as 1 and then 2) and 4 set meals,
    // charged 438 with a 12.5 % discount when closed, paid in cash and by
    // card (both also recorded on an open one).
    qint32 insertSample(bool isOpen)
    {
        Account a;
        a.isOpen = isOpen;
        // Set for both kinds, but insertAccount() writes it only for a closed account.
        a.dateClose = kClosed;
        // The amounts agree with the rows below: 3 * 30 + 4 * 109.5 = 90 + 438 = 528. The discount
        // is 528 * 0.125 = 66, which leaves 462. The payments are 300 + 174.5 = 474.5, so the
        // change is 474.5 - 462 = 12.5. Change one figure and the others have to follow, here and
        // in the tests that expect them.
        a.subtotal = m("528");
        a.discount = m("0.125");
        a.discountAmount = m("66");
        a.total = m("462");
        a.change = isOpen ? Money() : m("12.5");
        const qint32 id = insertAccount(a);
        const quint16 coffee = addArticle(u"Café de olla"_s, m("30"));
        addItem(id, coffee, m("1"), m("30"));
        addItem(id, addArticle(u"Comida corrida"_s, m("109.5")), m("4"), m("109.5"));
        // The meals stand between the two orders of coffee, so joining only neighbouring rows
        // would give three lines instead of two.
        addItem(id, coffee, m("2"), m("30"));
        addPayment(id, u"Efectivo"_s, m("300"));
        addPayment(id, u"Tarjeta de crédito"_s, m("174.5"));
        return id;
    }

    // Prints and returns the one document; null when nothing was begun.
    std::shared_ptr<Document> print(qint32 idAccount)
    {
        // Lets a test take the first line as the first one PrintAccount() logged, free of what
        // inserting the rows may have left.
        m_logLines.clear();
        if (!PrintAccount(db(), *m_printing, idAccount, m_station, m_logo))
            return nullptr;
        // More than one document gives null as well, so a job begun twice fails the test too.
        return m_printing->documents.size() == 1 ? m_printing->documents.first() : nullptr;
    }

private slots:
    void init()
    {
        // Comes first, because db(), messages() and the log all belong to the fixture. It is made
        // anew for each test and each data row, so a test may alter tables without harm to the
        // next.
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_logLines.clear();
        // Connected again each time, since a new fixture brings its own log.
        connect(&m_fixture->log(), &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });
        m_station = DemoRows::addStation(db(), u"Caja 1"_s, u"T1"_s);
        QVERIFY(m_station > 0);
        QVERIFY(db().execSQL(u"UPDATE stations SET ticket = 'VelarmoTicket', fontTicket = 'DejaVu Sans', "
                             u"sizeTicket = 10, isBoldTicket = FALSE, isItalicTicket = FALSE WHERE id = :id"_s,
                             {m_station}));
        // The station's printer is second in the list, so a ticket sent simply to the first
        // printer would be noticed.
        m_printing = std::make_unique<RecordingPrinting>(QStringList{u"Otra"_s, u"VelarmoTicket"_s});
        // A QImage made from a size alone has undefined pixels until it is filled.
        m_logo.fill(Qt::darkBlue);
    }

    void cleanup() { m_fixture.reset(); }

    // Everything the ticket shows, as this station prints it: the items one
    // line per article and price in the order first ordered, the payments
    // only once the account is closed, and each item and payment logged.
    void loadsWhatTheTicketShows_data()
    {
        QTest::addColumn<bool>("isOpen");
        QTest::newRow("open") << true;
        QTest::newRow("closed") << false;
    }

    void loadsWhatTheTicketShows()
    {
        QFETCH(bool, isOpen);
        const qint32 id = insertSample(isOpen);
        QVERIFY(messages().errors().isEmpty());
        m_logLines.clear();
        const QDateTime before = QDateTime::currentDateTime();
        const std::optional<AccountTicket> t = loadAccountTicket(db(), id, m_station);
        QVERIFY(t);
        QCOMPARE(messages().errors(), QStringList());

        QCOMPARE(t->idAccount, id);
        QCOMPARE(t->font, kConfigured);
        QCOMPARE(t->business.name, u"Fonda La Esperanza"_s);
        QCOMPARE(t->business.streetAndNumber, u"Av. Hidalgo 245"_s);
        QCOMPARE(t->business.suburb, u"Centro"_s);
        QCOMPARE(t->business.cp, u"44100"_s);
        QCOMPARE(t->business.town, u"Guadalajara, Jalisco"_s);
        QCOMPARE(t->business.rfc, u"FES180101AB1"_s);
        QCOMPARE(t->business.phone, u"33 3613 2045"_s);
        QCOMPARE(t->isOpen, isOpen);
        // An open account has no closing date, so its date is compared with the moment of loading.
        // A minute either way leaves room for a slow read.
        if (isOpen) // the database's now
            QVERIFY2(qAbs(before.secsTo(t->date)) < 60, qPrintable(t->date.toString(Qt::ISODate)));
        else
            QCOMPARE(t->date, kClosed);
        QCOMPARE(t->idClient, 1);
        QCOMPARE(t->client.name, u"Publico"_s);
        QCOMPARE(t->client.streetAndNumber, QString());
        QCOMPARE(t->table, u"Mesa 1"_s);
        QCOMPARE(t->service, u"Comedor"_s);
        QCOMPARE(t->subtotal, m("528"));
        QCOMPARE(t->discount, m("0.125"));
        QCOMPARE(t->discountAmount, m("66"));
        QCOMPARE(t->total, m("462"));
        QCOMPARE(t->change, isOpen ? Money() : m("12.5"));
        QCOMPARE(t->userName, u"maria"_s);
        QCOMPARE(t->stationName, u"Caja 1"_s);

        // The coffee ordered as 1 and then 2 comes back as one line of 3 at 30, 90 in all. It
        // stands before the meals because its first order did.
        const QStringList items =
            toStrings(QList<TAccountItem>{TAccountItem(m("3"), u"Café de olla"_s, m("30"), m("90")),
                                          TAccountItem(m("4"), u"Comida corrida"_s, m("109.5"), m("438"))});
        QCOMPARE(toStrings(t->items), items);
        // The open account has the same payments in the database, so an empty list shows that the
        // state of the account decides, not a lack of rows.
        const QStringList pays =
            isOpen ? QStringList()
                   : toStrings(QList<TPay>{TPay(u"Efectivo"_s, m("300")), TPay(u"Tarjeta de crédito"_s, m("174.5"))});
        QCOMPARE(toStrings(t->pays), pays);
        QStringList logged;
        // The log may hold other lines too. Only those equal to an expected item or payment are
        // kept, in the order logged, so a line that is missing, repeated or out of place shows up
        // in the comparison.
        for (const QString &line : std::as_const(m_logLines))
            if (items.contains(line) || pays.contains(line))
                logged.append(line);
        QCOMPARE(logged, items + pays);
    }

    // The client of the account with every field of the address; a client
    // number without a row leaves the client empty.
    void loadsTheClient_data()
    {
        QTest::addColumn<QString>("client");
        QTest::newRow("with an address") << u"Lucía Ibáñez"_s;
        QTest::newRow("no row") << QString();
    }

    void loadsTheClient()
    {
        QFETCH(QString, client);
        Account a;
        if (client.isEmpty()) {
            // The foreign key would refuse client 9999. Dropping it touches only this test's
            // database.
            QVERIFY(db().execSQL(u"ALTER TABLE accounts DROP CONSTRAINT fk_accounts_client"_s));
            a.idClient = 9999;
        } else {
            a.idClient = db().queryValue(u"SELECT id FROM clients WHERE clientName = :n"_s, {client}).toInt();
        }
        const std::optional<AccountTicket> t = loadAccountTicket(db(), insertAccount(a), m_station);
        QVERIFY(t);
        QCOMPARE(messages().errors(), QStringList());
        QCOMPARE(t->idClient, a.idClient);
        // QStringList(6) is six empty strings, one for each field compared below.
        const QStringList expected =
            client.isEmpty() ? QStringList(6) : QStringList{client,        u"Calle Libertad 1932"_s, u"Lafayette"_s,
                                                            u"Marsella"_s, u"Chapultepec"_s,         u"33 1987 6543"_s};
        QCOMPARE((QStringList{t->client.name, t->client.streetAndNumber, t->client.suburb, t->client.cross1,
                              t->client.cross2, t->client.phone}),
                 expected);

        // and it is printed under the client's name
        const auto doc = print(t->idAccount);
        QVERIFY(doc);
        QCOMPARE(doc->find(u"Cruce 2: Chapultepec"_s).text.isEmpty(), client.isEmpty());
        // Without a client the line is still expected, as a bare "Cliente: ".
        QCOMPARE(doc->find(u"Cliente: "_s + client).text, u"Cliente: "_s + client);
    }

    // PrintAccount prints what the loader reads, as drawAccountTicket draws
    // it, on the printer as installed.
    void printsTheLoadedTicket()
    {
        // A closed account has a fixed date. The date of an open one is the time of reading, which
        // could differ between the two loads compared below.
        const qint32 id = insertSample(false);
        const auto doc = print(id);
        QVERIFY(doc);
        QVERIFY(doc->ended);
        QCOMPARE(doc->printer, u"VelarmoTicket"_s);
        QCOMPARE(doc->name, u"Cuenta %1"_s.arg(id));
        QCOMPARE(messages().errors(), QStringList());
        QCOMPARE(m_logLines.first(), u"idAccount: %1"_s.arg(id));

        // The reference is drawn directly: the account is loaded again and handed to
        // drawAccountTicket() on a second recording. The two can then be compared without
        // repeating the layout's rules here.
        const std::optional<AccountTicket> t = loadAccountTicket(db(), id, m_station);
        QVERIFY(t);
        RecordingPrinting expected;
        // A log of its own keeps the lines of the reference drawing out of m_logLines.
        Log log;
        const std::unique_ptr<PrintSurface> surface = expected.begin(u"VelarmoTicket"_s, u"Cuenta"_s);
        drawAccountTicket(*surface, *t, m_logo, log);
        const Document &drawn = *expected.documents.constFirst();
        QCOMPARE(doc->allTexts(), drawn.allTexts());
        // The last text at the same height means that nothing above it took more or less room.
        QCOMPARE(doc->texts.last().y, drawn.texts.last().y);
        QCOMPARE(doc->pictures.size(), 1);
        QCOMPARE(doc->pictures.first().target, drawn.pictures.first().target);
        // "Tarjeta de crédito" is looked for as two texts because it is broken over two lines, and
        // the discount of 0.125 as 12.5%.
        for (const QString &text : {u"Fonda La Esperanza"_s, u"Atendió: maria"_s, u"Equipo: Caja 1"_s,
                                    u"Tarjeta de"_s, u"crédito"_s, u"Café de olla"_s, u"desc(12.5%)"_s})
            QVERIFY2(doc->allTexts().contains(text), qPrintable(text));
    }

    // A read that fails, late among the ticket's reads: nothing is loaded
    // and nothing begun. The ways of pay are read for a closed account only.
    void failedRead_data()
    {
        QTest::addColumn<QString>("breaking"); // what makes the read fail
        QTest::addColumn<bool>("isOpen");
        QTest::addColumn<bool>("fails");
        // Renaming a column makes the query fail while the payments stay in the table. The open
        // account must therefore load without trouble, as it never runs that query.
        const QString payments = u"ALTER TABLE account_waysPay ALTER COLUMN tip TO tipGone"_s;
        QTest::newRow("items") << u"DROP PROCEDURE p_getItemsAccount_lite"_s << true << true;
        QTest::newRow("ways of pay, closed") << payments << false << true;
        QTest::newRow("ways of pay, open") << payments << true << false;
    }

    void failedRead()
    {
        QFETCH(QString, breaking);
        QFETCH(bool, isOpen);
        QFETCH(bool, fails);
        const qint32 id = insertSample(isOpen);
        // Done after the sample is inserted, so that only the reads meet the altered schema. The
        // check that follows makes sure the errors counted later come from loading.
        QVERIFY(db().execSQL(breaking));
        QCOMPARE(messages().errors(), QStringList());

        const std::optional<AccountTicket> t = loadAccountTicket(db(), id, m_station);
        QCOMPARE(t.has_value(), !fails);
        QCOMPARE(messages().errors().size(), fails ? 1 : 0);

        // PrintAccount() loads the ticket again and reports for itself; without this the first
        // error would be counted twice.
        messages().clear();
        QCOMPARE(PrintAccount(db(), *m_printing, id, m_station, m_logo), !fails);
        QCOMPARE(m_printing->documents.size(), fails ? 0 : 1);
        QCOMPARE(messages().errors().size(), fails ? 1 : 0);
    }

    void missingAccount()
    {
        QVERIFY(!loadAccountTicket(db(), 424242, m_station));
        QCOMPARE(messages().errors(), QStringList{u"La cuenta 424242 no existe."_s});

        messages().clear();
        // The message is the loader's own, and PrintAccount() must not add a second box to it.
        QVERIFY(!PrintAccount(db(), *m_printing, 424242, m_station, m_logo));
        QVERIFY(m_printing->documents.isEmpty());
        QCOMPARE(messages().errors(), QStringList{u"La cuenta 424242 no existe."_s});
    }

    void printerNotConfigured_data()
    {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<bool>("printed");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not installed") << u"Cocina"_s << false;
        // Names are matched without regard to case, and the document carries the name as
        // installed, not as written in the station's row.
        QTest::newRow("other letter case") << u"velarmoticket"_s << true;
    }

    void printerNotConfigured()
    {
        QFETCH(QString, ticket);
        QFETCH(bool, printed);
        QVERIFY(db().execSQL(u"UPDATE stations SET ticket = :t WHERE id = :id"_s, {ticket, m_station}));
        const qint32 id = insertAccount({});
        QCOMPARE(PrintAccount(db(), *m_printing, id, m_station, m_logo), printed);
        if (printed) {
            QCOMPARE(m_printing->documents.size(), 1);
            QCOMPARE(m_printing->documents.first()->printer, u"VelarmoTicket"_s);
            QVERIFY(messages().errors().isEmpty());
        } else {
            QVERIFY(m_printing->documents.isEmpty());
            // An empty name and one that isn't installed are reported alike, with the place in the
            // menu where the printer is set.
            QCOMPARE(messages().errors(),
                     QStringList{u"La impresora de las cuentas no está configurada\r\nConfigurar en el menú "
                                 u"\"Configuracion|Éste equipo\"."_s});
        }
    }

    void failedJob_data()
    {
        QTest::addColumn<bool>("atBegin");
        QTest::newRow("cannot start") << true;
        QTest::newRow("job failed") << false;
    }

    void failedJob()
    {
        QFETCH(bool, atBegin);
        // Exactly one of the two is set: either the job can't be started, or it starts and fails
        // at its end.
        m_printing->failNextBegin = atBegin;
        m_printing->failEnd = !atBegin;
        QVERIFY(!PrintAccount(db(), *m_printing, insertAccount({}), m_station, m_logo));
        QCOMPARE(messages().errors().size(), 1);
        // At both stages there must be a single box, and it has to name the printer concerned.
        QVERIFY(messages().errors().first().contains(u"VelarmoTicket"_s));
    }
};

QTEST_MAIN(TestAccountTicket)
#include "TestAccountTicket.moc"
