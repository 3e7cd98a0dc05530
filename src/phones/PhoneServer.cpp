/*
 * Runs the phones' HTTPS server on a network thread of its own, with workers for the API calls.
 * start() gets the certificate, starts the workers and then opens the listener; serve() hands
 * /api/ paths to the workers and answers the page's files itself; stop() takes it all down, the
 * listener first. Sessions belong to the object and not to a run, so they outlast a stop() and
 * start(). The logo may be set while workers read it, hence its mutex.
 */
#include "phones/PhoneServer.h"

#include "data/Database.h"
#include "data/RowValues.h"
#include "phones/PhoneApi.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneSessions.h"

#include "phones/PhoneListener.h"
#include "phones/PhoneWorkers.h"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QSslCipher>
#include <QSslConfiguration>

using namespace Qt::StringLiterals;

// Stands outside the namespaces because Q_INIT_RESOURCE declares its function where it is used,
// and inside one the name would not be found when linking.
static void initPhonesResources()
{
    // the page is compiled into a static library: its resources need a call
    Q_INIT_RESOURCE(phones);
}

namespace {

const auto kConfiguredSql = u"SELECT FIRST(1) isPhoneServerOn, phoneServerPort, phoneServerAddress FROM config"_s;

struct StaticFile
{
    QString path;
    QByteArray resource;
    QByteArray mimeType;
};

// Everything the phone's page is made of; any other address outside /api is not found.
const StaticFile kStaticFiles[] = {
    {u"/"_s, ":/phones/index.html", "text/html; charset=utf-8"},
    {u"/app.js"_s, ":/phones/app.js", "text/javascript; charset=utf-8"},
    {u"/app.css"_s, ":/phones/app.css", "text/css; charset=utf-8"},
};

// Empty when the header is missing or of another scheme; "Bearer  abc " gives abc.
QByteArray bearerToken(const PhoneConnection::Request &request)
{
    const QByteArray value = request.headers.value("authorization");
    const QByteArray prefix = "Bearer ";
    return value.startsWith(prefix) ? value.mid(prefix.size()).trimmed() : QByteArray();
}

// A mimeType in the API's reply means raw bytes, none means JSON. A phone may keep a picture for
// an hour, so a changed one can show late.
PhoneConnection::Reply jsonReply(const PhoneApi::Reply &reply)
{
    PhoneConnection::Reply http;
    http.status = reply.status;
    if (!reply.mimeType.isEmpty()) {
        // an article's picture: the same for every waiter for a while
        http.mimeType = reply.mimeType;
        http.body = reply.bytes;
        http.cacheControl = "private, max-age=3600";
        return http;
    }
    http.mimeType = "application/json; charset=utf-8";
    http.body = QJsonDocument(reply.body).toJson(QJsonDocument::Compact);
    if (reply.status == 429 && reply.body.contains(u"retryAfter"_s))
        http.headers.append({"Retry-After", QByteArray::number(reply.body.value(u"retryAfter"_s).toInt())});
    return http;
}

} // namespace

// Runs on the network thread, where the requested signal is connected. The callback holds a
// QPointer because the connection can be deleted while a worker is still busy, and a plain pointer
// would then dangle.
void PhoneServer::serve(PhoneConnection *connection, const PhoneConnection::Request &request)
{
    const QString &path = request.path;
    if (path.startsWith(u"/api/"_s)) {
        const PhoneApi::Request call{request.method,
                                     path,
                                     request.query,
                                     request.body,
                                     bearerToken(request),
                                     request.headers.value("content-type"),
                                     request.headers.value(PhoneApi::kPageHeader),
                                     request.peer};
        m_workers->handle(call, m_networkContext,
                          [connection = QPointer<PhoneConnection>(connection)](const PhoneApi::Reply &reply) {
                              // the phone may have gone meanwhile
                              if (connection)
                                  connection->answer(jsonReply(reply));
                          });
        return;
    }
    if (request.method == "GET") {
        for (const StaticFile &file : kStaticFiles) {
            if (file.path != path)
                continue;
            QFile resource(QString::fromLatin1(file.resource));
            if (resource.open(QIODevice::ReadOnly)) {
                PhoneConnection::Reply reply;
                reply.mimeType = file.mimeType;
                reply.body = resource.readAll();
                connection->answer(reply);
                return;
            }
        }
    }
    connection->answer(jsonReply(PhoneApi::notFound()));
}

// Nothing comes back alike for a failed query, no row, a server switched off and an unusable
// address or port; the caller cannot tell which.
std::optional<PhoneServer::Options> PhoneServer::configured(Database &db, const QString &certificateFolder)
{
    const TArrayOfVariant row = db.queryRow(kConfiguredSql);
    if (!db.lastSucceeded() || row.isEmpty() || !RowValues::toBool(row, 0))
        return std::nullopt;
    const QHostAddress address(RowValues::toText(row, 2).trimmed());
    const qint64 port = RowValues::toInt(row, 1);
    // no address chosen, or one meaning every network: not listening is the safe answer
    if (address.isNull() || address == QHostAddress(QHostAddress::AnyIPv4) ||
        address == QHostAddress(QHostAddress::AnyIPv6) || port < 1 || port > 65535)
        return std::nullopt;
    Options options;
    options.address = address;
    options.port = quint16(port);
    options.certificateFolder = certificateFolder;
    return options;
}

// m_sessions is built from m_options, not from the moved-from options, so m_options has to be
// declared first in the class.
PhoneServer::PhoneServer(Database &db, quint16 idStation, PrintingFacility &printing, Options options, QObject *parent)
    : QObject(parent), m_db(db), m_idStation(idStation), m_printing(printing), m_options(std::move(options)),
      m_sessions(std::make_unique<PhoneSessions>(m_options.sessionIdleExpiry, m_options.sessionLifetime,
                                                 m_options.waitingTime))
{
    initPhonesResources();
}

// Stops here, while the sessions and the logo the workers use still exist.
PhoneServer::~PhoneServer()
{
    stop();
}

void PhoneServer::setLogo(const QImage &logo)
{
    const QMutexLocker lock(&m_logoMutex);
    m_logo = logo;
}

QImage PhoneServer::logo() const
{
    const QMutexLocker lock(&m_logoMutex);
    return m_logo;
}

QSslConfiguration PhoneServer::tlsConfiguration(const PhoneCertificate::Pair &pair)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(pair.certificate);
    tls.setPrivateKey(pair.key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // forward secret and authenticated only: TLS 1.3's suites, and TLS 1.2's
    // with an ephemeral elliptic-curve key and AES-GCM or ChaCha20 (no RSA
    // key exchange, no CBC)
    QList<QSslCipher> ciphers;
    // ECDHE-RSA-AES128-GCM-SHA256 stays, ECDHE-RSA-AES128-SHA256 and AES128-GCM-SHA256 go. The TLS
    // 1.2 suites kept need an RSA key in the certificate; with another kind, a phone limited to
    // TLS 1.2 would find no common suite.
    for (const QSslCipher &cipher : QSslConfiguration::supportedCiphers()) {
        const QString name = cipher.name();
        const bool tls13 = name.startsWith(u"TLS_"_s);
        const bool fit = name.startsWith(u"ECDHE-RSA-"_s) && (name.contains(u"-GCM-"_s) || name.contains(u"CHACHA20"_s));
        if (tls13 || fit)
            ciphers.append(cipher);
    }
    tls.setCiphers(ciphers);
    return tls;
}

// Can be called again, as it stops a running server first. Every failure goes through fail(),
// which undoes what was started. Not to be called on the network thread: the blocking call below
// would wait for itself.
bool PhoneServer::start(QString *error)
{
    stop();
    const auto fail = [this, error](const QString &reason) {
        stop();
        if (error)
            *error = reason;
        return false;
    };
    QString reason;
    const std::optional<PhoneCertificate::Pair> pair =
        PhoneCertificate::ensure(m_options.certificateFolder, m_options.address, &reason);
    if (!pair)
        return fail(reason);
    m_certificate = pair->certificate;

    // The setup holds bare pointers and a lambda on this, so the workers must end before the
    // sessions, the log and the printing facility do. They start before the listener, so no
    // request arrives without them.
    m_workers = std::make_unique<PhoneWorkers>(
        PhoneWorkers::Setup{m_db.settings(), m_db.credentials(), &m_db.log(), m_sessions.get(), m_idStation,
                            &m_printing, [this] { return logo(); }},
        m_options.workers);
    if (!m_workers->start(&reason))
        return fail(u"Sin conexión a la base de datos: "_s + reason);

    m_network = std::make_unique<QThread>();
    m_network->setObjectName(u"phones-network"_s);
    // No parent, since moveToThread() refuses an object that has one; stop() deletes it by hand.
    m_networkContext = new QObject;
    m_networkContext->moveToThread(m_network.get());
    m_network->start();
    const QSslConfiguration tls = tlsConfiguration(*pair);
    // The listener and its sockets must be made on the thread that serves them, where its parent
    // lives. Blocking keeps tls, captured by reference, alive for the lambda and lets m_port be
    // read right after.
    QMetaObject::invokeMethod(
        m_networkContext,
        [this, &tls] {
            m_listener = new PhoneListener(tls, m_networkContext);
            connect(m_listener, &PhoneListener::newPhoneConnection, m_networkContext,
                    [this](PhoneConnection *connection) {
                        connect(connection, &PhoneConnection::requested, m_networkContext,
                                [this, connection](const PhoneConnection::Request &request) {
                                    serve(connection, request);
                                });
                    });
            if (m_listener->listen(m_options.address, m_options.port))
                m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (m_port == 0)
        return fail(u"No se pudo escuchar en %1, puerto %2."_s.arg(m_options.address.toString()).arg(m_options.port));
    return true;
}

void PhoneServer::stop()
{
    if (m_network) {
        // the connections end on their own thread, then the thread
        QMetaObject::invokeMethod(
            m_networkContext,
            [this] {
                delete m_listener;
                m_listener = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_network->quit();
        m_network->wait();
    }
    // the calls in hand finish first; their replies find nobody
    m_workers.reset();
    // Deleted after the workers are gone, as it was given to them as the context for their
    // replies, and after its thread has ended, when another thread may delete it.
    delete m_networkContext;
    m_networkContext = nullptr;
    m_network.reset();
    m_port = 0;
}

// The port is non-zero from a successful listen() until stop(), so it serves as the running flag.
bool PhoneServer::isListening() const
{
    return m_port != 0;
}

quint16 PhoneServer::port() const
{
    return m_port;
}

const QList<SqlStatement> &PhoneServer::statements()
{
    static const QList<SqlStatement> list = {
        {"the phones' server settings", kConfiguredSql},
    };
    return list;
}
