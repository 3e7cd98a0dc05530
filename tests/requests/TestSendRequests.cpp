// "Pedir": unsent items become one kitchen and one bar request, each written
// as one unit of work and printed on this station's printer of its destination.
#include "data/AccountLock.h"
#include "requests/SendRequests.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot sends with user 2 and reads the outcome from the tables, the recorded messages and the
// recorded documents. A false result means there was nothing to send or print; trouble that was
// shown to the user still gives true, so the tests look at the messages as well.
class TestSendRequests : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    quint16 m_station = 0;
    qint32 m_account = 0;
    quint16 m_article = 0;

    // Valid only between init and cleanup, because both accessors dereference the fixture.
    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    // Inserts one unsent item of price 10 and returns its id; isBar alone decides whether it
    // belongs to the bar or the kitchen request.
    qint32 addItem(bool isBar)
    {
        return DemoRows::addItem(
            db(), {.idAccount = m_account, .idArticle = m_article, .price = Money::fromInt(10), .isBar = isBar});
    }

    // Binds the test account as the sole parameter, so the SQL needs exactly one placeholder. It
    // returns whatever integer the first column holds, which is why it can also fetch an id.
    int count(const QString &sql) { return db().queryValue(sql, {m_account}).toInt(); }

    // The values are bound in the order the placeholders appear: kitchen, bar, station id. A null
    // name stands for a destination without a printer.
    void setPrinters(const QString &kitchen, const QString &bar)
    {
        db().execSQL(u"UPDATE stations SET kitchen = :k, bar = :b, fontKitchen = 'DejaVu Sans', "
                     u"fontBar = 'DejaVu Sans' WHERE id = :id"_s,
                     {kitchen, bar, m_station});
    }

private slots:
    // Runs before each test function and each data row, so no rows or constraints carry over. The
    // fixture has to come first, since the later lines go through db().
    void init()
    {
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        m_station = DemoRows::addStation(db(), u"caja"_s, u"ABC"_s);
        m_account = DemoRows::openAccount(db(), {.persons = 2});
        m_article = quint16(db().queryValue(u"SELECT FIRST 1 id FROM articles"_s).toInt());
    }

    void cleanup() { m_fixture.reset(); }

    void kitchenThenBarEachOneRequest()
    {
        // The configured names differ in case from the installed ones, so the match must ignore
        // case and the document must carry the installed spelling.
        setPrinters(u"cocina"_s, u"BARRA"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        // The bar item sits between the two kitchen items, so grouping must go by destination and
        // not by runs of neighbouring items.
        const qint32 k1 = addItem(false);
        const qint32 b1 = addItem(true);
        const qint32 k2 = addItem(false);
        QVERIFY(SendRequests(db(), printing, m_account, 2, m_station));
        QVERIFY(messages().errors().isEmpty());

        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM bar WHERE id_account = :a"_s), 1);
        // Not limited to the account: the expected two rows also require that no other kitchen
        // links exist.
        const QList<TArrayOfVariant> links =
            db().queryRows(u"SELECT ki.id_accountItem, ki.id_kitchen FROM kitchen_items ki ORDER BY ki.id"_s);
        QCOMPARE(links.size(), 2);
        QCOMPARE(links.at(0).value(0).toInt(), k1); // ascending item order
        QCOMPARE(links.at(1).value(0).toInt(), k2);
        // The request id is held twice, in the link row and on the item itself. Taking it from the
        // first item's link and comparing it with the second item's own column shows that both
        // places agree and that both items share one request.
        const int kitchen = links.at(0).value(1).toInt();
        QCOMPARE(db().queryValue(u"SELECT id_kitchen FROM account_items WHERE id = :id"_s, {k2}).toInt(), kitchen);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM bar_items WHERE id_accountItem = :id"_s, {b1}).toInt(), 1);
        const QVariant request = db().queryValue(u"SELECT id_user FROM kitchen WHERE id = :id"_s, {kitchen});
        QCOMPARE(request.toInt(), 2);

        // the kitchen's ticket first, on the printers as installed
        QCOMPARE(printing.documents.size(), 2);
        QCOMPARE(printing.documents.at(0)->printer, u"Cocina"_s);
        QVERIFY(printing.documents.at(0)->allTexts().contains(u"PEDIDO A LA COCINA"_s));
        QVERIFY(printing.documents.at(1)->allTexts().contains(u"PEDIDO AL BAR"_s));

        // nothing new: nothing written
        QVERIFY(!SendRequests(db(), printing, m_account, 2, m_station));
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(printing.documents.size(), 2);
    }

    void aMissingPrinterKeepsItsItemsUnsent()
    {
        // Only the kitchen lacks a printer, so the bar half must go through although the kitchen
        // half is held back.
        setPrinters(QString(), u"Barra"_s);
        RecordingPrinting printing({u"Barra"_s});
        addItem(false);
        addItem(true);
        QVERIFY(SendRequests(db(), printing, m_account, 2, m_station));
        QCOMPARE(messages().errors(),
                 QStringList{u"La impresora de la COCINA no está configurada\r\nConfigurar en el menú "
                             u"\"Configuracion|Éste equipo\"."_s});
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM bar WHERE id_account = :a"_s), 1);
        // Of the two items only the kitchen one may still have both request columns null, which
        // leaves it ready for a later call.
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a AND id_kitchen IS NULL AND "
                       u"id_bar IS NULL"_s),
                 1);
        QCOMPARE(printing.documents.size(), 1);

        // a printer name that is not installed is the same as none
        messages().clear();
        // The kitchen item is still waiting from the first call and the bar item is already sent,
        // so this call has just the kitchen to deal with and shows just one error.
        setPrinters(u"Epson TM-T20"_s, u"Barra"_s);
        QVERIFY(SendRequests(db(), printing, m_account, 2, m_station));
        QCOMPARE(messages().errors().size(), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
    }

    void aFailureLeavesNoHalfWrittenRequest()
    {
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        addItem(false);
        addItem(false);
        // the database refuses to mark the items: the request and its links go too
        db().execSQL(u"ALTER TABLE account_items ADD CONSTRAINT ck_test_unsent CHECK (id_kitchen IS NULL)"_s);
        // The constraint rejects an account item that carries a kitchen id, so the failure strikes
        // while the items are being marked. Nothing may be printed either: a ticket would announce
        // a request that the database does not hold.
        QVERIFY(SendRequests(db(), printing, m_account, 2, m_station));
        QCOMPARE(messages().errors().size(), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM kitchen_items"_s).toInt(), 0);
        QVERIFY(printing.documents.isEmpty());
    }

    // A failed print keeps the request, unprinted and free for the next
    // "Pedir" on the account, which prints it (and only it) without sending
    // anything twice.
    void aFailedPrintIsPrintedByTheNextPedir()
    {
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s});
        // Makes the print fail after the request is stored, so the items stay marked as sent while
        // the request stays unprinted.
        printing.failEnd = true;
        addItem(false);
        QVERIFY(SendRequests(db(), printing, m_account, 2, m_station));
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a AND id_kitchen IS NOT NULL"_s), 1);
        // printingSince must be null again; a claim left behind would hold back the retry until it
        // had expired.
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a AND NOT isPrinted AND printingSince IS "
                       u"NULL"_s),
                 1);

        printing.failEnd = false;
        messages().clear();
        QVERIFY(SendRequests(db(), printing, m_account, 2, m_station));
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a AND isPrinted"_s), 1);
        // Uses the last document, so one left by the failed attempt would not matter. Here count()
        // returns the request id, which is unambiguous because the account has one request.
        QCOMPARE(printing.documents.last()->name,
                 u"Pedido cocina %1"_s.arg(count(u"SELECT id FROM kitchen WHERE id_account = :a"_s)));
        QVERIFY(!SendRequests(db(), printing, m_account, 2, m_station)); // nothing left
    }

    // A request another station is printing right now is not printed again;
    // a claim older than a minute is that of a station that stopped.
    void aRequestBeingPrintedElsewhereIsLeftAlone_data()
    {
        QTest::addColumn<int>("claimedSecondsAgo");
        QTest::addColumn<bool>("printedHere");
        // The two ages lie on either side of the one-minute limit: 1 second is still a live claim,
        // 120 seconds is an expired one.
        QTest::newRow("claimed just now") << 1 << false;
        QTest::newRow("claimed two minutes ago") << 120 << true;
    }

    void aRequestBeingPrintedElsewhereIsLeftAlone()
    {
        QFETCH(int, claimedSecondsAgo);
        QFETCH(bool, printedHere);
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        // Stores an unprinted request claimed in the past: the age is bound negated, so 120
        // becomes -120 seconds from now. The account has no items, so the outcome depends on this
        // request alone.
        const int request = db().queryValue(u"INSERT INTO kitchen (id_account, id_user, printingSince) VALUES (:a, 2, "
                                            u"DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP)) RETURNING id"_s,
                                            {m_account, -claimedSecondsAgo})
                                .toInt();
        // With a live claim there is nothing to do here, hence false and no document.
        QCOMPARE(SendRequests(db(), printing, m_account, 2, m_station), printedHere);
        QCOMPARE(printing.documents.size(), printedHere ? 1 : 0);
        QCOMPARE(db().queryValue(u"SELECT isPrinted FROM kitchen WHERE id = :id"_s, {request}).toBool(), printedHere);
    }

    // "Pedir" on an account another station charged or cancelled meanwhile.
    void anAccountNoLongerOpenSendsNothing()
    {
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        // The item is added while the account is open, so the closed account is the sole reason
        // for sending nothing.
        addItem(false);
        db().execSQL(u"UPDATE accounts SET isOpen = false WHERE id = :a"_s, {m_account});
        QVERIFY(SendRequests(db(), printing, m_account, 2, m_station));
        QCOMPARE(messages().shown.size(), 1);
        QCOMPARE(messages().shown.first().message, kAccountNotOpen);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
        QVERIFY(printing.documents.isEmpty());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSendRequests)
#include "TestSendRequests.moc"
