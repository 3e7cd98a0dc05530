// The phones' server against someone else on the restaurant's network: a
// real server on 127.0.0.1 and callers on other loopback addresses
// (127.0.0.2, ...), each as raw TLS or TCP as an attacker would write it,
// not as a browser would. Against the demo database (maria 1234, jose 5678).
#include "PhoneStation.h"
#include "data/Login.h"
#include "data/MasterRecords.h"
#include "data/Session.h"
#include "phones/PhoneConnection.h"
#include "phones/PhoneListener.h"
#include "phones/PhoneServer.h"
#include "shell/StationRegistry.h"
#include "support/DatabaseFixture.h"
#include "support/RecordingPrinting.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificateExtension>
#include <QSslSocket>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct Answer
{
    int status = 0; // 0: the connection ended without an answer
    QJsonObject body;
    qint64 ms = 0; // from the request sent to the answer's head
};

// The resident memory of this process, in KiB.
qint64 residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A request as the page sends it, or without the page's header (plain).
QByteArray request(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                   const QByteArray &contentType = "application/json", bool fromPage = true)
{
    QByteArray text = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (fromPage)
        text += "X-Velarmo-Phone: 1\r\n";
    if (!body.isEmpty())
        text += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

} // namespace

class TestPhoneLimits : public QObject
{
    Q_OBJECT

private:
    PhoneStation m_station;

    Database &db() { return m_station.db(); }

    void startServer(std::chrono::milliseconds waitingTime = 10min)
    {
        PhoneServer::Options options = m_station.options();
        options.waitingTime = waitingTime;
        const QString error = m_station.start(options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // A TLS connection from source that trusts the server's certificate.
    std::unique_ptr<QSslSocket> connectFrom(const QString &source)
    {
        auto socket = std::make_unique<QSslSocket>();
        socket->bind(QHostAddress(source));
        QSslConfiguration tls = socket->sslConfiguration();
        tls.setCaCertificates({m_station.server->certificate()});
        socket->setSslConfiguration(tls);
        socket->connectToHostEncrypted(u"127.0.0.1"_s, m_station.server->port());
        if (!QTest::qWaitFor([&] { return socket->isEncrypted(); }, 5000))
            qWarning("no TLS from %s", qPrintable(source));
        return socket;
    }

    // One request from source, its answer read until the server closes.
    Answer rawCall(const QString &source, const QByteArray &bytes, int timeoutMs = 10000)
    {
        const std::unique_ptr<QSslSocket> socket = connectFrom(source);
        QElapsedTimer clock;
        clock.start();
        socket->write(bytes);
        QByteArray received;
        Answer answer;
        (void)QTest::qWaitFor(
            [&] {
                received += socket->readAll();
                if (answer.ms == 0 && received.contains("\r\n\r\n"))
                    answer.ms = clock.elapsed();
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
        received += socket->readAll();
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        const QList<QByteArray> statusLine = received.left(received.indexOf("\r\n")).split(' ');
        if (headEnd < 0 || statusLine.size() < 2)
            return answer;
        answer.status = statusLine.at(1).toInt();
        answer.body = QJsonDocument::fromJson(received.mid(headEnd + 4)).object();
        return answer;
    }

    Answer registerFrom(const QString &source, const QString &code)
    {
        return rawCall(source, request("POST", "/api/devices/register",
                                       json({{u"code"_s, code}, {u"mark"_s, u"x"_s}, {u"model"_s, u"y"_s}})));
    }

    Answer logInFrom(const QString &source, const QString &code, const QString &user, const QString &password)
    {
        return rawCall(source, request("POST", "/api/login",
                                       json({{u"code"_s, code}, {u"user"_s, user}, {u"password"_s, password}})));
    }

    void authorize(const QString &code)
    {
        QVERIFY(db().execSQL(u"UPDATE devices SET isAuthorized = true WHERE codeDevice = :code"_s, {code}));
        QCOMPARE(db().rowsAffected(), 1);
    }

    int devices(const QString &code)
    {
        return db().queryValue(u"SELECT COUNT(*) FROM devices WHERE codeDevice = :c"_s, {code}).toInt();
    }

    static QString phone(int n) { return u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0')); }

private slots:
    void init()
    {
        QVERIFY(m_station.open());
        startServer();
    }
    void cleanup() { m_station.close(); }

    // Connections that say nothing, more than Qt's queue held and for longer
    // than its handshake time-out: the ones past the address's limit are
    // closed at once, the others after the handshake time, and phones are
    // served all along and after, from that address too.
    void idleConnectionsNeverStopTheServer()
    {
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 60; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->bind(QHostAddress(u"127.0.0.2"_s));
            idle.back()->connectToHost(QHostAddress::LocalHost, m_station.server->port());
        }
        const auto stillOpen = [&idle] {
            return std::count_if(idle.cbegin(), idle.cend(), [](const auto &s) {
                return s->state() != QAbstractSocket::UnconnectedState;
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), qsizetype(PhoneListener::kMostPerAddress), 3000);

        const Answer meanwhile = registerFrom(u"127.0.0.1"_s, phone(1));
        QCOMPARE(meanwhile.status, 200);
        QVERIFY2(meanwhile.ms < 1000, qPrintable(QString::number(meanwhile.ms)));

        QTest::qWait(7000); // past the old server's five seconds
        QCOMPARE(stillOpen(), qsizetype(0));
        QCOMPARE(registerFrom(u"127.0.0.2"_s, phone(2)).status, 200);
        QCOMPARE(registerFrom(u"127.0.0.1"_s, phone(1)).status, 200);
    }

    // What a body may be is checked on its announcement: too long is
    // refused unread (the memory stays as it was), a length that lies is cut
    // after the request's time, a head too long or a chunked body refused.
    void bodiesBoundedBeforeReading()
    {
        const qint64 before = residentKiB();
        {
            // 200 MB announced, 32 MB of it sent as fast as the server takes it
            const std::unique_ptr<QSslSocket> socket = connectFrom(u"127.0.0.3"_s);
            socket->write("POST /api/devices/register HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Velarmo-Phone: 1\r\n"
                          "Content-Type: application/json\r\nContent-Length: 200000000\r\n\r\n");
            const QByteArray chunk(64 * 1024, 'x');
            QByteArray received;
            qint64 sent = 0;
            QElapsedTimer clock;
            clock.start();
            while (socket->state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
                if (socket->bytesToWrite() < 256 * 1024 && sent < 32 * 1024 * 1024) {
                    socket->write(chunk);
                    sent += chunk.size();
                }
                QTest::qWait(1);
                received += socket->readAll();
            }
            received += socket->readAll();
            QVERIFY2(received.startsWith("HTTP/1.1 413 "), received.left(40).constData());
        }
        const qint64 grown = residentKiB() - before;
        qInfo("memory after a refused body of 200 MB announced: %lld KiB more", static_cast<long long>(grown));
        QVERIFY2(grown < 4 * 1024, qPrintable(u"%1 KiB more"_s.arg(grown)));

        const Answer huge = rawCall(u"127.0.0.3"_s, "POST /api/login HTTP/1.1\r\nHost: x\r\nX-Velarmo-Phone: 1\r\n"
                                                    "Content-Type: application/json\r\nContent-Length: 4000000000\r\n\r\n");
        QCOMPARE(huge.status, 413);
        QVERIFY(huge.ms < 1500);
        QCOMPARE(huge.body.value(u"error"_s).toString(), u"Los datos enviados son demasiado grandes."_s);

        const Answer lying = rawCall(u"127.0.0.3"_s, "POST /api/login HTTP/1.1\r\nHost: x\r\nX-Velarmo-Phone: 1\r\n"
                                                     "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{}");
        QCOMPARE(lying.status, 408);
        const qint64 requestMs = std::chrono::milliseconds(PhoneConnection::kRequestTime).count();
        // the server's timers may fire up to 5 % early
        QVERIFY2(lying.ms >= requestMs * 9 / 10 && lying.ms < requestMs + 3000, qPrintable(QString::number(lying.ms)));

        // blank lines dripped before a request count against its time too
        {
            const std::unique_ptr<QSslSocket> socket = connectFrom(u"127.0.0.3"_s);
            QElapsedTimer clock;
            clock.start();
            QByteArray received;
            while (socket->state() == QAbstractSocket::ConnectedState && clock.elapsed() < requestMs + 3000) {
                socket->write("\r\n");
                QTest::qWait(500);
                received += socket->readAll();
            }
            QVERIFY2(received.startsWith("HTTP/1.1 408 "), received.left(40).constData());
            QVERIFY(clock.elapsed() < requestMs + 3000);
        }

        const QByteArray longHeader = "X-Filler: " + QByteArray(PhoneConnection::kLongestHead, 'a') + "\r\n";
        QCOMPARE(rawCall(u"127.0.0.3"_s, "GET / HTTP/1.1\r\nHost: x\r\n" + longHeader + "\r\n").status, 431);
        QCOMPARE(rawCall(u"127.0.0.3"_s, "POST /api/login HTTP/1.1\r\nHost: x\r\nX-Velarmo-Phone: 1\r\n"
                                         "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n")
                     .status,
                 501);
        QCOMPARE(rawCall(u"127.0.0.3"_s, "GET / HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
    }

    // A page of another site can make the phone's browser send a "simple"
    // request (a form's or fetch's no-cors POST: text/plain or a form's
    // type, no headers of its own); none of them registers a device.
    void crossOriginRegistrationRefused_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("fromPage");
        QTest::addColumn<int>("status");
        QTest::newRow("no-cors fetch, text/plain") << QByteArray("text/plain;charset=UTF-8") << false << 403;
        QTest::newRow("a form's post") << QByteArray("application/x-www-form-urlencoded") << false << 403;
        QTest::newRow("JSON without the page's header") << QByteArray("application/json") << false << 403;
        QTest::newRow("the page's header, not JSON") << QByteArray("text/plain") << true << 415;
        QTest::newRow("as the page sends it") << QByteArray("application/json") << true << 200;
    }
    void crossOriginRegistrationRefused()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, fromPage);
        QFETCH(int, status);
        const QByteArray body = json({{u"code"_s, phone(7)}, {u"mark"_s, u"evil"_s}, {u"model"_s, u"page"_s}});
        const Answer answer = rawCall(u"127.0.0.4"_s, request("POST", "/api/devices/register", body, contentType, fromPage));
        QCOMPARE(answer.status, status);
        QCOMPARE(devices(phone(7)), status == 200 ? 1 : 0);
        // and nobody answers the browser's question before a cross-site call
        const Answer preflight = rawCall(u"127.0.0.4"_s, "OPTIONS /api/devices/register HTTP/1.1\r\nHost: x\r\n"
                                                         "Origin: https://evil.example\r\nConnection: close\r\n\r\n");
        QCOMPARE(preflight.status, 403);
    }

    // One address registers a few new phones; registering again is free;
    // other addresses are not held up; registrations nobody authorized are
    // let go after their waiting time, and a full list makes room.
    void registrationsLimitedAndLetGo()
    {
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(registerFrom(u"127.0.0.5"_s, phone(i)).status, 200);
        const Answer refused = registerFrom(u"127.0.0.5"_s, phone(4));
        QCOMPARE(refused.status, 429);
        QCOMPARE(devices(phone(4)), 0);
        QCOMPARE(registerFrom(u"127.0.0.5"_s, phone(1)).status, 200); // a reload of a registered phone
        QCOMPARE(registerFrom(u"127.0.0.6"_s, phone(4)).status, 200);

        // waiting 1.5 s at most; an administrator's alias keeps one
        startServer(1500ms);
        QVERIFY(db().execSQL(u"UPDATE devices SET aliasDevice = 'Ana' WHERE codeDevice = :c"_s, {phone(2)}));
        QCOMPARE(registerFrom(u"127.0.0.7"_s, phone(5)).status, 200); // sees the four waiting
        QTest::qWait(1600);
        QCOMPARE(registerFrom(u"127.0.0.8"_s, phone(6)).status, 200);
        QCOMPARE(devices(phone(1)) + devices(phone(3)) + devices(phone(4)) + devices(phone(5)), 0);
        QCOMPARE(devices(phone(2)) + devices(phone(6)), 2);

        // twenty waiting: a new phone takes the place of the one waiting longest
        startServer();
        for (int i = 10; i < 28; ++i)
            QVERIFY(db().execSQL(u"INSERT INTO devices (codeDevice) VALUES (:code)"_s, {phone(i)}));
        QCOMPARE(registerFrom(u"127.0.0.9"_s, phone(30)).status, 200); // sees them, 20 waiting with the alias
        QCOMPARE(registerFrom(u"127.0.0.9"_s, phone(31)).status, 200);
        QCOMPARE(devices(phone(30)) + devices(phone(31)), 2);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM devices WHERE NOT isAuthorized"_s).toInt(), 20);
        QCOMPARE(devices(phone(2)), 1); // the administrator's is never the one let go
    }

    // Guesses from phones slow the guessing phone, the user's other phones
    // (not the one the user logged in on) and the guessing address, and
    // never the user's login on a station.
    void phoneGuessesLockNobodyOut()
    {
        const QString own = phone(1), thief = phone(2), second = phone(3);
        for (const QString &code : {own, thief, second}) {
            QCOMPARE(registerFrom(code == own ? u"127.0.0.10"_s : u"127.0.0.11"_s, code).status, 200);
            authorize(code);
        }
        QCOMPARE(logInFrom(u"127.0.0.10"_s, own, u"maria"_s, u"1234"_s).status, 200);
        // three free guesses, a fourth after its second: the next wait is two seconds
        for (const QString &guess : {u"0000"_s, u"1111"_s, u"2222"_s})
            QCOMPARE(logInFrom(u"127.0.0.11"_s, thief, u"maria"_s, guess).status, 401);
        QCOMPARE(logInFrom(u"127.0.0.11"_s, thief, u"maria"_s, u"3333"_s).status, 429);
        QTest::qWait(1100);
        QCOMPARE(logInFrom(u"127.0.0.11"_s, thief, u"maria"_s, u"3333"_s).status, 401);
        const Answer held = logInFrom(u"127.0.0.11"_s, thief, u"maria"_s, u"1234"_s);
        QCOMPARE(held.status, 429);
        QCOMPARE(held.body.value(u"retryAfter"_s).toInt(), 2);
        // the thief's other phone, same address, guessing another user: held by the address
        QCOMPARE(logInFrom(u"127.0.0.11"_s, second, u"jose"_s, u"5678"_s).status, 429);
        // maria's own phone and the station's keyboard are not
        QCOMPARE(logInFrom(u"127.0.0.10"_s, own, u"maria"_s, u"1234"_s).status, 200);
        const TUser maria =
            TUser::fromLoginRow(db().queryRow(u"SELECT id, username FROM users WHERE username = 'maria'"_s));
        TSession station;
        station.idPc = m_station.idPc;
        QCOMPARE(Login::logIn(db(), station, maria, u"1234"_s), Login::Outcome::LoggedIn);
        QCOMPARE(db().queryValue(u"SELECT COUNT(*) FROM login_failures"_s).toInt(), 0);
    }

    // Forward-secret suites only, as openssl sees them, from an end-entity
    // certificate.
    void tlsOffersForwardSecrecyOnly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("TLS 1.2, static RSA, CBC") << QStringList{u"-tls1_2"_s, u"-cipher"_s, u"AES128-SHA"_s} << false;
        QTest::newRow("TLS 1.2, static RSA, GCM") << QStringList{u"-tls1_2"_s, u"-cipher"_s, u"AES256-GCM-SHA384"_s}
                                                  << false;
        QTest::newRow("TLS 1.2, ECDHE, CBC-SHA1")
            << QStringList{u"-tls1_2"_s, u"-cipher"_s, u"ECDHE-RSA-AES128-SHA"_s} << false;
        QTest::newRow("TLS 1.2, ECDHE, CBC-SHA384")
            << QStringList{u"-tls1_2"_s, u"-cipher"_s, u"ECDHE-RSA-AES256-SHA384"_s} << false;
        QTest::newRow("TLS 1.2, DHE, GCM") << QStringList{u"-tls1_2"_s, u"-cipher"_s, u"DHE-RSA-AES128-GCM-SHA256"_s}
                                           << false;
        QTest::newRow("TLS 1.1") << QStringList{u"-tls1_1"_s, u"-cipher"_s, u"DEFAULT@SECLEVEL=0"_s} << false;
        QTest::newRow("TLS 1.2, ECDHE, AES-GCM")
            << QStringList{u"-tls1_2"_s, u"-cipher"_s, u"ECDHE-RSA-AES128-GCM-SHA256"_s} << true;
        QTest::newRow("TLS 1.2, ECDHE, ChaCha20")
            << QStringList{u"-tls1_2"_s, u"-cipher"_s, u"ECDHE-RSA-CHACHA20-POLY1305"_s} << true;
        QTest::newRow("TLS 1.3") << QStringList{u"-tls1_3"_s} << true;
    }
    void tlsOffersForwardSecrecyOnly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QProcess openssl;
        openssl.start(u"openssl"_s, QStringList{u"s_client"_s, u"-connect"_s,
                                                u"127.0.0.1:%1"_s.arg(m_station.server->port())} +
                                        arguments);
        openssl.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return openssl.state() == QProcess::NotRunning; }, 15000));
        const QString out = QString::fromLocal8Bit(openssl.readAllStandardOutput());
        const bool handshake = out.contains(u"Cipher is "_s) && !out.contains(u"Cipher is (NONE)"_s);
        QVERIFY2(handshake == accepted, qPrintable(out.right(600)));

        const QList<QSslCertificateExtension> extensions = m_station.server->certificate().extensions();
        const auto basic = std::find_if(extensions.cbegin(), extensions.cend(),
                                        [](const auto &e) { return e.name() == u"basicConstraints"_s; });
        QVERIFY(basic != extensions.cend());
        QCOMPARE(basic->value().toMap().value(u"ca"_s).toBool(), false);
    }
};

QTEST_MAIN(TestPhoneLimits)
#include "TestPhoneLimits.moc"
