// A loopback TCP proxy for the several-stations suite: it stands between the
// stations and the private server and, told so on its standard input, makes
// the link fail the way a restaurant network does.
//
//   velarmo_fault_proxy --listen PORT --target HOST:PORT [--seed N]
//
// It listens on 127.0.0.1:PORT (0: any free port), prints LISTENING <port>
// and forwards every accepted client to the target. Commands, one a line,
// each answered OK <line> once in effect (ERROR <line> if not understood):
//   pass        normal forwarding: ends a pause, random drops and an armed drop
//   pause MS    a silent link for MS ms (0: until pass), then RESUMED;
//               what was sent meanwhile flows when it comes back
//   cut         every connection closed at once, the client side with a reset
//   drop        the next chunk a client sends reaches the server, its reply is
//               lost and that connection closed (the client side with a reset)
//   random P    each chunk a client sends is a drop with probability P/1000
//   stats       answered STATS connections= open= drops= cuts= pauses=
// End of standard input closes everything and exits 0.
// One thread, non-blocking sockets, poll(); every line out is flushed at once
// so the suite can wait on it.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void say(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text)
{
    Number value{};
    const char *end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

// Bytes waiting to be written to one side, written from the front.
struct Pending {
    std::string bytes;
    std::size_t sent = 0;

    bool empty() const { return sent == bytes.size(); }

    void add(const char *data, std::size_t size)
    {
        // Drop what was written once it outweighs what is left, so a busy
        // connection does not grow its buffer forever.
        if (sent > 65536 && sent * 2 > bytes.size()) {
            bytes.erase(0, sent);
            sent = 0;
        }
        bytes.append(data, size);
    }

    // Writes what the socket takes now; false only on a real error.
    bool flushTo(int fd)
    {
        while (!empty()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            sent += static_cast<std::size_t>(n);
        }
        bytes.clear();
        sent = 0;
        return true;
    }
};

struct Side {
    int fd = -1;
    Pending out;          // to be written to this side
    bool ended = false;   // this side sent its end of file
    bool shutWr = false;  // the other side's end was passed on to this one
};

struct Pair {
    Side client;
    Side server;
    bool connecting = false;  // the target connection is not up yet
    bool dropping = false;    // the reply to what the client sent is to be lost
    bool closed = false;
};

void closeSocket(int &fd, bool reset)
{
    if (fd < 0)
        return;
    if (reset) {
        // Linger 0 makes close() send a reset instead of an orderly end.
        linger off{};
        off.l_onoff = 1;
        off.l_linger = 0;
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    }
    ::close(fd);
    fd = -1;
}

void closePair(Pair &pair, bool resetClient, bool resetServer)
{
    closeSocket(pair.client.fd, resetClient);
    closeSocket(pair.server.fd, resetServer);
    pair.closed = true;
}

void noDelay(int fd)
{
    // The server's protocol is small request and reply messages; Nagle would
    // add delays the real link does not have.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

struct Target {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = AF_INET;
};

class Proxy {
public:
    Proxy(int listenFd, Target target, std::uint64_t seed)
        : m_listenFd(listenFd), m_target(target), m_random(seed) {}

    int run();

private:
    bool wantsRead(const Pair &pair, bool server) const
    {
        if (m_paused || (server && pair.connecting))
            return false;
        return !(server ? pair.server : pair.client).ended;
    }
    bool wantsWrite(const Pair &pair, bool server) const
    {
        if (m_paused || pair.connecting)
            return false;
        return !(server ? pair.server : pair.client).out.empty();
    }

    void acceptClients();
    void finishConnect(Pair &pair);
    void readChunk(Pair &pair, bool fromServer);
    void moveOn(Pair &pair);
    bool readCommands();  // false at end of input
    void command(const std::string &raw);
    void resume();

    int m_listenFd;
    Target m_target;
    std::mt19937_64 m_random;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    std::string m_input;

    bool m_paused = false;
    std::optional<Clock::time_point> m_pauseEnd;  // none: until pass
    bool m_dropArmed = false;
    unsigned m_randomPerThousand = 0;

    std::uint64_t m_connections = 0;
    std::uint64_t m_drops = 0;
    std::uint64_t m_cuts = 0;
    std::uint64_t m_pauses = 0;
};

void Proxy::acceptClients()
{
    for (;;) {
        int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        ++m_connections;
        noDelay(client);
        int server = ::socket(m_target.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (server < 0) {
            closeSocket(client, true);
            continue;
        }
        noDelay(server);
        const int started = ::connect(server, reinterpret_cast<const sockaddr *>(&m_target.address),
                                      m_target.length);
        if (started < 0 && errno != EINPROGRESS) {
            // A refused target looks to the client like a refused connection.
            closeSocket(client, true);
            closeSocket(server, false);
            continue;
        }
        auto pair = std::make_unique<Pair>();
        pair->client.fd = client;
        pair->server.fd = server;
        pair->connecting = started < 0;
        m_pairs.push_back(std::move(pair));
    }
}

void Proxy::finishConnect(Pair &pair)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(pair.server.fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        error = errno;
    if (error != 0)
        closePair(pair, true, false);
    else
        pair.connecting = false;
}

void Proxy::readChunk(Pair &pair, bool fromServer)
{
    Side &from = fromServer ? pair.server : pair.client;
    Side &to = fromServer ? pair.client : pair.server;
    static char buffer[65536];
    const ssize_t n = ::recv(from.fd, buffer, sizeof buffer, 0);
    if (n < 0) {
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            closePair(pair, true, true);
        return;
    }
    if (n == 0) {
        from.ended = true;
        return;
    }
    if (fromServer && pair.dropping) {
        // The server has done the request; the client never hears of it.
        ++m_drops;
        closePair(pair, true, false);
        return;
    }
    if (!fromServer && !pair.dropping) {
        if (m_dropArmed) {
            m_dropArmed = false;
            pair.dropping = true;
        } else if (m_randomPerThousand > 0 && m_random() % 1000 < m_randomPerThousand) {
            pair.dropping = true;
        }
    }
    to.out.add(buffer, static_cast<std::size_t>(n));
}

// Writes what is pending and passes on ends of file once their side's bytes
// are all through; a pair whose both ways are ended is closed.
void Proxy::moveOn(Pair &pair)
{
    if (pair.closed || m_paused || pair.connecting)
        return;
    if (!pair.client.out.flushTo(pair.client.fd) || !pair.server.out.flushTo(pair.server.fd)) {
        closePair(pair, true, true);
        return;
    }
    if (pair.client.ended && !pair.server.shutWr && pair.server.out.empty()) {
        ::shutdown(pair.server.fd, SHUT_WR);
        pair.server.shutWr = true;
    }
    if (pair.server.ended && !pair.client.shutWr && pair.client.out.empty()) {
        ::shutdown(pair.client.fd, SHUT_WR);
        pair.client.shutWr = true;
    }
    if (pair.client.shutWr && pair.server.shutWr)
        closePair(pair, false, false);
}

void Proxy::resume()
{
    m_paused = false;
    m_pauseEnd.reset();
    say("RESUMED");
}

void Proxy::command(const std::string &raw)
{
    const std::size_t first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return;
    const std::string line = raw.substr(first, raw.find_last_not_of(" \t\r") - first + 1);

    std::vector<std::string_view> words;
    const std::string_view view(line);
    std::size_t at = 0;
    while (at < view.size()) {
        const std::size_t start = view.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = view.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = view.size();
        words.push_back(view.substr(start, end - start));
        at = end;
    }

    const std::string_view name = words.front();
    const std::string ok = "OK " + line;
    if (name == "pass" && words.size() == 1) {
        if (m_paused)
            resume();
        m_dropArmed = false;
        m_randomPerThousand = 0;
        say(ok);
    } else if (name == "pause" && words.size() == 2) {
        const auto ms = parseNumber<std::uint64_t>(words[1]);
        if (!ms || *ms > 1'000'000'000) {
            say("ERROR " + line);
            return;
        }
        ++m_pauses;
        m_paused = true;
        if (*ms > 0)
            m_pauseEnd = Clock::now() + std::chrono::milliseconds(*ms);
        else
            m_pauseEnd.reset();
        say(ok);
    } else if (name == "cut" && words.size() == 1) {
        for (auto &pair : m_pairs) {
            if (pair->closed)
                continue;
            closePair(*pair, true, false);
            ++m_cuts;
        }
        say(ok);
    } else if (name == "drop" && words.size() == 1) {
        m_dropArmed = true;
        say(ok);
    } else if (name == "random" && words.size() == 2) {
        const auto perThousand = parseNumber<unsigned>(words[1]);
        if (!perThousand || *perThousand > 1000) {
            say("ERROR " + line);
            return;
        }
        m_randomPerThousand = *perThousand;
        say(ok);
    } else if (name == "stats" && words.size() == 1) {
        std::uint64_t open = 0;
        for (const auto &pair : m_pairs)
            open += pair->closed ? 0 : 1;
        say("STATS connections=" + std::to_string(m_connections) + " open=" + std::to_string(open)
            + " drops=" + std::to_string(m_drops) + " cuts=" + std::to_string(m_cuts)
            + " pauses=" + std::to_string(m_pauses));
    } else {
        say("ERROR " + line);
    }
}

bool Proxy::readCommands()
{
    char buffer[4096];
    // Standard input stays blocking (it may be shared); poll said it is ready.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n > 0)
        m_input.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    while ((newline = m_input.find('\n')) != std::string::npos) {
        command(m_input.substr(0, newline));
        m_input.erase(0, newline + 1);
    }
    if (n > 0)
        return true;
    command(m_input);
    return false;
}

int Proxy::run()
{
    struct Watch {
        Pair *pair;
        bool server;
    };
    std::vector<pollfd> fds;
    std::vector<Watch> watches;

    for (;;) {
        fds.clear();
        watches.clear();
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        fds.push_back({m_listenFd, POLLIN, 0});
        for (auto &pair : m_pairs) {
            for (const bool server : {false, true}) {
                short events = 0;
                if (server && pair->connecting)
                    events = POLLOUT;
                else {
                    if (wantsRead(*pair, server))
                        events |= POLLIN;
                    if (wantsWrite(*pair, server))
                        events |= POLLOUT;
                }
                // A socket nothing is wanted from is left out, or its hang-up
                // would wake the loop for ever.
                if (events == 0)
                    continue;
                fds.push_back({server ? pair->server.fd : pair->client.fd, events, 0});
                watches.push_back({pair.get(), server});
            }
        }

        int timeout = -1;
        if (m_paused && m_pauseEnd) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_pauseEnd - Clock::now());
            timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("poll");
            return 1;
        }
        if (m_paused && m_pauseEnd && Clock::now() >= *m_pauseEnd)
            resume();

        for (std::size_t i = 0; i < watches.size(); ++i) {
            const pollfd &polled = fds[i + 2];
            Pair &pair = *watches[i].pair;
            if (polled.revents == 0 || pair.closed)
                continue;
            if (watches[i].server && pair.connecting)
                finishConnect(pair);
            else if (polled.events & POLLIN)
                readChunk(pair, watches[i].server);
            // Writing (and any error seen only when writing) is left to moveOn.
        }
        if (fds[1].revents != 0)
            acceptClients();
        bool more = true;
        if (fds[0].revents != 0)
            more = readCommands();

        for (auto &pair : m_pairs)
            moveOn(*pair);
        std::erase_if(m_pairs, [](const std::unique_ptr<Pair> &pair) { return pair->closed; });

        if (!more) {
            for (auto &pair : m_pairs)
                closePair(*pair, false, false);
            ::close(m_listenFd);
            return 0;
        }
    }
}

void usage()
{
    std::fputs("usage: velarmo_fault_proxy --listen PORT --target HOST:PORT [--seed N]\n", stderr);
}

}  // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);

    std::optional<std::uint16_t> listenPort;
    std::string targetHost;
    std::string targetPort;
    std::uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option(argv[i]);
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const std::string_view value(argv[++i]);
        if (option == "--listen") {
            listenPort = parseNumber<std::uint16_t>(value);
            if (!listenPort) {
                usage();
                return 2;
            }
        } else if (option == "--target") {
            const std::size_t colon = value.rfind(':');
            if (colon == std::string_view::npos || colon == 0 || !parseNumber<std::uint16_t>(value.substr(colon + 1))) {
                usage();
                return 2;
            }
            targetHost = std::string(value.substr(0, colon));
            targetPort = std::string(value.substr(colon + 1));
        } else if (option == "--seed") {
            const auto parsed = parseNumber<std::uint64_t>(value);
            if (!parsed) {
                usage();
                return 2;
            }
            seed = *parsed;
        } else {
            usage();
            return 2;
        }
    }
    if (!listenPort || targetHost.empty()) {
        usage();
        return 2;
    }

    Target target;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (const int error = ::getaddrinfo(targetHost.c_str(), targetPort.c_str(), &hints, &found); error != 0) {
        std::fprintf(stderr, "velarmo_fault_proxy: %s: %s\n", targetHost.c_str(), ::gai_strerror(error));
        return 2;
    }
    std::memcpy(&target.address, found->ai_addr, found->ai_addrlen);
    target.length = found->ai_addrlen;
    target.family = found->ai_family;
    ::freeaddrinfo(found);

    const int listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        std::perror("socket");
        return 1;
    }
    const int on = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(*listenPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0
        || ::listen(listenFd, SOMAXCONN) < 0) {
        std::perror("listen");
        return 1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    say("LISTENING " + std::to_string(ntohs(address.sin_port)));

    return Proxy(listenFd, target, seed).run();
}
