/*
 * Keeps one request for a database event queued and calls posted() when the event's count has
 * grown. An answer arrives on the library's thread in Listener, is posted to the context's thread,
 * and reaches arrived(), which compares counts and queues the next request. The listener's mutex
 * guards the context between the two threads. A generation number, raised by each subscribe() and
 * unsubscribe(), tells answers of the present subscription from older ones still waiting in the
 * event loop.
 */
#include "data/FirebirdEvents.h"

#include "data/FirebirdClient.h"
#include "data/FirebirdWatchdog.h"

#include <QMutex>
#include <QObject>

using namespace Firebird;
using namespace FirebirdClient;

namespace {

// The event parameter block for one event: version, then the name's length,
// the name and its count (four bytes, least significant first).
QByteArray eventBlock(const QByteArray &name, quint32 count)
{
    // For the name "ab" and count 258 the bytes are 1, 2, 'a', 'b', 2, 1, 0, 0.
    QByteArray block;
    block.append(char(1));
    block.append(char(name.size()));
    block.append(name);
    for (int i = 0; i < 4; ++i)
        block.append(char((count >> (8 * i)) & 0xff));
    return block;
}

quint32 eventCount(const QByteArray &block)
{
    // Six bytes are the version, the length and the count around an empty name; anything shorter
    // reads as 0.
    if (block.size() < 6)
        return 0;
    const int nameLength = static_cast<unsigned char>(block.at(1));
    const int at = 2 + nameLength;
    if (block.size() < at + 4)
        return 0;
    quint32 count = 0;
    // Reads from the highest byte down, undoing eventBlock(): 0, 0, 1, 2 becomes 258.
    for (int i = 3; i >= 0; --i)
        count = (count << 8) | static_cast<unsigned char>(block.at(at + i));
    return count;
}

} // namespace

// Receives the event counts on the client library's thread and hands them to
// the owner's thread.
class FirebirdEvents::Listener final : public IEventCallbackImpl<FirebirdEvents::Listener, ThrowStatusWrapper>
{
public:
    Listener(QObject *context, std::function<void(QByteArray)> deliver)
        : m_context(context), m_deliver(std::move(deliver))
    {}

    void addRef() override { m_references.ref(); }
    int release() override
    {
        // The last of the owner and the library to let go deletes the listener, on whichever
        // thread that happens.
        if (!m_references.deref()) {
            delete this;
            return 0;
        }
        return 1;
    }

    void eventCallbackFunction(unsigned length, const unsigned char *events) override
    {
        // an empty block only says the request was cancelled or released
        if (length == 0 || !events)
            return;
        // Copied because the posted call runs later, when the library's buffer may be gone.
        const QByteArray counts(reinterpret_cast<const char *>(events), static_cast<qsizetype>(length));
        QMutexLocker lock(&m_mutex);
        if (!m_context)
            return;
        // Posted with the lock held, so stop() cannot clear the context between the check and this
        // call.
        QMetaObject::invokeMethod(
            m_context, [deliver = m_deliver, counts] { deliver(counts); }, Qt::QueuedConnection);
    }

    // No more deliveries after this returns.
    void stop()
    {
        QMutexLocker lock(&m_mutex);
        m_context = nullptr;
    }

private:
    // Starts at 1 for the owner's reference, given up in unsubscribe() or when subscribe() fails.
    QAtomicInt m_references = 1;
    QMutex m_mutex;
    QObject *m_context; // cleared by stop() before the owner goes
    std::function<void(QByteArray)> m_deliver;
};

FirebirdEvents::FirebirdEvents(FirebirdWatchdog &watchdog) : m_watchdog(watchdog) {}

FirebirdEvents::~FirebirdEvents()
{
    unsubscribe();
}

bool FirebirdEvents::subscribe(IAttachment *attachment, bool remote, const QString &name, QObject *context,
                               std::function<void()> posted, FirebirdConnection::Error *error)
{
    m_attachment = attachment;
    m_remote = remote;
    // A count of 0 is only a placeholder; the first answer replaces it with the real one.
    m_block = eventBlock(name.toUtf8(), 0);
    m_started = false;
    m_posted = std::move(posted);
    const int generation = ++m_generation;
    m_listener = new Listener(context, [this, generation](const QByteArray &counts) { arrived(generation, counts); });
    try {
        Status status;
        m_events = m_attachment->queEvents(&status, m_listener, static_cast<unsigned>(m_block.size()),
                                           reinterpret_cast<const unsigned char *>(m_block.constData()));
        return true;
    } catch (const FbException &exception) {
        setError(error, toError(exception));
        // Stopped before it is released, as the library might still hold a reference and call it.
        m_listener->stop();
        m_listener->release();
        m_listener = nullptr;
        m_events = nullptr;
        return false;
    }
}

void FirebirdEvents::arrived(int generation, const QByteArray &counts)
{
    // Drops an answer posted before an unsubscribe() or a newer subscribe(), and one that finds no
    // request held.
    if (generation != m_generation || !m_events)
        return;
    // If the first answer says 5, nothing fires and 5 becomes the base; a later 6 fires once, and
    // so does a jump to 8.
    const bool fired = m_started && eventCount(counts) > eventCount(m_block);
    m_started = true;
    m_block = counts;
    // Queued before posted() runs, so that an event committed meanwhile is answered by the new
    // request.
    queue();
    if (fired && m_posted)
        m_posted();
}

void FirebirdEvents::queue()
{
    // The answered request is spent. Clearing the pointer means that a failure below leaves
    // isSubscribed() false.
    m_events->release();
    m_events = nullptr;
    try {
        // outside any action's deadline: the event arrives between them
        const FirebirdWatch watch = FirebirdWatch::lettingGo(m_watchdog, m_attachment, m_remote);
        Status status;
        m_events = m_attachment->queEvents(&status, m_listener, static_cast<unsigned>(m_block.size()),
                                           reinterpret_cast<const unsigned char *>(m_block.constData()));
    } catch (const FbException &) {
        // the connection is gone: the next statement finds out and reconnects
        m_events = nullptr;
    }
}

void FirebirdEvents::unsubscribe()
{
    // First of all, so that cancelling the request cannot lead to another delivery.
    if (m_listener)
        m_listener->stop();
    if (m_events) {
        try {
            const FirebirdWatch watch = FirebirdWatch::lettingGo(m_watchdog, m_attachment, m_remote);
            Status status;
            m_events->cancel(&status); // releases it
        } catch (const FbException &) {
            m_events->release();
        }
        m_events = nullptr;
    }
    if (m_listener) {
        m_listener->release();
        m_listener = nullptr;
    }
    m_attachment = nullptr;
    // Answers already posted to the event loop now carry an old number, and arrived() ignores
    // them.
    ++m_generation;
}
