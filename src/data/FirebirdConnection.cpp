#include "data/FirebirdConnection.h"

#include "data/FirebirdClient.h"
#include "data/FirebirdValues.h"
#include "data/FirebirdWatchdog.h"

#include <QMutex>
#include <QObject>

#include <mutex>

using namespace Firebird;
using namespace FirebirdClient;
using namespace Qt::StringLiterals;

namespace {

constexpr int kStatementCacheLimit = 256;

} // namespace

// A statement prepared on the attachment, with what execute() needs of it.
struct FirebirdConnection::Prepared
{
    Q_DISABLE_COPY_MOVE(Prepared)

    Prepared() = default;
    ~Prepared()
    {
        if (input)
            input->release();
        if (output)
            output->release();
        if (statement)
            statement->release();
    }

    IStatement *statement = nullptr;
    IMessageMetadata *input = nullptr;
    IMessageMetadata *output = nullptr;
    unsigned flags = 0;
    unsigned type = 0;
};

// Receives the event counts on the client library's thread and hands them to
// the owner's thread.
class FirebirdConnection::EventListener final
    : public IEventCallbackImpl<FirebirdConnection::EventListener, ThrowStatusWrapper>
{
public:
    EventListener(QObject *context, std::function<void(QByteArray)> deliver)
        : m_context(context), m_deliver(std::move(deliver))
    {}

    void addRef() override { m_references.ref(); }
    int release() override
    {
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
        const QByteArray counts(reinterpret_cast<const char *>(events), static_cast<qsizetype>(length));
        QMutexLocker lock(&m_mutex);
        if (!m_context)
            return;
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
    QAtomicInt m_references = 1;
    QMutex m_mutex;
    QObject *m_context; // cleared by stop() before the owner goes
    std::function<void(QByteArray)> m_deliver;
};

namespace {

// The event parameter block for one event: version, then the name's length,
// the name and its count (four bytes, least significant first).
QByteArray eventBlock(const QByteArray &name, quint32 count)
{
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
    if (block.size() < 6)
        return 0;
    const int nameLength = static_cast<unsigned char>(block.at(1));
    const int at = 2 + nameLength;
    if (block.size() < at + 4)
        return 0;
    quint32 count = 0;
    for (int i = 3; i >= 0; --i)
        count = (count << 8) | static_cast<unsigned char>(block.at(at + i));
    return count;
}

} // namespace

struct FirebirdConnection::EventState
{
    QByteArray name;
    QByteArray block;
    bool started = false;
    int generation = 0;
    std::function<void()> posted;
};

FirebirdConnection::FirebirdConnection()
    : m_eventState(std::make_unique<EventState>()), m_watchdog(std::make_unique<FirebirdWatchdog>())
{}

FirebirdConnection::~FirebirdConnection()
{
    detach();
}

FirebirdWatch FirebirdConnection::watchCall()
{
    return FirebirdWatch(*m_watchdog, m_attachment, m_remote, m_deadline);
}

FirebirdWatch FirebirdConnection::watchLettingGo()
{
    return FirebirdWatch::lettingGo(*m_watchdog, m_attachment, m_remote);
}

bool FirebirdConnection::attach(const QString &database, const QString &user, const QString &password,
                                int connectTimeoutSeconds, Error *error)
{
    detach();
    m_remote = database.contains(u':');
    IXpbBuilder *dpb = nullptr;
    try {
        Status status;
        dpb = master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        if (!user.isEmpty())
            dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
        if (!password.isEmpty())
            dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        if (connectTimeoutSeconds > 0)
            dpb->insertInt(&status, isc_dpb_connect_timeout, connectTimeoutSeconds);
        IProvider *provider = master()->getDispatcher();
        try {
            m_attachment = provider->attachDatabase(&status, database.toUtf8().constData(),
                                                    dpb->getBufferLength(&status), dpb->getBuffer(&status));
        } catch (...) {
            provider->release();
            throw;
        }
        provider->release();
        dpb->dispose();
        setCancellable(m_attachment);
        return true;
    } catch (const FbException &exception) {
        if (dpb)
            dpb->dispose();
        setError(error, toError(exception));
        m_attachment = nullptr;
        return false;
    }
}

void FirebirdConnection::setCancellable(IAttachment *attachment)
{
    const std::lock_guard lock(m_cancelMutex);
    m_cancellable = attachment;
    m_cancellableRemote = m_remote;
}

void FirebirdConnection::detach()
{
    unsubscribe();
    rollback();
    dropStatements();
    if (!m_attachment)
        return;
    // no other thread reaches the attachment from here on
    setCancellable(nullptr);
    try {
        FirebirdWatch watch = watchLettingGo();
        Status status;
        m_attachment->detach(&status); // releases it
    } catch (const FbException &) {
        m_attachment->release();
    }
    m_attachment = nullptr;
}

void FirebirdConnection::cancelFromOtherThread(Cut how)
{
    // detach() clears m_cancellable under the lock before it lets go of the
    // attachment, so it stays valid while the lock is held
    const std::lock_guard lock(m_cancelMutex);
    if (!m_cancellable)
        return;
    try {
        Status status;
        m_cancellable->cancelOperation(&status, how == Cut::Connection && m_cancellableRemote ? fb_cancel_abort
                                                                                               : fb_cancel_raise);
    } catch (const FbException &) {
        // nothing running, or the connection already gone
    }
}

bool FirebirdConnection::ping(Error *error)
{
    if (!m_attachment) {
        setError(error, {Error::Kind::ConnectionLost, u"no connection"_s});
        return false;
    }
    FirebirdWatch watch = watchCall();
    try {
        Status status;
        m_attachment->ping(&status);
        return true;
    } catch (const FbException &exception) {
        setError(error, watch.failed(exception));
        return false;
    }
}

bool FirebirdConnection::begin(int lockTimeoutSeconds, Error *error, Access access)
{
    if (!m_attachment) {
        setError(error, {Error::Kind::ConnectionLost, u"no connection"_s});
        return false;
    }
    rollback();
    IXpbBuilder *tpb = nullptr;
    FirebirdWatch watch = watchCall();
    try {
        Status status;
        tpb = master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&status, access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, isc_tpb_wait);
        tpb->insertInt(&status, isc_tpb_lock_timeout, qMax(1, lockTimeoutSeconds));
        m_transaction = m_attachment->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        tpb->dispose();
        return true;
    } catch (const FbException &exception) {
        if (tpb)
            tpb->dispose();
        setError(error, watch.failed(exception));
        m_transaction = nullptr;
        return false;
    }
}

bool FirebirdConnection::commit(Error *error)
{
    if (!m_transaction) {
        setError(error, {Error::Kind::Other, u"no transaction"_s});
        return false;
    }
    FirebirdWatch watch = watchCall();
    try {
        Status status;
        m_transaction->commit(&status); // releases it
        m_transaction = nullptr;
        return true;
    } catch (const FbException &exception) {
        setError(error, watch.failed(exception));
        rollback();
        return false;
    }
}

void FirebirdConnection::rollback()
{
    if (!m_transaction)
        return;
    try {
        const FirebirdWatch watch = watchLettingGo();
        Status status;
        m_transaction->rollback(&status); // releases it
    } catch (const FbException &) {
        m_transaction->release();
    }
    m_transaction = nullptr;
}

void FirebirdConnection::dropStatements()
{
    m_statements.clear();
}

FirebirdConnection::Prepared *FirebirdConnection::prepared(const QString &sql)
{
    if (const auto found = m_statements.constFind(sql); found != m_statements.cend())
        return found->get();
    Status status;
    auto statement = std::make_shared<Prepared>();
    const QByteArray text = sql.toUtf8();
    statement->statement = m_attachment->prepare(&status, m_transaction, static_cast<unsigned>(text.size()),
                                                 text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    statement->type = statement->statement->getType(&status);
    statement->flags = statement->statement->getFlags(&status);
    statement->input = statement->statement->getInputMetadata(&status);
    statement->output = statement->statement->getOutputMetadata(&status);
    if (m_statements.size() >= kStatementCacheLimit)
        m_statements.clear();
    // definitions change what they define: never kept
    if (statement->type != isc_info_sql_stmt_ddl)
        m_statements.insert(sql, statement);
    else
        m_uncached = statement;
    return statement.get();
}

bool FirebirdConnection::explain(const QString &sql, QString *plan, Error *error)
{
    if (!m_attachment || !m_transaction) {
        setError(error, {m_attachment ? Error::Kind::Other : Error::Kind::ConnectionLost,
                         m_attachment ? u"no transaction"_s : u"no connection"_s});
        return false;
    }
    FirebirdWatch watch = watchCall();
    try {
        Status status;
        const char *text = prepared(sql)->statement->getPlan(&status, true);
        *plan = text ? QString::fromUtf8(text).trimmed() : QString();
        return true;
    } catch (const FbException &exception) {
        setError(error, watch.failed(exception));
        return false;
    }
}

bool FirebirdConnection::execute(const QString &sql, const QVariantList &params, int maxRows, Result *result,
                                 Error *error)
{
    if (!m_attachment || !m_transaction) {
        setError(error, {m_attachment ? Error::Kind::Other : Error::Kind::ConnectionLost,
                         m_attachment ? u"no transaction"_s : u"no connection"_s});
        return false;
    }
    IResultSet *cursor = nullptr;
    FirebirdWatch watch = watchCall();
    try {
        Status status;
        Prepared *statement = prepared(sql);
        FirebirdInput in(m_attachment, m_transaction, statement->input, params, status);
        FirebirdOutput out(m_attachment, m_transaction, statement->output, status);
        Result local;
        Result &into = result ? *result : local;
        into.rows.clear();
        into.rowsAffected = 0;
        if (statement->flags & IStatement::FLAG_HAS_CURSOR) {
            cursor =
                statement->statement->openCursor(&status, m_transaction, in.metadata(), in.data(), out.metadata(), 0);
            while ((maxRows < 0 || into.rows.size() < maxRows) &&
                   cursor->fetchNext(&status, out.data()) == IStatus::RESULT_OK)
                into.rows.append(out.row());
            cursor->close(&status); // releases it
            cursor = nullptr;
        } else {
            const bool returns = out.columns() > 0;
            statement->statement->execute(&status, m_transaction, in.metadata(), in.data(),
                                          returns ? out.metadata() : nullptr, returns ? out.data() : nullptr);
            if (returns && maxRows != 0)
                into.rows.append(out.row());
            into.rowsAffected = static_cast<qint64>(statement->statement->getAffectedRecords(&status));
        }
        m_uncached.reset();
        return true;
    } catch (const FbException &exception) {
        if (cursor)
            cursor->release();
        // a statement that failed may have been invalidated: prepared again next time
        m_statements.remove(sql);
        m_uncached.reset();
        setError(error, watch.failed(exception));
        return false;
    }
}

bool FirebirdConnection::subscribe(const QString &name, QObject *context, std::function<void()> posted, Error *error)
{
    unsubscribe();
    if (!m_attachment) {
        setError(error, {Error::Kind::ConnectionLost, u"no connection"_s});
        return false;
    }
    EventState &state = *m_eventState;
    state.name = name.toUtf8();
    state.block = eventBlock(state.name, 0);
    state.started = false;
    state.posted = std::move(posted);
    const int generation = ++state.generation;
    m_listener = new EventListener(context, [this, generation](const QByteArray &counts) {
        EventState &current = *m_eventState;
        if (current.generation != generation || !m_events)
            return;
        const bool fired = current.started && eventCount(counts) > eventCount(current.block);
        current.started = true;
        current.block = counts;
        queueEvents();
        if (fired && current.posted)
            current.posted();
    });
    try {
        Status status;
        m_events = m_attachment->queEvents(&status, m_listener, static_cast<unsigned>(state.block.size()),
                                           reinterpret_cast<const unsigned char *>(state.block.constData()));
        return true;
    } catch (const FbException &exception) {
        setError(error, toError(exception));
        m_listener->stop();
        m_listener->release();
        m_listener = nullptr;
        m_events = nullptr;
        return false;
    }
}

void FirebirdConnection::queueEvents()
{
    if (!m_attachment || !m_events)
        return;
    const EventState &state = *m_eventState;
    m_events->release();
    m_events = nullptr;
    try {
        // outside any action's deadline: the event arrives between them
        const FirebirdWatch watch = watchLettingGo();
        Status status;
        m_events = m_attachment->queEvents(&status, m_listener, static_cast<unsigned>(state.block.size()),
                                           reinterpret_cast<const unsigned char *>(state.block.constData()));
    } catch (const FbException &) {
        // the connection is gone: the next statement finds out and reconnects
        m_events = nullptr;
    }
}

void FirebirdConnection::unsubscribe()
{
    if (m_listener)
        m_listener->stop();
    if (m_events) {
        try {
            const FirebirdWatch watch = watchLettingGo();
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
    ++m_eventState->generation;
}
