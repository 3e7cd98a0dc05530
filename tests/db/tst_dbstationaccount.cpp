// The stations' account on a server: it does the program's work and nothing
// more. On the private server, whose stations' account (STATION_USER of
// db/defaults.env) the server's set-up made; create-station-user.sh makes
// another one as an administrator would.
#include "admin/Users.h"
#include "data/Database.h"
#include "data/Log.h"
#include "data/Login.h"
#include "data/MasterRecords.h"
#include "data/Records.h"
#include "data/Session.h"
#include "floor/TableAccounts.h"
#include "shell/StationRegistry.h"
#include "support/RecordingMessages.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Only registers the connection under name; the server is not contacted until the caller calls
// open(), so a refused login shows up there and not here. The name must differ for each connection
// in use at once, because addDatabase() replaces a connection that already has it.
QSqlDatabase openAs(const QString &path, const QString &user, const QString &password, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    db.setHostName(TestDatabase::serverHost());
    db.setPort(TestDatabase::serverPort());
    db.setDatabaseName(path);
    db.setUserName(user);
    db.setPassword(password);
    return db;
}

// Whether a statement runs (and commits) on the connection; *error the
// engine's words when it does not.
bool runs(QSqlDatabase &db, const QString &sql, QString *error = nullptr)
{
    // The explicit transaction keeps the driver from committing by itself after exec(), so a
    // statement counts as allowed only once the commit has gone through as well.
    db.transaction();
    QSqlQuery query(db);
    const bool ok = query.exec(sql);
    if (!ok && error)
        *error = query.lastError().text();
    // A SELECT is still active here, since no row is ever fetched; finish() lets go of its cursor
    // so that it does not stand in the way of the commit or the rollback.
    query.finish();
    if (ok)
        return db.commit();
    db.rollback();
    return false;
}

} // namespace

// Each test gets its own copy of the demo database on the server. Rights are tried with bare SQL
// through openAs() and runs(), the program's own classes work through Database, and a second,
// administrator's connection looks at what the stations' account cannot read.
class TestDbStationAccount : public QObject
{
    Q_OBJECT

private:
    // Serves both as the database name sent to the server and as a local file removed in
    // cleanup(), so server and test must see the same file under this path.
    QString m_path;

private slots:
    // Runs before every row of a data-driven test too, so a row that is allowed to write, such as
    // the one setting the password of user 3, cannot change what the next row finds.
    void init() { m_path = TestDatabase::copyTemplateForServer(TestDatabase::Kind::Demo); }
    void cleanup()
    {
        // The tests' own QSqlDatabase handles have gone out of scope by now, which
        // removeDatabase() needs. The connections go first, so that none is still open on the file
        // when it is removed.
        for (const QString &name : QSqlDatabase::connectionNames())
            QSqlDatabase::removeDatabase(name);
        QFile::remove(m_path);
    }

    // What the account may and may not do, straight through the driver.
    void rightsOfTheAccount_data()
    {
        // Each row is one statement and whether the stations' account may run it to the end,
        // commit included. Values a SELECT would return are not looked at; only its acceptance
        // counts.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("read rows") << u"SELECT COUNT(*) FROM accounts"_s << true;
        // Setting the column to itself needs the right to update but leaves the data as it was.
        QTest::newRow("write rows") << u"UPDATE config SET businessName = businessName"_s << true;
        QTest::newRow("run a routine") << u"SELECT f_isExistsAliasOnTableOpen(1, 'x', 0) FROM config"_s << true;
        QTest::newRow("read the schema version") << u"SELECT version FROM schema_version"_s << true;
        QTest::newRow("change the schema version") << u"UPDATE schema_version SET version = 0"_s << false;
        // The audit trail may only grow: the account can insert and read entries, while the two
        // rows after these expect UPDATE and DELETE to be refused.
        QTest::newRow("add to the audit trail")
            << u"INSERT INTO audit_trail (kind, id_user, id_account) VALUES (4, 1, 0)"_s << true;
        QTest::newRow("read the audit trail") << u"SELECT COUNT(*) FROM audit_trail"_s << true;
        QTest::newRow("change the audit trail") << u"UPDATE audit_trail SET id_user = 1"_s << false;
        QTest::newRow("delete from the audit trail") << u"DELETE FROM audit_trail"_s << false;
        QTest::newRow("drop a table") << u"DROP TABLE account_waysPay"_s << false;
        // Firebird stores the unquoted name in upper case, which is why the check after a refused
        // statement looks for 'INTRUDER'.
        QTest::newRow("create a table") << u"CREATE TABLE intruder (id INTEGER)"_s << false;
        QTest::newRow("alter a table") << u"ALTER TABLE users ADD intruder INTEGER"_s << false;
        QTest::newRow("drop a routine") << u"DROP PROCEDURE p_setPass"_s << false;
        QTest::newRow("give itself rights") << u"GRANT ALL ON users TO PUBLIC"_s << false;
        QTest::newRow("change another account") << u"ALTER USER SYSDBA PASSWORD 'x'"_s << false;
        // the users, but never their password hashes: the routines alone touch those
        QTest::newRow("read the users") << u"SELECT id, username, namefull, phone, isAuthorized, isDeleted FROM users"_s
                                        << true;
        QTest::newRow("read a hash from users") << u"SELECT pass FROM users"_s << false;
        QTest::newRow("read the hashes") << u"SELECT id_user, pass FROM user_passwords"_s << false;
        QTest::newRow("count the hashes") << u"SELECT COUNT(*) FROM user_passwords"_s << false;
        // An EXECUTE BLOCK runs with the caller's own rights, unlike a stored routine, which can
        // be granted rights of its own. Wrapping the SELECT in one must therefore gain the account
        // nothing.
        QTest::newRow("read the hashes in a block of its own")
            << u"EXECUTE BLOCK RETURNS (p VARCHAR(160)) AS BEGIN FOR SELECT pass FROM user_passwords INTO :p DO "
               u"SUSPEND; END"_s
            << false;
        // With MATCHING (id_user) this changes the row of user 2 if there is one and inserts it
        // otherwise. It must be refused although p_setPass is allowed below: the routine is the
        // way to a new password, not the table.
        QTest::newRow("write a hash of its own")
            << u"UPDATE OR INSERT INTO user_passwords (id_user, pass) VALUES (2, 'x') MATCHING (id_user)"_s << false;
        QTest::newRow("delete the hashes") << u"DELETE FROM user_passwords"_s << false;
        // Shows only that the routine may be called; whether a password matches is checked in
        // passwordsThroughTheRoutinesAlone().
        QTest::newRow("check a password") << u"SELECT f_isSuccessPass(2, '1234') FROM config"_s << true;
        QTest::newRow("set a password") << u"EXECUTE PROCEDURE p_setPass(3, '2468')"_s << true;
    }
    void rightsOfTheAccount()
    {
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        QSqlDatabase db = openAs(m_path, TestDatabase::stationUser(), TestDatabase::stationPassword(), u"station"_s);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QString error;
        QCOMPARE(runs(db, sql, &error), allowed);
        // refused for want of the right, not for a mistake in the statement
        if (!allowed && sql.contains(u"user_passwords"_s))
            QVERIFY2(error.contains(u"no permission"_s, Qt::CaseInsensitive), qPrintable(error));
        // the superuser is still the only one who may
        if (!allowed && !sql.startsWith(u"ALTER USER"_s) && !sql.startsWith(u"GRANT"_s)) {
            // Another connection sees only what was committed, so a count of 0 shows that the
            // refused statement left no such table in the catalogue.
            QSqlDatabase admin = TestDatabase::openServer(m_path, u"admin"_s);
            QSqlQuery count(admin);
            QVERIFY(count.exec(u"SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'INTRUDER'"_s));
            QVERIFY(count.next());
            QCOMPARE(count.value(0).toInt(), 0);
        }
    }

    // Without a right on the hashes the account logs users in as before (a
    // right and a wrong password), through the routines that hold the rights,
    // and the users editor adds a user with a password and changes it; the
    // hash stays where only SYSDBA reads it.
    void passwordsThroughTheRoutinesAlone()
    {
        RecordingMessages messages;
        Log log;
        Database db(messages, log);
        QString error;
        QVERIFY2(db.open({TestDatabase::serverHost(), QString::number(TestDatabase::serverPort()), m_path},
                         {TestDatabase::stationUser(), TestDatabase::stationPassword()}, &error),
                 qPrintable(error));
        // The station is registered before any login because logIn below copies station.idPc into
        // each session.
        TSession station;
        station.processorId = u"2F8BFBFF000A0672"_s;
        QVERIFY(StationRegistry::registerStation(db, station, u"caja"_s));
        // Every attempt starts from a new TSession, so no outcome can depend on what an earlier
        // login left behind.
        const auto logIn = [&](const TUser &user, const QString &password) {
            TSession session;
            session.idPc = station.idPc;
            return Login::logIn(db, session, user, password);
        };

        // Relies on the demo data: user 2 is maria and her password is 1234.
        const TUser maria(2, u"maria"_s);
        QCOMPARE(logIn(maria, u"1234"_s), Login::Outcome::LoggedIn);
        QCOMPARE(logIn(maria, u"4321"_s), Login::Outcome::WrongPassword);

        TUser rosa(0, u"rosa"_s, QString(), QString(), false, false, false, false, true, true, QString());
        const std::optional<qint32> id = Users::save(db, rosa, u"2468"_s);
        QVERIFY(id);
        // The first save() had id 0 and added the user. With the returned id set, the logins find
        // her and the second save() changes her instead of adding another.
        rosa.id = *id;
        QCOMPARE(logIn(rosa, u"2468"_s), Login::Outcome::LoggedIn);
        QCOMPARE(logIn(rosa, u"1234"_s), Login::Outcome::WrongPassword);
        // After this save 1357 must log in and 2468, accepted a moment ago, must be refused: the
        // new password replaces the old one.
        QVERIFY(Users::save(db, rosa, u"1357"_s));
        QCOMPARE(logIn(rosa, u"1357"_s), Login::Outcome::LoggedIn);
        QCOMPARE(logIn(rosa, u"2468"_s), Login::Outcome::WrongPassword);
        // Three wrong passwords were tried above, so this also requires that a wrong password
        // comes back as an outcome only and is not reported as an error.
        QVERIFY2(messages.errors().isEmpty(), qPrintable(messages.errors().join(u'\n')));
        db.close();

        QSqlDatabase admin = TestDatabase::openServer(m_path, u"admin"_s);
        // The row is read by the id save() returned. It must begin with the name of the hashing
        // scheme and must not contain 1357, the password saved last.
        const QString stored =
            TestDatabase::rawValue(admin, u"SELECT pass FROM user_passwords WHERE id_user = ?"_s, {*id}).toString();
        QVERIFY2(stored.startsWith(u"pbkdf2_sha256$"_s) && !stored.contains(u"1357"_s), qPrintable(stored));
    }

    // The security database's users: the account sees itself only.
    void seesNoOtherAccount()
    {
        QSqlDatabase db = openAs(m_path, TestDatabase::stationUser(), TestDatabase::stationPassword(), u"station"_s);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery users(db);
        // Firebird shows an ordinary user only its own row in sec$users. TRIM removes the padding
        // of the fixed-length name, which would otherwise spoil the exact comparison below.
        QVERIFY(users.exec(u"SELECT TRIM(sec$user_name) FROM sec$users"_s));
        QStringList names;
        while (users.next())
            names.append(users.value(0).toString());
        QCOMPARE(names, QStringList{TestDatabase::stationUser()});
    }

    // create-station-user.sh as an administrator runs it: the account is
    // made on the server with its rights, its credentials file private, and
    // the program works through it (an account opened, a user added through
    // the password module). A wrong superuser password makes nothing.
    void createdByTheScript()
    {
        QTemporaryDir dir;
        const QString credentials = dir.path() + u"/credentials"_s;
        QProcess script;
        // Starts from the test's own environment so that the script still finds its tools.
        // ISC_USER and ISC_PASSWORD are the variables from which Firebird's client takes its
        // default login.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ISC_USER"_s, u"SYSDBA"_s);
        environment.insert(u"ISC_PASSWORD"_s, u"not-the-password"_s);
        environment.insert(u"VELARMO_STATION_USER"_s, u"caja2"_s);
        script.setProcessEnvironment(environment);
        const QString target =
            u"%1/%2:%3"_s.arg(TestDatabase::serverHost()).arg(TestDatabase::serverPort()).arg(m_path);
        const QString program = TestDatabase::dbSourceDir() + u"/create-station-user.sh"_s;
        script.start(program, {target, credentials});
        // False if the script did not start or is still running after 60 seconds; the exit code
        // means something only once it has finished.
        QVERIFY(script.waitForFinished(60000));
        QVERIFY(script.exitCode() != 0);
        QVERIFY(!QFile::exists(credentials));

        environment.insert(u"ISC_PASSWORD"_s, TestDatabase::serverPassword());
        // QProcess holds its own copy of the environment, so the corrected password reaches the
        // script only by setting it again.
        script.setProcessEnvironment(environment);
        script.start(program, {target, credentials});
        QVERIFY(script.waitForFinished(60000));
        QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
        // The mask keeps just the bits that must be off, and the result must be empty. Mode 0600
        // passes; 0644 fails because group and others could read.
        QCOMPARE(QFile(credentials).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QFile file(credentials);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString user, password;
        // The file holds key=value lines, and mid() cuts off the key: "user=" is 5 characters, so
        // "user=CAJA2" gives CAJA2, and "password=" is 9. Other lines are passed over.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("user="))
                user = QString::fromUtf8(line.mid(5));
            if (line.startsWith("password="))
                password = QString::fromUtf8(line.mid(9));
        }
        // The script was given caja2; the file must name the account in upper case, as Firebird
        // stores an unquoted name.
        QCOMPARE(user, u"CAJA2"_s);
        // Also fails when no password line was found, since password is then still empty.
        QVERIFY(password.size() >= 16);
        QVERIFY(!script.readAllStandardOutput().contains(password.toUtf8())); // written, not shown

        RecordingMessages messages;
        Log log;
        Database db(messages, log);
        QString error;
        QVERIFY2(db.open({TestDatabase::serverHost(), QString::number(TestDatabase::serverPort()), m_path},
                         {user, password}, &error),
                 qPrintable(error));
        TAccount account = TableAccounts::newAccount(u"cliente 1"_s);
        // A false result is the good one here, and account must come back with the id of its new
        // row.
        QVERIFY(!TableAccounts::saveForm(db, account, 1, 2, u"cliente 1"_s, u"2"_s, u"0"_s, QString()));
        QVERIFY(account.id > 0);
        TUser waiter(0, u"rosa"_s, QString(), QString(), false, false, false, false, true, true, QString());
        QVERIFY(Users::save(db, waiter, u"2468"_s));
        QVERIFY(messages.errors().isEmpty());
        db.close();
    }
};

QTEST_MAIN(TestDbStationAccount)
#include "tst_dbstationaccount.moc"
