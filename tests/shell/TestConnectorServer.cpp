#include "data/Database.h"
#include "data/Log.h"
#include "data/Session.h"
#include "shell/Connector.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One station of the restaurant: its own connection, session and messages.
struct Station
{
    Station(const QString &connectionName, const QString &processorId, const QString &ownAddress)
        : db(messages, log), connector(db, session), address(ownAddress)
    {
        session.processorId = processorId;
        connector.computerName = [name = connectionName] { return name; };
        connector.localAddress = [this] { return address; };
        connector.credentials = [] { return DatabaseCredentials{u"SYSDBA"_s, TestDatabase::serverPassword()}; };
        QObject::connect(&log, &Log::lineAppended, [this](const QString &line) { logLines.append(line); });
    }

    RecordingMessages messages;
    Log log;
    Database db;
    TSession session;
    Connector connector;
    QString address;
    QStringList logLines;
};

} // namespace

// Several stations on one database of the private server, over TCP: the
// server role and the REMOTE_ORDER event.
class TestConnectorServer final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lastServerStationToConnectHoldsTheMark();
    void otherAddressIsNotTheServer();
    void remoteOrderReachesOnlyTheServerStation();

private:
    ConnectionSettings settings(const QString &server = TestDatabase::serverHost()) const
    {
        return {server, QString::number(TestDatabase::serverPort()), m_path};
    }
    QVariant outsideValue(const QString &sql, const QVariantList &params = {});
    void insertRemoteOrder(int value);

    QString m_path;
    bool m_outsideOpen = false;
};

void TestConnectorServer::init()
{
    m_path = TestDatabase::copyTemplateForServer();
}

void TestConnectorServer::cleanup()
{
    if (m_outsideOpen) {
        QSqlDatabase::database(u"outside"_s, false).close();
        QSqlDatabase::removeDatabase(u"outside"_s);
        m_outsideOpen = false;
    }
    QFile::remove(m_path);
}

QVariant TestConnectorServer::outsideValue(const QString &sql, const QVariantList &params)
{
    if (!m_outsideOpen) {
        TestDatabase::openServer(m_path, u"outside"_s);
        m_outsideOpen = true;
    }
    return TestDatabase::rawValue(QSqlDatabase::database(u"outside"_s), sql, params);
}

// What the mobile side does: a row in remote_orders, committed.
void TestConnectorServer::insertRemoteOrder(int value)
{
    outsideValue(u"SELECT 1 FROM RDB$DATABASE"_s);
    QSqlDatabase db = QSqlDatabase::database(u"outside"_s);
    QVERIFY(db.transaction());
    {
        QSqlQuery query(db);
        QVERIFY(query.prepare(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', ?)"_s));
        query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QVERIFY(db.commit());
}

void TestConnectorServer::lastServerStationToConnectHoldsTheMark()
{
    // two PCs whose server text is their own address
    Station caja(u"caja"_s, u"BFEBFBFF000906EA"_s, u"127.0.0.1"_s);
    Station barra(u"barra"_s, u"0000000000000001"_s, u"127.0.0.1"_s);

    QVERIFY2(caja.connector.connectDatabase(settings(), false), qPrintable(caja.connector.lastError()));
    QVERIFY(caja.session.isThisServer);
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE isThisServer"_s).toInt(), 1);
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(caja.session.idPc));

    QVERIFY2(barra.connector.connectDatabase(settings(), false), qPrintable(barra.connector.lastError()));
    QVERIFY(barra.session.isThisServer);
    QVERIFY(barra.session.idPc != caja.session.idPc);
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE isThisServer"_s).toInt(), 1);
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(barra.session.idPc));
    // each keeps its own flag for the run
    QVERIFY(caja.session.isThisServer);
    QVERIFY(caja.db.isSubscribedRemoteOrder());
    QVERIFY(barra.db.isSubscribedRemoteOrder());

    // the next return to the login page of caja takes the mark back
    QVERIFY(caja.connector.connectDatabase(settings(), false));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE isThisServer"_s).toInt(), 1);
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(caja.session.idPc));
    QCOMPARE(caja.messages.errors(), QStringList());
    QCOMPARE(barra.messages.errors(), QStringList());
}

void TestConnectorServer::otherAddressIsNotTheServer()
{
    Station caja(u"caja"_s, u"BFEBFBFF000906EA"_s, u"127.0.0.1"_s);
    Station mesero(u"mesero"_s, u"00000000000000FF"_s, u"192.168.77.5"_s);

    QVERIFY(caja.connector.connectDatabase(settings(), false));
    insertRemoteOrder(41);

    QVERIFY2(mesero.connector.connectDatabase(settings(), false), qPrintable(mesero.connector.lastError()));
    QVERIFY(!mesero.session.isThisServer);
    QVERIFY(!mesero.db.isSubscribedRemoteOrder());
    QVERIFY(mesero.logLines.contains(u"isThisServer: False"_s));
    // the server station's mark and its pending orders are left alone
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(caja.session.idPc));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM remote_orders"_s).toInt(), 1);
    QVERIFY(!mesero.connector.users().isEmpty());

    // a server station whose address changed connects as an ordinary one
    caja.address = u"192.168.77.6"_s;
    QVERIFY(caja.connector.connectDatabase(settings(), false));
    QVERIFY(!caja.session.isThisServer);
    QVERIFY(!caja.db.isSubscribedRemoteOrder());
}

void TestConnectorServer::remoteOrderReachesOnlyTheServerStation()
{
    Station caja(u"caja"_s, u"BFEBFBFF000906EA"_s, u"127.0.0.1"_s);
    Station mesero(u"mesero"_s, u"00000000000000FF"_s, u"192.168.77.5"_s);
    QVERIFY(caja.connector.connectDatabase(settings(), false));
    QVERIFY(mesero.connector.connectDatabase(settings(), false));
    QSignalSpy atServer(&caja.db, &Database::remoteOrderPosted);
    QSignalSpy atWaiter(&mesero.db, &Database::remoteOrderPosted);

    insertRemoteOrder(7);
    QTRY_COMPARE_WITH_TIMEOUT(atServer.count(), 1, 10000);
    insertRemoteOrder(8);
    QTRY_COMPARE_WITH_TIMEOUT(atServer.count(), 2, 10000);
    QCOMPARE(atWaiter.count(), 0);

    // after reconnecting, still subscribed once: one order, one signal
    QVERIFY(caja.connector.connectDatabase(settings(), false));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM remote_orders"_s).toInt(), 0);
    insertRemoteOrder(9);
    QTRY_COMPARE_WITH_TIMEOUT(atServer.count(), 3, 10000);
    QTest::qWait(300);
    QCOMPARE(atServer.count(), 3);
    QCOMPARE(atWaiter.count(), 0);
}

QTEST_GUILESS_MAIN(TestConnectorServer)
#include "TestConnectorServer.moc"
