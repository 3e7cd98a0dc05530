#include "data/ConnectionSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Readable failures of QCOMPARE on settings.
char *toString(const ConnectionSettings &settings)
{
    return QTest::toString(
        u"{server=\"%1\", port=\"%2\", path=\"%3\"}"_s.arg(settings.server, settings.port, settings.path));
}

// data.ini and the database account, read from files in a temporary folder.
class TestConnectionSettings final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsFile_data();
    void readsFile();
    void missingFileGivesDefaults();
    void portNumber_data();
    void portNumber();
    void writesAllThreeKeys_data();
    void writesAllThreeKeys();
    void writeThenReadRoundTrip_data();
    void writeThenReadRoundTrip();

    void credentialsFile_data();
    void credentialsFile();
    void environmentWinsOverFile();
    void missingCredentialsFileGivesSysdba();

private:
    QString writeFile(const QString &name, const QByteArray &content, QFileDevice::Permissions permissions);
    QStringList fileLines(const QString &path) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // environment variables the credentials read, restored after every test
    QHash<QByteArray, std::optional<QByteArray>> m_savedEnvironment;
};

namespace {
const QList<QByteArray> kCredentialVariables{"ISC_USER", "ISC_PASSWORD", "VELARMO_CREDENTIALS"};
}

void TestConnectionSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedEnvironment.clear();
    for (const QByteArray &name : kCredentialVariables) {
        m_savedEnvironment.insert(name, qEnvironmentVariableIsSet(name.constData())
                                            ? std::optional<QByteArray>(qgetenv(name.constData()))
                                            : std::nullopt);
        qunsetenv(name.constData());
    }
}

void TestConnectionSettings::cleanup()
{
    for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
    m_dir.reset();
}

QString TestConnectionSettings::writeFile(const QString &name, const QByteArray &content,
                                          QFileDevice::Permissions permissions)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    file.close();
    QFile::setPermissions(path, permissions);
    return path;
}

QStringList TestConnectionSettings::fileLines(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void TestConnectionSettings::readsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path"); // "<default>" for the folder's database.fdb

    QTest::newRow("all three keys") << "[DATABASE]\nserver=192.168.1.10\nport=3050\npath=C:\\db\\velarmo.fdb\n"_ba
                                    << u"192.168.1.10"_s << u"3050"_s << u"C:\\db\\velarmo.fdb"_s;
    QTest::newRow("keys and section in other letter case")
        << "[database]\nSERVER=caja\nPort=3051\nPATH=/srv/velarmo.fdb\n"_ba << u"caja"_s << u"3051"_s
        << u"/srv/velarmo.fdb"_s;
    QTest::newRow("blanks around keys and values trimmed")
        << "  [ DATABASE ]  \n  server =  caja  \nport =\t3050 \n path = /srv/con espacios.fdb  \n"_ba << u"caja"_s
        << u"3050"_s << u"/srv/con espacios.fdb"_s;
    QTest::newRow("Windows line ends") << "[DATABASE]\r\nserver=caja\r\nport=3050\r\npath=/srv/v.fdb\r\n"_ba
                                       << u"caja"_s << u"3050"_s << u"/srv/v.fdb"_s;
    QTest::newRow("missing path key takes the default")
        << "[DATABASE]\nserver=caja\nport=3050\n"_ba << u"caja"_s << u"3050"_s << u"<default>"_s;
    QTest::newRow("empty keys stay empty")
        << "[DATABASE]\nserver=\nport=\npath=/srv/v.fdb\n"_ba << QString() << QString() << u"/srv/v.fdb"_s;
    QTest::newRow("keys of other sections ignored")
        << "[OTHER]\nserver=wrong\npath=/wrong.fdb\n[DATABASE]\nserver=right\n[LAST]\npath=/wrong2.fdb\n"_ba
        << u"right"_s << QString() << u"<default>"_s;
    QTest::newRow("key outside any section ignored")
        << "server=wrong\n[DATABASE]\npath=/srv/v.fdb\n"_ba << QString() << QString() << u"/srv/v.fdb"_s;
    QTest::newRow("value containing an equals sign")
        << "[DATABASE]\npath=/srv/a=b.fdb\n"_ba << QString() << QString() << u"/srv/a=b.fdb"_s;
    QTest::newRow("comments skipped") << "; written by hand\n[DATABASE]\n# server=wrong\nserver=caja\n"_ba << u"caja"_s
                                      << QString() << u"<default>"_s;
    QTest::newRow("accented path") << "[DATABASE]\npath=/srv/cafetería/año.fdb\n"_ba << QString() << QString()
                                   << u"/srv/cafetería/año.fdb"_s;
}

void TestConnectionSettings::readsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, path);

    writeFile(u"data.ini"_s, content, QFile::ReadOwner | QFile::WriteOwner);
    const ConnectionSettings settings = ConnectionSettings::read(m_dir->path());
    QCOMPARE(settings.server, server);
    QCOMPARE(settings.port, port);
    QCOMPARE(settings.path, path == u"<default>" ? m_dir->path() + u"/database.fdb"_s : path);
}

void TestConnectionSettings::missingFileGivesDefaults()
{
    const ConnectionSettings settings = ConnectionSettings::read(m_dir->path());
    QCOMPARE(settings.server, QString());
    QCOMPARE(settings.port, QString());
    QCOMPARE(settings.portNumber(), 0);
    QCOMPARE(settings.path, m_dir->path() + u"/database.fdb"_s);
    // reading never creates the file
    QVERIFY(!QFile::exists(ConnectionSettings::filePath(m_dir->path())));
}

void TestConnectionSettings::portNumber_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("plain") << u"3050"_s << 3050;
    QTest::newRow("blanks around") << u" 3051 "_s << 3051;
    QTest::newRow("digits then a letter") << u"30a5"_s << 0;
    QTest::newRow("letters") << u"abc"_s << 0;
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("decimal point") << u"3050.5"_s << 0;
}

void TestConnectionSettings::portNumber()
{
    QFETCH(QString, port);
    QFETCH(int, number);

    const ConnectionSettings settings{u"caja"_s, port, u"/srv/v.fdb"_s};
    QCOMPARE(settings.portNumber(), number);
}

void TestConnectionSettings::writesAllThreeKeys_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("all set") << u"192.168.1.10"_s << u"3050"_s << u"/srv/v.fdb"_s
                             << QStringList{u"[DATABASE]"_s, u"server=192.168.1.10"_s, u"port=3050"_s,
                                            u"path=/srv/v.fdb"_s};
    QTest::newRow("local, all empty keys still written")
        << QString() << QString() << QString() << QStringList{u"[DATABASE]"_s, u"server="_s, u"port="_s, u"path="_s};
    QTest::newRow("port not a number written empty")
        << u"caja"_s << u"30a5"_s << u"/srv/v.fdb"_s
        << QStringList{u"[DATABASE]"_s, u"server=caja"_s, u"port="_s, u"path=/srv/v.fdb"_s};
    QTest::newRow("port 0 written empty")
        << u"caja"_s << u"0"_s << u"/srv/v.fdb"_s
        << QStringList{u"[DATABASE]"_s, u"server=caja"_s, u"port="_s, u"path=/srv/v.fdb"_s};
    QTest::newRow("blanks trimmed") << u" caja "_s << u" 3050 "_s << u" /srv/v.fdb "_s
                                    << QStringList{u"[DATABASE]"_s, u"server=caja"_s, u"port=3050"_s,
                                                   u"path=/srv/v.fdb"_s};
}

void TestConnectionSettings::writesAllThreeKeys()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, path);
    QFETCH(QStringList, lines);

    // an older file is replaced, not merged
    writeFile(u"data.ini"_s, "[DATABASE]\nserver=old\nport=1\npath=/old.fdb\nextra=1\n"_ba,
              QFile::ReadOwner | QFile::WriteOwner);
    const ConnectionSettings settings{server, port, path};
    QVERIFY(settings.write(m_dir->path()));
    QCOMPARE(fileLines(ConnectionSettings::filePath(m_dir->path())), lines);
}

void TestConnectionSettings::writeThenReadRoundTrip_data()
{
    QTest::addColumn<ConnectionSettings>("written");
    QTest::addColumn<ConnectionSettings>("read");

    QTest::newRow("server station") << ConnectionSettings{u"servidor"_s, u"3050"_s, u"/srv/velarmo.fdb"_s}
                                    << ConnectionSettings{u"servidor"_s, u"3050"_s, u"/srv/velarmo.fdb"_s};
    QTest::newRow("local database") << ConnectionSettings{QString(), QString(), u"/home/caja/database.fdb"_s}
                                    << ConnectionSettings{QString(), QString(), u"/home/caja/database.fdb"_s};
    QTest::newRow("bad port comes back empty") << ConnectionSettings{u"10.0.0.5"_s, u"30a5"_s, u"/srv/v.fdb"_s}
                                               << ConnectionSettings{u"10.0.0.5"_s, QString(), u"/srv/v.fdb"_s};
    QTest::newRow("accents and spaces in the path")
        << ConnectionSettings{u"caja"_s, QString(), u"/srv/Cafetería Año Nuevo/base de datos.fdb"_s}
        << ConnectionSettings{u"caja"_s, QString(), u"/srv/Cafetería Año Nuevo/base de datos.fdb"_s};
}

void TestConnectionSettings::writeThenReadRoundTrip()
{
    QFETCH(ConnectionSettings, written);
    QFETCH(ConnectionSettings, read);

    QVERIFY(written.write(m_dir->path()));
    QCOMPARE(ConnectionSettings::read(m_dir->path()), read);
}

void TestConnectionSettings::credentialsFile_data()
{
    QTest::addColumn<QFileDevice::Permissions>("permissions");
    QTest::addColumn<bool>("accepted");

    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QTest::newRow("owner only") << QFileDevice::Permissions(owner) << true;
    QTest::newRow("owner read only") << QFileDevice::Permissions(QFileDevice::ReadOwner) << true;
    QTest::newRow("group may read") << (owner | QFileDevice::ReadGroup) << false;
    QTest::newRow("everybody may read") << (owner | QFileDevice::ReadGroup | QFileDevice::ReadOther) << false;
    QTest::newRow("others only may read") << (owner | QFileDevice::ReadOther) << false;
}

void TestConnectionSettings::credentialsFile()
{
    QFETCH(QFileDevice::Permissions, permissions);
    QFETCH(bool, accepted);

    const QString path = writeFile(
        u"credentials"_s, "# account of this installation\nuser = VELARMO\npassword = s3cr3t-Ñ\n"_ba, permissions);
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));

    QString warning;
    const DatabaseCredentials fromFile = DatabaseCredentials::loadFile(path, &warning);
    const DatabaseCredentials loaded = DatabaseCredentials::load();
    if (accepted) {
        QCOMPARE(fromFile.user, u"VELARMO"_s);
        QCOMPARE(fromFile.password, u"s3cr3t-Ñ"_s);
        QVERIFY(warning.isEmpty());
        QCOMPARE(loaded.user, u"VELARMO"_s);
        QCOMPARE(loaded.password, u"s3cr3t-Ñ"_s);
    } else {
        QCOMPARE(fromFile.user, u"sysdba"_s);
        QCOMPARE(fromFile.password, QString());
        QVERIFY(warning.contains(path));
        QCOMPARE(loaded.user, u"sysdba"_s);
        QCOMPARE(loaded.password, QString());
    }
}

void TestConnectionSettings::environmentWinsOverFile()
{
    const QString path =
        writeFile(u"credentials"_s, "user=fromfile\npassword=filepass\n"_ba, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));
    qputenv("ISC_USER", "fromenv");
    qputenv("ISC_PASSWORD", "envpass");
    DatabaseCredentials loaded = DatabaseCredentials::load();
    QCOMPARE(loaded.user, u"fromenv"_s);
    QCOMPARE(loaded.password, u"envpass"_s);

    // each variable wins on its own
    qunsetenv("ISC_USER");
    loaded = DatabaseCredentials::load();
    QCOMPARE(loaded.user, u"fromfile"_s);
    QCOMPARE(loaded.password, u"envpass"_s);
}

void TestConnectionSettings::missingCredentialsFileGivesSysdba()
{
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(m_dir->filePath(u"no-such-file"_s)));
    const DatabaseCredentials loaded = DatabaseCredentials::load();
    QCOMPARE(loaded.user, u"sysdba"_s);
    QCOMPARE(loaded.password, QString());
}

QTEST_GUILESS_MAIN(TestConnectionSettings)
#include "TestConnectionSettings.moc"
