// "Pedir": unsent items become one kitchen and one bar request, each written
// as one unit of work and printed on this station's printer of its destination.
#include "data/AccountLock.h"
#include "data/Database.h"
#include "data/Log.h"
#include "requests/SendRequests.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPrinting.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSendRequests : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingMessages m_messages;
    Log m_log;
    std::unique_ptr<Database> m_db;
    quint16 m_station = 0;
    qint32 m_account = 0;

    qint32 addItem(bool isBar)
    {
        return m_db
            ->queryValue(u"INSERT INTO account_items(id_account, qty, id_article, price, amount, isBar) "
                         u"VALUES(:a, 1, (SELECT FIRST 1 id FROM articles), 10, 10, :b) RETURNING id"_s,
                         {m_account, isBar})
            .toInt();
    }

    int count(const QString &sql) { return m_db->queryValue(sql, {m_account}).toInt(); }

    void setPrinters(const QString &kitchen, const QString &bar)
    {
        m_db->execSQL(u"UPDATE stations SET kitchen = :k, bar = :b, fontKitchen = 'DejaVu Sans', "
                      u"fontBar = 'DejaVu Sans' WHERE id = :id"_s,
                      {kitchen, bar, m_station});
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = TestDatabase::copyTemplate(m_dir->path(), TestDatabase::Kind::Demo);
        m_messages = RecordingMessages();
        m_db = std::make_unique<Database>(m_messages, m_log);
        QVERIFY(m_db->open({QString(), QString(), path}, {u"SYSDBA"_s, QString()}));
        m_station = quint16(
            m_db->queryValue(u"INSERT INTO stations(name, code) VALUES('caja', 'ABC') RETURNING id"_s).toUInt());
        m_account = m_db->queryValue(u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, "
                                     u"discount, id_user) VALUES(1, 1, 'cliente 1', '', 2, 0, 2) RETURNING id"_s)
                        .toInt();
    }

    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    void kitchenThenBarEachOneRequest()
    {
        setPrinters(u"cocina"_s, u"BARRA"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        const qint32 k1 = addItem(false);
        const qint32 b1 = addItem(true);
        const qint32 k2 = addItem(false);
        QVERIFY(SendRequests(*m_db, printing, m_account, 2, m_station));
        QVERIFY(m_messages.errors().isEmpty());

        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM bar WHERE id_account = :a"_s), 1);
        const QList<TArrayOfVariant> links =
            m_db->queryRows(u"SELECT ki.id_accountItem, ki.id_kitchen FROM kitchen_items ki ORDER BY ki.id"_s);
        QCOMPARE(links.size(), 2);
        QCOMPARE(links.at(0).value(0).toInt(), k1); // ascending item order
        QCOMPARE(links.at(1).value(0).toInt(), k2);
        const int kitchen = links.at(0).value(1).toInt();
        QCOMPARE(m_db->queryValue(u"SELECT id_kitchen FROM account_items WHERE id = :id"_s, {k2}).toInt(), kitchen);
        QCOMPARE(m_db->queryValue(u"SELECT COUNT(*) FROM bar_items WHERE id_accountItem = :id"_s, {b1}).toInt(), 1);
        const QVariant request = m_db->queryValue(u"SELECT id_user FROM kitchen WHERE id = :id"_s, {kitchen});
        QCOMPARE(request.toInt(), 2);

        // the kitchen's ticket first, on the printers as installed
        QCOMPARE(printing.documents.size(), 2);
        QCOMPARE(printing.documents.at(0)->printer, u"Cocina"_s);
        QVERIFY(printing.documents.at(0)->allTexts().contains(u"PEDIDO A LA COCINA"_s));
        QVERIFY(printing.documents.at(1)->allTexts().contains(u"PEDIDO AL BAR"_s));

        // nothing new: nothing written
        QVERIFY(!SendRequests(*m_db, printing, m_account, 2, m_station));
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(printing.documents.size(), 2);
    }

    void aMissingPrinterKeepsItsItemsUnsent()
    {
        setPrinters(QString(), u"Barra"_s);
        RecordingPrinting printing({u"Barra"_s});
        addItem(false);
        addItem(true);
        QVERIFY(SendRequests(*m_db, printing, m_account, 2, m_station));
        QCOMPARE(m_messages.errors(),
                 QStringList{u"La impresora de la COCINA no está configurada\r\nConfigurar en el menú "
                             u"\"Configuracion|Éste equipo\"."_s});
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM bar WHERE id_account = :a"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a AND id_kitchen IS NULL AND "
                       u"id_bar IS NULL"_s),
                 1);
        QCOMPARE(printing.documents.size(), 1);

        // a printer name that is not installed is the same as none
        m_messages.clear();
        setPrinters(u"Epson TM-T20"_s, u"Barra"_s);
        QVERIFY(SendRequests(*m_db, printing, m_account, 2, m_station));
        QCOMPARE(m_messages.errors().size(), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
    }

    void aFailureLeavesNoHalfWrittenRequest()
    {
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        addItem(false);
        addItem(false);
        // the database refuses to mark the items: the request and its links go too
        m_db->execSQL(u"ALTER TABLE account_items ADD CONSTRAINT ck_test_unsent CHECK (id_kitchen IS NULL)"_s);
        QVERIFY(SendRequests(*m_db, printing, m_account, 2, m_station));
        QCOMPARE(m_messages.errors().size(), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
        QCOMPARE(m_db->queryValue(u"SELECT COUNT(*) FROM kitchen_items"_s).toInt(), 0);
        QVERIFY(printing.documents.isEmpty());
    }

    // A failed print keeps the request, unprinted and free for the next
    // "Pedir" on the account, which prints it (and only it) without sending
    // anything twice.
    void aFailedPrintIsPrintedByTheNextPedir()
    {
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s});
        printing.failEnd = true;
        addItem(false);
        QVERIFY(SendRequests(*m_db, printing, m_account, 2, m_station));
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM account_items WHERE id_account = :a AND id_kitchen IS NOT NULL"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a AND NOT isPrinted AND printingSince IS "
                       u"NULL"_s),
                 1);

        printing.failEnd = false;
        m_messages.clear();
        QVERIFY(SendRequests(*m_db, printing, m_account, 2, m_station));
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a AND isPrinted"_s), 1);
        QCOMPARE(printing.documents.last()->name,
                 u"Pedido cocina %1"_s.arg(count(u"SELECT id FROM kitchen WHERE id_account = :a"_s)));
        QVERIFY(!SendRequests(*m_db, printing, m_account, 2, m_station)); // nothing left
    }

    // A request another station is printing right now is not printed again;
    // a claim older than a minute is that of a station that stopped.
    void aRequestBeingPrintedElsewhereIsLeftAlone_data()
    {
        QTest::addColumn<int>("claimedSecondsAgo");
        QTest::addColumn<bool>("printedHere");
        QTest::newRow("claimed just now") << 1 << false;
        QTest::newRow("claimed two minutes ago") << 120 << true;
    }

    void aRequestBeingPrintedElsewhereIsLeftAlone()
    {
        QFETCH(int, claimedSecondsAgo);
        QFETCH(bool, printedHere);
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        const int request = m_db->queryValue(u"INSERT INTO kitchen (id_account, id_user, printingSince) VALUES (:a, 2, "
                                             u"DATEADD(:seconds SECOND TO CURRENT_TIMESTAMP)) RETURNING id"_s,
                                             {m_account, -claimedSecondsAgo})
                                .toInt();
        QCOMPARE(SendRequests(*m_db, printing, m_account, 2, m_station), printedHere);
        QCOMPARE(printing.documents.size(), printedHere ? 1 : 0);
        QCOMPARE(m_db->queryValue(u"SELECT isPrinted FROM kitchen WHERE id = :id"_s, {request}).toBool(), printedHere);
    }

    // "Pedir" on an account another station charged or cancelled meanwhile.
    void anAccountNoLongerOpenSendsNothing()
    {
        setPrinters(u"Cocina"_s, u"Barra"_s);
        RecordingPrinting printing({u"Cocina"_s, u"Barra"_s});
        addItem(false);
        m_db->execSQL(u"UPDATE accounts SET isOpen = false WHERE id = :a"_s, {m_account});
        QVERIFY(SendRequests(*m_db, printing, m_account, 2, m_station));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().message, kAccountNotOpen);
        QCOMPARE(count(u"SELECT COUNT(*) FROM kitchen WHERE id_account = :a"_s), 0);
        QVERIFY(printing.documents.isEmpty());
    }
};

QTEST_MAIN(TestSendRequests)
#include "TestSendRequests.moc"
