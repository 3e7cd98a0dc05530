#include "phones/PhoneConnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// After a refusal, what the phone still sends is read and dropped for this
// long (closing at once would reset the connection before the phone reads
// the answer), then the connection is cut.
constexpr std::chrono::milliseconds kLingerTime = std::chrono::seconds(1);
// What is read at a time, here and while lingering.
constexpr qint64 kReadChunk = 16 * 1024;

QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases = {
        {200, "OK"},
        {201, "Created"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
    };
    return phrases.value(status, status < 400 ? "OK" : "Error");
}

} // namespace

PhoneConnection::PhoneConnection(QSslSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket), m_peer(socket->peerAddress())
{
    m_socket->setParent(this);
    // what is not read stays in the network's buffers, not in ours
    m_socket->setReadBufferSize(kReadChunk);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PhoneConnection::timedOut);
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        m_state = State::Head;
        m_timer.start(kIdleTime);
        readMore();
    });
    connect(m_socket, &QSslSocket::readyRead, this, &PhoneConnection::readMore);
    connect(m_socket, &QSslSocket::disconnected, this, &PhoneConnection::close);
    connect(m_socket, &QSslSocket::errorOccurred, this, &PhoneConnection::close);
    // a phone that does not trust the certificate yet ends its handshake with an alert
    connect(m_socket, &QSslSocket::sslErrors, this, [this] { close(); });
    m_timer.start(kHandshakeTime);
    m_socket->startServerEncryption();
}

PhoneConnection::~PhoneConnection() = default;

PhoneConnection::Reply PhoneConnection::refusal(int status, const QString &message)
{
    Reply reply;
    reply.status = status;
    reply.mimeType = "application/json; charset=utf-8";
    reply.body = QJsonDocument(QJsonObject{{u"error"_s, message}}).toJson(QJsonDocument::Compact);
    return reply;
}

void PhoneConnection::readMore()
{
    if (m_state == State::Closing) {
        // dropped, never kept
        while (m_socket->bytesAvailable() > 0)
            m_socket->skip(kReadChunk);
        return;
    }
    if (m_state == State::Handshake || m_state == State::Handling)
        return;
    if (m_state == State::Head) {
        if (m_buffer.isEmpty() && m_socket->bytesAvailable() <= 0)
            return;
        if (!m_requestBegun) {
            // a request began (blank lines before it included): it has this long to arrive whole
            m_requestBegun = true;
            m_timer.start(kRequestTime);
        }
        // one byte past the limit tells a head too long from one that fits
        const qsizetype room = kLongestHead + 1 - m_buffer.size();
        if (room > 0)
            m_buffer += m_socket->read(room);
        while (m_buffer.startsWith("\r\n")) // blank lines between requests are allowed
            m_buffer.remove(0, 2);
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0 || headEnd + 4 > kLongestHead) {
            if (m_buffer.size() > kLongestHead || headEnd >= 0)
                refuse(431, u"La petición es demasiado grande."_s);
            return;
        }
        if (!parseHead(headEnd))
            return;
        m_buffer.remove(0, headEnd + 4);
        m_state = State::Body;
    }
    const qsizetype missing = m_bodyLength - m_buffer.size();
    if (missing > 0)
        m_buffer += m_socket->read(missing);
    if (m_buffer.size() < m_bodyLength)
        return;
    m_request.body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    m_state = State::Handling;
    m_timer.stop(); // the server's own time does not count against the phone
    emit requested(m_request);
}

bool PhoneConnection::parseHead(qsizetype headEnd)
{
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    if (lines.size() > kMostHeaders + 1) {
        refuse(431, u"La petición es demasiado grande."_s);
        return false;
    }
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.") || !requestLine.at(1).startsWith('/')) {
        refuse(400, u"Petición no válida."_s);
        return false;
    }
    m_request = Request{};
    m_request.peer = m_peer;
    m_request.method = requestLine.at(0);
    const QUrl url(QString::fromLatin1(requestLine.at(1)), QUrl::StrictMode);
    if (!url.isValid()) {
        refuse(400, u"Petición no válida."_s);
        return false;
    }
    m_request.path = url.path(QUrl::FullyDecoded);
    m_request.query = QUrlQuery(url);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            refuse(400, u"Petición no válida."_s);
            return false;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // a header twice (two lengths, say) is refused rather than guessed at
        if (m_request.headers.contains(name)) {
            refuse(400, u"Petición no válida."_s);
            return false;
        }
        m_request.headers.insert(name, value);
    }
    m_keepAlive = requestLine.at(2) == "HTTP/1.1" && m_request.headers.value("connection").toLower() != "close";
    if (m_request.headers.contains("transfer-encoding")) {
        refuse(501, u"La petición debe decir su longitud."_s);
        return false;
    }
    m_bodyLength = 0;
    if (m_request.headers.contains("content-length")) {
        const QByteArray length = m_request.headers.value("content-length");
        bool ok = false;
        const qulonglong announced = length.toULongLong(&ok);
        const bool digits = !length.isEmpty() && std::all_of(length.cbegin(), length.cend(), [](char c) {
            return c >= '0' && c <= '9';
        });
        if (!ok || !digits) {
            refuse(400, u"Petición no válida."_s);
            return false;
        }
        if (announced > qulonglong(kLongestBody)) {
            refuse(413, u"Los datos enviados son demasiado grandes."_s);
            return false;
        }
        m_bodyLength = qsizetype(announced);
    }
    return true;
}

void PhoneConnection::answer(const Reply &reply)
{
    if (m_state != State::Handling)
        return;
    write(reply, !m_keepAlive);
    if (!m_keepAlive) {
        // the request was read whole: the connection ends once the answer is out
        m_state = State::Closing;
        m_lingered = true;
        m_socket->disconnectFromHost();
        m_timer.start(kLingerTime);
        return;
    }
    m_state = State::Head;
    m_requestBegun = false;
    m_timer.start(kIdleTime);
    // what came meanwhile (a next request sent ahead) is read now
    QMetaObject::invokeMethod(this, &PhoneConnection::readMore, Qt::QueuedConnection);
}

void PhoneConnection::refuse(int status, const QString &message)
{
    write(refusal(status, message), true);
    // the rest of the request may still be coming: it is dropped for a while
    // before the connection ends
    m_state = State::Closing;
    m_buffer.clear();
    m_timer.start(kLingerTime);
    readMore();
}

void PhoneConnection::write(const Reply &reply, bool closeAfter)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    const auto header = [&head](const QByteArray &name, const QByteArray &value) {
        head += name + ": " + value + "\r\n";
    };
    if (!reply.mimeType.isEmpty())
        header("Content-Type", reply.mimeType);
    header("Content-Length", QByteArray::number(reply.body.size()));
    // the page and its answers come from here only and are never framed
    header("Cache-Control", reply.cacheControl);
    header("X-Content-Type-Options", "nosniff");
    header("X-Frame-Options", "DENY");
    header("Referrer-Policy", "no-referrer");
    header("Content-Security-Policy", "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
                                      "frame-ancestors 'none'; form-action 'self'");
    header("Strict-Transport-Security", "max-age=31536000");
    for (const auto &[name, value] : reply.headers)
        header(name, value);
    if (closeAfter)
        header("Connection", "close");
    head += "\r\n";
    m_socket->write(head);
    m_socket->write(reply.body);
}

void PhoneConnection::timedOut()
{
    switch (m_state) {
    case State::Head:
        if (m_requestBegun) {
            refuse(408, u"La petición tardó demasiado."_s);
            return;
        }
        close(); // idle
        return;
    case State::Body:
        refuse(408, u"La petición tardó demasiado."_s);
        return;
    case State::Handling:
        return;
    case State::Closing:
        if (!m_lingered) {
            // the answer had its time to go: now the connection ends, gracefully first
            m_lingered = true;
            m_socket->disconnectFromHost();
            m_timer.start(kLingerTime);
            return;
        }
        close();
        return;
    case State::Handshake:
        close();
        return;
    }
}

void PhoneConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_timer.stop();
    m_socket->disconnect(this);
    m_socket->abort();
    m_state = State::Closing;
    emit closed();
    deleteLater();
}
