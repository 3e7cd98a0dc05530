#include "phones/PhoneServer.h"

#include "data/Database.h"
#include "data/RowValues.h"
#include "phones/PhoneApi.h"
#include "phones/PhoneCertificate.h"
#include "phones/PhoneSessions.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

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

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    default:
        return "OTHER";
    }
}

QByteArray bearerToken(const QHttpServerRequest &request)
{
    const QByteArray value = request.value("Authorization").trimmed();
    const QByteArray prefix = "Bearer ";
    return value.startsWith(prefix) ? value.mid(prefix.size()).trimmed() : QByteArray();
}

void respond(QHttpServerResponder &responder, int status, const QByteArray &mimeType, const QByteArray &body,
             const QByteArray &cacheControl = "no-store")
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
    responder.writeHeader("Content-Type", mimeType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    // the page and its answers come from here only, are never framed and, but for pictures, never cached
    responder.writeHeader("Cache-Control", cacheControl);
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
                          "frame-ancestors 'none'");
    responder.writeBody(body);
}

} // namespace

class PhoneServer::Http final : public QAbstractHttpServer
{
public:
    explicit Http(PhoneApi &api) : m_api(api) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        const QString path = request.url().path();
        if (path.startsWith(u"/api/"_s)) {
            const PhoneApi::Request call{methodName(request.method()), path, request.query(), request.body(),
                                         bearerToken(request)};
            const PhoneApi::Reply reply = m_api.handle(call);
            if (!reply.mimeType.isEmpty()) {
                // an article's picture: the same for every waiter for a while
                respond(responder, reply.status, reply.mimeType, reply.bytes, "private, max-age=300");
                return true;
            }
            respond(responder, reply.status, "application/json; charset=utf-8",
                    QJsonDocument(reply.body).toJson(QJsonDocument::Compact));
            return true;
        }
        if (request.method() == QHttpServerRequest::Method::Get) {
            for (const StaticFile &file : kStaticFiles) {
                if (file.path != path)
                    continue;
                QFile resource(QString::fromLatin1(file.resource));
                if (resource.open(QIODevice::ReadOnly)) {
                    respond(responder, 200, file.mimeType, resource.readAll());
                    return true;
                }
            }
        }
        notFound(responder);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        notFound(responder);
    }

private:
    static void notFound(QHttpServerResponder &responder)
    {
        const PhoneApi::Reply reply = PhoneApi::notFound();
        respond(responder, reply.status, "application/json; charset=utf-8",
                QJsonDocument(reply.body).toJson(QJsonDocument::Compact));
    }

    PhoneApi &m_api;
};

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

PhoneServer::PhoneServer(Database &db, quint16 idStation, PrintingFacility &printing, Options options, QObject *parent)
    : QObject(parent), m_db(db), m_options(std::move(options)),
      m_sessions(std::make_unique<PhoneSessions>(m_options.sessionIdleExpiry)),
      m_api(std::make_unique<PhoneApi>(db, *m_sessions, idStation, printing))
{
    initPhonesResources();
}

PhoneServer::~PhoneServer() = default;

void PhoneServer::setLogo(std::function<QImage()> logo)
{
    m_api->setLogo(std::move(logo));
}

bool PhoneServer::start(QString *error)
{
    m_http.reset();
    m_port = 0;
    QString reason;
    const std::optional<PhoneCertificate::Pair> pair =
        PhoneCertificate::ensure(m_options.certificateFolder, m_options.address, &reason);
    if (!pair) {
        if (error)
            *error = reason;
        return false;
    }
    m_certificate = pair->certificate;
    m_http = std::make_unique<Http>(*m_api);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(pair->certificate);
    tls.setPrivateKey(pair->key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_http->sslSetup(tls);
    m_port = m_http->listen(m_options.address, m_options.port);
    if (m_port == 0) {
        m_http.reset();
        if (error)
            *error = u"No se pudo escuchar en %1, puerto %2."_s.arg(m_options.address.toString()).arg(m_options.port);
        return false;
    }
    return true;
}

bool PhoneServer::isListening() const
{
    return m_http && m_port != 0;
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
