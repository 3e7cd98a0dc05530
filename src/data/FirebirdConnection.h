#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
class IEvents;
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
// Not thread-safe: one thread uses it (the event callback only posts).
class FirebirdConnection final
{
    Q_DISABLE_COPY_MOVE(FirebirdConnection)

public:
    struct Error
    {
        enum class Kind {
            None,
            Conflict,       // update conflict, deadlock or lock time-out: worth trying again
            ConnectionLost, // the server went away or the network failed
            Other,
        };
        Kind kind = Kind::None;
        QString text;
    };

    struct Result
    {
        QList<QVariantList> rows;
        qint64 rowsAffected = 0;
    };

    FirebirdConnection();
    ~FirebirdConnection();

    // database: a file path (embedded) or "host[/port]:path".
    bool attach(const QString &database, const QString &user, const QString &password, int connectTimeoutSeconds,
                Error *error);
    // Lets go of the attachment, its statements and its transaction; errors
    // (a connection already lost) are ignored.
    void detach();
    bool isAttached() const { return m_attachment != nullptr; }
    // A round trip to the server; false when the connection is gone.
    bool ping(Error *error);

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
    bool isSubscribed() const { return m_events != nullptr; }

private:
    struct Prepared;
    class EventListener;
    struct EventState;

    Prepared *prepared(const QString &sql);
    void dropStatements();
    void queueEvents();

    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    // prepared statements by SQL text: a statement is prepared once per attachment
    QHash<QString, std::shared_ptr<Prepared>> m_statements;
    std::shared_ptr<Prepared> m_uncached; // a definition, prepared for one run only

    Firebird::IEvents *m_events = nullptr;
    EventListener *m_listener = nullptr;
    std::unique_ptr<EventState> m_eventState;
};
