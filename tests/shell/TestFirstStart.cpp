// Where data.ini goes, and the first start that makes the demo database in
// the user's data folder with the real db/create-database.sh.
#include "data/ConnectionSettings.h"
#include "shell/Connector.h"
#include "shell/FirstStart.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test gets two temporary folders, one standing for the user's data home and one as the
// working directory, so the real settings of whoever runs the tests are neither read nor changed.
class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home.reset(new QTemporaryDir);
        m_work.reset(new QTemporaryDir);
        // Must be set before a test asks for FirstStart::dataDir(), whose answer is built on this
        // variable.
        qputenv("XDG_DATA_HOME", m_home->path().toLocal8Bit());
        QVERIFY(QDir::setCurrent(m_work->path()));
    }

    void cleanup()
    {
        // Leaves the working directory before its folder is deleted below.
        QDir::setCurrent(QDir::tempPath());
        qunsetenv("XDG_DATA_HOME");
        // Repeated here because a failed check can end createsTheDemoDatabaseOnce() while the
        // variable is still set, and the following tests would inherit it.
        qunsetenv("VELARMO_UDR_DIR");
        m_work.reset();
        m_home.reset();
    }

    // a working directory with settings or a database keeps them there
    void workingDirectoryFirst()
    {
        const QString dataDir = FirstStart::dataDir();
        QCOMPARE(dataDir, m_home->path() + u"/velarmo"_s);
        // With nothing in the working directory, the data folder is chosen.
        QCOMPARE(FirstStart::settingsDir(QDir::currentPath(), dataDir), dataDir);

        // An empty file is enough: the choice depends on the file being there, not on its content.
        QFile database(m_work->filePath(u"database.fdb"_s));
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.close();
        QCOMPARE(FirstStart::settingsDir(QDir::currentPath(), dataDir), QDir::currentPath());
        // Removed so that the next check rests on data.ini alone.
        QVERIFY(database.remove());

        const ConnectionSettings elsewhere{u"host"_s, {}, u"/x.fdb"_s};
        QVERIFY(elsewhere.write(m_work->path()));
        QCOMPARE(FirstStart::settingsDir(QDir::currentPath(), dataDir), QDir::currentPath());
    }

    void installedScriptsBesideTheProgram()
    {
        QTemporaryDir prefix;
        QVERIFY(QDir().mkpath(prefix.filePath(u"bin"_s)));
        // A bin folder without the shared folder beside it gives an empty string. Once that
        // exists, prefix/bin leads to prefix/share/velarmo/db.
        QCOMPARE(FirstStart::installedDbDir(prefix.filePath(u"bin"_s)), QString());
        const QString dbDir = prefix.filePath(u"share/velarmo/db"_s);
        QVERIFY(QDir().mkpath(dbDir));
        QVERIFY(
            QFile::copy(QStringLiteral(VELARMO_DB_DIR) + u"/create-database.sh"_s, dbDir + u"/create-database.sh"_s));
        QCOMPARE(FirstStart::installedDbDir(prefix.filePath(u"bin"_s)), dbDir);
    }

    // A failed creation leaves nothing behind and the next start tries again;
    // a made database is never replaced.
    void createsTheDemoDatabaseOnce()
    {
        // The test does not create this folder itself, so prepare() has to cope with a first start
        // from nothing.
        const QString dataDir = FirstStart::settingsDir(QDir::currentPath(), FirstStart::dataDir());
        const QString database = dataDir + u"/database.fdb"_s;
        const QString ini = ConnectionSettings::filePath(dataDir);

        // An empty folder given as the place of the module makes the creation fail on purpose.
        QTemporaryDir noModule;
        qputenv("VELARMO_UDR_DIR", noModule.path().toLocal8Bit());
        QString error;
        QVERIFY(!FirstStart::prepare(dataDir, QStringLiteral(VELARMO_DB_DIR), &error));
        QVERIFY2(error.contains(u"password module is not installed"_s), qPrintable(error));
        QVERIFY(!QFileInfo::exists(database));
        // A data.ini left behind would matter: as the end of this test shows, prepare() makes no
        // database once that file exists.
        QVERIFY(!QFileInfo::exists(ini));
        qunsetenv("VELARMO_UDR_DIR");

        QVERIFY2(FirstStart::prepare(dataDir, QStringLiteral(VELARMO_DB_DIR), &error), qPrintable(error));
        QVERIFY(FirstStart::isPrepared(dataDir));
        // Empty server and port: the settings written name the new file as a local one, opened
        // directly.
        const ConnectionSettings local{{}, {}, database};
        QCOMPARE(ConnectionSettings::read(dataDir), local);
        QVERIFY(!QFileInfo::exists(m_work->filePath(u"data.ini"_s)));
        QCOMPARE(schemaVersion(database), Connector::kSchemaVersion);
        {
            // The connection and the query live in an inner block, since both must be gone before
            // removeDatabase is called.
            QSqlDatabase db = TestDatabase::openEmbedded(database, u"made"_s);
            QSqlQuery query(db);
            QVERIFY(query.exec(u"SELECT COUNT(*) FROM articles"_s));
            QVERIFY(query.next());
            QVERIFY(query.value(0).toInt() > 0);
        }
        QSqlDatabase::removeDatabase(u"made"_s);

        // Taken after the check above has closed its connection, because opening a database can
        // itself change the file. An equal time after the second prepare() shows that the file was
        // not made again.
        const QDateTime made = QFileInfo(database).lastModified();
        QVERIFY(FirstStart::prepare(dataDir, QStringLiteral(VELARMO_DB_DIR)));
        QCOMPARE(QFileInfo(database).lastModified(), made);

        // data.ini whose database was removed: no new demo database in its place
        QVERIFY(QFile::remove(database));
        QVERIFY(FirstStart::prepare(dataDir, QStringLiteral(VELARMO_DB_DIR)));
        QVERIFY(!QFileInfo::exists(database));
    }

    // a database of an earlier version in the data folder gets this version's
    // schema; one that data.ini does not name as the local file is left alone
    void upgradesTheDatabaseOfTheDataFolder()
    {
        const QString dataDir = FirstStart::dataDir();
        QVERIFY(QDir().mkpath(dataDir));
        const QString database = dataDir + u"/database.fdb"_s;
        QProcess create;
        // Starts from the current environment, so the script still finds its tools, and adds one
        // variable for the child process only: it makes a database with schema version 1.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VELARMO_SCHEMA_VERSION"_s, u"1"_s);
        create.setProcessEnvironment(env);
        create.setProcessChannelMode(QProcess::ForwardedChannels);
        create.start(QStringLiteral(VELARMO_DB_DIR) + u"/create-database.sh"_s, {database});
        // False when the script cannot be started or takes more than two minutes; its exit code is
        // checked separately.
        QVERIFY(create.waitForFinished(120000));
        QCOMPARE(create.exitCode(), 0);

        // The path is the very file in the data folder, but reached through a server. upgrade()
        // then succeeds without touching it, and the version stays 1.
        const ConnectionSettings onServer{u"127.0.0.1"_s, {}, database};
        QVERIFY(onServer.write(dataDir));
        QVERIFY(FirstStart::upgrade(dataDir, QStringLiteral(VELARMO_DB_DIR)));
        QCOMPARE(schemaVersion(database), 1);

        // Without data.ini the same file counts as the local database, and the next call brings it
        // from version 1 to the current one.
        QVERIFY(QFile::remove(ConnectionSettings::filePath(dataDir)));
        QString error;
        QVERIFY2(FirstStart::upgrade(dataDir, QStringLiteral(VELARMO_DB_DIR), &error), qPrintable(error));
        QCOMPARE(schemaVersion(database), Connector::kSchemaVersion);
    }

private:
    // Returns -1 when the table cannot be read or has no row, so a failure cannot pass for a real
    // version. The inner block ends the handles first, which lets the same connection name be used
    // again by the next call.
    static int schemaVersion(const QString &database)
    {
        int version = -1;
        {
            QSqlDatabase db = TestDatabase::openEmbedded(database, u"version"_s);
            QSqlQuery query(db);
            if (query.exec(u"SELECT version FROM schema_version"_s) && query.next())
                version = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(u"version"_s);
        return version;
    }

    // Held by pointer so that init() can make new ones; a QTemporaryDir deletes its folder when it
    // is destroyed.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_work;
};

QTEST_GUILESS_MAIN(TestFirstStart)
#include "TestFirstStart.moc"
