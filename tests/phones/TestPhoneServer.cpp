// The phones' server as a phone meets it: HTTPS on 127.0.0.1 with the
// server's own certificate trusted (and nothing else), against the demo
// database (maria 1234 with "01111", jose 5678 with "00001"; tables 1 to 5
// assigned to maria, 6 to 10 to jose, the terraces and the bar to nobody).
#include "PhoneStation.h"
#include "data/Audit.h"
#include "data/Session.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneServer.h"
#include "phones/PhoneService.h"
#include "shell/StationRegistry.h"
#include "support/DatabaseFixture.h"
#include "support/RecordingPrinting.h"

#include <QBuffer>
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

// What call() copies out of a reply before letting it go, so that a test can keep several answers
// and compare them after their replies are gone.
struct Answer
{
    int status = 0; // 0: no HTTP answer at all
    // Stays an empty object when the reply's bytes are not a JSON object, as for the page at "/".
    // Looking up a field then gives an undefined value, so a wrong answer fails a comparison
    // instead of stopping the test.
    QJsonObject body;
    // Qt sets this for HTTP statuses of 400 and above too, so it does not by itself tell a refusal
    // from a broken connection. Tests read status for refusals and look here for what happened
    // when status is 0.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    // Empty when the answer carries no "error" field, which lets the logIn() rows expect an empty
    // text together with status 200.
    QString error_text() const { return body.value(u"error"_s).toString(); }
};

// The code the helpers below use when a test names no phone. Tests that need a second phone pass
// kOtherPhone, because two logins with the same code end each other's session.
const auto kPhone = u"5f0c6a8e-3b1d-4e7a-9c2f-1a2b3c4d5e6f"_s;
const auto kOtherPhone = u"0e9d8c7b-6a5f-4e3d-2c1b-a09f8e7d6c5b"_s;

// Encodes in memory, as the image column takes the file's bytes and not pixels. The result is
// empty if Qt cannot write the PNG, which pictureScaledForPhones() checks before storing it.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test and each data row gets a newly opened station and a server with default session times
// from init(). Tests reach the server through call() and the shorthands built on it, and use db()
// both to play the administrator or another station and to check what a call left behind. Server
// and client share this thread, so waiting for an answer has to keep the event loop running.
class TestPhoneServer : public QObject
{
    Q_OBJECT

private:
    PhoneStation m_station; // the phones' logins count against its row, as its own do
    // Outlives each test's server, since one test object runs all the slots. Port and certificate
    // are therefore not kept here: call() asks the current server for them on each request.
    QNetworkAccessManager m_network;

    Database &db() { return m_station.db(); }
    RecordingMessages &messages() { return m_station.fixture->messages(); }

    // Starts the server again with other session times. init() has already started one with the
    // defaults, so a test that wants sessions to end soon calls this first and logs in afterwards.
    // A failed check here leaves only this function, not the calling test, though QtTest still
    // records the failure.
    void startServer(std::chrono::milliseconds idleExpiry = 30min, std::chrono::milliseconds lifetime = 12h)
    {
        // Begins with the fixture's options and replaces just the two times, so address,
        // certificates and printing stay as the station set them up.
        PhoneServer::Options options = m_station.options();
        options.sessionLifetime = lifetime;
        options.sessionIdleExpiry = idleExpiry;
        const QString error = m_station.start(options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // One call, as the phone's page makes it; trusting only the server's certificate unless told otherwise.
    Answer call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                const QByteArray &token = {}, bool trustServer = true)
    {
        // The port is filled in first and the path last. The other way round, a percent sequence
        // inside the path could be taken for a place marker by the following arg().
        QNetworkRequest request(QUrl(u"https://127.0.0.1:%1%2"_s.arg(m_station.server->port()).arg(path)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the whole list of authorities, the system's included. With the server's
        // certificate as its one entry the handshake can succeed; with an empty list no chain can
        // be verified and the call ends before any HTTP.
        tls.setCaCertificates(trustServer ? QList<QSslCertificate>{m_station.server->certificate()} : QList<QSslCertificate>{});
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        // The server answers 403 to a POST without this header, which a form or a no-cors fetch of
        // another site cannot add. GET requests go without it here, so the tests also show that
        // reading does not depend on it.
        if (method != "GET")
            request.setRawHeader("X-Velarmo-Phone", "1");
        // An empty token leaves the header out altogether, instead of sending "Bearer " with
        // nothing behind it. That is how tests make a call without a login.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        // a phone that does not trust it is another client: nothing of this one's connections is shared
        QNetworkAccessManager stranger;
        // A custom request is used for all methods because it can carry a body with PUT and DELETE
        // as well; removing a sent item sends its reason in a DELETE's body.
        QNetworkReply *reply = (trustServer ? m_network : stranger).sendCustomRequest(request, method, body);
        // The spy's wait runs the event loop, and in that loop the server accepts the connection
        // and answers. A wait that blocked the thread would hold up client and server alike until
        // the time-out.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(15000))
            qWarning("no answer from the phones' server");
        Answer answer;
        // Without an HTTP response the attribute is an invalid variant and toInt() gives 0. A
        // time-out or a failed handshake therefore reaches the test as status 0, and the test's
        // own comparison reports it.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = QJsonDocument::fromJson(reply->readAll()).object();
        answer.error = reply->error();
        // Everything needed has been copied out by now. Replies belong to their manager, so
        // without this those of m_network would pile up until the test object is destroyed.
        reply->deleteLater();
        return answer;
    }

    Answer post(const QString &path, const QJsonObject &body, const QByteArray &token = {})
    {
        return call("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
    }

    // Sends a fixed mark and model, which registeredThenAuthorized() expects to find in the row.
    // Repeating it for a known code is allowed and keeps the authorization. One address may
    // register three new phones before it is answered 429, so a test that needs more rows has to
    // insert them through db().
    Answer registerPhone(const QString &code = kPhone)
    {
        return post(u"/api/devices/register"_s,
                    {{u"code"_s, code}, {u"mark"_s, u"Motorola"_s}, {u"model"_s, u"moto g52"_s}});
    }

    // Returns the whole answer and not just the token, since many tests are about the refusal. It
    // shares its name with the test slot logIn(); the arguments tell the two apart, and QtTest
    // does not run this one because it is not a slot.
    Answer logIn(const QString &user, const QString &password, const QString &code = kPhone)
    {
        return post(u"/api/login"_s, {{u"code"_s, code}, {u"user"_s, user}, {u"password"_s, password}});
    }

    // As "Dispositivos móviles" saves it.
    void authorize(const QString &code = kPhone, bool authorized = true)
    {
        // Also clears the alias, so a name a test gave the phone earlier is gone afterwards. This
        // matters for the waiting list, where a named phone is not replaced by a new one.
        QVERIFY(db().execSQL(u"UPDATE devices SET aliasDevice = '', isAuthorized = :isAuthorized "
                             u"WHERE codeDevice = :code"_s,
                             {authorized, code}));
        // An UPDATE for an unknown code succeeds and changes nothing. Counting the row catches a
        // test that authorizes a phone before registering it.
        QCOMPARE(db().rowsAffected(), 1);
    }

    // Looks the id up by name so that tests do not depend on the demo data's numbering. A misspelt
    // name is not reported here: the empty result becomes 0.
    int article(const QString &description)
    {
        return db().queryValue(u"SELECT id FROM articles WHERE description = :d"_s, {description}).toInt();
    }

    // A logged-in phone's token.
    QByteArray loggedIn(const QString &user = u"jose"_s, const QString &password = u"5678"_s)
    {
        // Takes kPhone through the full order the server demands: registered, authorized, then
        // logged in. As the phone is the same each time, a second call within a test ends the
        // session the first one returned, even for another user.
        registerPhone();
        authorize();
        const Answer answer = logIn(user, password);
        // Only warns, and the token returned is then empty. Callers either check for that or meet
        // a 401 at their next call, with this message in the log to explain it.
        if (answer.status != 200)
            qWarning("login refused: %s", qPrintable(answer.error_text()));
        return answer.body.value(u"token"_s).toString().toLatin1();
    }

private slots:
    // Runs before each test function and again for each data row, so failed logins, sessions and
    // changed settings do not carry over. The station is opened first because startServer() takes
    // its options from it.
    void init()
    {
        QVERIFY(m_station.open());
        startServer();
    }
    // QtTest runs this after a failed test too, so the station is closed whatever the outcome.
    void cleanup() { m_station.close(); }

    // Off, no address chosen or every network: the station does not listen.
    void listensOnlyWhereChosen_data()
    {
        // The two "every network" rows hold the wildcard addresses of IPv4 and IPv6. They are
        // valid addresses to bind, yet must count as no choice, since listening on them would
        // offer the server on all interfaces.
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
        const std::optional<PhoneServer::Options> options = PhoneServer::configured(db(), m_station.certificates.path());
        QCOMPARE(options.has_value(), listens);
        if (options) {
            QCOMPARE(options->address, QHostAddress(address));
            // The test writes no port, so 8443 is what applies when nobody has chosen another.
            QCOMPARE(options->port, quint16(8443));
        }
    }

    // The server station serves the phones as the settings say, on its own
    // connection, from the moment they say so.
    void servedAsConfigured()
    {
        // A folder of its own, apart from the fixture's certificates, so that the key file looked
        // for below can only have been made by this service.
        QTemporaryDir dataFolder;
        quint16 port = 0;
        {
            // Listening without naming a port lets the system pick a free one. The inner block
            // closes the probe before the service starts; left open, it would still hold the port
            // the service has to bind.
            QTcpServer probe; // a port nobody uses
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        PhoneService service(m_station.fixture->log(), dataFolder.path());
        service.update(true, db(), m_station.idPc, m_station.printing);
        QVERIFY(!service.isListening()); // as a new database leaves it

        // Writing the settings does not start anything: the service acts on them at its next
        // update(). The test therefore calls update() after each change before looking at
        // isListening().
        QVERIFY(db().execSQL(u"UPDATE config SET isPhoneServerOn = true, phoneServerAddress = '127.0.0.1', "
                             u"phoneServerPort = :port"_s,
                             {port}));
        service.update(false, db(), m_station.idPc, m_station.printing); // not the server station, or not connected
        QVERIFY(!service.isListening());
        service.update(true, db(), m_station.idPc, m_station.printing);
        QVERIFY(service.isListening());
        // The service makes its key and certificate itself, in the "phones" folder under the data
        // folder it was given, without any step by the administrator.
        QVERIFY(QFile::exists(PhoneCertificate::keyPath(dataFolder.filePath(u"phones"_s))));
        QTcpSocket phone;
        // A plain TCP connection is enough to show that the port is open. The system completes it
        // for a listening socket on its own, so the blocking wait works even though this thread's
        // event loop is not running meanwhile.
        phone.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(phone.waitForConnected(5000));
        phone.abort();

        QVERIFY(db().execSQL(u"UPDATE config SET isPhoneServerOn = false"_s));
        service.update(true, db(), m_station.idPc, m_station.printing);
        QVERIFY(!service.isListening());
        // Being switched off, or not being the server station, is a normal state: none of the
        // updates above may have reported an error to the user.
        QVERIFY(messages().errors().isEmpty());
    }

    // The certificate is made for the address, its key kept from other users;
    // a phone that does not trust it gets nothing.
    void servesOverHttpsOnly()
    {
        const QSslCertificate certificate = m_station.server->certificate();
        QVERIFY(!certificate.isNull());
        // Clients compare the address they called with the certificate's alternative names and not
        // with its common name. Without the IP entry a phone that trusts the certificate would
        // still refuse the connection.
        QVERIFY(certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry).contains(u"127.0.0.1"_s));
        // the "user" bits repeat the owner's for the owner: the others' are what matter
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions key = QFile::permissions(PhoneCertificate::keyPath(m_station.certificates.path()));
        // The mask leaves out Qt's "user" bits and keeps owner, group and others. What remains
        // must be exactly read and write for the owner, so an extra permission fails the test as
        // well as a missing one.
        QCOMPARE(key & (others | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        const Answer untrusted = call("GET", u"/"_s, {}, {}, false);
        QCOMPARE(untrusted.status, 0);
        // Status 0 alone would also fit a server that is not running. The handshake error shows
        // that it was reached and that the client gave up over the certificate.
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
        // Compared as a JSON value on purpose. A missing field is undefined and differs from
        // false, whereas toBool() would turn both into false and hide that the server left the
        // field out.
        QCOMPARE(registered.body.value(u"authorized"_s), QJsonValue(false));
        const TArrayOfVariant row = db().queryRow(
            u"SELECT mark, model, aliasDevice, isAuthorized FROM devices WHERE codeDevice = :code"_s, {kPhone});
        QCOMPARE(row, (TArrayOfVariant{u"Motorola"_s, u"moto g52"_s, u""_s, false}));

        // Asked without a token: a waiting phone has no session yet, so the status has to be
        // readable with the phone's code alone.
        const QString status = u"/api/devices/status?code="_s + kPhone;
        QCOMPARE(call("GET", status).body.value(u"authorized"_s), QJsonValue(false));
        // The password is right, so the 403 can only come from the phone's missing authorization.
        const Answer refused = logIn(u"jose"_s, u"5678"_s);
        QCOMPARE(refused.status, 403);
        QVERIFY(refused.error_text().contains(u"no está autorizado"_s));

        authorize();
        QCOMPARE(call("GET", status).body.value(u"authorized"_s), QJsonValue(true));
        // Reloading the page registers the phone again. The answer must report the administrator's
        // decision instead of resetting it, and the count that follows shows that no second row
        // was written.
        QCOMPARE(registerPhone().body.value(u"authorized"_s), QJsonValue(true));
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM devices WHERE codeDevice = :code"_s, {kPhone}).toInt(), 1);
        const Answer accepted = logIn(u"jose"_s, u"5678"_s);
        QCOMPARE(accepted.status, 200);
        // The token's length is part of what the refusal tests build on: their made-up token has
        // 64 characters too, so it is turned down for being unknown and not for its shape.
        QCOMPARE(accepted.body.value(u"token"_s).toString().size(), 64);
        QCOMPARE(accepted.body.value(u"user"_s).toString(), u"jose"_s);
    }

    // Anyone on the network can register a phone: twenty waiting are the
    // most. A new one takes the place of the one waiting longest, but never
    // of one an administrator named; a phone already registered is still
    // answered.
    void waitingPhonesAreLimited()
    {
        QCOMPARE(registerPhone().status, 200);
        // Nineteen rows, making twenty with the phone registered above. They are inserted directly
        // because the server would stop one address after a few new phones. Each gets an alias,
        // which keeps it from being replaced; for i = 7 the code ends in 000000000007.
        for (int i = 1; i < 20; ++i)
            QVERIFY(db().execSQL(u"INSERT INTO devices (codeDevice, aliasDevice) VALUES (:code, :alias)"_s,
                                 {u"00000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QChar(u'0')), u"tel %1"_s.arg(i)}));
        // Now all twenty waiting phones have a name. With no unnamed one left to give up its
        // place, the next new phone has to be refused.
        QVERIFY(db().execSQL(u"UPDATE devices SET aliasDevice = 'el mío' WHERE codeDevice = :code"_s, {kPhone}));
        const Answer refused = registerPhone(kOtherPhone);
        QCOMPARE(refused.status, 429);
        QVERIFY(refused.error_text().startsWith(u"Hay demasiados teléfonos esperando autorización."_s));
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM devices WHERE codeDevice = :code"_s, {kOtherPhone}).toInt(), 0);
        // A known phone needs no new place, so the full list does not concern it.
        QCOMPARE(registerPhone().status, 200);

        authorize(); // one fewer waiting: room for one more
        QCOMPARE(registerPhone(kOtherPhone).status, 200);
    }

    void logIn_data()
    {
        // Wrong credentials are a 401, while an empty password is a 400 with a message of its own.
        // It also differs from a password field that is missing, which refusals_data() covers.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("right password") << u"maria"_s << u"1234"_s << 200 << QString();
        QTest::newRow("another user's password") << u"maria"_s << u"5678"_s << 401 << u"Contraseña incorrecta."_s;
        QTest::newRow("unknown user") << u"pedro"_s << u"1234"_s << 401 << u"Usuario o contraseña incorrectos."_s;
        QTest::newRow("empty password") << u"maria"_s << QString() << 400 << u"Contraseña vacía."_s;
    }
    // Each row has a server of its own from init(), so the failed logins of one row do not count
    // towards the slowing down of the next.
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
        // The token must be there exactly when the login succeeded, so a refusal that carried one
        // would fail here even with the right status and text.
        QCOMPARE(answer.body.contains(u"token"_s), status == 200);
    }

    // Wrong passwords slow the phone down, the right one included, until the
    // wait is over, and its network address with it.
    void slowedAfterFailures()
    {
        // Both phones are made ready before the first wrong password, so that the later refusal of
        // the second one can only be due to the failures and not to its authorization.
        registerPhone();
        authorize();
        registerPhone(kOtherPhone);
        authorize(kOtherPhone);
        // two users, so that only the phone's own count can hold it up
        QCOMPARE(logIn(u"maria"_s, u"1"_s).status, 401);
        QCOMPARE(logIn(u"jose"_s, u"2"_s).status, 401);
        QCOMPARE(logIn(u"nadie"_s, u"3"_s).status, 401);
        // Three failures are free; this fourth attempt has to wait although its password is right.
        // Otherwise the answer would tell someone guessing that the password was found.
        const Answer held = logIn(u"jose"_s, u"5678"_s);
        QCOMPARE(held.status, 429);
        QVERIFY(held.body.value(u"retryAfter"_s).toInt() >= 1);
        QVERIFY(held.error_text().startsWith(u"Demasiados intentos fallidos."_s));
        QVERIFY(!held.body.contains(u"token"_s));

        // another phone on the same address waits too (its own address: test_phone_limits)
        QCOMPARE(logIn(u"jose"_s, u"5678"_s, kOtherPhone).status, 429);

        // The server gives the wait in whole seconds. The 100 ms on top keep the next attempt from
        // landing just before it ends: an answer of 1 makes this 1100 ms.
        QTest::qWait(held.body.value(u"retryAfter"_s).toInt() * 1000 + 100);
        QCOMPARE(logIn(u"jose"_s, u"5678"_s).status, 200);
    }

    // A session left unused past its idle time is refused; one in use lives on.
    void expiredSessionRefused()
    {
        // Started again before the login, since the server from init() lets a session idle for 30
        // minutes.
        startServer(1500ms);
        const QByteArray token = loggedIn();
        QVERIFY(!token.isEmpty());
        QTest::qWait(800);
        QCOMPARE(call("GET", u"/api/floor"_s, {}, token).status, 200);
        // By the next call 1600 ms have passed since the login, more than the 1500 ms allowed. It
        // is accepted only because the call in between, at about 800 ms, started the idle time
        // anew.
        QTest::qWait(800);
        QCOMPARE(call("GET", u"/api/floor"_s, {}, token).status, 200);
        // Longer than the idle time counted from the last call, so this pause alone must end the
        // session.
        QTest::qWait(1700);
        const Answer expired = call("GET", u"/api/floor"_s, {}, token);
        QCOMPARE(expired.status, 401);
        QCOMPARE(expired.error_text(), u"Tu sesión terminó. Vuelve a entrar."_s);
    }

    // A session in use ends anyway at the end of its lifetime; a phone that
    // logs in again ends its earlier session; another phone's stays.
    void sessionsEndWithTheirLifetimeAndTheNextLogin()
    {
        // The idle time is long here and the lifetime short, the reverse of the test before, so
        // that a session ending by time can only have reached its lifetime.
        startServer(30min, 1500ms);
        const QByteArray first = loggedIn();
        QVERIFY(!first.isEmpty());
        registerPhone(kOtherPhone);
        authorize(kOtherPhone);
        const QByteArray other = logIn(u"maria"_s, u"1234"_s, kOtherPhone).body.value(u"token"_s).toString().toLatin1();
        const QByteArray second = logIn(u"jose"_s, u"5678"_s).body.value(u"token"_s).toString().toLatin1();
        // Two logins must not share a token. If they did, the check that the first is refused and
        // the second accepted would contradict itself.
        QVERIFY(!second.isEmpty() && second != first);
        QCOMPARE(call("GET", u"/api/floor"_s, {}, first).status, 401);
        QCOMPARE(call("GET", u"/api/floor"_s, {}, second).status, 200);
        QCOMPARE(call("GET", u"/api/floor"_s, {}, other).status, 200);
        // Keeps the session in use for three times 500 ms, which is the whole lifetime. The
        // statuses are not checked because the last call falls about where the session ends.
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(500);
            call("GET", u"/api/floor"_s, {}, other);
        }
        // Asks again until the answer is 401, for up to a second, so the test does not depend on
        // the exact moment. Were use able to extend the lifetime, each of these calls would do so
        // and the 401 would not come.
        QTRY_COMPARE_WITH_TIMEOUT(call("GET", u"/api/floor"_s, {}, other).status, 401, 1000);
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
        // Builds the message for a field that is absent or has the wrong form; the server uses one
        // text for both. For "password" it reads: Datos no válidos: falta "password" o no es
        // correcto.
        const auto missing = [](const QString &field) {
            return u"Datos no válidos: falta \"%1\" o no es correcto."_s.arg(field);
        };

        QTest::newRow("floor without a login")
            << QByteArray("GET") << floor << QByteArray() << u"none"_s << none << 401 << session;
        QTest::newRow("floor with a made-up token")
            << QByteArray("GET") << floor << QByteArray() << u"made up"_s << none << 401 << session;
        // A phone that lost its authorization gets a 403 and not the 401 of an ended session:
        // logging in again would not help, it has to wait for the administrator. A deleted phone
        // is treated the same way.
        QTest::newRow("phone unauthorized after the login")
            << QByteArray("GET") << floor << QByteArray() << u"logged in"_s
            << u"UPDATE devices SET isAuthorized = false"_s << 403 << unauthorized;
        QTest::newRow("phone deleted after the login") << QByteArray("GET") << floor << QByteArray() << u"logged in"_s
                                                       << u"DELETE FROM devices"_s << 403 << unauthorized;
        // User 3 is jose, whom loggedIn() logs in when given no name. The session was valid when
        // it began, so the refusal shows that the user is looked at again on later calls.
        QTest::newRow("user deleted after the login")
            << QByteArray("GET") << floor << QByteArray() << u"logged in"_s
            << u"UPDATE users SET isDeleted = true WHERE id = 3"_s << 401 << session;
        // The new text keeps the entries of users 1 and 2 and drops that of user 3. Without
        // permissions jose counts as no longer logged in, hence the 401.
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
        // The digits are right but the JSON type is not: a password must be text and is not
        // converted. Quantities differ here, as they are accepted both as text and as numbers.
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
        // A shorter code than a browser's is still accepted as a code. It passes the check of its
        // form and is then not found, so the answer is 404 and not 400.
        QTest::newRow("status of a phone never registered")
            << QByteArray("GET") << u"/api/devices/status?code=0e9d8c7b-6a5f-4e3d"_s << QByteArray() << u"none"_s
            << none << 404 << u"Este teléfono no está registrado."_s;
        QTest::newRow("login read as a page")
            << QByteArray("GET") << login << QByteArray() << u"none"_s << none << 404 << u"No existe esa dirección."_s;
        QTest::newRow("an address nobody serves") << QByteArray("GET") << u"/admin"_s << QByteArray() << u"none"_s
                                                  << none << 404 << u"No existe esa dirección."_s;
        // Blanks alone are not JSON either, yet the answer is 413 and not 400: the size is judged
        // before the content.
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
        // The login comes before the row's SQL, because the point of these rows is a session that
        // was good and lost its ground afterwards.
        if (token == u"logged in"_s) {
            sent = loggedIn();
            QVERIFY(!sent.isEmpty());
        } else if (token == u"made up"_s) {
            // Has the length of a real token, so that what is tested is an unknown token and not a
            // malformed one.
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
            // Undoes the possible causes together, whichever the row used: the user, the
            // permissions and, below, the phone, which registerPhone() writes again if it was
            // deleted.
            db().execSQL(u"UPDATE config SET json = '{\"1\":\"11111\",\"2\":\"01111\",\"3\":\"00001\"}'"_s);
            registerPhone();
            authorize();
            // With everything mended, a 401 means that the session itself was dropped at the first
            // refusal. Had it only been blocked, the old token would work again here.
            QCOMPARE(call("GET", u"/api/floor"_s, {}, sent).status, 401);
        }
    }

    // Under the addresses after the login a phone without a session is
    // refused before the address is looked at; with one, an address or a
    // method nobody serves is not found. Reading the floor is the only call
    // on its address.
    void addressesAfterTheLogin()
    {
        const QString notFound = u"No existe esa dirección."_s;
        // Each case is called twice, without and with a token. Most rows expect a 401 first, so a
        // stranger cannot learn which addresses exist. POST on the floor's address is a 404 both
        // times, because only its GET belongs to the addresses after the login.
        const struct
        {
            QByteArray method;
            QString path;
            int withoutLogin;
            QString loggedIn; // the error with a session, always a 404
        } cases[] = {
            {"GET", u"/api/accounts/x"_s, 401, notFound},
            {"PUT", u"/api/accounts/1"_s, 401, notFound},
            {"GET", u"/api/accounts/1/send"_s, 401, notFound},
            {"DELETE", u"/api/accounts/1/items/1/note"_s, 401, notFound},
            {"DELETE", u"/api/tables/1/accounts"_s, 401, notFound},
            {"GET", u"/api/tables/0/accounts"_s, 401, u"Esa mesa no existe o no puedes atenderla."_s},
            {"POST", u"/api/menu"_s, 401, notFound},
            {"GET", u"/api/menu/70000"_s, 401, notFound},
            {"POST", u"/api/floor"_s, 404, notFound},
        };
        // One token serves all the cases, so the test also relies on a 404 not ending the session.
        const QByteArray token = loggedIn();
        QVERIFY(!token.isEmpty());
        for (const auto &c : cases) {
            // Names the failing case in the report, since all of them run in one test function. It
            // is kept in a variable because the checks take a pointer into it.
            const QByteArray what = c.method + ' ' + c.path.toLatin1();
            QVERIFY2(call(c.method, c.path).status == c.withoutLogin, what.constData());
            const Answer answer = call(c.method, c.path, {}, token);
            QVERIFY2(answer.status == 404 && answer.error_text() == c.loggedIn, what.constData());
        }
    }

    // The floor the phone shows is the database's, with the opening rule
    // applied for the waiter as the stations apply it.
    void floorMatchesDatabase_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("closed"); // the tables jose may not take
        // With rule 1 maria's account closes Mesa 1 to jose, while his own account leaves Terraza
        // 1 open to him. With rule 2 only the assignment counts: Terraza 1 is closed in spite of
        // his account, and so are the other tables not assigned to him.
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
        // Mesa 10 is one of jose's own tables. Out of service it must vanish from the list, not
        // merely be marked as one he may not take, which is why no row names it.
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
            // A missing field reads as false, so a table sent without "mayTake" would land in the
            // list of closed tables and show up in the comparison.
            if (!table.value(u"mayTake"_s).toBool())
                mayNotTake.append(shown.constLast());
            if (!table.value(u"isFree"_s).toBool())
                occupied.append(shown.constLast());
        }
        QStringList stored;
        // The expected list is read from the database rather than written out, in id order, so the
        // comparison checks the order of the tables as well as which ones are shown.
        for (const TArrayOfVariant &row :
             db().queryRows(u"SELECT description FROM tables WHERE NOT isDeleted AND isAvailable ORDER BY id"_s))
            stored.append(row.value(0).toString());
        QCOMPARE(shown, stored);
        // Occupied means having an open account of anyone, whatever the opening rule: the expected
        // tables are the same for all three rows.
        QCOMPARE(occupied, (QStringList{u"Mesa 1"_s, u"Terraza 1"_s}));
        QCOMPARE(mayNotTake, closed);
    }

    // A waiter opens an account from the phone and orders: the database keeps
    // the totals from the items, "Pedir" sends each item once and prints it on
    // the server station, and so does "Cuenta" with the account's ticket.
    void ordersFromThePhone()
    {
        const QByteArray token = loggedIn(u"maria"_s, u"1234"_s);
        QVERIFY(!token.isEmpty());
        const Answer before = call("GET", u"/api/tables/1/accounts"_s, {}, token);
        QCOMPARE(before.status, 200);
        // With no account on the table yet, the name proposed to the waiter is the first of the
        // series.
        QCOMPARE(before.body.value(u"defaultAlias"_s).toString(), u"cliente 1"_s);

        // The alias comes with blanks around it and the number of persons as text, as a form may
        // send them. The row looked up below must hold "ventana" without the blanks and 2 as a
        // number.
        const Answer opened =
            post(u"/api/tables/1/accounts"_s, {{u"alias"_s, u" ventana "_s}, {u"persons"_s, u"2"_s}}, token);
        QCOMPARE(opened.status, 201);
        const int account = opened.body.value(u"id"_s).toInt();
        QCOMPARE(db().queryValue(u"SELECT aliasName FROM accounts WHERE id = :id AND id_table = 1 AND persons = 2"_s,
                                 {account})
                     .toString(),
                 u"ventana"_s);
        const Answer listed = call("GET", u"/api/tables/1/accounts"_s, {}, token);
        QCOMPARE(listed.body.value(u"accounts"_s).toArray().size(), 1);

        const QString items = u"/api/accounts/%1/items"_s.arg(account);
        QCOMPARE(post(items, {{u"article"_s, article(u"Taco al pastor"_s)}, {u"qty"_s, u"3"_s}}, token).status, 201);
        const Answer added = post(items, {{u"article"_s, article(u"Guacamole con totopos"_s)}, {u"qty"_s, 1}}, token);
        QCOMPARE(added.status, 201);
        QCOMPARE(added.body.value(u"total"_s).toString(), u"151.00"_s); // 3 × 22 + 85
        const QJsonArray lines = added.body.value(u"items"_s).toArray();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).toObject().value(u"amount"_s).toString(), u"66.00"_s);
        QVERIFY(!lines.at(0).toObject().value(u"sent"_s).toBool());
        // Subtracts the sum of the items from the account's stored subtotal within one query. Zero
        // shows that the total was kept in step with the two items added by separate calls.
        QCOMPARE(db().queryValue(u"SELECT subtotal - (SELECT SUM(amount) FROM account_items WHERE id_account = a.id) "
                                 u"FROM accounts a WHERE id = :id"_s,
                                 {account})
                     .toDouble(),
                 0.0);

        const QString accountPath = u"/api/accounts/%1"_s.arg(account);
        const Answer sent = call("POST", accountPath + u"/send"_s, {}, token);
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.body.value(u"sent"_s).toArray().size(), 2);
        QVERIFY(!m_station.printing.documents.isEmpty());
        // Later checks count from here, so they do not depend on how many tickets the two articles
        // were split into.
        const qsizetype printed = m_station.printing.documents.size();
        // An item counts as sent once it points to a kitchen or bar ticket. None with both columns
        // empty means that the whole order went out.
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM account_items WHERE id_account = :id AND id_kitchen IS NULL "
                                 u"AND id_bar IS NULL"_s,
                                 {account})
                     .toInt(),
                 0);
        // pressed again (or on another phone): nothing goes out twice
        const Answer again = call("POST", accountPath + u"/send"_s, {}, token);
        QCOMPARE(again.status, 409);
        QCOMPARE(again.error_text(), u"El pedido ya fue enviado previamente"_s);
        QCOMPARE(m_station.printing.documents.size(), printed);

        // "Cuenta" prints on the server station at once, and says whether it came out
        const Answer ticket = call("POST", accountPath + u"/ticket"_s, {}, token);
        QCOMPARE(ticket.status, 200);
        QCOMPARE(ticket.body.value(u"message"_s).toString(), u"La cuenta se imprimió en la estación servidor."_s);
        QCOMPARE(m_station.printing.documents.size(), printed + 1);
        QCOMPARE(m_station.printing.documents.last()->printer, u"Tickets"_s);
        // Without a printer for tickets the call must answer 503 and not claim success. The
        // document count afterwards shows that nothing went to another printer instead.
        QVERIFY(db().execSQL(u"UPDATE stations SET ticket = '' WHERE id = :id"_s, {m_station.idPc}));
        const Answer refused = call("POST", accountPath + u"/ticket"_s, {}, token);
        QCOMPARE(refused.status, 503);
        QVERIFY(refused.error_text().startsWith(u"No se pudo imprimir la cuenta"_s));
        QCOMPARE(m_station.printing.documents.size(), printed + 1);

        // Printing the ticket neither charges nor closes the account: it can still be read, with
        // its total unchanged and its items marked as sent.
        const Answer shown = call("GET", accountPath, {}, token);
        QCOMPARE(shown.status, 200);
        QCOMPARE(shown.body.value(u"total"_s).toString(), u"151.00"_s);
        QVERIFY(shown.body.value(u"items"_s).toArray().at(1).toObject().value(u"sent"_s).toBool());
    }

    // A destination without its printer on the server station keeps its
    // items unsent, and the phone says so instead of a plain "sent".
    void phoneToldWhatStayedUnsent()
    {
        const QByteArray token = loggedIn(u"maria"_s, u"1234"_s);
        const Answer opened = post(u"/api/tables/2/accounts"_s, {{u"alias"_s, u"barra"_s}, {u"persons"_s, 1}}, token);
        QCOMPARE(opened.status, 201);
        const int account = opened.body.value(u"id"_s).toInt();
        const QString items = u"/api/accounts/%1/items"_s.arg(account);
        QCOMPARE(post(items, {{u"article"_s, article(u"Taco al pastor"_s)}, {u"qty"_s, 2}}, token).status, 201);
        QCOMPARE(post(items, {{u"article"_s, article(u"Agua de jamaica"_s)}, {u"qty"_s, 1}}, token).status, 201);
        QCOMPARE(post(items, {{u"article"_s, article(u"Agua de horchata"_s)}, {u"qty"_s, 1}}, token).status, 201);
        // The account now has one article for the kitchen and two for the bar, and just the bar
        // loses its printer. This splits a single "Pedir" into a part that goes out and a part
        // that stays.
        QVERIFY(db().execSQL(u"UPDATE stations SET bar = '' WHERE id = :id"_s, {m_station.idPc}));

        const QString send = u"/api/accounts/%1/send"_s.arg(account);
        // Still a 200, since the taco did go out: "sent" lists that one item and the message
        // speaks of the other two.
        const Answer partly = call("POST", send, {}, token);
        QCOMPARE(partly.status, 200);
        QCOMPARE(partly.body.value(u"sent"_s).toArray().size(), 1);
        QCOMPARE(partly.body.value(u"message"_s).toString(),
                 u"2 artículo(s) del BAR siguen sin enviar: la estación servidor no pudo mandarlos a su impresora. "
                 u"Avisa al administrador."_s);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM account_items WHERE id_account = :id AND id_kitchen IS NULL "
                                 u"AND id_bar IS NULL"_s,
                                 {account})
                     .toInt(),
                 2);

        // the printer set, the next "Pedir" sends the rest and says nothing more
        QVERIFY(db().execSQL(u"UPDATE stations SET bar = 'Barra' WHERE id = :id"_s, {m_station.idPc}));
        // The items left behind kept no mark of being sent, so pressing again picks up exactly
        // those two. Had they been marked, this would be the 409 of an order already sent.
        const Answer rest = call("POST", send, {}, token);
        QCOMPARE(rest.status, 200);
        QCOMPARE(rest.body.value(u"sent"_s).toArray().size(), 2);
        QVERIFY(!rest.body.contains(u"message"_s));
        // One kitchen ticket from the first call and one for the bar now: both drinks share a
        // ticket, and the taco is not printed again.
        QCOMPARE(m_station.printing.documents.size(), 2);
        QCOMPARE(m_station.printing.documents.last()->printer, u"Barra"_s);
    }

    // The menu holds only what a station's menu offers, at its prices.
    void menuAsTheStationsShowIt()
    {
        const QByteArray token = loggedIn();
        // Two ways of disappearing from the menu are prepared: a single article switched off in a
        // category that stays, and a whole category switched off.
        QVERIFY(db().execSQL(u"UPDATE articles SET isAvailable = false WHERE description = 'Gringa'"_s));
        QVERIFY(db().execSQL(u"UPDATE categories SET isAvailable = false WHERE description = 'Postres'"_s));
        // One article gets a picture and another loses its own, so that the flag is checked in
        // both directions whatever the demo data holds.
        QVERIFY(db().execSQL(u"UPDATE articles SET image = :png WHERE description = 'Taco al pastor'"_s,
                             {pngOf(QImage(40, 40, QImage::Format_RGB32))}));
        QVERIFY(db().execSQL(u"UPDATE articles SET image = NULL WHERE description = 'Agua de jamaica'"_s));
        const Answer menu = call("GET", u"/api/menu"_s, {}, token);
        QCOMPARE(menu.status, 200);
        QStringList categories;
        QStringList seen;
        for (const QJsonValue &category : menu.body.value(u"categories"_s).toArray()) {
            categories << category.toObject().value(u"description"_s).toString();
            // each category's articles when it is chosen
            const Answer chosen =
                call("GET", u"/api/menu/%1"_s.arg(category.toObject().value(u"id"_s).toInt()), {}, token);
            QCOMPARE(chosen.status, 200);
            // Folds name, price and picture flag into one text, such as "Taco al pastor 22.00
            // (foto)", so a single lookup checks all three.
            for (const QJsonValue &article : chosen.body.value(u"articles"_s).toArray())
                seen << u"%1 %2%3"_s.arg(article.toObject().value(u"description"_s).toString(),
                                         article.toObject().value(u"price"_s).toString(),
                                         article.toObject().value(u"picture"_s).toBool() ? u" (foto)"_s : QString());
        }
        QVERIFY(categories.contains(u"Tacos"_s));
        QVERIFY(!categories.contains(u"Postres"_s));
        QVERIFY(seen.contains(u"Taco al pastor 22.00 (foto)"_s));
        QVERIFY(seen.contains(u"Agua de jamaica 35.00"_s));
        QVERIFY(!seen.contains(u"Gringa 55.00"_s));
        // Leaving an article out of the list is not enough: asking for its picture directly by id
        // must fail too, and likewise for the articles of a hidden category.
        QCOMPARE(call("GET", u"/api/articles/%1/picture"_s.arg(article(u"Gringa"_s)), {}, token).status, 404);
        const int desserts = db().queryValue(u"SELECT id FROM categories WHERE description = 'Postres'"_s).toInt();
        QCOMPARE(call("GET", u"/api/menu/%1"_s.arg(desserts), {}, token).status, 404);
        // The same address without a token gives 401 and not 404, so the login is checked before
        // anything is said about the category.
        QCOMPARE(call("GET", u"/api/menu/%1"_s.arg(desserts)).status, 401);
    }

    // What a waiter may not do on an account from the phone, refused as the
    // stations refuse it and in their words; nothing of it reaches the database.
    void orderRefusals_data()
    {
        QTest::addColumn<QString>("user");      // who acts; maria may remove and change prices, jose neither
        QTest::addColumn<bool>("send");         // the account's item (2 tacos) sent first
        QTest::addColumn<QString>("meanwhile"); // SQL run before the call
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // {a}: the account, {i}: its item
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        const QString none;
        const QString item = u"/api/accounts/{a}/items/{i}"_s;
        const QString items = u"/api/accounts/{a}/items"_s;
        const QString notOpen = u"La cuenta ya no está abierta: otro equipo la cobró o la canceló."_s;
        // Holds marks in place of ids because QtTest calls this function before init() has opened
        // the database. orderRefusals() puts in the article's id for {taco}, and the account's and
        // item's ids in the path.
        const QString taco = u"{\"article\": {taco}, \"qty\": \"%1\"}"_s;
        const auto qty = [&](const QString &q) { return taco.arg(q).toUtf8(); };

        QTest::newRow("remove without the permission")
            << u"jose"_s << false << none << QByteArray("DELETE") << item << QByteArray() << 403
            << u"No tienes permiso para quitar artículos."_s;
        QTest::newRow("change the price without the permission")
            << u"jose"_s << false << none << QByteArray("PUT") << item << QByteArray(R"({"qty": "2", "price": "1"})")
            << 403 << u"No tienes permiso para cambiar el precio."_s;
        // The item holds 2, so asking for 1 takes one away. This needs the permission to remove
        // articles, which jose lacks, even though the item has not been sent yet.
        QTest::newRow("reduce without the permission")
            << u"jose"_s << false << none << QByteArray("PUT") << item << QByteArray(R"({"qty": "1"})") << 400
            << u"No se permite reducir la cantidad anterior."_s;
        // maria may change prices, so the refusal is about the value and not about her permission.
        QTest::newRow("price of zero") << u"maria"_s << false << none << QByteArray("PUT") << item
                                       << QByteArray(R"({"qty": "2", "price": "0"})") << 400 << u"Precio no válido."_s;
        QTest::newRow("quantity not a number") << u"maria"_s << false << none << QByteArray("POST") << items
                                               << qty(u"abc"_s) << 400 << u"Cantidad no válida."_s;
        QTest::newRow("quantity zero") << u"maria"_s << false << none << QByteArray("POST") << items << qty(u"0"_s)
                                       << 400 << u"Cantidad no válida."_s;
        QTest::newRow("quantity negative") << u"maria"_s << false << none << QByteArray("POST") << items << qty(u"-1"_s)
                                           << 400 << u"Cantidad no válida."_s;
        QTest::newRow("quantity past a table's most") << u"maria"_s << false << none << QByteArray("POST") << items
                                                      << qty(u"99999999"_s) << 400
                                                      << u"Cantidad no válida: de 0.01 a 999."_s;
        QTest::newRow("quantity finer than hundredths") << u"maria"_s << false << none << QByteArray("PUT") << item
                                                        << qty(u"0.001"_s) << 400
                                                        << u"Cantidad no válida: de 0.01 a 999."_s;
        QTest::newRow("unknown article") << u"maria"_s << false << none << QByteArray("POST") << items
                                         << QByteArray(R"({"article": 9999, "qty": "1"})") << 404
                                         << u"Artículo no disponible."_s;
        // The text is the same as for an account on a table the waiter may not attend, so the
        // answer does not reveal whether the account exists.
        QTest::newRow("unknown account") << u"maria"_s << false << none << QByteArray("GET")
                                         << u"/api/accounts/987654"_s << QByteArray() << 404
                                         << u"Esa cuenta no existe o no puedes atenderla."_s;
        QTest::newRow("unknown item") << u"maria"_s << false << none << QByteArray("PUT")
                                      << u"/api/accounts/{a}/items/987654/note"_s
                                      << QByteArray(R"({"note": "sin cebolla"})") << 404
                                      << u"Ese artículo no está en la cuenta."_s;
        QTest::newRow("a note longer than the column")
            << u"maria"_s << false << none << QByteArray("PUT") << u"/api/accounts/{a}/items/{i}/note"_s
            << (R"({"note": ")" + QByteArray(129, 'x') + R"("})") << 400
            << u"Datos no válidos: falta \"note\" o no es correcto."_s;
        // table 1 is maria's: under "only the assigned tables" jose may not work on it
        QTest::newRow("account of a table the rule forbids")
            << u"jose"_s << false << u"UPDATE config SET optionOpeningAccount = 2"_s << QByteArray("POST") << items
            << qty(u"1"_s) << 404 << u"Esa cuenta no existe o no puedes atenderla."_s;
        QTest::newRow("open on a table the rule forbids")
            << u"jose"_s << false << u"UPDATE config SET optionOpeningAccount = 2"_s << QByteArray("POST")
            << u"/api/tables/1/accounts"_s << QByteArray(R"({"alias": "barra", "persons": 1})") << 404
            << u"Esa mesa no existe o no puedes atenderla."_s;
        QTest::newRow("alias of another open account")
            << u"maria"_s << false << none << QByteArray("POST") << u"/api/tables/1/accounts"_s
            << QByteArray(R"({"alias": "ventana", "persons": 1})") << 400 << u"Apodo ya existe."_s;
        QTest::newRow("persons beyond two digits")
            << u"maria"_s << false << none << QByteArray("POST") << u"/api/tables/1/accounts"_s
            << QByteArray(R"({"alias": "terraza", "persons": "100"})") << 400 << u"Número de personas no válido."_s;
        // Plays a station charging the account between two taps of the phone. The answer is a 409,
        // as the request itself was in order and only the account's state has changed.
        QTest::newRow("account charged meanwhile")
            << u"maria"_s << false << u"UPDATE accounts SET isOpen = false, dateClose = CURRENT_TIMESTAMP"_s
            << QByteArray("POST") << items << qty(u"1"_s) << 409 << notOpen;
        QTest::newRow("void a sent item without the reason asked")
            << u"maria"_s << true << u"UPDATE config SET isAskVoidReason = true"_s << QByteArray("DELETE") << item
            << QByteArray() << 400 << u"Elige el motivo para quitar un artículo ya enviado."_s;
        // A reason that is not on the business's list counts as none given, so free text cannot
        // get into the audit trail this way.
        QTest::newRow("void a sent item with a reason not on the list")
            << u"maria"_s << true << u"UPDATE config SET isAskVoidReason = true"_s << QByteArray("DELETE") << item
            << QByteArray(R"({"reason": "porque sí"})") << 400
            << u"Elige el motivo para quitar un artículo ya enviado."_s;
    }
    void orderRefusals()
    {
        QFETCH(QString, user);
        QFETCH(bool, send);
        QFETCH(QString, meanwhile);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);

        // maria opens "ventana" on her table 1 with 2 tacos
        const QByteArray maria = loggedIn(u"maria"_s, u"1234"_s);
        const int account = post(u"/api/tables/1/accounts"_s, {{u"alias"_s, u"ventana"_s}, {u"persons"_s, 2}}, maria)
                                .body.value(u"id"_s)
                                .toInt();
        QVERIFY(account > 0);
        const Answer added = post(u"/api/accounts/%1/items"_s.arg(account),
                                  {{u"article"_s, article(u"Taco al pastor"_s)}, {u"qty"_s, u"2"_s}}, maria);
        QCOMPARE(added.status, 201);
        const int idItem = added.body.value(u"item"_s).toInt();
        // Has to happen before jose logs in: his login uses the same phone and ends maria's
        // session, after which her token would be refused.
        if (send)
            QCOMPARE(call("POST", u"/api/accounts/%1/send"_s.arg(account), {}, maria).status, 200);
        const QByteArray token = user == u"maria"_s ? maria : loggedIn(u"jose"_s, u"5678"_s);
        if (!meanwhile.isEmpty())
            QVERIFY(db().execSQL(meanwhile));
        // Condenses what a wrongly accepted call could have changed into one row: quantity, price
        // and note of the items, the number of accounts and the number of audit entries.
        // RDB$DATABASE is used because it has exactly one row.
        const QString stored = u"SELECT (SELECT LIST(qty || ':' || price || ':' || COALESCE(note, ''), ',') FROM "
                               u"account_items), (SELECT COUNT(*) FROM accounts), (SELECT COUNT(*) FROM audit_trail) "
                               u"FROM RDB$DATABASE"_s;
        // Taken after the row's SQL and just before the call, so a difference at the end can only
        // come from the call that was refused.
        const TArrayOfVariant storedBefore = db().queryRow(stored);

        path.replace(u"{a}"_s, QString::number(account)).replace(u"{i}"_s, QString::number(idItem));
        body.replace("{taco}", QByteArray::number(article(u"Taco al pastor"_s)));
        const Answer answer = call(method, path, body, token);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.error_text(), error);
        QCOMPARE(db().queryRow(stored), storedBefore);
    }

    // A sent item changed from phones goes through the stations' core: raised
    // (also by jose, who may only charge), the difference waits unsent for
    // "Pedir"; lowered and removed, a cancellation prints on the server
    // station at once; the answers say which. Each ticket checked line by line.
    void sentItemChangesFromThePhone()
    {
        const QByteArray maria = loggedIn(u"maria"_s, u"1234"_s);
        const int account = post(u"/api/tables/1/accounts"_s, {{u"alias"_s, u"ventana"_s}, {u"persons"_s, 1}}, maria)
                                .body.value(u"id"_s)
                                .toInt();
        const QString accountPath = u"/api/accounts/%1"_s.arg(account);
        const int taco = post(accountPath + u"/items"_s, {{u"article"_s, article(u"Taco al pastor"_s)}, {u"qty"_s, 1}},
                              maria)
                             .body.value(u"item"_s)
                             .toInt();
        // The note is written before the first sending, so that the tickets of all later changes
        // can be checked for carrying it along.
        QCOMPARE(call("PUT", accountPath + u"/items/%1/note"_s.arg(taco), json({{u"note"_s, u"sin cebolla"_s}}), maria)
                     .status,
                 200);
        m_station.printing.documents.clear();
        // the line of the taco on a ticket; whether it is a cancellation
        const auto told = [&](qsizetype document) -> QString {
            // Finds the article's name on the ticket and collects the texts at the same height,
            // which brings in the quantity printed beside it. A leading minus stands for a ticket
            // headed CANCELACION, so a void of two reads "-2 Taco al pastor (sin cebolla)".
            const RecordingPrinting::Document &doc = *m_station.printing.documents.at(document);
            QStringList texts;
            for (const RecordingPrinting::Text &text : doc.line(doc.find(u"Taco al pastor"_s).y))
                texts.append(text.text);
            const bool cancel = doc.allTexts().contains(u"CANCELACION"_s);
            return (cancel ? u"-"_s : u"+"_s) + texts.join(u' ') +
                   (doc.allTexts().contains(u"(sin cebolla)"_s) ? u" (sin cebolla)"_s : QString());
        };
        const auto send = [&] { return call("POST", accountPath + u"/send"_s, {}, maria); };
        QCOMPARE(send().status, 200);
        QCOMPARE(told(0), u"+1 Taco al pastor (sin cebolla)"_s);

        // jose raises maria's sent taco to 4: allowed, and the 3 more wait for "Pedir"
        registerPhone(u"phone-of-jose-1"_s);
        authorize(u"phone-of-jose-1"_s);
        // jose uses a phone of his own here. loggedIn() would have put him on maria's phone and
        // ended her session, which the rest of the test still needs.
        const QByteArray jose =
            logIn(u"jose"_s, u"5678"_s, u"phone-of-jose-1"_s).body.value(u"token"_s).toString().toLatin1();
        const QString tacoPath = accountPath + u"/items/%1"_s.arg(taco);
        // The sent item holds 1. Raising it to 4 leaves that item alone and adds a new one with
        // the missing 3, whose id the answer returns; otherwise the kitchen would be told of 4 on
        // top of the 1 it has.
        const Answer raised = call("PUT", tacoPath, json({{u"qty"_s, u"4"_s}}), jose);
        QCOMPARE(raised.status, 200);
        QCOMPARE(raised.body.value(u"raised"_s).toString(), u"3"_s);
        QCOMPARE(raised.body.value(u"message"_s).toString(), u"3 Taco al pastor más, sin enviar: pulsa Pedir."_s);
        const int more = raised.body.value(u"item"_s).toInt();
        QVERIFY(more != taco);
        // Still just the first ticket: raising an item does not print by itself, the difference
        // waits until the order is sent.
        QCOMPARE(m_station.printing.documents.size(), 1);
        QCOMPARE(raised.body.value(u"total"_s).toString(), u"88.00"_s); // 4 × 22
        // jose may not lower it again
        QCOMPARE(call("PUT", tacoPath, json({{u"qty"_s, u"0.5"_s}}), jose).status, 400);
        const Answer sent = send();
        // Only the added item goes out; the first one already has its ticket.
        QCOMPARE(sent.body.value(u"sent"_s).toArray().size(), 1);
        QCOMPARE(m_station.printing.documents.size(), 2);
        QCOMPARE(told(1), u"+3 Taco al pastor (sin cebolla)"_s);

        // maria lowers the 3 to 1: 2 cancelled at once
        const Answer lowered = call("PUT", accountPath + u"/items/%1"_s.arg(more), json({{u"qty"_s, u"1"_s}}), maria);
        QCOMPARE(lowered.status, 200);
        const QJsonObject voided = lowered.body.value(u"voided"_s).toObject();
        QCOMPARE(voided.value(u"qty"_s).toString(), u"2"_s);
        // Unlike a raise, a void does not wait for "Pedir", because the kitchen may already be
        // preparing the food. The answer says whether its ticket came out.
        QCOMPARE(voided.value(u"printed"_s).toBool(), true);
        QCOMPARE(lowered.body.value(u"message"_s).toString(), u"Cancelación enviada a COCINA: 2 Taco al pastor."_s);
        QCOMPARE(m_station.printing.documents.size(), 3);
        QCOMPARE(told(2), u"-2 Taco al pastor (sin cebolla)"_s);

        // and removes the first: its 1 cancelled
        const Answer removed = call("DELETE", tacoPath, {}, maria);
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.body.value(u"voided"_s).toObject().value(u"qty"_s).toString(), u"1"_s);
        QCOMPARE(m_station.printing.documents.size(), 4);
        QCOMPARE(told(3), u"-1 Taco al pastor (sin cebolla)"_s);

        // nothing left to send: the kitchen was told 1 + 3 - 2 - 1, what the account has
        QCOMPARE(send().status, 409);
        QCOMPARE(m_station.printing.documents.size(), 4);
        // One taco of 22 is left, from the item lowered to 1; the item removed above no longer
        // counts.
        QCOMPARE(call("GET", accountPath, {}, maria).body.value(u"total"_s).toString(), u"22.00"_s);

        // a void the server station cannot print is left to it, and the phone is told
        const Answer again = post(accountPath + u"/items"_s, {{u"article"_s, article(u"Taco al pastor"_s)}, {u"qty"_s, 1}},
                                  maria);
        QCOMPARE(send().status, 200);
        // Switched off after the taco was sent, so that the kitchen knows of the order but cannot
        // be told of its cancellation.
        QVERIFY(db().execSQL(u"UPDATE stations SET kitchen = '' WHERE id = :id"_s, {m_station.idPc}));
        const Answer unprinted =
            call("DELETE", accountPath + u"/items/%1"_s.arg(again.body.value(u"item"_s).toInt()), {}, maria);
        // The removal itself succeeds: a missing printer does not keep the item on the account, it
        // only changes what the phone is told.
        QCOMPARE(unprinted.status, 200);
        QCOMPARE(unprinted.body.value(u"voided"_s).toObject().value(u"printed"_s).toBool(), false);
        QVERIFY(unprinted.body.value(u"message"_s).toString().startsWith(u"La cancelación no se pudo imprimir"_s));
        // claimed by the phones' own connection, for the server station's watch to take over
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM kitchen WHERE isVoid AND NOT isPrinted AND printingBy IS NOT NULL "
                                 u"AND printingBy <> :by"_s,
                                 {db().holderId()})
                     .toInt(),
                 1);
    }

    // With the reason asked for, a sent item is voided with one of the
    // business's reasons, and the audit trail says which, by whom, from where.
    void voidsASentItemWithItsReason()
    {
        QVERIFY(db().execSQL(u"UPDATE config SET isAskVoidReason = true"_s));
        const QByteArray token = loggedIn(u"maria"_s, u"1234"_s);
        const int account = post(u"/api/tables/1/accounts"_s, {{u"alias"_s, u"ventana"_s}, {u"persons"_s, 1}}, token)
                                .body.value(u"id"_s)
                                .toInt();
        const Answer added = post(u"/api/accounts/%1/items"_s.arg(account),
                                  {{u"article"_s, article(u"Taco al pastor"_s)}, {u"qty"_s, u"2"_s}}, token);
        const int idItem = added.body.value(u"item"_s).toInt();
        QCOMPARE(call("POST", u"/api/accounts/%1/send"_s.arg(account), {}, token).status, 200);
        // Takes the first reason the business has, so the test does not depend on its wording. On
        // an empty list value(0) gives an empty text, which the next check catches.
        const QString reason = Audit::reasons(db()).value(0);
        QVERIFY(!reason.isEmpty());
        const Answer removed = call("DELETE", u"/api/accounts/%1/items/%2"_s.arg(account).arg(idItem),
                                    json({{u"reason"_s, reason}}), token);
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.body.value(u"total"_s).toString(), u"0.00"_s);
        const TArrayOfVariant act =
            db().queryRow(u"SELECT reason, id_user, id_station FROM audit_trail WHERE id_item = :i"_s, {idItem});
        QCOMPARE(act.value(0).toString(), reason);
        // User 2 is maria. The station recorded is the server station, since a phone has no
        // station row of its own and acts through the one serving it.
        QCOMPARE(act.value(1).toInt(), 2);
        QCOMPARE(act.value(2).toInt(), int(m_station.idPc));
    }

    // With the permissions, the item dialog's changes from the phone: more of
    // an item, another price (kept in the audit trail), a note.
    void changesAnItem()
    {
        const QByteArray token = loggedIn(u"maria"_s, u"1234"_s);
        const int account = post(u"/api/tables/1/accounts"_s, {{u"alias"_s, u"ventana"_s}, {u"persons"_s, 1}}, token)
                                .body.value(u"id"_s)
                                .toInt();
        const Answer added = post(u"/api/accounts/%1/items"_s.arg(account),
                                  {{u"article"_s, article(u"Taco al pastor"_s)}, {u"qty"_s, u"2"_s}}, token);
        const QString item = u"/api/accounts/%1/items/%2"_s.arg(account).arg(added.body.value(u"item"_s).toInt());
        // The item has not been sent, so it is changed in place and no second item appears for the
        // difference, as it does with a sent one. The new total is 3 × 20.50 = 61.50.
        const Answer changed = call("PUT", item, json({{u"qty"_s, u"3"_s}, {u"price"_s, u"20.5"_s}}), token);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.body.value(u"total"_s).toString(), u"61.50"_s);
        QCOMPARE(call("PUT", item + u"/note"_s, json({{u"note"_s, u"  sin cebolla "_s}}), token).status, 200);
        const TArrayOfVariant stored =
            db().queryRow(u"SELECT qty, price, note, (SELECT subtotal FROM accounts WHERE id = :a) FROM account_items "
                          u"WHERE id_account = :a"_s,
                          {account});
        QCOMPARE(stored.value(0).toDouble(), 3.0);
        QCOMPARE(stored.value(1).toDouble(), 20.5);
        QCOMPARE(stored.value(2).toString(), u"sin cebolla"_s);
        QCOMPARE(stored.value(3).toDouble(), 61.5);
        // One entry for three changes: the new price is recorded, while raising an unsent item and
        // adding a note leave no trace there.
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM audit_trail WHERE id_account = :a AND id_user = 2"_s, {account})
                     .toInt(),
                 1);
    }

    // An article's picture comes to the phone small, whatever its stored size.
    void pictureScaledForPhones()
    {
        QImage large(800, 400, QImage::Format_RGB32);
        large.fill(Qt::darkGreen);
        const QByteArray bytes = pngOf(large);
        QVERIFY(!bytes.isEmpty());
        const int gringa = article(u"Gringa"_s);
        QVERIFY(db().execSQL(u"UPDATE articles SET image = :image WHERE id = :id"_s, {bytes, gringa}));
        const QByteArray token = loggedIn();

        // Built by hand and not through call(), which reads the reply as JSON and would lose the
        // picture's bytes.
        QNetworkRequest request(
            QUrl(u"https://127.0.0.1:%1/api/articles/%2/picture"_s.arg(m_station.server->port()).arg(gringa)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({m_station.server->certificate()});
        request.setSslConfiguration(tls);
        request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply *reply = m_network.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(15000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QImage shown = QImage::fromData(reply->readAll());
        reply->deleteLater();
        // The stored 800 × 400 is divided by five on both sides, so the proportions are kept.
        // Bytes that are no picture would give an empty image and fail here too.
        QCOMPARE(shown.size(), QSize(160, 80));
        // and only to a waiter logged in
        QCOMPARE(call("GET", u"/api/articles/%1/picture"_s.arg(gringa)).status, 401);
    }
};

// Creates the application object whose event loop the server and the client need, then runs the
// test slots. The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestPhoneServer)
#include "TestPhoneServer.moc"
