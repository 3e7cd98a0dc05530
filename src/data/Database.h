#pragma once

#include "data/ConnectionSettings.h"
#include "data/Row.h"

#include <QImage>
#include <QObject>
#include <QSqlDatabase>
#include <QVariant>

class Log;
class Messages;

// The program's one database connection and the query operations that all
// SQL runs through.
//
// Each operation logs the SQL text (never the values), binds the values to
// the distinct :names of the text in the order of their first appearance,
// runs the statement on a short-lived query, copies what it returns and
// commits at once. A database error shows the operation's message and the
// operation returns an empty result; nothing escapes as an exception.
//
// Work made of several statements (sending requests, charging, splitting)
// runs inside a Transaction: its statements commit together, or all roll
// back with one error message.
class Database final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Database)

public:
    Database(Messages &messages, Log &log, const QString &connectionName = QStringLiteral("velarmo"),
             QObject *parent = nullptr);
    ~Database() override;

    // Opens the connection: embedded on the file when the server is empty,
    // otherwise over the network. Closes an open connection first. On failure
    // the driver's reason is put into *error.
    bool open(const ConnectionSettings &settings, const DatabaseCredentials &credentials,
              QString *error = nullptr);
    void close();
    bool isOpen() const;
    QSqlDatabase connection() const;

    // The database event REMOTE_ORDER: posted() is emitted when it arrives.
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

    // False when the last operation failed.
    bool lastSucceeded() const { return m_lastSucceeded; }

    Log &log() { return m_log; }
    Messages &messages() { return m_messages; }

    // The distinct :names of an SQL text in the order of their first
    // appearance (string literals and comments skipped).
    static QStringList parameterNames(const QString &sql);

    // Several statements as one unit of work: they commit together at
    // commit(), or all roll back. The first failing statement stops the work
    // (later operations do nothing and return empty results) and commit()
    // shows the transaction's one message and returns false. Leaving the scope
    // without commit() rolls back silently.
    class Transaction final
    {
        Q_DISABLE_COPY_MOVE(Transaction)

    public:
        Transaction(Database &db, QString errorMessage);
        ~Transaction();
        bool commit();
        bool failed() const;

    private:
        Database &m_db;
        QString m_errorMessage;
        bool m_outermost = false;
        bool m_finished = false;
    };

signals:
    void remoteOrderPosted();

private:
    enum class Operation { Exec, Value, Row, Rows, Picture };
    struct Outcome;
    Outcome run(Operation operation, const QString &sql, const QVariantList &params);
    void reportFailure(Operation operation, const QString &driverText);

    Messages &m_messages;
    Log &m_log;
    QString m_connectionName;
    bool m_subscribed = false;
    bool m_lastSucceeded = true;
    // transaction scope state
    int m_scopeDepth = 0;
    bool m_scopeFailed = false;
    QString m_scopeFailureText;
};
