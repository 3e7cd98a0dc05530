/*
 * Lets simulated restaurant stations in one process connect over TCP to a private Firebird server,
 * and checks who becomes the server station, who hears of remote orders and how refusals are
 * worded. Each test works on a fresh database copy made before it starts. The effects are read
 * from the stations' own sessions and logs, and from a separate connection named "outside" that
 * belongs to no station. That connection is opened at its first use and closed after the test,
 * before the database file is removed.
 */
#include "data/Database.h"
#include "data/Log.h"
#include "data/Session.h"
#include "shell/Connector.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One station of the restaurant: its own connection, session and messages.
struct Station
{
    // The three callbacks and the credentials give the connector fixed answers instead of those of
    // the real machine, which is what lets several different stations run side by side in one
    // process.
    Station(const QString &connectionName, const QString &processorId, const QString &ownAddress)
        : db(messages, log), connector(db, session), address(ownAddress)
    {
        session.processorId = processorId;
        connector.computerName = [name = connectionName] { return name; };
        // Captures this and reads address at each call, so a test can change the address between
        // two connects. The lambda points at this very object, so a Station has to stay where it
        // was built.
        connector.localAddress = [this] { return address; };
        connector.credentials = [] { return DatabaseCredentials{u"SYSDBA"_s, TestDatabase::serverPassword()}; };
        // Collects what is logged from here on. The tests search these lines for the driver's own
        // error text, which the connector's message puts into other words.
        QObject::connect(&log, &Log::lineAppended, [this](const QString &line) { logLines.append(line); });
    }

    // The order of these members matters: db is built from messages and log, and connector from db
    // and session, so what is used must be declared before its user. Destruction runs the other
    // way round.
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
    void fileTheServerHoldsIsNotOpenedHere();
    void fileOpenedHereIsNotOpenedByTheServer();
    void refusedConnectionSaysWhyInWords_data();
    void refusedConnectionSaysWhyInWords();

private:
    // Host, port and file for a connection through the server. It is usable only after init() has
    // set m_path; a test passes another host text when that text is what it examines.
    ConnectionSettings settings(const QString &server = TestDatabase::serverHost()) const
    {
        return {server, QString::number(TestDatabase::serverPort()), m_path};
    }
    QVariant outsideValue(const QString &sql, const QVariantList &params = {});
    void insertRemoteOrder(int value);

    // The database copy of the running test: set anew by init(), deleted by cleanup().
    QString m_path;
    // This flag and the next tell cleanup() which named connections are still registered, also
    // when a failed check has ended the test halfway.
    bool m_outsideOpen = false;
    bool m_embeddedOpen = false;
};

// A new copy for each test, so station rows, the server mark and pending orders of one test cannot
// influence the next.
void TestConnectorServer::init()
{
    m_path = TestDatabase::copyTemplateForServer();
}

// Qt Test calls this after failed tests too, so it relies on the two flags and not on how far the
// test came.
void TestConnectorServer::cleanup()
{
    if (m_outsideOpen) {
        // The argument false fetches the connection without opening it. The handle is a temporary
        // that is gone at the end of the statement; Qt warns about a connection still in use if a
        // handle is alive when removeDatabase runs.
        QSqlDatabase::database(u"outside"_s, false).close();
        QSqlDatabase::removeDatabase(u"outside"_s);
        m_outsideOpen = false;
    }
    if (m_embeddedOpen) {
        QSqlDatabase::database(u"embedded"_s, false).close();
        QSqlDatabase::removeDatabase(u"embedded"_s);
        m_embeddedOpen = false;
    }
    // Comes last, when the outside and embedded connections are closed. The stations are locals of
    // the test functions and have already been destroyed.
    QFile::remove(m_path);
}

// Runs one query on a connection that is independent of the stations, so it sees what they have
// committed and not merely what their sessions believe. The connection is opened by the first call
// and kept until cleanup().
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
    // The value is not wanted. The call makes sure that the outside connection exists before the
    // next line asks for it by name.
    outsideValue(u"SELECT 1 FROM RDB$DATABASE"_s);
    QSqlDatabase db = QSqlDatabase::database(u"outside"_s);
    QVERIFY(db.transaction());
    {
        // The query has a block of its own so that it is destroyed before the transaction is
        // committed.
        QSqlQuery query(db);
        QVERIFY(query.prepare(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', ?)"_s));
        query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    // Firebird delivers the events posted in a transaction only when it commits, so no station can
    // hear of the order before this line.
    QVERIFY(db.commit());
}

// The mark in the stations table moves from the first station to the second and back, always on a
// single row, while the flag in each session stays as that station's own connect left it.
void TestConnectorServer::lastServerStationToConnectHoldsTheMark()
{
    // two PCs whose server text is their own address
    Station caja(u"caja"_s, u"BFEBFBFF000906EA"_s, u"127.0.0.1"_s);
    // Same address but another name and processor id, so this is registered as a different
    // station.
    Station barra(u"barra"_s, u"0000000000000001"_s, u"127.0.0.1"_s);

    QVERIFY2(caja.connector.connectDatabase(settings(), false), qPrintable(caja.connector.lastError()));
    QVERIFY(caja.session.isThisServer);
    // The count is checked besides the id, because the id query returns just one value and would
    // not reveal a second marked row.
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE isThisServer"_s).toInt(), 1);
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(caja.session.idPc));

    QVERIFY2(barra.connector.connectDatabase(settings(), false), qPrintable(barra.connector.lastError()));
    QVERIFY(barra.session.isThisServer);
    QVERIFY(barra.session.idPc != caja.session.idPc);
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE isThisServer"_s).toInt(), 1);
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(barra.session.idPc));
    // each keeps its own flag for the run
    QVERIFY(caja.session.isThisServer);
    // Losing the mark in the table does not end the subscription: both stations are still
    // listening.
    QVERIFY(caja.db.isSubscribedRemoteOrder());
    QVERIFY(barra.db.isSubscribedRemoteOrder());

    // the next return to the login page of caja takes the mark back
    QVERIFY(caja.connector.connectDatabase(settings(), false));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE isThisServer"_s).toInt(), 1);
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(caja.session.idPc));
    QCOMPARE(caja.messages.errors(), QStringList());
    QCOMPARE(barra.messages.errors(), QStringList());
}

// A station whose address differs from the server text connects normally, but takes neither the
// mark nor the subscription.
void TestConnectorServer::otherAddressIsNotTheServer()
{
    Station caja(u"caja"_s, u"BFEBFBFF000906EA"_s, u"127.0.0.1"_s);
    Station mesero(u"mesero"_s, u"00000000000000FF"_s, u"192.168.77.5"_s);

    QVERIFY(caja.connector.connectDatabase(settings(), false));
    // Added after the server station has connected and before the other one does. A server
    // station's connect leaves remote_orders empty, as the test of the event shows, so a surviving
    // row proves that this connect did not clear it.
    insertRemoteOrder(41);

    QVERIFY2(mesero.connector.connectDatabase(settings(), false), qPrintable(mesero.connector.lastError()));
    QVERIFY(!mesero.session.isThisServer);
    QVERIFY(!mesero.db.isSubscribedRemoteOrder());
    QVERIFY(mesero.logLines.contains(u"isThisServer: False"_s));
    // the server station's mark and its pending orders are left alone
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(caja.session.idPc));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM remote_orders"_s).toInt(), 1);
    // Being an ordinary station is no failure: the users can be read as usual.
    QVERIFY(!mesero.connector.users().isEmpty());

    // a server station whose address changed connects as an ordinary one
    caja.address = u"192.168.77.6"_s;
    // The same objects connect again, so this also shows that the flag and the subscription of the
    // earlier connect are withdrawn.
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
    // The spies start after both connects, so they count only what the orders below cause.
    QSignalSpy atServer(&caja.db, &Database::remoteOrderPosted);
    QSignalSpy atWaiter(&mesero.db, &Database::remoteOrderPosted);

    insertRemoteOrder(7);
    // The event comes in through the event loop, hence the polling for up to ten seconds. Each
    // order is awaited before the next is inserted, because Firebird may report several posts of
    // one event in a single notification.
    QTRY_COMPARE_WITH_TIMEOUT(atServer.count(), 1, 10000);
    insertRemoteOrder(8);
    QTRY_COMPARE_WITH_TIMEOUT(atServer.count(), 2, 10000);
    QCOMPARE(atWaiter.count(), 0);

    // after reconnecting, still subscribed once: one order, one signal
    QVERIFY(caja.connector.connectDatabase(settings(), false));
    // The orders 7 and 8 are gone: connecting as the server station empties the table.
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM remote_orders"_s).toInt(), 0);
    insertRemoteOrder(9);
    QTRY_COMPARE_WITH_TIMEOUT(atServer.count(), 3, 10000);
    // The wait above ends as soon as the count is 3. A doubled subscription would bring a fourth
    // signal slightly later, and these 300 ms of event loop give it time to show.
    QTest::qWait(300);
    QCOMPARE(atServer.count(), 3);
    QCOMPARE(atWaiter.count(), 0);
}

// The server station whose Servidor is empty opens the file embedded while the
// Firebird server holds it for the other stations: refused, and told what to do.
void TestConnectorServer::fileTheServerHoldsIsNotOpenedHere()
{
    // This station stays connected to the end of the test, which is what keeps the file open in
    // the server.
    Station mesero(u"mesero"_s, u"00000000000000FF"_s, u"192.168.77.5"_s);
    QVERIFY2(mesero.connector.connectDatabase(settings(), false), qPrintable(mesero.connector.lastError()));

    Station caja(u"caja"_s, u"BFEBFBFF000906EA"_s, u"127.0.0.1"_s);
    // Empty server and port mean that the file is opened directly, without the server.
    QVERIFY(!caja.connector.connectDatabase({QString(), QString(), m_path}, false));
    QCOMPARE(caja.connector.lastError(),
             u"La base de datos está abierta en otro programa (otra copia de Velarmo o el servidor Firebird). Si este "
             u"equipo es el servidor de los demás, escribe «localhost» en Servidor; si no, cierra el otro programa y "
             u"vuelve a intentarlo."_s);
    QVERIFY(!caja.db.isOpen());
    const QStringList driverLines = caja.logLines.filter(u"Error de Firebird: "_s);
    QCOMPARE(driverLines.size(), 1);
    // The log keeps Firebird's own wording, while lastError() holds the sentence for the user.
    QVERIFY2(driverLines.first().contains(u"Database already opened with engine instance, incompatible with current"_s),
             qPrintable(driverLines.first()));
    // connectDatabase() shows nothing by itself; the reason is left in lastError() for the caller.
    QCOMPARE(caja.messages.shown.size(), 0);

    // through the server, as the message says, it works
    QVERIFY2(caja.connector.connectDatabase(settings(u"localhost"_s), false), qPrintable(caja.connector.lastError()));
    QVERIFY(caja.session.isThisServer);
}

// The other way round: a program on the server's machine opened the file
// itself, so the server cannot give it to any station.
void TestConnectorServer::fileOpenedHereIsNotOpenedByTheServer()
{
    // A bare embedded connection plays the other program; no Station is needed for it.
    TestDatabase::openEmbedded(m_path, u"embedded"_s);
    m_embeddedOpen = true;

    Station mesero(u"mesero"_s, u"00000000000000FF"_s, u"192.168.77.5"_s);
    QVERIFY(!mesero.connector.connectDatabase(settings(), false));
    QCOMPARE(mesero.connector.lastError(),
             u"El servidor Firebird no puede abrir la base de datos: otro programa del equipo servidor la abrió "
             u"directamente (como Velarmo con Servidor vacío). En ese equipo escribe «localhost» en Servidor o "
             u"cierra ese programa."_s);
    QVERIFY(!mesero.db.isOpen());
    const QStringList driverLines = mesero.logLines.filter(u"Error de Firebird: "_s);
    QCOMPARE(driverLines.size(), 1);
    QVERIFY2(driverLines.first().contains(u"Database already opened with engine instance, incompatible with current"_s),
             qPrintable(driverLines.first()));

    // The same steps as in cleanup(), needed here because the test goes on. Clearing the flag
    // keeps cleanup() from repeating them.
    QSqlDatabase::database(u"embedded"_s, false).close();
    QSqlDatabase::removeDatabase(u"embedded"_s);
    m_embeddedOpen = false;
    // The station that was refused connects with the same objects, so a failed attempt leaves the
    // connector usable.
    QVERIFY2(mesero.connector.connectDatabase(settings(), false), qPrintable(mesero.connector.lastError()));
}

// Each row gives the connection parts, the exact sentence expected from lastError() and a piece of
// the driver's text expected in the log.
void TestConnectorServer::refusedConnectionSaysWhyInWords_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path"); // empty: the test's database
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason"); // %1: the path
    QTest::addColumn<QString>("driverSays");

    const QString host = TestDatabase::serverHost();
    const QString port = QString::number(TestDatabase::serverPort());
    const QString password = TestDatabase::serverPassword();
    // a port nobody listens on: taken from the system, then let go
    QString silentPort;
    {
        // The block ends the probe before the port is used. While it was listening, a connection
        // would be accepted and fail in another way than the row expects.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        silentPort = QString::number(probe.serverPort());
    }

    QTest::newRow("wrong password")
        << host << port << QString() << u"otra-clave"_s
        << u"El servidor rechazó el usuario o la contraseña de la base de datos: revísalos en el archivo de "
           u"credenciales de este equipo (o en ISC_USER e ISC_PASSWORD)."_s
        << u"Your user name and password are not defined"_s;
    // Host and port are filled in here, so no %1 is left and the test compares the sentence as it
    // stands.
    QTest::newRow("nothing listens on the port")
        << host << silentPort << QString() << password
        << u"El servidor «%1» no responde en el puerto %2: revisa que el equipo servidor esté encendido, que el "
           u"servicio Firebird esté en marcha y que la red esté conectada."_s.arg(host, silentPort)
        << u"Failed to establish a connection"_s;
    // The ending .invalid is reserved by the Internet standards and never resolves, whatever
    // network the test runs in.
    QTest::newRow("unknown host")
        << u"no-such-host.invalid"_s << port << QString() << password
        << u"No se encontró el equipo servidor «no-such-host.invalid» en la red: revisa el nombre o la dirección "
           u"escritos en Servidor."_s
        << u"Failed to locate host machine"_s;
    // A relative name is placed beside the test's database, a folder the server does accept, so
    // that the missing file is the only thing wrong.
    QTest::newRow("missing file on the server")
        << host << port << u"no-such.fdb"_s << password
        << u"El servidor no encontró el archivo de la base de datos «%1»: revisa la ruta, que es la del archivo en el "
           u"equipo servidor."_s
        << u"No such file or directory"_s;
    QTest::newRow("folder the server may not use")
        << host << port << u"/tmp/velarmo-elsewhere.fdb"_s << password
        << u"El servidor Firebird no permite abrir bases de datos en «%1» (DatabaseAccess de firebird.conf): revisa "
           u"la ruta o mueve la base de datos a una carpeta permitida."_s
        << u"is not allowed by server configuration"_s;
}

void TestConnectorServer::refusedConnectionSaysWhyInWords()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QFETCH(QString, driverSays);

    // The rows are built before init() makes the copy, so the path is completed here: empty
    // becomes m_path, no-such.fdb becomes a file in the folder of m_path, and an absolute path
    // stays as it is.
    if (path.isEmpty())
        path = m_path;
    else if (QFileInfo(path).isRelative())
        path = QFileInfo(m_path).absoluteDir().filePath(path);
    Station mesero(u"mesero"_s, u"00000000000000FF"_s, u"192.168.77.5"_s);
    // Replaces the credentials set by the Station constructor, so that a row can bring a wrong
    // password.
    mesero.connector.credentials = [password] { return DatabaseCredentials{u"SYSDBA"_s, password}; };

    QVERIFY(!mesero.connector.connectDatabase({server, port, path}, false));
    // arg() is called only on a sentence that still has its marker, because Qt prints a warning
    // when there is nothing to replace.
    QCOMPARE(mesero.connector.lastError(), reason.contains(u"%1"_s) ? reason.arg(path) : reason);
    QVERIFY(!mesero.db.isOpen());
    QCOMPARE(mesero.messages.shown.size(), 0);
    const QStringList driverLines = mesero.logLines.filter(u"Error de Firebird: "_s);
    QCOMPARE(driverLines.size(), 1);
    QVERIFY2(driverLines.first().contains(driverSays), qPrintable(driverLines.first()));
    // neither the login page's reason nor the log tells the password
    QVERIFY(!mesero.connector.lastError().contains(password));
    for (const QString &line : std::as_const(mesero.logLines))
        QVERIFY2(!line.contains(password), qPrintable(line));
}

// A QCoreApplication is enough: the event notifications need an event loop but no display. The moc
// file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestConnectorServer)
#include "TestConnectorServer.moc"
