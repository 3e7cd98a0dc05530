#include "data/Database.h"

#include "data/Log.h"
#include "data/Messages.h"
#include "data/Money.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

const auto kRemoteOrder = u"REMOTE_ORDER"_s;

// The driver's text without the key values Firebird quotes in constraint
// errors: the log keeps SQL texts, never the values that travelled with them.
QString loggableError(const QString &driverText)
{
    QString text = driverText;
    const qsizetype keyValue = text.indexOf(u"Problematic key value"_s, 0, Qt::CaseInsensitive);
    if (keyValue >= 0)
        text.truncate(keyValue);
    return text.simplified();
}

// A line that tells the user why, for the failures a user can do something about.
QString hintFor(const QString &driverText)
{
    if (driverText.contains(u"transliterate"_s, Qt::CaseInsensitive))
        return u"El texto tiene caracteres que la base de datos no puede guardar (por ejemplo € o comillas "
               u"tipográficas)."_s;
    if (driverText.contains(u"string right truncation"_s, Qt::CaseInsensitive))
        return u"El texto es más largo de lo que la base de datos puede guardar."_s;
    if (driverText.contains(u"connection"_s, Qt::CaseInsensitive) ||
        driverText.contains(u"network request"_s, Qt::CaseInsensitive))
        return u"Se perdió la conexión con la base de datos."_s;
    return {};
}

QString withHint(const QString &message, const QString &driverText)
{
    const QString hint = hintFor(driverText);
    return hint.isEmpty() ? message : message + u"\n\n"_s + hint;
}

QString errorText(const QSqlError &error)
{
    const QString database = error.databaseText();
    return database.isEmpty() ? error.text() : database + u' ' + error.driverText();
}

// A value as the driver takes it: money travels as a double rounded by the
// driver to the column's four decimals.
QVariant toDriver(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toDouble();
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toInt());
    default:
        return value;
    }
}

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The SQL text as the driver gets it. Every :name outside literals, quoted
// identifiers and comments becomes a positional '?', and comments are left
// out: the driver's own scan for names neither skips comments nor matches a
// name written in another letter case. names are the distinct names in the
// order of their first appearance (compared without regard to case, as
// Firebird does); placeholders gives, for each '?', the index of its name.
struct PositionalSql
{
    QString text;
    QStringList names;
    QList<qsizetype> placeholders;
};

PositionalSql toPositional(const QString &sql)
{
    PositionalSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // a literal or a quoted identifier; a doubled quote stays inside
            const qsizetype begin = i;
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            out.text += QStringView(sql).mid(begin, qMin(i, n) - begin);
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
            out.text += u' ';
        } else if (c == u':' && i + 1 < n && isIdentifierStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isIdentifierPart(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            qsizetype index = 0;
            while (index < out.names.size() && out.names.at(index).compare(name, Qt::CaseInsensitive) != 0)
                ++index;
            if (index == out.names.size())
                out.names.append(name);
            out.placeholders.append(index);
            out.text += u'?';
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace

struct Database::Outcome
{
    bool ok = true;
    bool skipped = false;
    QString error;
    QVariant value;
    QList<TArrayOfVariant> rows;
};

Database::Database(Messages &messages, Log &log, const QString &connectionName, QObject *parent)
    : QObject(parent), m_messages(messages), m_log(log), m_connectionName(connectionName)
{
    QSqlDatabase::addDatabase(u"QIBASE"_s, m_connectionName);
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::isOpen() const
{
    return connection().isOpen();
}

bool Database::open(const ConnectionSettings &settings, const DatabaseCredentials &credentials, QString *error)
{
    close();
    QSqlDatabase db = connection();
    const QString server = settings.server.trimmed();
    db.setHostName(server);
    db.setPort(server.isEmpty() || settings.portNumber() == 0 ? -1 : settings.portNumber());
    db.setDatabaseName(settings.path.trimmed());
    db.setUserName(credentials.user);
    db.setPassword(credentials.password);
    if (db.open())
        return true;
    if (error)
        *error = errorText(db.lastError());
    return false;
}

void Database::close()
{
    unsubscribeRemoteOrder();
    QSqlDatabase db = connection();
    if (db.isOpen())
        db.close();
}

bool Database::subscribeRemoteOrder()
{
    if (m_subscribed)
        return true;
    QSqlDriver *driver = connection().driver();
    if (!driver || !driver->subscribeToNotification(kRemoteOrder))
        return false;
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &) {
                if (name.compare(kRemoteOrder, Qt::CaseInsensitive) == 0)
                    emit remoteOrderPosted();
            });
    m_subscribed = true;
    return true;
}

void Database::unsubscribeRemoteOrder()
{
    if (!m_subscribed)
        return;
    QSqlDriver *driver = connection().driver();
    if (driver) {
        driver->unsubscribeFromNotification(kRemoteOrder);
        disconnect(driver, &QSqlDriver::notification, this, nullptr);
    }
    m_subscribed = false;
}

bool Database::isSubscribedRemoteOrder() const
{
    return m_subscribed;
}

QStringList Database::parameterNames(const QString &sql)
{
    return toPositional(sql).names;
}

Database::Outcome Database::run(Operation operation, const QString &sql, const QVariantList &params)
{
    m_log.append(sql);
    Outcome out;
    if (m_scopeDepth > 0 && m_scopeFailed) {
        // an earlier statement of this unit of work failed: the rest does not run
        out.ok = false;
        out.skipped = true;
        return out;
    }
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        out.ok = false;
        out.error = u"no connection"_s;
        return out;
    }
    const bool ownTransaction = m_scopeDepth == 0;
    if (ownTransaction && !db.transaction()) {
        out.ok = false;
        out.error = errorText(db.lastError());
        return out;
    }
    {
        // A query lives only for its statement: the driver keeps a reused
        // query's transaction open and its results stale.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        auto fail = [&](const QSqlError &error) {
            out.ok = false;
            out.error = errorText(error);
        };
        const PositionalSql positional = toPositional(sql);
        if (!query.prepare(positional.text)) {
            fail(query.lastError());
        } else {
            for (const qsizetype index : positional.placeholders)
                query.addBindValue(index < params.size() ? toDriver(params.at(index)) : QVariant());
            if (!query.exec()) {
                fail(query.lastError());
            } else if (operation != Operation::Exec) {
                // record() costs a round of the driver: once per statement, not per row
                const int columns = query.record().count();
                // a procedure without outputs reports rows that never end: nothing to fetch
                while (columns > 0 && query.next()) {
                    TArrayOfVariant row;
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        row.append(query.value(c));
                    out.rows.append(row);
                    if (operation != Operation::Rows)
                        break;
                }
                // a failed fetch looks like the end of the rows
                if (query.lastError().isValid())
                    fail(query.lastError());
            }
        }
    }
    if (ownTransaction) {
        if (!out.ok) {
            db.rollback();
        } else if (!db.commit()) {
            out.ok = false;
            out.error = errorText(db.lastError());
            db.rollback();
        }
    }
    if (!out.ok) {
        m_log.append(u"Error: "_s + loggableError(out.error));
        if (m_scopeDepth > 0) {
            m_scopeFailed = true;
            m_scopeFailureText = out.error;
        }
    }
    return out;
}

void Database::reportFailure(Operation operation, const QString &driverText)
{
    m_lastSucceeded = false;
    if (m_scopeDepth > 0)
        return; // the transaction reports once, at its end
    QString message;
    switch (operation) {
    case Operation::Exec:
    case Operation::Value:
        message = u"Error al consultar la Dase de Datos."_s;
        break;
    case Operation::Row:
    case Operation::Picture:
        message = u"Error al consultar la Base de Datos."_s;
        break;
    case Operation::Rows:
        message = u"Error al consultar DB."_s;
        break;
    }
    m_messages.showError(withHint(message, driverText));
}

bool Database::execSQL(const QString &sql, const QVariantList &params)
{
    const Outcome out = run(Operation::Exec, sql, params);
    m_lastSucceeded = out.ok;
    if (!out.ok && !out.skipped)
        reportFailure(Operation::Exec, out.error);
    return out.ok;
}

QVariant Database::queryValue(const QString &sql, const QVariantList &params)
{
    const Outcome out = run(Operation::Value, sql, params);
    m_lastSucceeded = out.ok;
    if (!out.ok) {
        if (!out.skipped)
            reportFailure(Operation::Value, out.error);
        return {};
    }
    return out.rows.isEmpty() || out.rows.first().isEmpty() ? QVariant() : out.rows.first().first();
}

TArrayOfVariant Database::queryRow(const QString &sql, const QVariantList &params)
{
    const Outcome out = run(Operation::Row, sql, params);
    m_lastSucceeded = out.ok;
    if (!out.ok) {
        if (!out.skipped)
            reportFailure(Operation::Row, out.error);
        return {};
    }
    return out.rows.isEmpty() ? TArrayOfVariant() : out.rows.first();
}

QList<TArrayOfVariant> Database::queryRows(const QString &sql, const QVariantList &params)
{
    const Outcome out = run(Operation::Rows, sql, params);
    m_lastSucceeded = out.ok;
    if (!out.ok && !out.skipped)
        reportFailure(Operation::Rows, out.error);
    return out.rows;
}

QImage Database::queryPicture(const QString &sql, quint16 id)
{
    const QVariantList params = id > 0 ? QVariantList{int(id)} : QVariantList{};
    const Outcome out = run(Operation::Picture, sql, params);
    m_lastSucceeded = out.ok;
    if (!out.ok) {
        if (!out.skipped)
            reportFailure(Operation::Picture, out.error);
        return {};
    }
    if (out.rows.isEmpty() || out.rows.first().isEmpty() || out.rows.first().first().isNull())
        return {};
    return QImage::fromData(out.rows.first().first().toByteArray());
}

bool Database::writePicture(const QString &sql, const QByteArray &encodedPicture, const QVariantList &otherParams)
{
    QVariantList params;
    params.append(encodedPicture.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(encodedPicture));
    params.append(otherParams);
    return execSQL(sql, params);
}

QString Database::getPassHash(const QString &pass)
{
    return queryValue(u"SELECT f_getPassHash(:pass) FROM RDB$DATABASE"_s, {pass}).toString();
}

Database::Transaction::Transaction(Database &db, QString errorMessage) : m_db(db), m_errorMessage(std::move(errorMessage))
{
    m_outermost = m_db.m_scopeDepth == 0;
    if (m_outermost) {
        m_db.m_scopeFailed = false;
        m_db.m_scopeFailureText.clear();
        QSqlDatabase connection = m_db.connection();
        if (!connection.isOpen() || !connection.transaction()) {
            m_db.m_scopeFailed = true;
            m_db.m_scopeFailureText = errorText(connection.lastError());
        }
    }
    ++m_db.m_scopeDepth;
}

Database::Transaction::~Transaction()
{
    if (!m_finished) {
        --m_db.m_scopeDepth;
        if (m_outermost && m_db.isOpen())
            m_db.connection().rollback();
    }
}

bool Database::Transaction::failed() const
{
    return m_db.m_scopeFailed;
}

bool Database::Transaction::commit()
{
    if (m_finished)
        return !m_db.m_scopeFailed;
    m_finished = true;
    --m_db.m_scopeDepth;
    if (!m_outermost)
        return !m_db.m_scopeFailed; // the outermost scope commits or rolls back the whole work
    QSqlDatabase connection = m_db.connection();
    bool ok = !m_db.m_scopeFailed;
    if (ok && !connection.commit()) {
        ok = false;
        m_db.m_scopeFailureText = errorText(connection.lastError());
        m_db.m_log.append(u"Error: "_s + loggableError(m_db.m_scopeFailureText));
    }
    if (!ok) {
        if (connection.isOpen())
            connection.rollback();
        m_db.m_scopeFailed = true;
        m_db.m_lastSucceeded = false;
        m_db.m_messages.showError(withHint(m_errorMessage, m_db.m_scopeFailureText));
    }
    return ok;
}
