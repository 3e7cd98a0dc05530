// The server station's remote orders: the queue is taken in order and exactly
// the rows read are removed; "print" orders print account tickets. End to end,
// an outside writer (isql-fb, another process) fills the queue on the private
// server while this station prints.
#include "requests/RemoteOrders.h"
#include "support/DatabaseFixture.h"
#include "support/DemoRows.h"
#include "support/RecordingPrinting.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Puts rows into remote_orders and checks what RemoteOrders takes, prints and removes. One test
// calls handle directly on a mixed queue, one calls take around another connection's uncommitted
// row, and one lets the database's notification trigger handle while a separate process writes.
// Each starts from a station with a ticket printer and three open accounts, whose ids are the
// numbers looked for on the tickets.
class TestRemoteOrders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DatabaseFixture> m_fixture;
    quint16 m_station = 0;
    QList<qint32> m_accounts;

    Database &db() { return m_fixture->db(); }

private slots:
    void init()
    {
        // The database lies on the server because the tests also reach it from a second connection
        // and from isql-fb.
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo, DatabaseFixture::Where::OnServer);
        m_station = quint16(db().queryValue(u"INSERT INTO stations(name, code, ticket, fontTicket) VALUES('caja', "
                                            u"'ABC', 'Tickets', 'DejaVu Sans') RETURNING id"_s)
                                .toUInt());
        // The same test object serves all the tests, so ids from the previous database have to go
        // first.
        m_accounts.clear();
        for (int i = 0; i < 3; ++i)
            m_accounts.append(DemoRows::openAccount(db(), {.alias = u"cliente %1"_s.arg(i + 1), .persons = 2}));
    }

    void cleanup() { m_fixture.reset(); }

    void printOrdersPrintInOrderOthersAreDropped()
    {
        // The second account is queued before the first, so printing by account id instead of
        // queue order would fail.
        db().execSQL(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', :a)"_s, {m_accounts.at(1)});
        db().execSQL(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('refresh', 5)"_s);
        db().execSQL(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', :a)"_s, {m_accounts.at(0)});
        RecordingPrinting printing({u"Tickets"_s});
        RemoteOrders::handle(db(), printing, m_station, QImage());
        QCOMPARE(printing.documents.size(), 2);
        QVERIFY(printing.documents.at(0)->allTexts().contains(u"# "_s + QString::number(m_accounts.at(1))));
        QVERIFY(printing.documents.at(1)->allTexts().contains(u"# "_s + QString::number(m_accounts.at(0))));
        // Zero rows means the "refresh" order was removed too, although it printed nothing.
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM remote_orders"_s).toInt(), 0);
    }

    void anOrderWrittenWhileTheQueueIsTakenStays()
    {
        db().execSQL(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', 1)"_s);
        // another connection has written an order it has not committed yet
        QSqlDatabase writer = TestDatabase::openServer(m_fixture->path(), u"writer"_s);
        // Keeps the insert below uncommitted until writer.commit(), so the first take must return
        // only order 1.
        QVERIFY(writer.transaction());
        {
            // The scope destroys the query before its connection is closed and removed.
            QSqlQuery insert(writer);
            QVERIFY(insert.exec(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', 2)"_s));
        }
        const QList<RemoteOrders::Order> taken = RemoteOrders::take(db());
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first().orderValue, 1);
        QVERIFY(writer.commit());
        writer.close();
        // Lets go of the last handle to the connection; removeDatabase warns when one is still in
        // use.
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"writer"_s);
        const QList<RemoteOrders::Order> next = RemoteOrders::take(db());
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first().orderValue, 2);
    }

    void anOutsideWriterAndTheServerStation()
    {
        RecordingPrinting printing({u"Tickets"_s});
        QVERIFY(db().subscribeRemoteOrder());
        // Context object for the connection below. Declared after printing, it is destroyed first,
        // which disconnects the lambda before the printing it refers to is gone.
        QObject listening;
        connect(&db(), &Database::remoteOrderPosted, &listening,
                [&] { RemoteOrders::handle(db(), printing, m_station, QImage()); });

        // twelve orders, each committed on its own by another process
        QString script;
        // The accounts repeat in turn: orders 0, 1, 2 and 3 go to accounts 0, 1, 2 and 0.
        for (int i = 0; i < 12; ++i)
            script += u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', %1);\nCOMMIT;\n"_s.arg(
                m_accounts.at(i % 3));
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // isql-fb takes its login from these two variables, so the arguments carry none.
        env.insert(u"ISC_USER"_s, u"SYSDBA"_s);
        env.insert(u"ISC_PASSWORD"_s, TestDatabase::serverPassword());
        writer.setProcessEnvironment(env);
        writer.start(
            u"isql-fb"_s,
            {u"-q"_s,
             u"%1/%2:%3"_s.arg(TestDatabase::serverHost()).arg(TestDatabase::serverPort()).arg(m_fixture->path())});
        QVERIFY(writer.waitForStarted());
        writer.write(script.toUtf8());
        // Signals the end of input, on which isql-fb exits; otherwise the wait below would run
        // into its timeout.
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);

        // Runs the event loop while it polls, so notifications can still arrive and be handled,
        // for up to 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(printing.documents.size(), 12, 15000);
        // Documents must follow the order of writing, however the orders were grouped when taken.
        for (int i = 0; i < 12; ++i)
            QVERIFY(printing.documents.at(i)->allTexts().contains(u"# "_s + QString::number(m_accounts.at(i % 3))));
        QTRY_COMPARE(db().queryValue(u"SELECT COUNT(*) FROM remote_orders"_s).toInt(), 0);
    }
};

QTEST_MAIN(TestRemoteOrders)
#include "TestRemoteOrders.moc"
