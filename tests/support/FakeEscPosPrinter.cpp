/*
 * Plays a receipt printer on a loopback socket. The thread in State::run() polls the listener, the
 * open connections and an eventfd, and hands what a connection sent to read(), which takes whole
 * ESC/POS commands off its front. Raster rows gather in the Connection until a cut makes them a
 * ticket, so two connections do not mix their tickets; pulses, status requests and garbage go
 * straight into State. The test reads these results through methods that take the same mutex as
 * read(). The destructor wakes and joins the thread before it closes the listener and the eventfd.
 */
#include "FakeEscPosPrinter.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr uchar ESC = 0x1b;
constexpr uchar GS = 0x1d;
constexpr uchar DLE = 0x10;
constexpr uchar EOT = 0x04;

// One connection: what arrived and is not read yet, and the ticket being printed.
struct Connection
{
    int fd = -1;
    QByteArray pending;
    // Bytes in a raster row, from the latest raster command; 0 until the ticket has its first
    // raster, and again after a cut.
    int widthBytes = 0;
    QList<QByteArray> rows;
};

} // namespace

struct FakeEscPosPrinter::State
{
    // Guards the members from answer to garbage, which the printer's thread and the test both use.
    // The listener, wake and port are set before the thread starts and need no lock.
    mutable std::mutex mutex;
    Answer answer = Answer::Ready;
    QList<QImage> tickets;
    QList<Pulse> pulses;
    int statusRequests = 0;
    QByteArray garbage;

    int listener = -1;
    // An eventfd that becomes readable when the destructor writes to it, which ends run().
    int wake = -1;
    quint16 port = 0;
    std::thread thread;

    void run();
    // Reads the complete commands at the front of what arrived; false once
    // the connection is to be closed.
    void read(Connection &c);
    void cut(Connection &c);
    QByteArray statusAnswer(uchar n) const;
};

// The caller holds the mutex, since answer is read here. The byte depends on n, the kind of status
// asked for: without paper, n = 1 gives 0x12 | 0x08 = 0x1a, n = 4 gives 0x12 | 0x60 = 0x72, and n
// = 3 stays at 0x12.
QByteArray FakeEscPosPrinter::State::statusAnswer(uchar n) const
{
    // fixed bits: 1 and 4 set, 0 and 7 clear
    uchar byte = 0x12;
    switch (answer) {
    case Answer::Ready:
        break;
    case Answer::NoPaper:
        byte |= n == 1 ? 0x08 : n == 2 ? 0x20 : n == 4 ? 0x60 : 0;
        break;
    case Answer::CoverOpen:
        byte |= n == 1 ? 0x08 : n == 2 ? 0x04 : 0;
        break;
    case Answer::Silent:
        // Empty means that nothing is sent, so the asker runs into its own timeout.
        return {};
    }
    return QByteArray(1, char(byte));
}

// Called from read() with the mutex held. Resetting the rows and the width afterwards lets the
// next ticket have a width of its own.
void FakeEscPosPrinter::State::cut(Connection &c)
{
    // Eight dots to a byte: rows of 72 bytes make an image 576 dots wide.
    QImage ticket(c.widthBytes * 8, int(c.rows.size()), QImage::Format_Mono);
    // A set bit in the raster is a printed dot, so index 1 has to be black. The rows are copied
    // one by one because QImage pads its scan lines to 32 bits.
    ticket.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < ticket.height(); ++y)
        std::memcpy(ticket.scanLine(y), c.rows.at(y).constData(), size_t(c.widthBytes));
    tickets.append(ticket);
    c.rows.clear();
    c.widthBytes = 0;
}

// Each pass measures the command at the front: a positive length is consumed, 0 means wait for
// more bytes, and -1 means unknown. A command must have no effect until it is complete, because an
// incomplete one is parsed again from its first byte when more arrives.
void FakeEscPosPrinter::State::read(Connection &c)
{
    const std::lock_guard lock(mutex);
    QByteArray &b = c.pending;
    const auto at = [&b](qsizetype i) { return uchar(b.at(i)); };
    qsizetype used = 0;
    for (;;) {
        const qsizetype left = b.size() - used;
        if (left <= 0)
            break;
        const uchar first = at(used);
        qsizetype length = 0; // of the whole command; 0 while incomplete
        if (first == ESC && left >= 2) {
            const uchar what = at(used + 1);
            if (what == '@')
                length = 2;
            else if (what == 'd' && left >= 3)
                length = 3; // a feed prints nothing
            else if (what == 'p' && left >= 5) {
                length = 5;
                const uchar m = at(used + 2);
                // The times arrive in steps of 2 ms: a byte of 25 is recorded as 50 ms.
                pulses.append({m == 0 || m == '0' ? 2 : 5, at(used + 3) * 2, at(used + 4) * 2});
            } else if (what != 'd' && what != 'p') {
                length = -1;
            }
        } else if (first == GS && left >= 2) {
            const uchar what = at(used + 1);
            if (what == 'v' && left >= 8) {
                if (at(used + 2) != '0') {
                    length = -1;
                } else {
                    // Both sizes come low byte first: 72, 0 is 72 bytes a row, and 44, 1 is 44 +
                    // 256 = 300 rows, so the whole command is 8 + 72 * 300 = 21608 bytes.
                    const int widthBytes = at(used + 4) | at(used + 5) << 8;
                    const int rows = at(used + 6) | at(used + 7) << 8;
                    // The cast comes before the multiplication because two 16-bit sizes can give a
                    // product too large for an int.
                    if (left >= 8 + qsizetype(widthBytes) * rows) {
                        length = 8 + qsizetype(widthBytes) * rows;
                        if (c.widthBytes != 0 && c.widthBytes != widthBytes)
                            garbage.append(b.mid(used, 8));
                        c.widthBytes = widthBytes;
                        for (int r = 0; r < rows; ++r)
                            c.rows.append(b.mid(used + 8 + qsizetype(r) * widthBytes, widthBytes));
                    }
                }
            } else if (what == 'V' && left >= 3) {
                const uchar m = at(used + 2);
                // function B (65, 66) feeds to the cutter and takes one more byte
                length = (m == 65 || m == 66) ? (left >= 4 ? 4 : 0) : 3;
                // With the last byte of function B still missing, cutting now would cut a second
                // time when the command is parsed again.
                if (length > 0)
                    cut(c);
            } else if (what != 'v' && what != 'V') {
                length = -1;
            }
        } else if (first == DLE && left >= 3) {
            if (at(used + 1) == EOT) {
                length = 3;
                ++statusRequests;
                // MSG_NOSIGNAL below keeps a closed connection from ending the test program with
                // SIGPIPE.
                const QByteArray reply = statusAnswer(at(used + 2));
                // an asker that gave up has closed: its answer is lost, as on a real printer
                if (!reply.isEmpty() && ::send(c.fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL) < 0) {
                }
            } else {
                length = -1;
            }
        } else if (first != ESC && first != GS && first != DLE) {
            length = -1;
        }
        if (length == 0)
            break; // the rest of the command is still on its way
        if (length < 0) {
            // Only one byte is given up, and parsing resumes at the next one, so a valid command
            // after the garbage is still found.
            garbage.append(char(first));
            length = 1;
        }
        used += length;
    }
    // What stays is the start of an incomplete command, which the next recv() continues.
    b.remove(0, used);
}

void FakeEscPosPrinter::State::run()
{
    std::vector<Connection> connections;
    for (;;) {
        // Built anew in each round, in a fixed order: the wake event, the listener, then the
        // connections, so that fds[i] belongs to connections[i - 2].
        std::vector<pollfd> fds{{wake, POLLIN, 0}, {listener, POLLIN, 0}};
        for (const Connection &c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept(listener, nullptr, nullptr);
            // Appended at the end, so the indexes of the others hold; it has no entry in fds yet
            // and is first polled in the next round.
            if (fd >= 0)
                connections.push_back({fd, {}, 0, {}});
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Connection &c = connections[i - 2];
            char buffer[65536];
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.pending.append(buffer, n);
                read(c);
                continue;
            }
            // the sender is done: what is left never completed a command
            {
                const std::lock_guard lock(mutex);
                garbage.append(c.pending);
            }
            ::close(c.fd);
            c.fd = -1;
        }
        // Closed connections are only marked in the loop and removed here, since removing one
        // earlier would shift the indexes that fds relies on.
        std::erase_if(connections, [](const Connection &c) { return c.fd < 0; });
    }
    for (const Connection &c : connections)
        ::close(c.fd);
}

FakeEscPosPrinter::FakeEscPosPrinter() : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so several printers can run at once; getsockname()
    // below tells which it was.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (s.listener < 0 || ::bind(s.listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(s.listener, 8) != 0 || ::getsockname(s.listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        qFatal("the fake receipt printer cannot listen: %s", std::strerror(errno));
    s.port = ntohs(address.sin_port);
    s.wake = ::eventfd(0, 0);
    // Started last, when the sockets and the port it shares with the test are ready.
    s.thread = std::thread([&s] { s.run(); });
}

FakeEscPosPrinter::~FakeEscPosPrinter()
{
    const quint64 one = 1;
    if (::write(m_state->wake, &one, sizeof one) != sizeof one)
        qWarning("the fake receipt printer was not told to stop");
    // The thread still uses both descriptors and the State until it has ended.
    m_state->thread.join();
    ::close(m_state->wake);
    ::close(m_state->listener);
}

quint16 FakeEscPosPrinter::port() const
{
    return m_state->port;
}

QString FakeEscPosPrinter::uri() const
{
    return u"socket://127.0.0.1:%1"_s.arg(port());
}

void FakeEscPosPrinter::setAnswer(Answer answer)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->answer = answer;
}

QList<QImage> FakeEscPosPrinter::tickets() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->tickets;
}

QList<FakeEscPosPrinter::Pulse> FakeEscPosPrinter::pulses() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->pulses;
}

int FakeEscPosPrinter::statusRequests() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->statusRequests;
}

QByteArray FakeEscPosPrinter::garbage() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->garbage;
}

void FakeEscPosPrinter::clear()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->tickets.clear();
    m_state->pulses.clear();
    m_state->statusRequests = 0;
    m_state->garbage.clear();
}
