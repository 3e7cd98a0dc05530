// The phones' server as a phone meets it: HTTPS on 127.0.0.1 with the
// server's own certificate trusted (and nothing else), against the demo
// database (maria 1234 with "01111", jose 5678 with "00001"; tables 1 to 5
// assigned to maria, 6 to 10 to jose, the terraces and the bar to nobody).
#include "data/Session.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneServer.h"
#include "phones/PhoneService.h"
#include "shell/StationRegistry.h"
#include "support/DatabaseFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Answer
{
    int status = 0; // 0: no HTTP answer at all
    QJsonObject body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    QString error_text() const { return body.value(u"error"_s).toString(); }
};

const auto kPhone = u"5f0c6a8e-3b1d-4e7a-9c2f-1a2b3c4d5e6f"_s;
const auto kOtherPhone = u"0e9d8c7b-6a5f-4e3d-2c1b-a09f8e7d6c5b"_s;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TestPhoneServer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_certificates; // made once: openssl takes a while
    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<PhoneServer> m_server;
    QNetworkAccessManager m_network;
    quint16 m_idPc = 0;

    Database &db() { return m_fixture->db(); }
    RecordingMessages &messages() { return m_fixture->messages(); }

    void startServer(std::chrono::milliseconds idleExpiry = 30min)
    {
        PhoneServer::Options options;
        options.address = QHostAddress(QHostAddress::LocalHost);
        options.port = 0;
        options.certificateFolder = m_certificates.path();
        options.sessionIdleExpiry = idleExpiry;
        m_server = std::make_unique<PhoneServer>(db(), m_idPc, options);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
    }

    // One call, as the phone's page makes it; trusting only the server's certificate unless told otherwise.
    Answer call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                const QByteArray &token = {}, bool trustServer = true)
    {
        QNetworkRequest request(QUrl(u"https://127.0.0.1:%1%2"_s.arg(m_server->port()).arg(path)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(trustServer ? QList<QSslCertificate>{m_server->certificate()} : QList<QSslCertificate>{});
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        // a phone that does not trust it is another client: nothing of this one's connections is shared
        QNetworkAccessManager stranger;
        QNetworkReply *reply = (trustServer ? m_network : stranger).sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(15000))
            qWarning("no answer from the phones' server");
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = QJsonDocument::fromJson(reply->readAll()).object();
        answer.error = reply->error();
        reply->deleteLater();
        return answer;
    }

    Answer post(const QString &path, const QJsonObject &body, const QByteArray &token = {})
    {
        return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
    }

    Answer registerPhone(const QString &code = kPhone)
    {
        return post(u"/api/devices/register"_s,
                    {{u"code"_s, code}, {u"mark"_s, u"Motorola"_s}, {u"model"_s, u"moto g52"_s}});
    }

    Answer logIn(const QString &user, const QString &password, const QString &code = kPhone)
    {
        return post(u"/api/login"_s, {{u"code"_s, code}, {u"user"_s, user}, {u"password"_s, password}});
    }

    // As "Dispositivos móviles" saves it.
    void authorize(const QString &code = kPhone, bool authorized = true)
    {
        QVERIFY(db().execSQL(u"UPDATE devices SET aliasDevice = '', isAuthorized = :isAuthorized "
                             u"WHERE codeDevice = :code"_s,
                             {authorized, code}));
        QCOMPARE(db().rowsAffected(), 1);
    }

    // A logged-in phone's token.
    QByteArray loggedIn(const QString &user = u"jose"_s, const QString &password = u"5678"_s)
    {
        registerPhone();
        authorize();
        const Answer answer = logIn(user, password);
        if (answer.status != 200)
            qWarning("login refused: %s", qPrintable(answer.error_text()));
        return answer.body.value(u"token"_s).toString().toLatin1();
    }

private slots:
    void init()
    {
        QVERIFY(m_certificates.isValid());
        m_fixture = std::make_unique<DatabaseFixture>(TestDatabase::Kind::Demo);
        // the phones' logins count against the server station's row, as its own do
        TSession station;
        station.processorId = u"BFEBFBFF000906EA"_s;
        QVERIFY(StationRegistry::registerStation(db(), station, u"servidor"_s));
        m_idPc = station.idPc;
        startServer();
    }
    void cleanup()
    {
        m_server.reset();
        m_fixture.reset();
    }

    // Off, no address chosen or every network: the station does not listen.
    void listensOnlyWhereChosen_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listens");
        QTest::newRow("as a new database leaves it") << false << QString() << false;
        QTest::newRow("on, no address chosen") << true << QString() << false;
        QTest::newRow("on, every network") << true << u"0.0.0.0"_s << false;
        QTest::newRow("on, every IPv6 network") << true << u"::"_s << false;
        QTest::newRow("off with an address") << false << u"192.168.1.10"_s << false;
        QTest::newRow("on with an address") << true << u"192.168.1.10"_s << true;
    }
    void listensOnlyWhereChosen()
    {
        QFETCH(bool, on);
        QFETCH(QString, address);
        QFETCH(bool, listens);
        QVERIFY(
            db().execSQL(u"UPDATE config SET isPhoneServerOn = :on, phoneServerAddress = :address"_s, {on, address}));
        const std::optional<PhoneServer::Options> options = PhoneServer::configured(db(), m_certificates.path());
        QCOMPARE(options.has_value(), listens);
        if (options) {
            QCOMPARE(options->address, QHostAddress(address));
            QCOMPARE(options->port, quint16(8443));
        }
    }

    // The server station serves the phones as the settings say, on its own
    // connection, from the moment they say so.
    void servedAsConfigured()
    {
        QTemporaryDir dataFolder;
        quint16 port = 0;
        {
            QTcpServer probe; // a port nobody uses
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        PhoneService service(m_fixture->log(), dataFolder.path());
        service.update(true, db(), m_idPc);
        QVERIFY(!service.isListening()); // as a new database leaves it

        QVERIFY(db().execSQL(u"UPDATE config SET isPhoneServerOn = true, phoneServerAddress = '127.0.0.1', "
                             u"phoneServerPort = :port"_s,
                             {port}));
        service.update(false, db(), m_idPc); // not the server station, or not connected
        QVERIFY(!service.isListening());
        service.update(true, db(), m_idPc);
        QVERIFY(service.isListening());
        QVERIFY(QFile::exists(PhoneCertificate::keyPath(dataFolder.filePath(u"phones"_s))));
        QTcpSocket phone;
        phone.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(phone.waitForConnected(5000));
        phone.abort();

        QVERIFY(db().execSQL(u"UPDATE config SET isPhoneServerOn = false"_s));
        service.update(true, db(), m_idPc);
        QVERIFY(!service.isListening());
        QVERIFY(messages().errors().isEmpty());
    }

    // The certificate is made for the address, its key kept from other users;
    // a phone that does not trust it gets nothing.
    void servesOverHttpsOnly()
    {
        const QSslCertificate certificate = m_server->certificate();
        QVERIFY(!certificate.isNull());
        QVERIFY(certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry).contains(u"127.0.0.1"_s));
        // the "user" bits repeat the owner's for the owner: the others' are what matter
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions key = QFile::permissions(PhoneCertificate::keyPath(m_certificates.path()));
        QCOMPARE(key & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        const Answer untrusted = call("GET", u"/"_s, {}, {}, false);
        QCOMPARE(untrusted.status, 0);
        QCOMPARE(untrusted.error, QNetworkReply::SslHandshakeFailedError);
        const Answer page = call("GET", u"/"_s);
        QVERIFY2(page.status == 200, qPrintable(QString::number(page.error)));
    }

    // A new phone is written unauthorized, waits and may not log in until an
    // administrator authorizes it; registering again keeps that decision.
    void registeredThenAuthorized()
    {
        const Answer registered = registerPhone();
        QCOMPARE(registered.status, 200);
        QCOMPARE(registered.body.value(u"authorized"_s), QJsonValue(false));
        const TArrayOfVariant row = db().queryRow(
            u"SELECT mark, model, aliasDevice, isAuthorized FROM devices WHERE codeDevice = :code"_s, {kPhone});
        QCOMPARE(row, (TArrayOfVariant{u"Motorola"_s, u"moto g52"_s, u""_s, false}));

        const QString status = u"/api/devices/status?code="_s + kPhone;
        QCOMPARE(call("GET", status).body.value(u"authorized"_s), QJsonValue(false));
        const Answer refused = logIn(u"jose"_s, u"5678"_s);
        QCOMPARE(refused.status, 403);
        QVERIFY(refused.error_text().contains(u"no está autorizado"_s));

        authorize();
        QCOMPARE(call("GET", status).body.value(u"authorized"_s), QJsonValue(true));
        QCOMPARE(registerPhone().body.value(u"authorized"_s), QJsonValue(true));
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM devices WHERE codeDevice = :code"_s, {kPhone}).toInt(), 1);
        const Answer accepted = logIn(u"jose"_s, u"5678"_s);
        QCOMPARE(accepted.status, 200);
        QCOMPARE(accepted.body.value(u"token"_s).toString().size(), 64);
        QCOMPARE(accepted.body.value(u"user"_s).toString(), u"jose"_s);
    }

    void logIn_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("right password") << u"maria"_s << u"1234"_s << 200 << QString();
        QTest::newRow("another user's password") << u"maria"_s << u"5678"_s << 401 << u"Contraseña incorrecta."_s;
        QTest::newRow("unknown user") << u"pedro"_s << u"1234"_s << 401 << u"Usuario o contraseña incorrectos."_s;
        QTest::newRow("empty password") << u"maria"_s << QString() << 400 << u"Contraseña vacía."_s;
    }
    void logIn()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, error);
        registerPhone();
        authorize();
        const Answer answer = logIn(user, password);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error_text(), error);
        QCOMPARE(answer.body.contains(u"token"_s), status == 200);
    }

    // Wrong passwords slow the phone down, the right one included, until the
    // wait is over; another phone is not held up by them.
    void slowedAfterFailures()
    {
        registerPhone();
        authorize();
        registerPhone(kOtherPhone);
        authorize(kOtherPhone);
        // two users, so that only the phone's own count can hold it up
        QCOMPARE(logIn(u"maria"_s, u"1"_s).status, 401);
        QCOMPARE(logIn(u"jose"_s, u"2"_s).status, 401);
        QCOMPARE(logIn(u"nadie"_s, u"3"_s).status, 401);
        const Answer held = logIn(u"jose"_s, u"5678"_s);
        QCOMPARE(held.status, 429);
        QVERIFY(held.body.value(u"retryAfter"_s).toInt() >= 1);
        QVERIFY(held.error_text().startsWith(u"Demasiados intentos fallidos."_s));
        QVERIFY(!held.body.contains(u"token"_s));

        QCOMPARE(logIn(u"jose"_s, u"5678"_s, kOtherPhone).status, 200);

        QTest::qWait(held.body.value(u"retryAfter"_s).toInt() * 1000 + 100);
        QCOMPARE(logIn(u"jose"_s, u"5678"_s).status, 200);
    }

    // A session left unused past its idle time is refused; one in use lives on.
    void expiredSessionRefused()
    {
        startServer(1500ms);
        const QByteArray token = loggedIn();
        QVERIFY(!token.isEmpty());
        QTest::qWait(800);
        QCOMPARE(call("GET", u"/api/floor"_s, {}, token).status, 200);
        QTest::qWait(800);
        QCOMPARE(call("GET", u"/api/floor"_s, {}, token).status, 200);
        QTest::qWait(1700);
        const Answer expired = call("GET", u"/api/floor"_s, {}, token);
        QCOMPARE(expired.status, 401);
        QCOMPARE(expired.error_text(), u"Tu sesión terminó. Vuelve a entrar."_s);
    }

    // What the server refuses, and the Spanish it says so in.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token");     // "none", "made up" or "logged in"
        QTest::addColumn<QString>("meanwhile"); // SQL run after the login
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        const QString none;
        const QString floor = u"/api/floor"_s;
        const QString login = u"/api/login"_s;
        const QString registration = u"/api/devices/register"_s;
        const QString session = u"Tu sesión terminó. Vuelve a entrar."_s;
        const QString unauthorized = u"Este teléfono no está autorizado. Pide a un administrador que lo autorice."_s;
        const auto missing = [](const QString &field) {
            return u"Datos no válidos: falta \"%1\" o no es correcto."_s.arg(field);
        };

        QTest::newRow("floor without a login")
            << QByteArray("GET") << floor << QByteArray() << u"none"_s << none << 401 << session;
        QTest::newRow("floor with a made-up token")
            << QByteArray("GET") << floor << QByteArray() << u"made up"_s << none << 401 << session;
        QTest::newRow("phone unauthorized after the login")
            << QByteArray("GET") << floor << QByteArray() << u"logged in"_s
            << u"UPDATE devices SET isAuthorized = false"_s << 403 << unauthorized;
        QTest::newRow("phone deleted after the login") << QByteArray("GET") << floor << QByteArray() << u"logged in"_s
                                                       << u"DELETE FROM devices"_s << 403 << unauthorized;
        QTest::newRow("user deleted after the login")
            << QByteArray("GET") << floor << QByteArray() << u"logged in"_s
            << u"UPDATE users SET isDeleted = true WHERE id = 3"_s << 401 << session;
        QTest::newRow("user's permissions removed after the login")
            << QByteArray("GET") << floor << QByteArray() << u"logged in"_s
            << u"UPDATE config SET json = '{\"1\":\"11111\",\"2\":\"01111\"}'"_s << 401 << session;
        QTest::newRow("login, not JSON") << QByteArray("POST") << login << QByteArray("{code:") << u"none"_s << none
                                         << 400 << u"Datos no válidos: se esperaba un objeto JSON."_s;
        QTest::newRow("login, a list") << QByteArray("POST") << login << QByteArray("[1, 2]") << u"none"_s << none
                                       << 400 << u"Datos no válidos: se esperaba un objeto JSON."_s;
        QTest::newRow("login without a password")
            << QByteArray("POST") << login << json({{u"code"_s, kPhone}, {u"user"_s, u"jose"_s}}) << u"none"_s << none
            << 400 << missing(u"password"_s);
        QTest::newRow("login, password as a number")
            << QByteArray("POST") << login << json({{u"code"_s, kPhone}, {u"user"_s, u"jose"_s}, {u"password"_s, 5678}})
            << u"none"_s << none << 400 << missing(u"password"_s);
        QTest::newRow("login without a phone")
            << QByteArray("POST") << login << json({{u"user"_s, u"jose"_s}, {u"password"_s, u"5678"_s}}) << u"none"_s
            << none << 400 << missing(u"code"_s);
        QTest::newRow("register, code not of a phone")
            << QByteArray("POST") << registration
            << json({{u"code"_s, u"x'; DROP TABLE devices"_s}, {u"mark"_s, u"a"_s}, {u"model"_s, u"b"_s}}) << u"none"_s
            << none << 400 << missing(u"code"_s);
        QTest::newRow("register, a mark the database cannot keep")
            << QByteArray("POST") << registration
            << json({{u"code"_s, kPhone}, {u"mark"_s, u"\u20ac"_s}, {u"model"_s, u"b"_s}}) << u"none"_s << none << 400
            << missing(u"mark"_s);
        QTest::newRow("register, a model too long")
            << QByteArray("POST") << registration
            << json({{u"code"_s, kPhone}, {u"mark"_s, u"a"_s}, {u"model"_s, QString(65, u'm')}}) << u"none"_s << none
            << 400 << missing(u"model"_s);
        QTest::newRow("status of a phone never registered")
            << QByteArray("GET") << u"/api/devices/status?code=0e9d8c7b-6a5f-4e3d"_s << QByteArray() << u"none"_s
            << none << 404 << u"Este teléfono no está registrado."_s;
        QTest::newRow("login read as a page")
            << QByteArray("GET") << login << QByteArray() << u"none"_s << none << 404 << u"No existe esa dirección."_s;
        QTest::newRow("an address nobody serves") << QByteArray("GET") << u"/admin"_s << QByteArray() << u"none"_s
                                                  << none << 404 << u"No existe esa dirección."_s;
        QTest::newRow("a body too large") << QByteArray("POST") << login << QByteArray(9000, ' ') << u"none"_s << none
                                          << 413 << u"Los datos enviados son demasiado grandes."_s;
    }
    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(QString, meanwhile);
        QFETCH(int, status);
        QFETCH(QString, error);
        QByteArray sent;
        if (token == u"logged in"_s) {
            sent = loggedIn();
            QVERIFY(!sent.isEmpty());
        } else if (token == u"made up"_s) {
            sent = QByteArray(64, 'a');
        }
        if (!meanwhile.isEmpty())
            QVERIFY(db().execSQL(meanwhile));
        const Answer answer = call(method, path, body, sent);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error_text(), error);
        if (token == u"logged in"_s) {
            // the login is over for good: mending the cause does not bring it back
            db().execSQL(u"UPDATE users SET isDeleted = false"_s);
            db().execSQL(u"UPDATE config SET json = '{\"1\":\"11111\",\"2\":\"01111\",\"3\":\"00001\"}'"_s);
            registerPhone();
            authorize();
            QCOMPARE(call("GET", u"/api/floor"_s, {}, sent).status, 401);
        }
    }

    // The floor the phone shows is the database's, with the opening rule
    // applied for the waiter as the stations apply it.
    void floorMatchesDatabase_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("closed"); // the tables jose may not take
        QTest::newRow("any table") << 0 << QStringList();
        QTest::newRow("free or with an account of his") << 1 << QStringList{u"Mesa 1"_s};
        QTest::newRow("assigned to him") << 2 << QStringList{u"Mesa 1"_s, u"Mesa 2"_s,    u"Mesa 3"_s,    u"Mesa 4"_s,
                                                             u"Mesa 5"_s, u"Terraza 1"_s, u"Terraza 2"_s, u"Barra"_s};
    }
    void floorMatchesDatabase()
    {
        QFETCH(int, option);
        QFETCH(QStringList, closed);
        QVERIFY(db().execSQL(u"UPDATE config SET optionOpeningAccount = :o"_s, {option}));
        // maria has an account on Mesa 1, jose one on Terraza 1; Mesa 10 is out of service
        QVERIFY(db().execSQL(u"INSERT INTO accounts (id_table, aliasName, id_user) "
                             u"SELECT id, 'cliente 1', 2 FROM tables WHERE description = 'Mesa 1'"_s));
        QVERIFY(db().execSQL(u"INSERT INTO accounts (id_table, aliasName, id_user) "
                             u"SELECT id, 'cliente 1', 3 FROM tables WHERE description = 'Terraza 1'"_s));
        QVERIFY(db().execSQL(u"UPDATE tables SET isAvailable = false WHERE description = 'Mesa 10'"_s));

        const Answer answer = call("GET", u"/api/floor"_s, {}, loggedIn());
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body.value(u"user"_s).toString(), u"jose"_s);
        QStringList shown;
        QStringList mayNotTake;
        QStringList occupied;
        for (const QJsonValue &value : answer.body.value(u"tables"_s).toArray()) {
            const QJsonObject table = value.toObject();
            shown.append(table.value(u"description"_s).toString());
            if (!table.value(u"mayTake"_s).toBool())
                mayNotTake.append(shown.constLast());
            if (!table.value(u"isFree"_s).toBool())
                occupied.append(shown.constLast());
        }
        QStringList stored;
        for (const TArrayOfVariant &row :
             db().queryRows(u"SELECT description FROM tables WHERE NOT isDeleted AND isAvailable ORDER BY id"_s))
            stored.append(row.value(0).toString());
        QCOMPARE(shown, stored);
        QCOMPARE(occupied, (QStringList{u"Mesa 1"_s, u"Terraza 1"_s}));
        QCOMPARE(mayNotTake, closed);
    }
};

QTEST_GUILESS_MAIN(TestPhoneServer)
#include "TestPhoneServer.moc"
