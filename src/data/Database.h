#pragma once

#include "data/ConnectionSettings.h"
#include "data/Row.h"
#include "data/SqlStatement.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class FirebirdConnection;
class Log;
class Messages;

// The program's one database connection and the query operations that all
// SQL runs through.
//
// Each operation logs the SQL text (never the values), binds the values to
// the distinct :names of the text in the order of their first appearance,
// runs the statement and copies what it returns. Outside a unit of work a
// statement commits at once. A database error shows the operation's message
// and the operation returns an empty result; nothing escapes as an exception.
//
// Several stations work on one database, so:
// - transactions are read committed and wait for a row another station has
//   locked at most kLockWaitSeconds;
// - a statement or unit of work that meets an update conflict, a deadlock or
//   that lock time-out is run again after a short random pause, several times
//   within that same bound, before anybody is told;
// - no action waits for the database longer than the answer time-out of the
//   connection settings: a call that gets no answer by then is cut, the
//   connection counts as lost and the user is told, once, until it works
//   again; the next action opens it again;
// - a lost connection is opened again and the work run once more, unless
//   its commit had been sent: every unit of work that writes stores its
//   action's id in the same transaction, and after reconnecting the id tells
//   whether the commit was stored (the work counts as done) or not (it runs
//   again). When that cannot be known within the action, the user is told
//   so, never that nothing was stored.
class Database final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Database)

public:
    // How long a station waits, in all, for rows another station holds.
    static constexpr int kLockWaitSeconds = 3;

    // While one lives, each statement may take up to `seconds` before it is
    // cut: for the few reports whose reading is legitimately long.
    class LongWork final
    {
        Q_DISABLE_COPY_MOVE(LongWork)

    public:
        LongWork(Database &db, int seconds);
        ~LongWork();

    private:
        Database &m_db;
        int m_before;
    };

    Database(Messages &messages, Log &log, QObject *parent = nullptr);
    ~Database() override;

    // Opens the connection: embedded on the file when the server is empty,
    // otherwise over the network. Closes an open connection first. On failure
    // the driver's reason is put into *error.
    bool open(const ConnectionSettings &settings, const DatabaseCredentials &credentials, QString *error = nullptr);
    void close();
    bool isOpen() const;
    // What the last successful open was given (empty after close()): what
    // the database tools run beside the program need to reach the same
    // database.
    const ConnectionSettings &settings() const { return m_settings; }
    const DatabaseCredentials &credentials() const { return m_credentials; }

    // Lets go of the database while work runs, then opens it again (with the
    // subscription): an embedded database is opened by one process at a time,
    // and a tool run beside the program (gbak) needs the file. False, with
    // the reason logged, when it could not be opened again; the next
    // statement tries again, as after a lost connection. Not inside a unit of
    // work.
    bool whileDetached(const std::function<void()> &work);

    // Every transaction from now on read-only: a connection that only reads
    // (a second one, for long reads) cannot write by mistake, and its
    // transactions cost the server nothing to end.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // From any other thread: cuts the statement running now and makes every
    // operation after it fail at once, without a box, without trying again
    // and without opening the connection again, until resume(): for a read on
    // a connection of its own that nobody waits for any more. Connection: the
    // connection is being let go, so a remote one is cut at once, also on a
    // silent network.
    enum class Cancel { Statement, Connection };
    void cancelFromOtherThread(Cancel how = Cancel::Statement);
    // The operations run again (on the connection's own thread).
    void resume() { m_cancelled = false; }
    bool isCancelled() const { return m_cancelled; }

    // A round trip to the database; when the connection was lost it is opened
    // again (the server station's watch while nobody works on it). False when
    // the database cannot be reached.
    bool checkConnection();

    // The database event REMOTE_ORDER: remoteOrderPosted() is emitted when it
    // arrives. The subscription survives a reconnection.
    bool subscribeRemoteOrder();
    void unsubscribeRemoteOrder();
    bool isSubscribedRemoteOrder() const;

    // The query operations. The bool of execSQL is false when the statement
    // failed (its message has been shown).
    bool execSQL(const QString &sql, const QVariantList &params = {});
    QVariant queryValue(const QString &sql, const QVariantList &params = {});
    TArrayOfVariant queryRow(const QString &sql, const QVariantList &params = {});
    QList<TArrayOfVariant> queryRows(const QString &sql, const QVariantList &params = {});
    // The picture in the first column of the first row; a null image when the
    // column is null. With id 0 the statement runs without a value.
    QImage queryPicture(const QString &sql, quint16 id);
    // Runs an update whose one parameter is a picture (null bytes store NULL).
    bool writePicture(const QString &sql, const QByteArray &encodedPicture, const QVariantList &otherParams = {});
    QString getPassHash(const QString &pass);
    // How the engine would run sql, without running it (see
    // FirebirdConnection::explain); empty, with the message shown, when it
    // does not prepare.
    QString explain(const QString &sql);
    // The statements of the query layer itself (getPassHash).
    static const QList<SqlStatement> &statements();

    // Sees every statement as it goes to the database: its text with the
    // :names made positional, and the values in that order (a benchmark
    // replays what an action ran). Empty: nobody.
    using StatementObserver = std::function<void(const QString &sql, const QVariantList &values)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

    // False when the last operation failed.
    bool lastSucceeded() const { return m_lastSucceeded; }
    // The rows the last execSQL inserted, updated or deleted.
    qint64 rowsAffected() const { return m_rowsAffected; }

    Log &log() { return m_log; }
    Messages &messages() { return m_messages; }

    // The distinct :names of an SQL text in the order of their first
    // appearance (string literals and comments skipped).
    static QStringList parameterNames(const QString &sql);

    // Several statements as one unit of work. work() runs its statements and
    // returns true to commit them, false to roll them back (a rule refused
    // something; the caller says what). The first failing statement stops the
    // work: later operations do nothing and return empty results, and the
    // whole unit is rolled back.
    //
    // A failure from a conflict with another station, or a lost connection,
    // runs work() again from the start in a new transaction, so work() must
    // compute everything from what it reads and keep nothing from an earlier
    // run. When it fails for good, failureMessage is shown, once.
    //
    // A unit started inside another is part of it: its work runs at once, and
    // its false rolls the whole outer unit back.
    enum class Work { Committed, RolledBack, Failed };
    //
    // A unit whose commit was sent and whose answer never came is not run
    // again blindly: when it turns out stored, unitOfWork returns Committed
    // with what work() computed in that run; when that cannot be known, the
    // user is told that it may have been stored, instead of failureMessage.
    Work unitOfWork(const QString &failureMessage, const std::function<bool()> &work);

    // While one lives, a failed operation is logged and not shown: for the
    // background rounds of the server station, which nobody is looking at.
    class Quiet final
    {
        Q_DISABLE_COPY_MOVE(Quiet)

    public:
        explicit Quiet(Database &db) : m_db(db) { ++m_db.m_quiet; }
        ~Quiet() { --m_db.m_quiet; }

    private:
        Database &m_db;
    };

    // While one lives, the statements' texts are shown in the log but not
    // kept in its file (as plain queries never are): for the server
    // station's rounds every few seconds. How they fail is kept as always.
    class Routine final
    {
        Q_DISABLE_COPY_MOVE(Routine)

    public:
        explicit Routine(Database &db) : m_db(db) { ++m_db.m_routine; }
        ~Routine() { --m_db.m_routine; }

    private:
        Database &m_db;
    };

    // This running program, the same across reconnections: what its claims
    // on shared rows are recorded under (a request it is printing).
    qint64 holderId() const { return m_holderId; }

    // The answer time-out in force, in ms.
    int answerTimeoutMs() const { return currentAnswerTimeoutMs(); }

signals:
    void remoteOrderPosted();
    // The connection was lost and has been opened again.
    void reconnected();

private:
    enum class Operation { Exec, Value, Row, Rows, Picture };
    struct Outcome;
    struct ErrorInfo;
    class ActionDeadline;

    Outcome run(Operation operation, const QString &sql, const QVariantList &params);
    Outcome runInUnit(Operation operation, const QString &sql, const QVariantList &params);
    Outcome runOnce(Operation operation, const QString &sql, const QVariantList &params, bool ownTransaction);
    Work runUnit(const std::function<bool()> &work, ErrorInfo *failure);
    bool shouldTryAgain(const ErrorInfo &error, int attempt, const QElapsedTimer &clock, int &reconnections);
    int currentAnswerTimeoutMs() const;
    int connectTimeoutSeconds() const;
    bool reconnect();
    void blockReconnecting();
    int lockTimeoutLeft(const QElapsedTimer &clock) const;
    void showFailure(const QString &message, const ErrorInfo &error);
    void reportFailure(Operation operation, const ErrorInfo &error);
    void connectionWorks();

    Messages &m_messages;
    StatementObserver m_observer;
    Log &m_log;
    std::unique_ptr<FirebirdConnection> m_connection;
    // what reconnecting needs
    QString m_databaseName;
    ConnectionSettings m_settings;
    DatabaseCredentials m_credentials;
    bool m_wantsRemoteOrder = false;
    // a lost connection is told once, and tried again once per user action
    bool m_lossShown = false;
    bool m_reconnectBlocked = false;
    bool m_silentNetwork = false; // a call of this action was cut: the rest fails at once
    QElapsedTimer m_lastReconnectFailure;

    int m_answerTimeoutMs = ConnectionSettings::kDefaultAnswerTimeoutSeconds * 1000;
    int m_longWorkMs = 0;
    qint64 m_holderId;
    int m_actionDepth = 0;
    int m_quiet = 0;
    int m_routine = 0;
    bool m_readOnly = false;
    std::atomic<bool> m_cancelled = false;

    bool m_lastSucceeded = true;
    qint64 m_rowsAffected = 0;
    // the unit of work in progress
    int m_scopeDepth = 0;
    std::unique_ptr<ErrorInfo> m_scopeError; // set when a statement of the unit failed
    bool m_scopeRolledBack = false;          // an inner unit asked to roll back
    bool m_scopeWrote = false;               // a statement of the unit may have changed rows
};
