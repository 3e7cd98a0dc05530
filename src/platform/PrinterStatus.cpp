/*
 * Finds printers' network addresses and asks several printers for their state against one shared
 * deadline. ask() starts a Lookup for each address given, begins the connections, sends the
 * request to the printers that connect, and last collects the answers for EscPos::parseStatus(). A
 * printer that drops out at one of these steps keeps the Unknown its slot began with. Index i
 * means the same printer in lookups, sockets and states, so empty slots are kept rather than
 * removed.
 */
#include "platform/PrinterStatus.h"

#include "platform/EscPos.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace PrinterStatus {

namespace {

constexpr int kReplyBytes = 3; // one per request of EscPos::statusRequest()

// A printer's name looked up on a thread of its own: a resolver that hangs
// keeps that thread, never the waiter.
class Lookup
{
public:
    explicit Lookup(const QString &host)
    {
        QHostAddress literal;
        // A numeric address needs no name service; it is stored without the lock because no other
        // thread shares the state yet.
        if (literal.setAddress(host)) {
            m_state->address = literal;
            m_state->done = true;
            return;
        }
        // The thread holds its own reference to the state. It may finish after ask() has returned
        // and the Lookup is gone, and still writes to live memory.
        std::thread([state = m_state, host] {
            const QList<QHostAddress> found = QHostInfo::fromName(host).addresses();
            const std::lock_guard lock(state->mutex);
            // value(0) gives a null address when the lookup found nothing, so failure also ends
            // the wait.
            state->address = found.value(0);
            state->done = true;
            state->changed.notify_all();
        }).detach();
    }

    // Null when it did not end before the deadline or found nothing.
    QHostAddress address(const QDeadlineTimer &deadline) const
    {
        std::unique_lock lock(m_state->mutex);
        // The predicate covers a lookup that finished before the wait began, as well as wake-ups
        // without a result.
        m_state->changed.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
                                    [this] { return m_state->done; });
        return m_state->done ? m_state->address : QHostAddress();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        QHostAddress address;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

int remaining(const QDeadlineTimer &deadline)
{
    // Qt's socket waits take a negative time as no limit, so the result is kept at 0 or above.
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

std::optional<Address> networkAddress(const QString &deviceUri)
{
    const QUrl url(deviceUri);
    if (!url.isValid() || url.scheme() != u"socket"_s || url.host().isEmpty())
        return std::nullopt;
    const int port = url.port(9100);
    if (port <= 0 || port > 65535)
        return std::nullopt;
    return Address{url.host(), quint16(port)};
}

QList<PrinterState> ask(const QList<std::optional<Address>> &printers, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    QList<PrinterState> states(printers.size(), PrinterState::Unknown);
    std::vector<std::optional<Lookup>> lookups;
    // The lookups of names run side by side from here, so the waits below overlap instead of
    // adding up.
    for (const std::optional<Address> &printer : printers)
        lookups.emplace_back(printer ? std::optional<Lookup>(std::in_place, printer->host) : std::nullopt);

    // every connection under way before any is waited for
    std::vector<std::unique_ptr<QTcpSocket>> sockets(lookups.size());
    for (size_t i = 0; i < lookups.size(); ++i) {
        if (!lookups[i])
            continue;
        const QHostAddress address = lookups[i]->address(deadline);
        if (address.isNull())
            continue;
        sockets[i] = std::make_unique<QTcpSocket>();
        // Returns at once; the connection is completed in waitForConnected() below.
        sockets[i]->connectToHost(address, printers.at(qsizetype(i))->port);
    }
    const QByteArray request = EscPos::statusRequest();
    for (const std::unique_ptr<QTcpSocket> &socket : sockets)
        if (socket && socket->waitForConnected(remaining(deadline))) {
            socket->write(request);
            socket->waitForBytesWritten(remaining(deadline));
        }
    for (size_t i = 0; i < sockets.size(); ++i) {
        QTcpSocket *socket = sockets[i].get();
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // what came while another printer was waited for is read at once,
        // after the deadline too
        QByteArray answers = socket->readAll();
        // TCP may deliver the three answers in pieces. The loop ends with all of them, at the
        // deadline or when the connection fails, and parseStatus() works with what came.
        while (answers.size() < kReplyBytes && socket->waitForReadyRead(remaining(deadline)))
            answers += socket->readAll();
        states[qsizetype(i)] = EscPos::parseStatus(answers);
        // Drops the connection at once, with no wait for an orderly close that could outlast the
        // deadline.
        socket->abort();
    }
    return states;
}

} // namespace PrinterStatus
