#pragma once

#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

class PhoneConnection;

// The phones' server's listening socket, owned here rather than by Qt's
// HTTP server: Qt 6.4's TLS server counts the connections still in their
// handshake against its queue of pending connections (30) and stops
// accepting when it is full, and a handshake that times out never starts it
// again, so 30 connections that say nothing stopped the phones for good.
// Here every connection is taken from the system's queue at once and either
// kept or closed on the spot, so the queue never fills:
//   - at most kMostPerAddress connections from one address, kMostInAll in
//     all (the handshakes included);
//   - each connection (PhoneConnection) closes itself when idle or slow.
// Each kept connection is handed out with newPhoneConnection.
class PhoneListener final : public QTcpServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PhoneListener)

public:
    static constexpr int kMostPerAddress = 8;
    static constexpr int kMostInAll = 128;

    explicit PhoneListener(QSslConfiguration tls, QObject *parent = nullptr);
    ~PhoneListener() override;

    int connectionCount() const { return m_count; }

signals:
    void newPhoneConnection(PhoneConnection *connection);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslConfiguration m_tls;
    QHash<QHostAddress, int> m_perAddress;
    int m_count = 0;
};
