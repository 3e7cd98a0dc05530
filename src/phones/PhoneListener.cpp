/*
 * Takes each incoming connection, counts it per address and in all, and either closes it at once
 * or wraps it in a PhoneConnection whose closed signal gives its place back.
 */
#include "phones/PhoneListener.h"

#include "phones/PhoneConnection.h"

#include <QSslSocket>

PhoneListener::PhoneListener(QSslConfiguration tls, QObject *parent) : QTcpServer(parent), m_tls(std::move(tls)) {}

PhoneListener::~PhoneListener() = default;

void PhoneListener::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    int &fromPeer = m_perAddress[peer];
    if (m_count >= kMostInAll || fromPeer >= kMostPerAddress) {
        // Looking the address up added a zero entry; without this, refused addresses would pile up
        // in the hash.
        if (fromPeer == 0)
            m_perAddress.remove(peer);
        // refused before a byte is read: the connection costs nothing more
        socket->abort();
        delete socket;
        return;
    }
    ++fromPeer;
    ++m_count;
    socket->setSslConfiguration(m_tls);
    auto *connection = new PhoneConnection(socket, this);
    // peer is captured by value, because this runs long after incomingConnection() has returned.
    connect(connection, &PhoneConnection::closed, this, [this, peer] {
        --m_count;
        const auto it = m_perAddress.find(peer);
        if (it != m_perAddress.end() && --*it <= 0)
            m_perAddress.erase(it);
    });
    emit newPhoneConnection(connection);
}
