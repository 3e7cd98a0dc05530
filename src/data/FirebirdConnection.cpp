/*
 * Holds one attachment, at most one transaction on it and a cache of prepared statements, and
 * turns the library's exceptions into a false return with an Error. The order of calls is
 * attach(), begin(), then execute() or explain(), then commit() or rollback(); a call whose
 * attachment or transaction is absent fails without reaching the server. ping(), begin(),
 * commit(), explain() and execute() run under the watch made by watchCall(), which also turns a
 * failure into the Error. Another thread reaches the attachment only through m_cancellable,
 * guarded by m_cancelMutex.
 */
#include "data/FirebirdConnection.h"

#include "data/FirebirdClient.h"
#include "data/FirebirdEvents.h"
#include "data/FirebirdValues.h"
#include "data/FirebirdWatchdog.h"

using namespace Firebird;
using namespace FirebirdClient;
using namespace Qt::StringLiterals;

namespace {

// How many prepared statements one connection keeps before prepared() drops the one used longest
// ago.
constexpr int kStatementCacheLimit = 256;

} // namespace

// A statement prepared on the attachment, with what execute() needs of it.
struct FirebirdConnection::Prepared
{
    Q_DISABLE_COPY_MOVE(Prepared)

    Prepared() = default;
    // A pointer is still null if preparing failed halfway, so each is checked. This lets
    // prepared() throw at any step without losing what it already obtained.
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
    // The value of m_uses when the statement was last asked for; the smallest marks the one to
    // drop.
    quint64 lastUse = 0;
};

FirebirdConnection::FirebirdConnection()
    : m_watchdog(std::make_unique<FirebirdWatchdog>()), m_events(std::make_unique<FirebirdEvents>(*m_watchdog))
{}

FirebirdConnection::~FirebirdConnection()
{
    detach();
}

FirebirdWatch FirebirdConnection::watchCall()
{
    // Takes the deadline as it is now, so a later setDeadline() applies from the next call on.
    return FirebirdWatch(*m_watchdog, m_attachment, m_remote, m_deadline);
}

FirebirdWatch FirebirdConnection::watchLettingGo()
{
    return FirebirdWatch::lettingGo(*m_watchdog, m_attachment, m_remote);
}

bool FirebirdConnection::attach(const QString &database, const QString &user, const QString &password,
                                int connectTimeoutSeconds, Error *error)
{
    // Events, transaction and statements belong to the earlier attachment and must not survive
    // into the new one.
    detach();
    // Set before the attempt because setCancellable() copies it once the attachment exists.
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
            // The provider is released on both paths. Rethrowing leads to the outer handler, which
            // frees the parameter block and fills the error.
            provider->release();
            throw;
        }
        provider->release();
        dpb->dispose();
        // Other threads see the attachment only once it is complete.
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

// Attachment and remote flag change together under the lock, so a cancelling thread never pairs
// one attachment with another's flag.
void FirebirdConnection::setCancellable(IAttachment *attachment)
{
    const std::lock_guard lock(m_cancelMutex);
    m_cancellable = attachment;
    m_cancellableRemote = m_remote;
}

void FirebirdConnection::detach()
{
    // These three hold objects made on the attachment, so they go before it does. Each does
    // nothing when there is nothing to let go, which is why detach() may be called repeatedly, as
    // attach() and the destructor do.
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
        // A failed detach has not given up the reference, so it is dropped here; after a
        // successful one this would be a second release.
        m_attachment->release();
    }
    m_attachment = nullptr;
}

void FirebirdConnection::cancelFromOtherThread(Cut how)
{
    // detach() clears m_cancellable under the lock before it lets go of the
    // attachment, so it stays valid while the lock is held
    const std::lock_guard lock(m_cancelMutex);
    // Null before attach() has succeeded and once detach() has begun letting go.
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
    // A transaction still open is undone, not committed: m_transaction holds only one, and
    // overwriting it would lose the old one.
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
        // The wait is at least one second: 0 or -5 becomes 1, while 10 stays 10.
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
        // Cleared at once, as the object is gone and a later rollback() would otherwise use it.
        m_transaction = nullptr;
        return true;
    } catch (const FbException &exception) {
        setError(error, watch.failed(exception));
        // A failed commit leaves the transaction open. It is ended here, so after either outcome
        // inTransaction() is false and more work needs a new begin().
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
        // As in detach(), the reference is still ours only when the call failed. The pointer is
        // cleared either way, so a broken connection cannot leave a transaction behind.
        m_transaction->release();
    }
    m_transaction = nullptr;
}

void FirebirdConnection::dropStatements()
{
    m_statements.clear();
}

// Finds a statement by its exact SQL text or prepares it in the open transaction. The pointer is
// owned by m_statements or m_uncached, so callers use it at once and don't keep it. Errors leave
// as FbException, which execute() and explain() catch.
FirebirdConnection::Prepared *FirebirdConnection::prepared(const QString &sql)
{
    if (const auto found = m_statements.constFind(sql); found != m_statements.cend()) {
        (*found)->lastUse = ++m_uses;
        // The hit has already been stamped with a new use number, which moves it to the far end of
        // the dropping order.
        return found->get();
    }
    Status status;
    auto statement = std::make_shared<Prepared>();
    const QByteArray text = sql.toUtf8();
    statement->statement = m_attachment->prepare(&status, m_transaction, static_cast<unsigned>(text.size()),
                                                 text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    statement->type = statement->statement->getType(&status);
    statement->flags = statement->statement->getFlags(&status);
    statement->input = statement->statement->getInputMetadata(&status);
    statement->output = statement->statement->getOutputMetadata(&status);
    statement->lastUse = ++m_uses;
    // Room is made before the insertion, so the cache stays within its limit: with 256 held, one
    // goes and the new one makes 256 again.
    if (m_statements.size() >= kStatementCacheLimit) {
        // the one used longest ago goes: the statements in use stay prepared
        auto oldest = m_statements.begin();
        // A plain scan suffices, as it runs only for a new statement on a full cache. With uses 7,
        // 3 and 9, the statement stamped 3 is dropped.
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it)
            if ((*it)->lastUse < (*oldest)->lastUse)
                oldest = it;
        m_statements.erase(oldest);
    }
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
        // Preparing goes through the same cache, so a statement explained first is already
        // prepared when it is executed. The text is copied into a QString straight away.
        const char *text = prepared(sql)->statement->getPlan(&status, true);
        *plan = text ? QString::fromUtf8(text).trimmed() : QString();
        return true;
    } catch (const FbException &exception) {
        setError(error, watch.failed(exception));
        return false;
    }
}

// Prepares or reuses the statement, lays out the values in an input message, then either reads a
// cursor row by row or runs the statement once. On success the rows are copies, independent of the
// cursor and its buffer. On failure the transaction stays open, and the caller decides whether to
// roll back.
bool FirebirdConnection::execute(const QString &sql, const QVariantList &params, int maxRows, Result *result,
                                 Error *error)
{
    if (!m_attachment || !m_transaction) {
        setError(error, {m_attachment ? Error::Kind::Other : Error::Kind::ConnectionLost,
                         m_attachment ? u"no transaction"_s : u"no connection"_s});
        return false;
    }
    // Declared outside the try so that the handler can release a cursor left open by a failed
    // fetch.
    IResultSet *cursor = nullptr;
    FirebirdWatch watch = watchCall();
    try {
        Status status;
        Prepared *statement = prepared(sql);
        // BLOB parameters are written to the server here, before the statement runs, so this line
        // can already fail.
        FirebirdInput in(m_attachment, m_transaction, statement->input, params, status);
        FirebirdOutput out(m_attachment, m_transaction, statement->output, status);
        Result local;
        // A caller may pass no result; the rows then go into a local one and are dropped.
        Result &into = result ? *result : local;
        into.rows.clear();
        into.rowsAffected = 0;
        if (statement->flags & IStatement::FLAG_HAS_CURSOR) {
            cursor =
                statement->statement->openCursor(&status, m_transaction, in.metadata(), in.data(), out.metadata(), 0);
            // The count is tested before fetching: with maxRows 2 a third row is never requested,
            // and with 0 none is. A negative maxRows reads to the end.
            while ((maxRows < 0 || into.rows.size() < maxRows) &&
                   cursor->fetchNext(&status, out.data()) == IStatus::RESULT_OK)
                into.rows.append(out.row());
            cursor->close(&status); // releases it
            // The handler below must not release a cursor that close() has already released.
            cursor = nullptr;
        } else {
            // A statement without a cursor can still return one row, as INSERT ... RETURNING does;
            // it then needs the output message.
            const bool returns = out.columns() > 0;
            statement->statement->execute(&status, m_transaction, in.metadata(), in.data(),
                                          returns ? out.metadata() : nullptr, returns ? out.data() : nullptr);
            if (returns && maxRows != 0)
                into.rows.append(out.row());
            // Set only on this path; a statement read through a cursor reports 0.
            into.rowsAffected = static_cast<qint64>(statement->statement->getAffectedRecords(&status));
        }
        // A definition's statement is finished with once it has run; until here m_uncached alone
        // kept it alive.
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
    // FirebirdEvents expects the earlier subscription to be gone. This happens even if the new one
    // then fails, so a failed call leaves nothing subscribed.
    unsubscribe();
    if (!m_attachment) {
        setError(error, {Error::Kind::ConnectionLost, u"no connection"_s});
        return false;
    }
    return m_events->subscribe(m_attachment, m_remote, name, context, std::move(posted), error);
}

void FirebirdConnection::unsubscribe()
{
    m_events->unsubscribe();
}

bool FirebirdConnection::isSubscribed() const
{
    return m_events->isSubscribed();
}
