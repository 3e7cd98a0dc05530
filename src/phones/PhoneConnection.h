#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>

class QSslSocket;

// One phone's connection to the phones' server, from the TLS handshake to
// its close: HTTP/1.1 read one request at a time, within limits checked
// before anything is read into memory, so that nobody on the restaurant's
// network can hold the server's memory or its connections:
//   - the request line and headers: at most kLongestHead bytes, kMostHeaders lines;
//   - the body: only with a Content-Length of at most kLongestBody (no
//     chunked bodies); a longer one is refused as it is announced, unread;
//   - time: the handshake within kHandshakeTime; a request, once its first
//     byte came, whole within kRequestTime (a Content-Length that lies is
//     cut there); kIdleTime between requests. Then the connection is closed.
// A refusal closes the connection after its answer.
class PhoneConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhoneConnection)

public:
    static constexpr qsizetype kLongestHead = 8 * 1024;
    static constexpr int kMostHeaders = 40;
    // every call of the phones fits in a few hundred bytes
    static constexpr qsizetype kLongestBody = 8 * 1024;
    static constexpr std::chrono::milliseconds kHandshakeTime = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds kRequestTime = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds kIdleTime = std::chrono::seconds(10);

    struct Request
    {
        QByteArray method;
        QString path; // decoded
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QHostAddress peer;
    };
    struct Reply
    {
        int status = 200;
        QByteArray mimeType;
        QByteArray body;
        QByteArray cacheControl = "no-store";
        QList<std::pair<QByteArray, QByteArray>> headers; // more headers (ETag, Retry-After)
    };

    // socket: connected, not yet encrypted; the connection owns it and
    // starts the handshake.
    PhoneConnection(QSslSocket *socket, QObject *parent = nullptr);
    ~PhoneConnection() override;

    QHostAddress peer() const { return m_peer; }
    // The answer to the request last emitted; the next is read after it.
    void answer(const Reply &reply);

    // The refusal with {"error": message} in JSON.
    static Reply refusal(int status, const QString &message);

signals:
    void requested(const PhoneConnection::Request &request);
    // The connection is over; it deletes itself after.
    void closed();

private:
    enum class State { Handshake, Head, Body, Handling, Closing };

    void readMore();
    bool parseHead(qsizetype headEnd);
    void refuse(int status, const QString &message);
    void timedOut();
    void close();
    void write(const Reply &reply, bool closeAfter);

    QSslSocket *m_socket;
    QHostAddress m_peer;
    State m_state = State::Handshake;
    QTimer m_timer;
    QByteArray m_buffer;
    Request m_request;
    qsizetype m_bodyLength = 0;
    bool m_keepAlive = true;
    bool m_requestBegun = false;
    bool m_lingered = false;
    bool m_closed = false;
};
