// The README's guide to several stations, followed as far as it goes without
// root. Its commands and files are read from the README itself, so that the
// guide cannot drift from what is checked here:
// - step 1's edit of Debian's firebird.conf, on a copy: a server started on
//   it answers on this machine's network address (on Debian's file as
//   installed it answers the machine alone) and sends events on the port the
//   edit fixes;
// - steps 1, 5 and 6 together on a server PC played in network namespaces of
//   one's own, with a station at the other end of a virtual cable
//   (server-pc-netns.sh): the station and the server PC reach the server, an
//   address outside the restaurant's network does not, and the server lets
//   go of a station whose cable is pulled within about half a minute;
// - step 3 with SYSDBA's password in a file of Debian's form, step 4's
//   data.ini, and two stations on one PC with VELARMO_PROCESSOR_ID, on the
//   private server.
#include "data/Database.h"
#include "platform/Platform.h"
#include "shell/StationCode.h"
#include "shell/UnMain.h"
#include "support/RecordingMessages.h"
#include "support/StationUnderTest.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const auto kDebianFirebirdConf = u"/etc/firebird/3.0/firebird.conf"_s;
const auto kDebianNftablesConf = u"/etc/nftables.conf"_s;
const auto kDebianSecurityDb = u"/var/lib/firebird/3.0/system/security3.fdb"_s;

// The README's section on several stations.
QString guide()
{
    QFile file(QStringLiteral(VELARMO_SOURCE_DIR) + u"/README.md"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(u"\n## Several stations\n"_s);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(u"\n## "_s, start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

qsizetype indentOf(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == u' ')
        ++n;
    return n;
}

// The lines of the first code block after the first line of the guide that
// holds marker: a block inside a step of the list is indented seven spaces
// (the step's text three), and ends at the first line indented less.
QStringList codeAfter(const QString &marker)
{
    const QStringList lines = guide().split(u'\n');
    qsizetype i = 0;
    while (i < lines.size() && !lines.at(i).contains(marker))
        ++i;
    while (i < lines.size() && (lines.at(i).trimmed().isEmpty() || indentOf(lines.at(i)) < 7))
        ++i;
    if (i >= lines.size())
        return {};
    const qsizetype indent = indentOf(lines.at(i));
    QStringList block;
    for (; i < lines.size() && (lines.at(i).trimmed().isEmpty() || indentOf(lines.at(i)) >= indent); ++i)
        block.append(lines.at(i).mid(indent));
    while (!block.isEmpty() && block.last().trimmed().isEmpty())
        block.removeLast();
    return block;
}

// A command of the guide as an ordinary user runs it here: without sudo,
// with each of the guide's paths and names replaced by this test's. Empty
// when one of them is not in the command any more (the guide changed).
QString asHere(QString command, const QList<std::pair<QString, QString>> &replacements)
{
    command.replace(u"sudo "_s, QString());
    for (const auto &[from, to] : replacements) {
        if (!command.contains(from))
            return {};
        command.replace(from, to);
    }
    return command;
}

struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = u"timed out: "_s + QString::fromUtf8(process.readAll());
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// Debian's firebird.conf copied into dir, edited by step 1's command when asked.
QString firebirdConf(const QTemporaryDir &dir, bool edited, QString *failure)
{
    const QString path = dir.filePath(edited ? u"firebird-edited.conf"_s : u"firebird-debian.conf"_s);
    QFile::remove(path);
    if (!QFile::copy(kDebianFirebirdConf, path)) {
        *failure = u"cannot copy "_s + kDebianFirebirdConf;
        return {};
    }
    if (!edited)
        return path;
    QString sed;
    for (const QString &line : codeAfter(u"**The server listens on the network.**"_s))
        if (line.contains(u"sed "_s))
            sed = asHere(line, {{kDebianFirebirdConf, path}});
    if (sed.isEmpty()) {
        *failure = u"no sed command on "_s + kDebianFirebirdConf + u" in step 1"_s;
        return {};
    }
    const Run edit = run(u"bash"_s, {u"-c"_s, sed});
    if (edit.exitCode != 0) {
        *failure = edit.output;
        return {};
    }
    return path;
}

// The value Firebird takes for a setting of a firebird.conf (its first line
// that is not a comment); empty when none sets it.
QString setting(const QString &confPath, const QString &name)
{
    QFile file(confPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression assignment(u"^\\s*(\\w+)\\s*=\\s*(.*?)\\s*$"_s);
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const auto m = assignment.match(QString::fromUtf8(raw));
        if (m.hasMatch() && m.captured(1) == name)
            return m.captured(2);
    }
    return {};
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// This machine's first IPv4 address other than loopback: where the stations
// of the network reach it.
QString networkAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return {};
}

// A private server of its own (fbserver.sh) on a base firebird.conf, stopped
// when this goes.
struct OwnServer
{
    QString dir;
    quint16 port = 0;
    quint16 auxPort = 0;
    bool started = false;
    QString output;

    OwnServer(const QString &folder, const QString &baseConf) : dir(folder), port(freePort()), auxPort(freePort())
    {
        while (auxPort == port)
            auxPort = freePort();
        const Run start = run(QStringLiteral(VELARMO_FBSERVER_SCRIPT), {u"start"_s, dir}, environment(baseConf));
        started = start.exitCode == 0;
        output = start.output;
    }
    ~OwnServer() { run(QStringLiteral(VELARMO_FBSERVER_SCRIPT), {u"stop"_s, dir}, environment({})); }

    QProcessEnvironment environment(const QString &baseConf) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VELARMO_TEST_FB_PORT"_s, QString::number(port));
        environment.insert(u"VELARMO_TEST_FB_AUX_PORT"_s, QString::number(auxPort));
        environment.insert(u"VELARMO_TEST_FB_BASE_CONF"_s, baseConf);
        return environment;
    }

    QString password() const
    {
        QFile file(dir + u"/sysdba.password"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
    }

    QSqlDatabase connect(const QString &host, const QString &path, const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(path);
        db.setUserName(u"SYSDBA"_s);
        db.setPassword(password());
        db.open();
        return db;
    }
};

// The seconds of a timer as ss prints it ("14sec", "3.144ms", "119min").
double secondsOf(const QString &timer)
{
    static const QRegularExpression value(u"keepalive,([0-9.]+)(ms|sec|min)"_s);
    const auto m = value.match(timer);
    if (!m.hasMatch())
        return -1;
    const double n = m.captured(1).toDouble();
    return m.captured(2) == u"ms"_s ? n / 1000 : m.captured(2) == u"min"_s ? n * 60 : n;
}

bool have(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty() ||
           !QStandardPaths::findExecutable(program, {u"/usr/sbin"_s, u"/sbin"_s}).isEmpty();
}

} // namespace

class TestServerSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!guide().isEmpty(), "README.md has no section \"Several stations\"");
        if (!QFile::exists(kDebianFirebirdConf))
            QSKIP("Debian's firebird.conf is not installed here");
    }

    // Step 1 on Debian's file: the server no longer bound to loopback, the
    // events on a fixed port, and nothing else changed.
    void stepOneEditsDebiansFile()
    {
        QTemporaryDir dir;
        QString failure;
        const QString debian = firebirdConf(dir, false, &failure);
        const QString edited = firebirdConf(dir, true, &failure);
        QVERIFY2(!edited.isEmpty(), qPrintable(failure));
        QCOMPARE(setting(debian, u"RemoteBindAddress"_s), u"localhost"_s);
        QCOMPARE(setting(edited, u"RemoteBindAddress"_s), QString());
        QCOMPARE(setting(edited, u"RemoteAuxPort"_s), u"3051"_s);
        QFile a(debian), b(edited);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QList<QByteArray> before = a.readAll().split('\n'), after = b.readAll().split('\n');
        QCOMPARE(after.size(), before.size());
        int changed = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            changed += before.at(i) != after.at(i);
        QCOMPARE(changed, 2);
    }

    // A server on Debian's file as installed answers the server PC alone; on
    // the file as step 1 leaves it, the stations of the network too, and a
    // station hears its events through the fixed events port.
    void serverOnTheFile_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("Debian's file as installed") << false;
        QTest::newRow("the file as step 1 leaves it") << true;
    }

    void serverOnTheFile()
    {
        QFETCH(bool, edited);
        const QString address = networkAddress();
        if (address.isEmpty())
            QSKIP("this machine has no network address besides loopback");
        QTemporaryDir dir;
        QString failure;
        const QString conf = firebirdConf(dir, edited, &failure);
        QVERIFY2(!conf.isEmpty(), qPrintable(failure));
        OwnServer server(dir.filePath(u"server"_s), conf);
        QVERIFY2(server.started, qPrintable(server.output));
        const QString path = TestDatabase::copyTemplate(server.dir + u"/data"_s);

        {
            // the server PC's own station (server=localhost)
            QSqlDatabase local = server.connect(u"localhost"_s, path, u"local"_s);
            QVERIFY2(local.isOpen(), qPrintable(local.lastError().text()));
            // a station of the network, let in by the edited file only
            QSqlDatabase station = server.connect(address, path, u"station"_s);
            QCOMPARE(station.isOpen(), edited);
            if (edited) {
                QVERIFY(station.driver()->subscribeToNotification(u"REMOTE_ORDER"_s));
                QSignalSpy heard(station.driver(), &QSqlDriver::notification);
                // the station's events come from the port the file fixes
                if (have(u"ss"_s)) {
                    const Run sockets = run(
                        u"ss"_s, {u"-tnH"_s, u"state"_s, u"established"_s, u"( sport = :%1 )"_s.arg(server.auxPort)});
                    QVERIFY2(sockets.output.contains(address), qPrintable(sockets.output));
                }
                QVERIFY(local.transaction());
                {
                    QSqlQuery post(local);
                    QVERIFY2(post.exec(u"EXECUTE BLOCK AS BEGIN POST_EVENT 'REMOTE_ORDER'; END"_s),
                             qPrintable(post.lastError().text()));
                }
                QVERIFY(local.commit());
                QVERIFY(heard.wait(5000));
            }
            local.close();
            station.close();
        }
        QSqlDatabase::removeDatabase(u"local"_s);
        QSqlDatabase::removeDatabase(u"station"_s);
    }

    // Steps 1, 5 and 6 at once, on a server PC of network namespaces.
    void serverPcAsTheGuideSetsItUp()
    {
        for (const QString &program : {u"unshare"_s, u"nsenter"_s, u"ip"_s, u"nft"_s, u"ss"_s, u"sysctl"_s})
            if (!have(program))
                QSKIP(qPrintable(program + u" is not installed"_s));
        if (run(u"unshare"_s, {u"-rn"_s, u"true"_s}).exitCode != 0)
            QSKIP("no user and network namespaces here");
        if (!QFile::exists(kDebianNftablesConf))
            QSKIP("Debian's nftables.conf is not installed here");

        QTemporaryDir dir;
        QString failure;
        const QString firebird = firebirdConf(dir, true, &failure);
        QVERIFY2(!firebird.isEmpty(), qPrintable(failure));

        // step 5: Debian's nftables.conf with the guide's lines in its input chain
        const QStringList rules = codeAfter(u"`/etc/nftables.conf`"_s);
        QVERIFY(!rules.isEmpty());
        QFile debianNft(kDebianNftablesConf);
        QVERIFY(debianNft.open(QIODevice::ReadOnly));
        QStringList nft = QString::fromUtf8(debianNft.readAll()).split(u'\n');
        const qsizetype hook = nft.indexOf(QRegularExpression(u"^\\s*type filter hook input priority filter;\\s*$"_s));
        QVERIFY2(hook >= 0, "Debian's nftables.conf has no input chain as the guide says");
        for (qsizetype i = rules.size() - 1; i >= 0; --i)
            nft.insert(hook + 1, u"\t\t"_s + rules.at(i));
        const QString nftPath = dir.filePath(u"nftables.conf"_s);
        QFile nftFile(nftPath);
        QVERIFY(nftFile.open(QIODevice::WriteOnly));
        nftFile.write(nft.join(u'\n').toUtf8());
        nftFile.close();

        // step 6: the keepalive settings written and loaded here
        const QString sysctlFile = dir.filePath(u"60-velarmo-keepalive.conf"_s);
        const QString keepalive = asHere(codeAfter(u"**Stations that vanish are noticed**"_s).join(u'\n'),
                                         {{u"/etc/sysctl.d/60-velarmo-keepalive.conf"_s, sysctlFile},
                                          {u"sysctl --system"_s, u"sysctl -p "_s + sysctlFile}});
        QVERIFY2(!keepalive.isEmpty(), "step 6's command is not as expected");

        const QString securityDb = dir.filePath(u"security3.fdb"_s);
        if (!QFile::copy(kDebianSecurityDb, securityDb))
            QSKIP("Debian's security database cannot be read by this user");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VELARMO_TEST_FB_SECURITY_DB"_s, securityDb);
        const Run pc =
            run(u"unshare"_s,
                {u"-rn"_s, u"bash"_s, QStringLiteral(VELARMO_SERVER_PC_SCRIPT), QStringLiteral(VELARMO_FBSERVER_SCRIPT),
                 dir.path(), firebird, nftPath, keepalive, TestDatabase::copyTemplate(dir.path())},
                environment, 240000);
        QVERIFY2(pc.exitCode == 0, qPrintable(pc.output));
        const QStringList found = pc.output.split(u'\n', Qt::SkipEmptyParts);

        // the server answers every address; the firewall keeps it to the restaurant's network
        const QStringList expected = {
            u"connect station 10.0.0.10 ok"_s, // before the firewall
            u"firewall loaded"_s,
            u"connect station 192.168.1.10 ok"_s,   // a station of the network
            u"connect station 10.0.0.10 refused"_s, // from outside it
            u"connect server localhost ok"_s,       // the server PC's own station
            u"connect server 192.168.1.10 ok"_s,    //   by the address it has
        };
        QCOMPARE(found.filter(QRegularExpression(u"^(connect|firewall) "_s)), expected);
        QVERIFY2(found.contains(u"attachments 1"_s), qPrintable(pc.output));
        // the server asks for keepalive with step 6's timing (Linux's: two hours)
        const QString timer = found.filter(QRegularExpression(u"^keepalive "_s)).value(0);
        const double idle = secondsOf(timer);
        QVERIFY2(idle >= 0 && idle <= 15, qPrintable(pc.output));
        // and lets go of the station soon after its cable is pulled: 15 s of
        // silence, then 3 probes 5 s apart
        const QString gone = found.filter(QRegularExpression(u"^gone "_s)).value(0);
        bool isNumber = false;
        const int seconds = gone.mid(5).toInt(&isNumber);
        QVERIFY2(isNumber && seconds <= 45, qPrintable(pc.output));
    }

    // Step 3 with SYSDBA's password in a file of Debian's form, step 4's
    // data.ini, and two stations on one PC: the first with this machine's
    // identifier, the second with the guide's VELARMO_PROCESSOR_ID.
    void stationsAsTheGuideSetsThemUp()
    {
        QTemporaryDir home;
        const QString path = TestDatabase::copyTemplateForServer(TestDatabase::Kind::Demo);

        // step 3
        const QString passwordFile = home.filePath(u"SYSDBA.password"_s);
        {
            QFile file(passwordFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            file.write("# Password for firebird SYSDBA user\n\nISC_USER=sysdba\nISC_PASSWORD=\"" +
                       TestDatabase::serverPassword().toUtf8() + "\"\n");
        }
        const QString onServer = u"127.0.0.1/%1:%2"_s.arg(TestDatabase::serverPort()).arg(path);
        const QString makeAccount =
            asHere(codeAfter(u"/etc/firebird/3.0/SYSDBA.password"_s).join(u'\n'),
                   {{u"/etc/firebird/3.0/SYSDBA.password"_s, passwordFile},
                    {u"db/create-station-user.sh"_s, TestDatabase::dbSourceDir() + u"/create-station-user.sh"_s},
                    {u"localhost:/srv/velarmo/restaurante.fdb"_s, onServer}});
        QVERIFY2(!makeAccount.isEmpty(), "step 3's command is not as expected");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"ISC_USER"_s);
        environment.remove(u"ISC_PASSWORD"_s);
        // the private server's stations' account keeps the password the other tests know it by
        environment.insert(u"VELARMO_STATION_PASSWORD"_s, TestDatabase::stationPassword());
        const Run account = run(u"bash"_s, {u"-c"_s, makeAccount}, environment);
        QVERIFY2(account.exitCode == 0, qPrintable(account.output));
        QString credentialsText;
        for (const QString &line : account.output.split(u'\n'))
            if (line.startsWith(u"user="_s) || line.startsWith(u"password="_s))
                credentialsText += line + u'\n';
        QCOMPARE(credentialsText,
                 u"user=%1\npassword=%2\n"_s.arg(TestDatabase::stationUser(), TestDatabase::stationPassword()));
        const QString credentials = home.filePath(u"credentials"_s);
        {
            QFile file(credentials);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            file.write(credentialsText.toUtf8());
        }
        qputenv("VELARMO_CREDENTIALS", credentials.toLocal8Bit());

        // step 4: the guide's data.ini, naming this server
        const QString dataIni = asHere(codeAfter(u"**Each station**"_s).join(u'\n'),
                                       {{u"192.168.1.10"_s, TestDatabase::serverHost()},
                                        {u"3050"_s, QString::number(TestDatabase::serverPort())},
                                        {u"/srv/velarmo/restaurante.fdb"_s, path}}) +
                                u'\n';
        QVERIFY2(dataIni.startsWith(u"[DATABASE]\n"_s), qPrintable(dataIni));

        // the identifiers: this machine's own for the first station, the
        // guide's for the others, each 16 hexadecimal digits of a code of its own
        qunsetenv(Platform::processorIdOverrideVariable);
        const QString own = Platform::processorIdentifier();
        const std::optional<QString> ownCode = stationCode(own);
        if (!ownCode)
            QSKIP("this machine's identifier gives no station code");
        const qsizetype from = guide().indexOf(u"**Two stations on one PC**"_s);
        QVERIFY(from >= 0);
        const QString paragraph = guide().mid(from, guide().indexOf(u"\n5. "_s, from) - from);
        static const QRegularExpression assignment(u"VELARMO_PROCESSOR_ID=([0-9A-Za-z]+)"_s);
        QStringList identifiers;
        for (auto it = assignment.globalMatch(paragraph); it.hasNext();)
            identifiers.append(it.next().captured(1));
        QVERIFY2(identifiers.size() >= 2, qPrintable(paragraph));
        QSet<QString> codes{*ownCode};
        static const QRegularExpression sixteen(u"^[0-9A-F]{16}$"_s);
        for (const QString &id : std::as_const(identifiers)) {
            QVERIFY2(sixteen.match(id).hasMatch(), qPrintable(id));
            const std::optional<QString> code = stationCode(id);
            QVERIFY(code);
            codes.insert(*code);
        }
        QCOMPARE(codes.size(), identifiers.size() + 1);

        RecordingMessages firstMessages, secondMessages;
        StationUnderTest first(firstMessages, dataIni, own.toLatin1());
        QVERIFY(first.start());
        QVERIFY(first.logIn(u"maria"_s, u"1234"_s));
        StationUnderTest second(secondMessages, dataIni, identifiers.first().toLatin1());
        QVERIFY(second.start());
        QVERIFY(second.logIn(u"jose"_s, u"5678"_s));
        for (StationUnderTest *station : {&first, &second})
            QCOMPARE(station->window().db().credentials().user, TestDatabase::stationUser());
        QVERIFY(first.window().session().idPc != second.window().session().idPc);
        QVERIFY(first.openTable(u"Mesa 1"_s));
        QVERIFY(second.openTable(u"Mesa 2"_s));
        QVERIFY2(firstMessages.errors().isEmpty(), qPrintable(firstMessages.errors().join(u'\n')));
        QVERIFY2(secondMessages.errors().isEmpty(), qPrintable(secondMessages.errors().join(u'\n')));
        qunsetenv("VELARMO_CREDENTIALS");
        QFile::remove(path);
    }
};

QTEST_MAIN(TestServerSetup)
#include "TestServerSetup.moc"
