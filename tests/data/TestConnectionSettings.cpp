/*
 * Checks how connection settings are read from and written to data.ini, how a port number and a
 * database name are derived from them, and which database account is loaded from a credentials
 * file or the environment. Each test gets an empty temporary folder and starts with the credential
 * variables unset; init() saves their values and cleanup() puts them back. writeFile() places the
 * input in that folder, and the tests then load it by folder or through VELARMO_CREDENTIALS. Most
 * tests take their cases from the _data() slot of the same name.
 */
#include "data/ConnectionSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Readable failures of QCOMPARE on settings.
char *toString(const ConnectionSettings &settings)
{
    // QCOMPARE finds this overload through the type of its argument and frees the returned buffer
    // itself. The three texts are filled in by one call, and the number then takes the marker left
    // over, %4.
    return QTest::toString(
        u"{server=\"%1\", port=\"%2\", path=\"%3\", answerTimeout=%4}"_s
            .arg(settings.server, settings.port, settings.path)
            .arg(settings.answerTimeoutSeconds));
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
    void databaseName_data();
    void databaseName();
    void writesAllThreeKeys_data();
    void writesAllThreeKeys();
    void writeThenReadRoundTrip_data();
    void writeThenReadRoundTrip();

    void credentialsFile_data();
    void credentialsFile();
    void fileOfAnotherUserRefused();
    void unreadableFileRefused();
    void environmentWinsOverFile();
    void environmentAloneNeedsNoFile_data();
    void environmentAloneNeedsNoFile();
    void missingCredentialsFileGivesSysdba();

private:
    // Returns the full path of the new file inside the temporary folder.
    QString writeFile(const QString &name, const QByteArray &content, QFileDevice::Permissions permissions);
    QStringList fileLines(const QString &path) const;

    // Replaced before every test and data row, so a file written by one case is not there for the
    // next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // environment variables the credentials read, restored after every test
    QHash<QByteArray, std::optional<QByteArray>> m_savedEnvironment;
};

namespace {
// A variable that the loading of credentials reads has to be in this list, or a value set on the
// machine would reach the tests and change their result.
const QList<QByteArray> kCredentialVariables{"ISC_USER", "ISC_PASSWORD", "VELARMO_CREDENTIALS"};
// Besides the two keys it has a comment line and blanks around the equals signs, and the Ñ shows
// whether the file is read as UTF-8.
const auto kCredentialsText = "# account of this installation\nuser = VELARMO\npassword = s3cr3t-Ñ\n"_ba;
// Has to be the same password as in the text above, since the tests compare the loaded one with it
// and look for it in error messages.
const auto kPassword = u"s3cr3t-Ñ"_s;
} // namespace

void TestConnectionSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes QtTest skip the test function, so no case runs without its
    // folder.
    QVERIFY(m_dir->isValid());
    m_savedEnvironment.clear();
    for (const QByteArray &name : kCredentialVariables) {
        // The optional keeps "not set" apart from "set to an empty text". The credentials treat
        // the two differently for the password, and cleanup() has to restore exactly what was
        // there.
        m_savedEnvironment.insert(name, qEnvironmentVariableIsSet(name.constData())
                                            ? std::optional<QByteArray>(qgetenv(name.constData()))
                                            : std::nullopt);
        qunsetenv(name.constData());
    }
}

void TestConnectionSettings::cleanup()
{
    // A variable that was not set before is removed again instead of being left empty.
    for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
    // Destroying the QTemporaryDir deletes the folder with all that the test wrote in it.
    m_dir.reset();
}

QString TestConnectionSettings::writeFile(const QString &name, const QByteArray &content,
                                          QFileDevice::Permissions permissions)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // QVERIFY leaves the function with a plain return, which does not fit one that returns a path,
    // so a file that cannot be written ends the program instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    file.close();
    // Permissions are set last, after the content is in. This makes them exact whatever the
    // process's umask, and lets a file end up read-only for its owner.
    QFile::setPermissions(path, permissions);
    return path;
}

QStringList TestConnectionSettings::fileLines(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the last line end, so expected lists need no
    // empty entry. It also means that blank lines in the file go unseen.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void TestConnectionSettings::readsFile_data()
{
    // Raw bytes, not text, so that line ends and encoding reach the reader just as written here.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path"); // "<default>" for the folder's database.fdb

    // The doubled backslashes are C++ escapes: the file holds single ones, and they must come back
    // unchanged.
    QTest::newRow("all three keys") << "[DATABASE]\nserver=192.168.1.10\nport=3050\npath=C:\\db\\velarmo.fdb\n"_ba
                                    << u"192.168.1.10"_s << u"3050"_s << u"C:\\db\\velarmo.fdb"_s;
    QTest::newRow("keys and section in other letter case")
        << "[database]\nSERVER=caja\nPort=3051\nPATH=/srv/velarmo.fdb\n"_ba << u"caja"_s << u"3051"_s
        << u"/srv/velarmo.fdb"_s;
    // Blanks are cut at both ends only: the one inside "con espacios.fdb" belongs to the path.
    QTest::newRow("blanks around keys and values trimmed")
        << "  [ DATABASE ]  \n  server =  caja  \nport =\t3050 \n path = /srv/con espacios.fdb  \n"_ba << u"caja"_s
        << u"3050"_s << u"/srv/con espacios.fdb"_s;
    QTest::newRow("Windows line ends") << "[DATABASE]\r\nserver=caja\r\nport=3050\r\npath=/srv/v.fdb\r\n"_ba
                                       << u"caja"_s << u"3050"_s << u"/srv/v.fdb"_s;
    QTest::newRow("missing path key takes the default")
        << "[DATABASE]\nserver=caja\nport=3050\n"_ba << u"caja"_s << u"3050"_s << u"<default>"_s;
    // A key that is present but empty gives an empty value, the same result for server and port as
    // a key that is absent.
    QTest::newRow("empty keys stay empty")
        << "[DATABASE]\nserver=\nport=\npath=/srv/v.fdb\n"_ba << QString() << QString() << u"/srv/v.fdb"_s;
    // The path stands in the sections before and after [DATABASE], never inside it, so the default
    // applies. This shows that a section ends where the next one begins.
    QTest::newRow("keys of other sections ignored")
        << "[OTHER]\nserver=wrong\npath=/wrong.fdb\n[DATABASE]\nserver=right\n[LAST]\npath=/wrong2.fdb\n"_ba
        << u"right"_s << QString() << u"<default>"_s;
    QTest::newRow("key outside any section ignored")
        << "server=wrong\n[DATABASE]\npath=/srv/v.fdb\n"_ba << QString() << QString() << u"/srv/v.fdb"_s;
    // The line is divided at its first equals sign; later ones are part of the value.
    QTest::newRow("value containing an equals sign")
        << "[DATABASE]\npath=/srv/a=b.fdb\n"_ba << QString() << QString() << u"/srv/a=b.fdb"_s;
    // Both comment signs are covered. If the line with # were taken as a key, the section would
    // have two servers.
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
    // The default depends on the folder, which does not exist yet when the data function runs, so
    // "<default>" is turned into the real path here.
    QCOMPARE(settings.path, path == u"<default>" ? m_dir->path() + u"/database.fdb"_s : path);
}

void TestConnectionSettings::missingFileGivesDefaults()
{
    const ConnectionSettings settings = ConnectionSettings::read(m_dir->path());
    QCOMPARE(settings.server, QString());
    QCOMPARE(settings.port, QString());
    // 0 is how portNumber() says that no port is set.
    QCOMPARE(settings.portNumber(), 0);
    QCOMPARE(settings.path, m_dir->path() + u"/database.fdb"_s);
    // reading never creates the file
    QVERIFY(!QFile::exists(ConnectionSettings::filePath(m_dir->path())));
}

void TestConnectionSettings::portNumber_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");

    // The text has to be a number as a whole once the blanks around it are cut. "30a5" gives 0 and
    // not 30, and "3050.5" gives 0 and not 3050.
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

void TestConnectionSettings::databaseName_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");

    // Without a server the name is the bare path, and the port is left out even though one is
    // given.
    QTest::newRow("local file") << QString() << u"3051"_s << u"/srv/v.fdb"_s;
    QTest::newRow("server, its default port") << u" caja "_s << QString() << u"caja:/srv/v.fdb"_s;
    // With a server the name is built as server/port:path. Without a usable port the slash goes
    // too, as the rows before and after this one show.
    QTest::newRow("server and port") << u"192.168.1.5"_s << u"3051"_s << u"192.168.1.5/3051:/srv/v.fdb"_s;
    QTest::newRow("a port that is no number") << u"caja"_s << u"x"_s << u"caja:/srv/v.fdb"_s;
}

void TestConnectionSettings::databaseName()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, name);

    // The path has blanks around it in every case, while the expected names have none, so each row
    // checks that it is trimmed.
    const ConnectionSettings settings{server, port, u" /srv/v.fdb "_s};
    QCOMPARE(settings.databaseName(), name);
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
    // Empty keys are written all the same, and an empty path is stored as empty, not replaced by
    // the default path.
    QTest::newRow("local, all empty keys still written")
        << QString() << QString() << QString() << QStringList{u"[DATABASE]"_s, u"server="_s, u"port="_s, u"path="_s};
    // A port that portNumber() reads as 0 is written as an empty value. Neither "30a5" nor its
    // leading digits reach the file.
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
    // Compares the complete list of lines, so their order counts and the older file's extra key
    // must be gone. No line for the answer time-out is expected either, as these settings do not
    // set one.
    QCOMPARE(fileLines(ConnectionSettings::filePath(m_dir->path())), lines);
}

void TestConnectionSettings::writeThenReadRoundTrip_data()
{
    // What is read back has a column of its own because writing and reading may correct a value,
    // as with a bad port or a time-out that is too short.
    QTest::addColumn<ConnectionSettings>("written");
    QTest::addColumn<ConnectionSettings>("read");

    QTest::newRow("server station") << ConnectionSettings{u"servidor"_s, u"3050"_s, u"/srv/velarmo.fdb"_s}
                                    << ConnectionSettings{u"servidor"_s, u"3050"_s, u"/srv/velarmo.fdb"_s};
    QTest::newRow("local database") << ConnectionSettings{QString(), QString(), u"/home/caja/database.fdb"_s}
                                    << ConnectionSettings{QString(), QString(), u"/home/caja/database.fdb"_s};
    // The bad port is lost on the way: it goes out as an empty value and comes back as one, while
    // server and path are kept.
    QTest::newRow("bad port comes back empty") << ConnectionSettings{u"10.0.0.5"_s, u"30a5"_s, u"/srv/v.fdb"_s}
                                               << ConnectionSettings{u"10.0.0.5"_s, QString(), u"/srv/v.fdb"_s};
    QTest::newRow("accents and spaces in the path")
        << ConnectionSettings{u"caja"_s, QString(), u"/srv/Cafetería Año Nuevo/base de datos.fdb"_s}
        << ConnectionSettings{u"caja"_s, QString(), u"/srv/Cafetería Año Nuevo/base de datos.fdb"_s};
    // The time-out has to survive the trip through the file, so a value given here is stored next
    // to the three main keys.
    QTest::newRow("an answer time-out of its own") << ConnectionSettings{u"caja"_s, QString(), u"/srv/v.fdb"_s, 25}
                                                   << ConnectionSettings{u"caja"_s, QString(), u"/srv/v.fdb"_s, 25};
    // 0 goes in and kMinAnswerTimeoutSeconds comes back, so a reader never gets a time-out below
    // that.
    QTest::newRow("a time-out too short is raised to the least")
        << ConnectionSettings{u"caja"_s, QString(), u"/srv/v.fdb"_s, 0}
        << ConnectionSettings{u"caja"_s, QString(), u"/srv/v.fdb"_s, ConnectionSettings::kMinAnswerTimeoutSeconds};
}

void TestConnectionSettings::writeThenReadRoundTrip()
{
    QFETCH(ConnectionSettings, written);
    QFETCH(ConnectionSettings, read);

    QVERIFY(written.write(m_dir->path()));
    // Compares the whole struct, the time-out included; on a mismatch the toString() above prints
    // both sides.
    QCOMPARE(ConnectionSettings::read(m_dir->path()), read);
}

void TestConnectionSettings::credentialsFile_data()
{
    QTest::addColumn<QFileDevice::Permissions>("permissions");
    QTest::addColumn<bool>("accepted");

    // The owner's own bits make no difference to the result. Each refused row adds at least one
    // read or write bit for the group or for others.
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QTest::newRow("owner only (600)") << QFileDevice::Permissions(owner) << true;
    QTest::newRow("owner read only (400)") << QFileDevice::Permissions(QFileDevice::ReadOwner) << true;
    QTest::newRow("owner may also run it (700)") << (owner | QFileDevice::ExeOwner) << true;
    QTest::newRow("group may read (640)") << (owner | QFileDevice::ReadGroup) << false;
    QTest::newRow("everybody may read (644)") << (owner | QFileDevice::ReadGroup | QFileDevice::ReadOther) << false;
    // Others may read but the group may not, so a check of the group bits alone would let this
    // file through.
    QTest::newRow("others only may read (604)") << (owner | QFileDevice::ReadOther) << false;
    QTest::newRow("group may write (620)") << (owner | QFileDevice::WriteGroup) << false;
    QTest::newRow("others may write (602)") << (owner | QFileDevice::WriteOther) << false;
    QTest::newRow("read-only owner, others may write (402)")
        << (QFileDevice::ReadOwner | QFileDevice::WriteOther) << false;
}

void TestConnectionSettings::credentialsFile()
{
    QFETCH(QFileDevice::Permissions, permissions);
    QFETCH(bool, accepted);

    const QString path = writeFile(u"credentials"_s, kCredentialsText, permissions);
    // load() finds the file through this variable, while loadFile() is given the path directly.
    // Both must come to the same verdict.
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));

    const LoadedCredentials fromFile = DatabaseCredentials::loadFile(path);
    const LoadedCredentials loaded = DatabaseCredentials::load();
    if (accepted) {
        QVERIFY2(fromFile.ok(), qPrintable(fromFile.error));
        QCOMPARE(fromFile.credentials.user, u"VELARMO"_s);
        QCOMPARE(fromFile.credentials.password, kPassword);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        QCOMPARE(loaded.credentials.user, u"VELARMO"_s);
        QCOMPARE(loaded.credentials.password, kPassword);
    } else {
        // The complete message is compared, path included, so a change to its wording has to be
        // made here as well.
        const QString expected = u"El archivo de credenciales %1 puede ser leído o modificado por otros usuarios: "
                                 u"corrige sus permisos con «chmod 600» (no se usó)."_s.arg(path);
        QCOMPARE(fromFile.error, expected);
        QCOMPARE(loaded.error, expected);
        // nothing of the refused file is handed on
        QCOMPARE(loaded.credentials.user, QString());
        QCOMPARE(loaded.credentials.password, QString());
    }
}

void TestConnectionSettings::fileOfAnotherUserRefused()
{
    QString path = writeFile(u"credentials"_s, kCredentialsText, QFile::ReadOwner | QFile::WriteOwner);
    // root can give the file away; anybody else takes a file that is root's
    if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
        path = u"/etc/passwd"_s;
    // Makes sure of the setup: if the file belonged to the user running the test, the refusal
    // below would prove nothing.
    QVERIFY(QFileInfo(path).ownerId() != ::getuid());
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));

    const LoadedCredentials loaded = DatabaseCredentials::load();
    QCOMPARE(loaded.error, u"El archivo de credenciales %1 pertenece a otro usuario: debe ser del usuario que "
                           u"ejecuta el programa (no se usó)."_s.arg(path));
    // The error is meant to be shown, so it must not carry anything of the file's content.
    QVERIFY(!loaded.error.contains(kPassword));
    QCOMPARE(loaded.credentials.password, QString());
}

void TestConnectionSettings::unreadableFileRefused()
{
    // a folder in place of the file: present, ours and private, but no text to read
    const QString path = m_dir->filePath(u"credentials"_s);
    // A folder fails to be read as a file for root too, whereas taking away the read permission
    // would not stop root.
    QVERIFY(QDir(m_dir->path()).mkdir(u"credentials"_s));
    // With mode 700 and our own ownership the earlier checks have no reason to refuse it, so the
    // failure comes from the reading itself.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));

    const LoadedCredentials loaded = DatabaseCredentials::load();
    QVERIFY(!loaded.ok());
    // Only the start and the end of the message are fixed; the text between them may differ from
    // one system to another.
    QVERIFY2(loaded.error.startsWith(u"El archivo de credenciales %1 no se pudo leer"_s.arg(path)),
             qPrintable(loaded.error));
    QVERIFY(loaded.error.endsWith(u"(no se usó)."_s));
}

void TestConnectionSettings::environmentWinsOverFile()
{
    // A file that would be accepted, so that its values lose to the variables by precedence and
    // not because the file was refused.
    const QString path =
        writeFile(u"credentials"_s, "user=fromfile\npassword=filepass\n"_ba, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));
    qputenv("ISC_USER", "fromenv");
    qputenv("ISC_PASSWORD", "envpass");
    LoadedCredentials loaded = DatabaseCredentials::load();
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.credentials.user, u"fromenv"_s);
    QCOMPARE(loaded.credentials.password, u"envpass"_s);

    // each variable wins on its own
    qunsetenv("ISC_USER");
    // load() looks at the environment anew on each call, so removing the variable takes effect at
    // once: the user now comes from the file and the password still from the environment.
    loaded = DatabaseCredentials::load();
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.credentials.user, u"fromfile"_s);
    QCOMPARE(loaded.credentials.password, u"envpass"_s);
}

void TestConnectionSettings::environmentAloneNeedsNoFile_data()
{
    QTest::addColumn<QByteArray>("user");     // unset when null
    QTest::addColumn<QByteArray>("password"); // unset when null
    QTest::addColumn<bool>("accepted");

    QTest::newRow("both set") << "fromenv"_ba
                              << "envpass"_ba << true;
    // QByteArray("") is empty but not null, so the variable is set to nothing. An empty password
    // counts as given and the file is not needed.
    QTest::newRow("both set, password empty") << "fromenv"_ba << QByteArray("") << true;
    // With one of the two missing the file has to be consulted, and since this one is refused the
    // whole load fails; the value from the environment is not used by itself.
    QTest::newRow("only the password: the user comes from the file") << QByteArray() << "envpass"_ba << false;
    QTest::newRow("only the user: the password comes from the file") << "fromenv"_ba << QByteArray() << false;
    // An empty user is treated the other way round from an empty password: it counts as missing
    // and sends the search to the file.
    QTest::newRow("user empty counts as unset") << QByteArray("") << "envpass"_ba << false;
}

void TestConnectionSettings::environmentAloneNeedsNoFile()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(bool, accepted);

    // a file that would be refused
    const QString path = writeFile(u"credentials"_s, kCredentialsText,
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(path));
    // Tests for null and not for empty, so that the rows with an empty value really set the
    // variable.
    if (!user.isNull())
        qputenv("ISC_USER", user);
    if (!password.isNull())
        qputenv("ISC_PASSWORD", password);

    const LoadedCredentials loaded = DatabaseCredentials::load();
    QCOMPARE(loaded.ok(), accepted);
    if (accepted) {
        QCOMPARE(loaded.credentials.user, QString::fromUtf8(user));
        QCOMPARE(loaded.credentials.password, QString::fromUtf8(password));
    } else {
        // The path in the message shows that the load failed because of the file, and the next
        // check that its password stays out of the text.
        QVERIFY(loaded.error.contains(path));
        QVERIFY(!loaded.error.contains(kPassword));
    }
}

void TestConnectionSettings::missingCredentialsFileGivesSysdba()
{
    // Naming a file that does not exist also keeps a credentials file of the machine itself out of
    // the test.
    qputenv("VELARMO_CREDENTIALS", QFile::encodeName(m_dir->filePath(u"no-such-file"_s)));
    const LoadedCredentials loaded = DatabaseCredentials::load();
    // A missing file is no error, unlike one that is present but refused or unreadable: the load
    // succeeds with the user sysdba and an empty password.
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.credentials.user, u"sysdba"_s);
    QCOMPARE(loaded.credentials.password, QString());
}

// Runs on a QCoreApplication, so these tests need no display. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConnectionSettings)
#include "TestConnectionSettings.moc"
