/*
 * Runs the connect operation against a real embedded Firebird file, a new copy for each test, and
 * checks what it leaves in the database, the session, the settings file, the log and the message
 * boxes. init builds the objects and replaces the computer name, address and credentials look-ups
 * with fixed answers; each test then calls connectDatabase with settings that should succeed or
 * fail. Results are read back through a second connection named "outside", so they come from the
 * database and not from the connector's own memory. The failure tests share one pattern: a reason
 * in lastError, no open database, no users and no box shown. cleanup takes everything down again
 * in an order that closes the connections before the folder goes.
 */
#include "data/Database.h"
#include "data/Log.h"
#include "data/Session.h"
#include "platform/Platform.h"
#include "shell/Connector.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// BF EB FB FF 00 09 06 EA gives the station code 5B6J6Z730009066I
const auto kProcessorId = u"BFEBFBFF000906EA"_s;
const auto kStationCode = u"5B6J6Z730009066I"_s;
// The answer of the replaced address look-up, so no result depends on the network of the machine
// running the tests.
const auto kOwnAddress = u"192.168.50.7"_s;

} // namespace

// The connect operation of the login page on a local (embedded) copy of the
// plain database, and the server-role rule. The station is played through the
// processor-identifier override; data.ini lives in the temporary folder.
class TestConnector final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void serverRole_data();
    void serverRole();

    void registersStationOnce();
    void existingStationIsLoadedNotInserted();
    void successMessageOnlyWhenAsked();
    void writesSettingsOnEverySuccess();
    void loadsAuthorisedUsersInOrder();
    void serverStationTakesTheMark();
    void wrongPathFailsAndKeepsSettings();
    void olderSchemaFailsWithWhatToDo();
    void unusableProcessorIdFails_data();
    void unusableProcessorIdFails();
    void refusedCredentialsFileFailsWithItsReason();
    void refusedFileSaysWhyInWords_data();
    void refusedFileSaysWhyInWords();
    void fileOpenInAnotherProgramSaysWhatToDo();

private:
    void playStation(const QString &processorId);
    // Reads over a connection separate from the Database under test, so it sees only what that one
    // has committed. Both connections are in this process, which lets them share the embedded
    // file.
    QVariant outsideValue(const QString &sql, const QVariantList &params = {});
    void outsideExec(const QString &sql, const QVariantList &params = {});
    // An empty server and port select the embedded database at the copied path.
    ConnectionSettings local() const { return {QString(), QString(), m_path}; }
    QString iniPath() const { return ConnectionSettings::filePath(m_dir->path()); }
    QByteArray iniContent() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<Connector> m_connector;
    // Lines received from the log's signal; tests clear it before an attempt when they want only
    // the lines of that attempt.
    QStringList m_logLines;
    // Counts address look-ups, so that a test can show that none was made.
    int m_addressLookups = 0;
    bool m_outsideOpen = false;
    // Empty when the variable was not set at all, which differs from being set to an empty value
    // and is restored differently.
    std::optional<QByteArray> m_savedProcessorId;
};

// Runs once before all tests; the override is saved here because init changes it every time.
void TestConnector::initTestCase()
{
    if (qEnvironmentVariableIsSet(Platform::processorIdOverrideVariable))
        m_savedProcessorId = qgetenv(Platform::processorIdOverrideVariable);
}

void TestConnector::cleanupTestCase()
{
    if (m_savedProcessorId)
        qputenv(Platform::processorIdOverrideVariable, *m_savedProcessorId);
    else
        qunsetenv(Platform::processorIdOverrideVariable);
}

// Objects are created after those they are given by reference: messages and log before the
// database, database and session before the connector.
void TestConnector::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The name matters: writesSettingsOnEverySuccess reads the settings while data.ini is absent
    // and still expects this path.
    m_path = TestDatabase::copyTemplate(m_dir->path(), TestDatabase::Kind::Plain, u"database.fdb"_s);
    m_messages = std::make_unique<RecordingMessages>();
    m_log = std::make_unique<Log>();
    // The list outlives the Log of the previous test, so it is emptied before the new one is
    // connected.
    m_logLines.clear();
    connect(m_log.get(), &Log::lineAppended, this, [this](const QString &line) { m_logLines.append(line); });
    m_db = std::make_unique<Database>(*m_messages, *m_log);
    m_session = std::make_unique<TSession>();
    m_connector = std::make_unique<Connector>(*m_db, *m_session);
    // Keeps data.ini in the temporary folder, where the tests can delete it and compare it.
    m_connector->setSettingsDir(m_dir->path());
    m_connector->computerName = [] { return u"CAJA-1"_s; };
    m_addressLookups = 0;
    // Answers with the fixed address and counts the call.
    m_connector->localAddress = [this] {
        ++m_addressLookups;
        return kOwnAddress;
    };
    // A fixed account, so these tests read neither the environment nor a credentials file.
    // refusedCredentialsFileFailsWithItsReason puts the real look-up back.
    m_connector->credentials = [] { return DatabaseCredentials{u"SYSDBA"_s, {}}; };
    // Needs the session created above, since it stores the identifier there.
    playStation(kProcessorId);
}

// Takes down users before what they use: connector, database, outside connection, then session,
// log and messages. The folder goes last, when no connection holds its database file any more.
void TestConnector::cleanup()
{
    m_connector.reset();
    m_db.reset();
    if (m_outsideOpen) {
        // The false argument fetches the connection without opening it. The temporary handle is
        // gone at the end of the statement, as removeDatabase requires that no handle is still in
        // use.
        QSqlDatabase::database(u"outside"_s, false).close();
        QSqlDatabase::removeDatabase(u"outside"_s);
        m_outsideOpen = false;
    }
    m_session.reset();
    m_log.reset();
    m_messages.reset();
    m_dir.reset();
}

// Sets the override and then reads it through the platform function, so the session holds what the
// program itself would have read. The order matters: reading first would give the identifier of
// the previous station.
void TestConnector::playStation(const QString &processorId)
{
    qputenv(Platform::processorIdOverrideVariable, processorId.toLatin1());
    m_session->processorId = Platform::processorIdentifier();
}

QVariant TestConnector::outsideValue(const QString &sql, const QVariantList &params)
{
    // Opened on first use only. A test that never asks leaves the file free for another process,
    // which the gfix row and the isql-fb test depend on.
    if (!m_outsideOpen) {
        TestDatabase::openEmbedded(m_path, u"outside"_s);
        m_outsideOpen = true;
    }
    return TestDatabase::rawValue(QSqlDatabase::database(u"outside"_s), sql, params);
}

// Runs one statement in a transaction of its own and commits it, so the connector sees the change.
// A failed check returns from this helper only; the test is marked as failed but its body goes on.
void TestConnector::outsideExec(const QString &sql, const QVariantList &params)
{
    outsideValue(u"SELECT 1 FROM RDB$DATABASE"_s); // opens the connection
    QSqlDatabase db = QSqlDatabase::database(u"outside"_s);
    QVERIFY(db.transaction());
    {
        // The block ends the query before the commit, so no statement is still active on the
        // connection at that point.
        QSqlQuery query(db);
        QVERIFY2(query.prepare(sql), qPrintable(query.lastError().text()));
        for (const QVariant &param : params)
            query.addBindValue(param);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QVERIFY(db.commit());
}

// Gives empty content when the file cannot be opened, so callers that rely on saved settings check
// first that it is not empty.
QByteArray TestConnector::iniContent() const
{
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// looksUp states whether the server text alone settles the answer. An empty text and localhost in
// any case do; any other text has to be compared with the own address.
void TestConnector::serverRole_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("ownAddress");
    QTest::addColumn<bool>("isServer");
    QTest::addColumn<bool>("looksUp");

    QTest::newRow("empty: local database") << QString() << kOwnAddress << true << false;
    QTest::newRow("localhost") << u"localhost"_s << kOwnAddress << true << false;
    QTest::newRow("LocalHost") << u"LocalHost"_s << kOwnAddress << true << false;
    QTest::newRow("LOCALHOST") << u"LOCALHOST"_s << kOwnAddress << true << false;
    QTest::newRow("own dotted address") << kOwnAddress << kOwnAddress << true << true;
    QTest::newRow("another address") << u"192.168.50.8"_s << kOwnAddress << false << true;
    // Of the loopback names only localhost counts; its numeric form is compared like any other
    // address and differs from the own one.
    QTest::newRow("loopback address is not the own address") << u"127.0.0.1"_s << kOwnAddress << false << true;
    QTest::newRow("own host name other than localhost") << u"caja-1"_s << kOwnAddress << false << true;
    QTest::newRow("longer address with the own one inside") << u"192.168.50.70"_s << kOwnAddress << false << true;
    // Both texts are empty here, yet no look-up may happen: the empty server text decides, not the
    // equality of the two.
    QTest::newRow("no own address: empty text still local") << QString() << QString() << true << false;
    QTest::newRow("no own address") << u"192.168.50.7"_s << QString() << false << true;
    QTest::newRow("no own address, empty server elsewhere") << u"servidor"_s << QString() << false << true;
}

void TestConnector::serverRole()
{
    QFETCH(QString, serverText);
    QFETCH(QString, ownAddress);
    QFETCH(bool, isServer);
    QFETCH(bool, looksUp);

    int lookups = 0;
    // The address is passed as a function so that it is obtained only when needed; the counter
    // shows that it is called once or not at all.
    const auto lookup = [&] {
        ++lookups;
        return ownAddress;
    };
    QCOMPARE(isServerStation(serverText, lookup), isServer);
    QCOMPARE(lookups, looksUp ? 1 : 0);
}

void TestConnector::registersStationOnce()
{
    // The spy must exist before connecting, or the first signal would be missed.
    QSignalSpy loaded(m_connector.get(), &Connector::stationLoaded);
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations"_s).toInt(), 0);

    QVERIFY2(m_connector->connectDatabase(local(), false), qPrintable(m_connector->lastError()));
    QCOMPARE(m_messages->errors(), QStringList());
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations"_s).toInt(), 1);
    // Finding the row by the expected code also checks how the code is derived from the processor
    // identifier.
    const int id = outsideValue(u"SELECT id FROM stations WHERE code = ?"_s, {kStationCode}).toInt();
    QVERIFY(id > 0);
    QCOMPARE(outsideValue(u"SELECT name FROM stations WHERE id = ?"_s, {id}).toString(), u"CAJA-1"_s);
    QCOMPARE(m_session->idPc, quint16(id));
    QCOMPARE(m_session->stationCode, kStationCode);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), u"CAJA-1"_s);
    QCOMPARE(loaded.at(0).at(1).toBool(), false);

    // every later return to the login page connects again, without registering
    QVERIFY(m_connector->connectDatabase(local(), false));
    // Two more connections leave one row and one signal: a connector announces its station only
    // the first time.
    QVERIFY(m_connector->connectDatabase(local(), false));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations"_s).toInt(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(m_session->idPc, quint16(id));

    // the next run of the program finds the row by its code
    TSession nextRun;
    nextRun.processorId = m_session->processorId;
    // A new connector with an empty session stands for a restarted program. Its computer name
    // differs on purpose: the row must be found by code, and the stored name CAJA-1 is the one
    // announced.
    Connector again(*m_db, nextRun);
    again.setSettingsDir(m_dir->path());
    again.computerName = [] { return u"OTRO-NOMBRE"_s; };
    again.credentials = m_connector->credentials;
    QSignalSpy loadedAgain(&again, &Connector::stationLoaded);
    QVERIFY(again.connectDatabase(local(), false));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations"_s).toInt(), 1);
    QCOMPARE(nextRun.idPc, quint16(id));
    QCOMPARE(loadedAgain.count(), 1);
    QCOMPARE(loadedAgain.at(0).at(0).toString(), u"CAJA-1"_s);
}

void TestConnector::existingStationIsLoadedNotInserted()
{
    // The row carries the code this station will compute, so connecting has to adopt it. Its name
    // and both flags differ from what registersStationOnce sees, which shows that they come from
    // the row.
    outsideExec(u"INSERT INTO stations(name, code, isTouch, isScrollWidthed) VALUES('Barra', ?, TRUE, TRUE)"_s,
                {kStationCode});
    const int id = outsideValue(u"SELECT id FROM stations WHERE code = ?"_s, {kStationCode}).toInt();
    QSignalSpy loaded(m_connector.get(), &Connector::stationLoaded);

    QVERIFY(m_connector->connectDatabase(local(), false));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations"_s).toInt(), 1);
    QCOMPARE(m_session->idPc, quint16(id));
    QVERIFY(m_session->isTouch);
    QVERIFY(m_session->isScrollWidthed);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), u"Barra"_s);
    QCOMPARE(loaded.at(0).at(1).toBool(), true);

    // another PC with the same computer name gets a row of its own
    TSession otherPc;
    // Another identifier gives another code. The name Barra is already taken, and the count of two
    // below shows that names need not be unique among stations.
    otherPc.processorId = u"0123456789ABCDEF"_s;
    Connector other(*m_db, otherPc);
    other.setSettingsDir(m_dir->path());
    other.computerName = [] { return u"Barra"_s; };
    other.credentials = m_connector->credentials;
    QVERIFY(other.connectDatabase(local(), false));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE name = 'Barra'"_s).toInt(), 2);
    QVERIFY(otherPc.idPc != m_session->idPc);
}

void TestConnector::successMessageOnlyWhenAsked()
{
    // The second argument asks for the success box; without it a successful connection stays
    // silent.
    QVERIFY(m_connector->connectDatabase(local(), false));
    QCOMPARE(m_messages->shown.size(), 0);

    QVERIFY(m_connector->connectDatabase(local(), true));
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.at(0).kind, u"info"_s);
    QCOMPARE(m_messages->shown.at(0).caption, u"Base de datos"_s);
    QCOMPARE(m_messages->shown.at(0).message, u"Base de datos conectada correctamente."_s);
}

void TestConnector::writesSettingsOnEverySuccess()
{
    QVERIFY(!QFile::exists(iniPath()));
    // typed with blanks and a port that is no number: the local database takes no port
    const ConnectionSettings typed{u"  "_s, u"30a5"_s, u"  "_s + m_path + u" "_s};
    QVERIFY2(m_connector->connectDatabase(typed, false), qPrintable(m_connector->lastError()));
    const QByteArray expected = "[DATABASE]\nserver=\nport=\npath=" + QFile::encodeName(m_path) + '\n';
    QCOMPARE(iniContent(), expected);
    // Reading the file back must give the cleaned settings, not the text as typed.
    QCOMPARE(ConnectionSettings::read(m_dir->path()), local());

    // rewritten on every successful connection, even with nothing changed
    QVERIFY(QFile::remove(iniPath()));
    // data.ini has just been removed, so these settings are what read gives without a file. The
    // comparison holds because they lead to database.fdb in the settings folder, the name init
    // gave the copy.
    QVERIFY(m_connector->connectDatabase(ConnectionSettings::read(m_dir->path()), false));
    QCOMPARE(iniContent(), expected);
    QVERIFY(QFile::remove(iniPath()));
    QVERIFY(m_connector->connectDatabase(local(), false));
    QCOMPARE(iniContent(), expected);
}

void TestConnector::loadsAuthorisedUsersInOrder()
{
    // The users cover the combinations of the two flags and are inserted out of alphabetical
    // order. Only those authorised and not deleted may appear.
    outsideExec(u"INSERT INTO users(username, isAuthorized, isDeleted) VALUES('zoe', TRUE, FALSE)"_s);
    outsideExec(u"INSERT INTO users(username, isAuthorized, isDeleted) VALUES('beto', FALSE, FALSE)"_s);
    outsideExec(u"INSERT INTO users(username, isAuthorized, isDeleted) VALUES('carla', TRUE, TRUE)"_s);
    outsideExec(u"INSERT INTO users(username, isAuthorized, isDeleted) VALUES('ana', TRUE, FALSE)"_s);
    outsideExec(u"INSERT INTO users(username, isAuthorized, isDeleted) VALUES('daniel', FALSE, TRUE)"_s);

    QVERIFY(m_connector->connectDatabase(local(), false));
    QStringList names;
    for (const TUser &user : m_connector->users()) {
        names.append(user.username);
        QCOMPARE(user.id, outsideValue(u"SELECT id FROM users WHERE username = ?"_s, {user.username}).toInt());
        // The entries in this list carry no rights, not even for admin.
        QVERIFY(!user.isAdmin && !user.isCashier && !user.isCancelAccounts);
        const QString shortForm = u"TUserLite: {\"id\": %1, \"userName\": \"%2\"}"_s.arg(user.id).arg(user.username);
        QVERIFY2(m_logLines.contains(shortForm), qPrintable(shortForm));
    }
    // admin comes with the template. ana precedes zoe although she was inserted later, so the
    // order is by name and not by id.
    QCOMPARE(names, (QStringList{u"admin"_s, u"ana"_s, u"zoe"_s}));
    // Users left out of the list must not show up in the log either, so filtering the list after
    // logging it would fail here.
    for (const QString &line : std::as_const(m_logLines)) {
        QVERIFY2(!line.contains(u"\"beto\""_s), qPrintable(line));
        QVERIFY2(!line.contains(u"\"carla\""_s), qPrintable(line));
    }

    // a later connection reloads the list instead of adding to it
    QVERIFY(m_connector->connectDatabase(local(), false));
    QCOMPARE(m_connector->users().size(), 3);
}

void TestConnector::serverStationTakesTheMark()
{
    // Another station holds the server mark and two orders are left over. An empty server text
    // makes this station the server, so connecting must move the mark and empty the table.
    outsideExec(u"INSERT INTO stations(name, code, isThisServer) VALUES('Otra', 'OTRA000000000000', TRUE)"_s);
    outsideExec(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', 17)"_s);
    outsideExec(u"INSERT INTO remote_orders(orderName, orderValue) VALUES('print', 18)"_s);

    QVERIFY(m_connector->connectDatabase(local(), false));
    QVERIFY(m_session->isThisServer);
    // The empty server text settles the role, so the address is never asked for.
    QCOMPARE(m_addressLookups, 0);
    QCOMPARE(outsideValue(u"SELECT id FROM stations WHERE isThisServer"_s).toInt(), int(m_session->idPc));
    // The mark must have been taken from the other station, not just added to this one.
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations WHERE isThisServer"_s).toInt(), 1);
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM remote_orders"_s).toInt(), 0);
    QVERIFY(m_db->isSubscribedRemoteOrder());
    QVERIFY(m_logLines.contains(u"isThisServer: True"_s));
    QVERIFY(m_logLines.contains(u"UPDATE stations SET isThisServer = false WHERE isThisServer AND id <> :id"_s));
    QVERIFY(m_logLines.contains(u"DELETE FROM remote_orders"_s));
    QCOMPARE(m_messages->errors(), QStringList());
}

void TestConnector::wrongPathFailsAndKeepsSettings()
{
    QSignalSpy loaded(m_connector.get(), &Connector::stationLoaded);
    // A good connection first, so that there are users and saved settings which the failure must
    // clear and keep respectively.
    QVERIFY(m_connector->connectDatabase(local(), false));
    QVERIFY(!m_connector->users().isEmpty());
    const QByteArray saved = iniContent();
    QVERIFY(!saved.isEmpty());
    m_messages->clear();

    const ConnectionSettings wrong{QString(), QString(), m_dir->filePath(u"no-such.fdb"_s)};
    QVERIFY(!m_connector->connectDatabase(wrong, false));
    QVERIFY(!m_connector->lastError().isEmpty());
    // The earlier list is emptied, so the login page cannot offer users of a database that is no
    // longer connected.
    QVERIFY(m_connector->users().isEmpty());
    QVERIFY(!m_db->isOpen());
    QCOMPARE(iniContent(), saved);
    // A mistyped path must not create a new database file.
    QVERIFY(!QFile::exists(wrong.path));
    // the operation itself shows no box; the caller decides
    QCOMPARE(m_messages->shown.size(), 0);
    QCOMPARE(loaded.count(), 1);

    // the saved settings still work
    QVERIFY(m_connector->connectDatabase(ConnectionSettings::read(m_dir->path()), false));
    QVERIFY(!m_connector->users().isEmpty());
}

// A database of an earlier version of the program is not worked on: the
// stations would write what its schema cannot keep right.
void TestConnector::olderSchemaFailsWithWhatToDo()
{
    // Only the version number is lowered; the tables stay as they are. The refusal therefore comes
    // from the number, and putting it back is enough to connect again.
    outsideExec(u"UPDATE schema_version SET version = 1"_s);
    QVERIFY(!m_connector->connectDatabase(local(), false));
    QVERIFY2(m_connector->lastError().contains(u"db/upgrade-database.sh"_s), qPrintable(m_connector->lastError()));
    QVERIFY(m_connector->users().isEmpty());
    QVERIFY(!m_db->isOpen());
    outsideExec(u"UPDATE schema_version SET version = %1"_s.arg(Connector::kSchemaVersion));
    QVERIFY(m_connector->connectDatabase(local(), false));
}

void TestConnector::unusableProcessorIdFails_data()
{
    QTest::addColumn<QString>("processorId");

    QTest::newRow("nothing read") << QString();
    QTest::newRow("error text of a missing command") << u"wmic: command not found"_s;
    // One digit short of the 16 that are needed; the next row has the right length but ends in G,
    // which is not hexadecimal.
    QTest::newRow("15 digits") << u"BFEBFBFF000906E"_s;
    QTest::newRow("a letter that is no digit") << u"BFEBFBFF000906EG"_s;
}

void TestConnector::unusableProcessorIdFails()
{
    QFETCH(QString, processorId);
    if (processorId.isEmpty())
        m_session->processorId.clear(); // the override cannot be empty: the platform would be asked
    else
        playStation(processorId);
    // The unusable text reaches the session unchanged, so it is the connect operation that has to
    // refuse it.
    QCOMPARE(m_session->processorId, processorId);
    QSignalSpy loaded(m_connector.get(), &Connector::stationLoaded);

    QVERIFY(!m_connector->connectDatabase(local(), false));
    QVERIFY(!m_connector->lastError().isEmpty());
    QVERIFY(!m_db->isOpen());
    QVERIFY(m_connector->users().isEmpty());
    // Nothing may be half done: no station id, no signal, no settings file and no row in the
    // table.
    QCOMPARE(m_session->idPc, quint16(0));
    QCOMPARE(loaded.count(), 0);
    QVERIFY(!QFile::exists(iniPath()));
    QCOMPARE(outsideValue(u"SELECT COUNT(*) FROM stations"_s).toInt(), 0);
    QCOMPARE(m_messages->shown.size(), 0);
}

void TestConnector::refusedCredentialsFileFailsWithItsReason()
{
    // the program's own look-up, on a file of this test; the environment must not stand in for it
    QHash<QByteArray, std::optional<QByteArray>> saved;
    // The real look-up reads the environment, so these variables are saved and unset; a missing
    // one is kept as nullopt so that it ends up unset again and not empty.
    for (const char *name : {"ISC_USER", "ISC_PASSWORD", "VELARMO_CREDENTIALS"}) {
        saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    // A failed check returns from the function early; the guard restores the environment on that
    // way out too.
    const auto restore = qScopeGuard([&] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    });
    const QString secret = u"Clave-981-Ñ"_s;
    const QString path = m_dir->filePath(u"credentials"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("user=SYSDBA\npassword=" + secret.toUtf8() + '\n');
    }
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Starts with the permissions that are accepted, so the refusals further down are due to the
    // permission change and not to the content.
    QVERIFY(QFile::setPermissions(path, ownerOnly));
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));
    // Replaces the fixed account from init with the program's own loader, which now finds the file
    // through the variable set above.
    m_connector->credentials = &DatabaseCredentials::load;

    QVERIFY2(m_connector->connectDatabase(local(), false), qPrintable(m_connector->lastError()));
    const QByteArray savedIni = iniContent();

    // the group may read it now: the account is not used, and the reason says why
    QVERIFY(QFile::setPermissions(path, ownerOnly | QFile::ReadGroup));
    // Limits the checks below to the lines of the refused attempt.
    m_logLines.clear();
    QVERIFY(!m_connector->connectDatabase(local(), false));
    const QString reason = u"El archivo de credenciales %1 puede ser leído o modificado por otros usuarios: corrige "
                           u"sus permisos con «chmod 600» (no se usó)."_s.arg(path);
    QCOMPARE(m_connector->lastError(), reason);
    QVERIFY(m_logLines.contains(u"Error al conectar: "_s + reason));
    QVERIFY(!m_db->isOpen());
    QVERIFY(m_connector->users().isEmpty());
    QCOMPARE(iniContent(), savedIni);
    QCOMPARE(m_messages->shown.size(), 0);
    // The password must not reach the log even when the attempt fails.
    for (const QString &line : std::as_const(m_logLines))
        QVERIFY2(!line.contains(secret), qPrintable(line));

    // others may write it: refused alike
    QVERIFY(QFile::setPermissions(path, ownerOnly | QFile::WriteOther));
    QVERIFY(!m_connector->connectDatabase(local(), false));
    QCOMPARE(m_connector->lastError(), reason);

    // mended, it connects again
    QVERIFY(QFile::setPermissions(path, ownerOnly));
    // The same connector accepts the same file again, so the permissions are checked on each
    // connection and the earlier refusal is not remembered.
    QVERIFY2(m_connector->connectDatabase(local(), false), qPrintable(m_connector->lastError()));
    QVERIFY(m_connector->lastError().isEmpty());
}

// What Firebird refuses to open, each reproduced for real: the login page
// says what happened and what to do, and only the log keeps Firebird's text.
void TestConnector::refusedFileSaysWhyInWords_data()
{
    QTest::addColumn<QString>("fileName"); // in the test's folder; what the row makes of it
    QTest::addColumn<QString>("reason");   // %1: the path
    QTest::addColumn<QString>("driverSays");

    // Shared by three rows: the driver gives a different text for each, but the user can do the
    // same thing about all of them.
    const QString notADatabase = u"«%1» no es una base de datos que este Firebird pueda abrir (es otro tipo de "
                                 u"archivo, una carpeta, una base de otra versión de Firebird o un archivo dañado): "
                                 u"revisa la ruta."_s;
    QTest::newRow("missing file") << u"no-such.fdb"_s
                                  << u"No se encontró el archivo de la base de datos «%1»: revisa la ruta."_s
                                  << u"No such file or directory"_s;
    // The driver text equals that of a missing file, yet the reason differs, so the driver text
    // alone cannot tell the two apart.
    QTest::newRow("no path") << QString() << u"Falta la ruta de la base de datos: escríbela en Ruta."_s
                             << u"No such file or directory"_s;
    QTest::newRow("a folder") << u"."_s << notADatabase << u"Is a directory"_s;
    QTest::newRow("a short file") << u"notes.fdb"_s << notADatabase << u"File size is less than expected"_s;
    QTest::newRow("another kind of file") << u"picture.fdb"_s << notADatabase << u"is not a valid database"_s;
    QTest::newRow("shut down for maintenance")
        << u"database.fdb"_s
        << u"La base de datos está apagada para mantenimiento (por ejemplo, mientras se actualiza). Espera a que "
           u"termine; si nadie trabaja en ella, vuelve a ponerla en línea con «gfix -online»."_s
        << u"shutdown"_s;
}

void TestConnector::refusedFileSaysWhyInWords()
{
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    QFETCH(QString, driverSays);

    // An empty name stays an empty path; resolved against the folder it would turn into the row
    // for a folder.
    const QString path = fileName.isEmpty() ? QString() : QFileInfo(m_dir->filePath(fileName)).absoluteFilePath();
    if (fileName == u"notes.fdb"_s || fileName == u"picture.fdb"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The two files fail at different points: 20 bytes are too few for a database, while 65536
        // bytes of x are long enough and fail on their content.
        file.write(fileName == u"notes.fdb"_s ? QByteArray("mesa 4: sin cebolla\n") : QByteArray(64 * 1024, 'x'));
    }
    if (fileName == u"database.fdb"_s) {
        QProcess gfix;
        // Shuts the copy down fully and at once, from another process. That works because nothing
        // in this process has opened the file yet.
        gfix.start(u"gfix"_s, {u"-user"_s, u"SYSDBA"_s, u"-shut"_s, u"full"_s, u"-force"_s, u"0"_s, path});
        QVERIFY(gfix.waitForFinished(30000));
        QVERIFY2(gfix.exitCode() == 0, gfix.readAllStandardError().constData());
    }
    m_logLines.clear();

    QVERIFY(!m_connector->connectDatabase({QString(), QString(), path}, false));
    // The row without a path has no %1 to fill in, and calling arg on it would only give a
    // warning.
    QCOMPARE(m_connector->lastError(), reason.contains(u"%1"_s) ? reason.arg(path) : reason);
    QVERIFY(!m_db->isOpen());
    QVERIFY(!QFile::exists(iniPath()));
    QCOMPARE(m_messages->shown.size(), 0);
    // Firebird's own text is logged exactly once, under its own prefix, and stays out of
    // lastError, which was compared in full above.
    const QStringList driverLines = m_logLines.filter(u"Error de Firebird: "_s);
    QCOMPARE(driverLines.size(), 1);
    QVERIFY2(driverLines.first().contains(driverSays, Qt::CaseInsensitive), qPrintable(driverLines.first()));
    QVERIFY(m_logLines.contains(u"Error al conectar: "_s + m_connector->lastError()));
}

// One file, one engine: a second program that opens the file embedded (here
// isql-fb; another copy of Velarmo alike) keeps this station out until it
// closes it.
void TestConnector::fileOpenInAnotherProgramSaysWhatToDo()
{
    QProcess other;
    other.start(u"isql-fb"_s, {u"-q"_s, u"-user"_s, u"SYSDBA"_s, m_path});
    QVERIFY(other.waitForStarted());
    // Declared after the process, so it runs before the process object is destroyed, also when a
    // check fails. Closing the input ends isql-fb; kill is the fallback if it does not exit in
    // time.
    const auto stop = qScopeGuard([&] {
        other.closeWriteChannel();
        if (!other.waitForFinished(10000))
            other.kill();
    });
    // isql-fb holds its output back when it is no terminal: a file it creates tells it is in
    const QString inside = m_dir->filePath(u"inside"_s);
    other.write("SELECT 1 FROM RDB$DATABASE;\nSHELL touch '" + QFile::encodeName(inside) + "';\n");
    // Waits with the event loop running, which also lets the process receive its input. The marker
    // file appears only after the SELECT has run, so from here on the other program has the
    // database open.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(inside), 10000);

    QVERIFY(!m_connector->connectDatabase(local(), false));
    QCOMPARE(m_connector->lastError(),
             u"La base de datos está abierta en otro programa (otra copia de Velarmo o el servidor Firebird). Si este "
             u"equipo es el servidor de los demás, escribe «localhost» en Servidor; si no, cierra el otro programa y "
             u"vuelve a intentarlo."_s);
    QVERIFY(!m_db->isOpen());
    const QStringList driverLines = m_logLines.filter(u"Error de Firebird: "_s);
    QCOMPARE(driverLines.size(), 1);
    // Confirms that the refusal comes from the second engine and not from some other failure to
    // open the file.
    QVERIFY2(driverLines.first().contains(u"Database already opened with engine instance, incompatible with current"_s),
             qPrintable(driverLines.first()));

    // closed there, it opens here
    other.closeWriteChannel();
    // The exit has to be complete before the retry, since the file is held until the other process
    // has closed it.
    QVERIFY(other.waitForFinished(10000));
    QVERIFY2(m_connector->connectDatabase(local(), false), qPrintable(m_connector->lastError()));
}

// Needs only a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestConnector)
#include "TestConnector.moc"
