#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>

class FirebirdEvents;
class FirebirdWatch;
class FirebirdWatchdog;

namespace Firebird {
class IAttachment;
class IStatement;
class ITransaction;
} // namespace Firebird

// One attachment to a Firebird database through the client library's own
// interfaces, with the transaction parameters the program needs.
//
// Qt's Firebird driver starts every transaction with the library's defaults:
// snapshot isolation and an unbounded wait for a locked row. The program needs
// read-committed transactions that wait for a lock only a bounded time, and
// needs to tell an update conflict or a lost connection from other errors, so
// it talks to the client library itself.
//
// Values travel as Qt values: texts as UTF-8 (the attachment's character set;
// the server transliterates to the columns' own), whole numbers as int or
// qlonglong, scaled numbers (NUMERIC) and floating point as double, BOOLEAN as
// bool, TIMESTAMP, DATE and TIME as QDateTime, QDate and QTime, and BLOBs as
// QByteArray. A Money parameter is bound exactly, as a scaled integer.
//
// No call waits on a silent network without bound: each one that reaches the
// server is cut when the deadline set by setDeadline() passes. A watchdog
// thread then aborts the attachment (the client library closes its side of
// the connection and the server rolls its transaction back), the call fails
// as a lost connection with timedOut set, and the attachment is only good for
// detach().
//
// Not thread-safe: one thread uses it (the event callback only posts, the
// watchdog and cancelFromOtherThread() only cancel).
//
// The values bound and read are in FirebirdValues, the events in
// FirebirdEvents, the deadline in FirebirdWatchdog; FirebirdClient holds what
// they share of the client library.
class FirebirdConnection final
{
    Q_DISABLE_COPY_MOVE(FirebirdConnection)

public:
    struct Error
    {
        enum class Kind {
            None,
            Conflict,       // update conflict, deadlock or lock time-out: worth trying again
            ConnectionLost, // the server went away, the network failed or did not answer in time
            Other,
        };
        Kind kind = Kind::None;
        QString text;
        bool timedOut = false;        // the deadline passed: the call was cut
        bool duplicateKey = false;    // a unique or primary key refused the row
        bool cancelled = false;       // cut by cancelFromOtherThread()
    };

    struct Result
    {
        QList<QVariantList> rows;
        qint64 rowsAffected = 0;
    };

    FirebirdConnection();
    ~FirebirdConnection();

    // database: a file path (embedded) or "host[/port]:path". The client
    // library gives up after connectTimeoutSeconds, also on a server that
    // accepts the connection and then falls silent (measured through a proxy
    // that forwards nothing: refused after the time-out, to the millisecond).
    bool attach(const QString &database, const QString &user, const QString &password, int connectTimeoutSeconds,
                Error *error);
    // Lets go of the attachment, its statements and its transaction; errors
    // (a connection already lost) are ignored.
    void detach();
    bool isAttached() const { return m_attachment != nullptr; }

    // The calls from now on are cut when this passes (Forever: never).
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    QDeadlineTimer deadline() const { return m_deadline; }
    // A round trip to the server; false when the connection is gone.
    bool ping(Error *error);

    // Cuts the call running now, from any other thread. Cut::Statement
    // cancels the statement (it fails with cancelled set) and the attachment
    // stays good for the next one; Cut::Connection, for an attachment that is
    // being let go, closes the client's side of a remote one at once, also
    // on a silent network (the call fails as a lost connection), and cancels
    // the statement of an embedded one. Nothing happens when no call runs: the
    // engine keeps no cancel for the next call.
    enum class Cut { Statement, Connection };
    void cancelFromOtherThread(Cut how);

    // A read-committed transaction that waits for a locked row at most
    // lockTimeoutSeconds (then the statement fails as a conflict). A
    // read-only one cannot write, and costs the server nothing to end: it is
    // committed from its start, where ending a read-write one records its
    // state on disk, a synchronous write with forced writes on.
    enum class Access { ReadWrite, ReadOnly };
    bool begin(int lockTimeoutSeconds, Error *error, Access access = Access::ReadWrite);
    bool commit(Error *error);
    void rollback();
    bool inTransaction() const { return m_transaction != nullptr; }

    // Runs one statement with positional values in the open transaction and
    // copies at most maxRows rows of what it returns (-1: all).
    bool execute(const QString &sql, const QVariantList &params, int maxRows, Result *result, Error *error);
    // The engine's detailed plan for sql, prepared in the open transaction and
    // not run: which tables it reads and through which index, and whether a
    // range or the whole index.
    bool explain(const QString &sql, QString *plan, Error *error);

    // The database event `name`: posted() runs on the thread that owns
    // `context` (through its event loop) each time the event is committed.
    bool subscribe(const QString &name, QObject *context, std::function<void()> posted, Error *error);
    void unsubscribe();
    bool isSubscribed() const;

private:
    struct Prepared;

    Prepared *prepared(const QString &sql);
    void setCancellable(Firebird::IAttachment *attachment);
    void dropStatements();
    // a call cut at the deadline, and one that lets go (see FirebirdWatch)
    FirebirdWatch watchCall();
    FirebirdWatch watchLettingGo();

    Firebird::IAttachment *m_attachment = nullptr;
    // what another thread may cancel: the attachment while it is good
    std::mutex m_cancelMutex;
    Firebird::IAttachment *m_cancellable = nullptr;
    bool m_cancellableRemote = false;
    Firebird::ITransaction *m_transaction = nullptr;
    // prepared statements by SQL text: a statement is prepared once per attachment
    QHash<QString, std::shared_ptr<Prepared>> m_statements;
    quint64 m_uses = 0; // a clock of the statements' uses, for the one to drop
    std::shared_ptr<Prepared> m_uncached; // a definition, prepared for one run only

    QDeadlineTimer m_deadline = QDeadlineTimer::Forever;
    std::unique_ptr<FirebirdWatchdog> m_watchdog;
    bool m_remote = false; // over the network: a cut call aborts the connection

    std::unique_ptr<FirebirdEvents> m_events;
};
