#include "data/Database.h"

#include "data/FirebirdConnection.h"
#include "data/Log.h"
#include "data/Messages.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const auto kRemoteOrder = u"REMOTE_ORDER"_s;
const auto kPassHashSql = u"SELECT f_getPassHash(:pass) FROM RDB$DATABASE"_s;
// Every unit of work that writes leaves its action's id in the same
// transaction: after a commit whose answer never came, the id tells whether
// it was stored.
const auto kMarkDoneSql = u"INSERT INTO done_actions (id) VALUES (:id)"_s;

const auto kUnknownOutcome =
    u"No se sabe si el cambio se guardó: la conexión con la base de datos se cortó mientras se guardaba. "
    u"Revisa la cuenta antes de repetirlo: si se guardó, ya aparece en ella."_s;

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

using FbError = FirebirdConnection::Error;

// A line that tells the user why, for the failures a user can do something about.
QString hintFor(const FbError &error, int answerSeconds)
{
    if (error.timedOut)
        return u"La base de datos no contestó en %1 segundos: revisa la red y que el equipo servidor esté encendido. "
               u"El programa vuelve a conectarse solo en cuanto la red responda."_s.arg(answerSeconds);
    if (error.kind == FbError::Kind::ConnectionLost)
        return u"No se puede conectar con la base de datos: revisa que el equipo servidor esté encendido y la red "
               u"conectada."_s;
    if (error.kind == FbError::Kind::Conflict)
        return u"Otro equipo está modificando los mismos datos en este momento; inténtalo de nuevo."_s;
    if (error.text.contains(u"transliterate"_s, Qt::CaseInsensitive))
        return u"El texto tiene caracteres que la base de datos no puede guardar (por ejemplo € o comillas "
               u"tipográficas)."_s;
    if (error.text.contains(u"string right truncation"_s, Qt::CaseInsensitive))
        return u"El texto es más largo de lo que la base de datos puede guardar."_s;
    return {};
}

// What a box about a failed statement says: the program's own line first,
// then why when the program knows, then the driver's text for whoever looks
// into it (without the key values, as in the log).
QString failureText(const QString &message, const FbError &error, int answerSeconds)
{
    QString text = message;
    const QString hint = hintFor(error, answerSeconds);
    if (!hint.isEmpty())
        text += u"\n\n"_s + hint;
    const QString driver = loggableError(error.text);
    if (!driver.isEmpty())
        text += u"\n\nMensaje de la base de datos: "_s + driver;
    return text;
}

FirebirdConnection::Access accessOf(bool readOnly)
{
    return readOnly ? FirebirdConnection::Access::ReadOnly : FirebirdConnection::Access::ReadWrite;
}

constexpr int kConnectTimeoutSeconds = 5;
constexpr int kMaxAttempts = 6;
// a lost connection is opened again at most this often within one action
constexpr int kMaxReconnections = 2;
// After a failed reconnection, the statements of the same user action fail at
// once instead of each waiting for the network again: the next action (the
// next turn of the event loop) tries again, or any statement after this long.
constexpr int kReconnectPauseMs = 1000;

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

// A SELECT that locks nothing. The program's stored functions and selectable
// procedures only read, so such a query writes nothing either.
bool isPlainQuery(const QString &sql)
{
    static const QRegularExpression select(u"^\\s*SELECT\\b"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lock(u"\\bWITH\\s+LOCK\\b"_s, QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !lock.match(sql).hasMatch();
}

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

struct Database::ErrorInfo : FbError
{
    bool unknownOutcome = false; // a commit was sent and its answer never came
};

// The deadline of one action: set by the outermost operation, so every call
// of the action, reconnecting included, ends within the answer time-out.
class Database::ActionDeadline final
{
    Q_DISABLE_COPY_MOVE(ActionDeadline)

public:
    explicit ActionDeadline(Database &db) : m_db(db)
    {
        if (m_db.m_actionDepth++ == 0)
            m_db.m_connection->setDeadline(QDeadlineTimer(m_db.currentAnswerTimeoutMs()));
    }
    ~ActionDeadline()
    {
        if (--m_db.m_actionDepth == 0)
            m_db.m_connection->setDeadline(QDeadlineTimer::Forever);
    }

private:
    Database &m_db;
};

Database::LongWork::LongWork(Database &db, int seconds) : m_db(db), m_before(db.m_longWorkMs)
{
    m_db.m_longWorkMs = qMax(m_before, seconds * 1000);
}

Database::LongWork::~LongWork()
{
    m_db.m_longWorkMs = m_before;
}

int Database::currentAnswerTimeoutMs() const
{
    return qMax(m_answerTimeoutMs, m_longWorkMs);
}

struct Database::Outcome
{
    bool ok = true;
    bool skipped = false;
    ErrorInfo error;
    QList<TArrayOfVariant> rows;
    qint64 rowsAffected = 0;
};

Database::Database(Messages &messages, Log &log, QObject *parent)
    : QObject(parent), m_messages(messages), m_log(log), m_connection(std::make_unique<FirebirdConnection>()),
      m_holderId(qint64(QRandomGenerator::system()->generate64() >> 1))
{}

Database::~Database()
{
    close();
}

bool Database::isOpen() const
{
    return m_connection->isAttached();
}

bool Database::open(const ConnectionSettings &settings, const DatabaseCredentials &credentials, QString *error)
{
    close();
    m_answerTimeoutMs = settings.answerTimeoutSeconds * 1000;
    const ActionDeadline action(*this);
    FbError failure;
    if (!m_connection->attach(settings.databaseName(), credentials.user, credentials.password,
                              connectTimeoutSeconds(), &failure)) {
        if (error)
            *error = failure.text;
        return false;
    }
    m_databaseName = settings.databaseName();
    m_settings = settings;
    m_credentials = credentials;
    connectionWorks();
    return true;
}

void Database::close()
{
    m_wantsRemoteOrder = false;
    m_connection->detach();
    m_databaseName.clear();
    m_settings = {};
    m_credentials = {};
}

void Database::connectionWorks()
{
    m_lossShown = false;
    m_reconnectBlocked = false;
}

int Database::connectTimeoutSeconds() const
{
    // within what is left of the action, and never longer than a connection takes to be made
    const qint64 left = m_connection->deadline().remainingTime();
    return left < 0 ? kConnectTimeoutSeconds : int(qBound(qint64(1), left / 1000, qint64(kConnectTimeoutSeconds)));
}

void Database::blockReconnecting()
{
    m_lastReconnectFailure.start();
    m_reconnectBlocked = true;
    QTimer::singleShot(0, this, [this] { m_reconnectBlocked = false; });
}

void Database::cancelFromOtherThread(Cancel how)
{
    m_cancelled = true;
    m_connection->cancelFromOtherThread(how == Cancel::Connection ? FirebirdConnection::Cut::Connection
                                                                  : FirebirdConnection::Cut::Statement);
}

bool Database::reconnect()
{
    if (m_databaseName.isEmpty() || m_cancelled)
        return false;
    if (m_silentNetwork || (m_reconnectBlocked && m_lastReconnectFailure.elapsed() < kReconnectPauseMs))
        return false;
    const ActionDeadline action(*this);
    if (m_connection->deadline().remainingTime() == 0)
        return false; // the action has no time left: the next one tries
    m_log.append(u"Reconectando con la base de datos"_s);
    m_connection->detach();
    FbError failure;
    if (!m_connection->attach(m_databaseName, m_credentials.user, m_credentials.password, connectTimeoutSeconds(),
                              &failure)) {
        m_log.append(u"Error: "_s + loggableError(failure.text));
        blockReconnecting();
        return false;
    }
    connectionWorks();
    if (m_wantsRemoteOrder) {
        m_wantsRemoteOrder = false;
        subscribeRemoteOrder();
    }
    m_log.append(u"Conexión restablecida"_s);
    emit reconnected();
    return true;
}

bool Database::whileDetached(const std::function<void()> &work)
{
    Q_ASSERT(m_scopeDepth == 0);
    m_connection->detach();
    work();
    m_reconnectBlocked = false;
    return reconnect();
}

bool Database::checkConnection()
{
    if (m_databaseName.isEmpty())
        return false;
    const ActionDeadline action(*this);
    FbError error;
    if (m_connection->ping(&error)) {
        connectionWorks();
        return true;
    }
    return reconnect();
}

bool Database::subscribeRemoteOrder()
{
    if (m_wantsRemoteOrder)
        return true;
    const ActionDeadline action(*this);
    FbError error;
    if (!m_connection->subscribe(
            kRemoteOrder, this, [this] { emit remoteOrderPosted(); }, &error)) {
        m_log.append(u"Error: "_s + loggableError(error.text));
        return false;
    }
    m_wantsRemoteOrder = true;
    return true;
}

void Database::unsubscribeRemoteOrder()
{
    m_wantsRemoteOrder = false;
    m_connection->unsubscribe();
}

bool Database::isSubscribedRemoteOrder() const
{
    return m_wantsRemoteOrder;
}

QStringList Database::parameterNames(const QString &sql)
{
    return toPositional(sql).names;
}

int Database::lockTimeoutLeft(const QElapsedTimer &clock) const
{
    const qint64 left = kLockWaitSeconds * 1000 - clock.elapsed();
    return qMax(1, int((left + 999) / 1000));
}

bool Database::shouldTryAgain(const ErrorInfo &error, int attempt, const QElapsedTimer &clock, int &reconnections)
{
    if (m_cancelled)
        return false;
    if (error.kind == FbError::Kind::Conflict && attempt < kMaxAttempts && clock.elapsed() < kLockWaitSeconds * 1000) {
        // another station holds or just changed the rows: let it finish
        QThread::msleep(QRandomGenerator::global()->bounded(20, 120));
        return true;
    }
    if (error.timedOut) {
        // the network is silent: the rest of this action does not wait for
        // it again, the next one tries
        m_silentNetwork = true;
        QTimer::singleShot(0, this, [this] { m_silentNetwork = false; });
        return false;
    }
    if (error.kind == FbError::Kind::ConnectionLost && reconnections < kMaxReconnections) {
        ++reconnections;
        return reconnect();
    }
    return false;
}

Database::Outcome Database::runOnce(Operation operation, const QString &sql, const QVariantList &params,
                                    bool ownTransaction)
{
    Outcome out;
    auto fail = [&out](const FbError &error) {
        out.ok = false;
        static_cast<FbError &>(out.error) = error;
    };
    FbError error;
    if (m_cancelled) {
        error.kind = FbError::Kind::Other;
        error.cancelled = true;
        error.text = u"cancelled"_s;
        fail(error);
        return out;
    }
    // a plain query on its own runs read-only: its commit costs nothing
    const bool readOnly = m_readOnly || (operation != Operation::Exec && isPlainQuery(sql));
    if (ownTransaction &&
        !m_connection->begin(kLockWaitSeconds, &error,
                             readOnly ? FirebirdConnection::Access::ReadOnly : FirebirdConnection::Access::ReadWrite)) {
        fail(error);
        return out;
    }
    const PositionalSql positional = toPositional(sql);
    QVariantList values;
    values.reserve(positional.placeholders.size());
    for (const qsizetype index : positional.placeholders)
        values.append(index < params.size() ? params.at(index) : QVariant());
    const int maxRows = operation == Operation::Exec ? 0 : operation == Operation::Rows ? -1 : 1;
    if (m_observer)
        m_observer(positional.text, values);
    FirebirdConnection::Result result;
    if (!m_connection->execute(positional.text, values, maxRows, &result, &error)) {
        fail(error);
    } else {
        out.rows = std::move(result.rows);
        out.rowsAffected = result.rowsAffected;
    }
    if (ownTransaction) {
        if (!out.ok)
            m_connection->rollback();
        else if (!m_connection->commit(&error))
            fail(error);
    }
    return out;
}

Database::Outcome Database::runInUnit(Operation operation, const QString &sql, const QVariantList &params)
{
    if (m_scopeError || m_scopeRolledBack) {
        // an earlier statement of this unit of work failed: the rest does not run
        Outcome skipped;
        skipped.ok = false;
        skipped.skipped = true;
        return skipped;
    }
    if (operation == Operation::Exec || !isPlainQuery(sql))
        m_scopeWrote = true;
    Outcome out = runOnce(operation, sql, params, false);
    if (!out.ok) {
        m_log.append(u"Error: "_s + loggableError(out.error.text));
        m_scopeError = std::make_unique<ErrorInfo>(out.error);
    }
    return out;
}

Database::Outcome Database::run(Operation operation, const QString &sql, const QVariantList &params)
{
    // The file keeps what changed the data; a plain query is only shown (the
    // file still gets it when it fails), as is every statement of a routine.
    const bool plainQuery = operation != Operation::Exec && isPlainQuery(sql);
    m_log.append(sql, m_routine > 0 || plainQuery ? Log::Kind::Shown : Log::Kind::Kept);
    if (m_scopeDepth > 0)
        return runInUnit(operation, sql, params);
    if (!isOpen() && m_databaseName.isEmpty()) {
        Outcome out;
        out.ok = false;
        out.error.kind = FbError::Kind::ConnectionLost;
        out.error.text = u"no connection"_s;
        m_log.append(u"Error: no connection"_s);
        return out;
    }
    if (!plainQuery) {
        // a write on its own is a unit of work of one statement, so that a
        // commit whose answer was lost is found out, never run twice
        Outcome out;
        ErrorInfo failure;
        if (runUnit(
                [&] {
                    out = runInUnit(operation, sql, params);
                    return out.ok;
                },
                &failure) == Work::Failed) {
            out.ok = false;
            out.skipped = false;
            out.error = failure;
        }
        return out;
    }
    const ActionDeadline action(*this);
    QElapsedTimer clock;
    clock.start();
    int reconnections = 0;
    for (int attempt = 1;; ++attempt) {
        Outcome out = runOnce(operation, sql, params, true);
        if (out.ok) {
            connectionWorks();
            return out;
        }
        m_log.append(u"Error: "_s + loggableError(out.error.text));
        if (!shouldTryAgain(out.error, attempt, clock, reconnections))
            return out;
    }
}

void Database::showFailure(const QString &message, const ErrorInfo &error)
{
    if (m_quiet > 0 || m_cancelled)
        return; // logged where it failed; a cancelled read has nobody waiting
    if (error.unknownOutcome) {
        // always told: the user must look before doing it again
        m_lossShown = true;
        m_messages.showError(failureText(kUnknownOutcome, error, currentAnswerTimeoutMs() / 1000));
        return;
    }
    if (error.kind == FbError::Kind::ConnectionLost) {
        // one box for a database out of reach, not one per statement
        if (m_lossShown)
            return;
        m_lossShown = true;
    }
    m_messages.showError(failureText(message, error, currentAnswerTimeoutMs() / 1000));
}

void Database::reportFailure(Operation operation, const ErrorInfo &error)
{
    m_lastSucceeded = false;
    if (m_scopeDepth > 0)
        return; // the unit of work reports once, at its end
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
    showFailure(message, error);
}

bool Database::execSQL(const QString &sql, const QVariantList &params)
{
    const Outcome out = run(Operation::Exec, sql, params);
    m_lastSucceeded = out.ok;
    m_rowsAffected = out.rowsAffected;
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
    Outcome out = run(Operation::Rows, sql, params);
    m_lastSucceeded = out.ok;
    if (!out.ok && !out.skipped)
        reportFailure(Operation::Rows, out.error);
    return std::move(out.rows);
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

QString Database::explain(const QString &sql)
{
    const ActionDeadline action(*this);
    FbError error;
    QString plan;
    const bool ownTransaction = !m_connection->inTransaction();
    bool ok = !ownTransaction || m_connection->begin(kLockWaitSeconds, &error, accessOf(m_readOnly));
    ok = ok && m_connection->explain(toPositional(sql).text, &plan, &error);
    if (ownTransaction)
        m_connection->rollback();
    if (!ok) {
        m_log.append(u"Error: "_s + loggableError(error.text));
        m_messages.showError(failureText(u"No se pudo analizar la consulta."_s, error, currentAnswerTimeoutMs() / 1000));
    }
    return plan;
}

QString Database::getPassHash(const QString &pass)
{
    return queryValue(kPassHashSql, {pass}).toString();
}

const QList<SqlStatement> &Database::statements()
{
    static const QList<SqlStatement> list = {{"password hash", kPassHashSql}, {"action done", kMarkDoneSql}};
    return list;
}

Database::Work Database::unitOfWork(const QString &failureMessage, const std::function<bool()> &work)
{
    if (m_scopeDepth > 0) {
        // part of the unit in progress
        if (!work() && !m_scopeError)
            m_scopeRolledBack = true;
        return m_scopeError ? Work::Failed : m_scopeRolledBack ? Work::RolledBack : Work::Committed;
    }
    ErrorInfo failure;
    const Work outcome = runUnit(work, &failure);
    if (outcome == Work::Failed)
        showFailure(failureMessage, failure);
    return outcome;
}

Database::Work Database::runUnit(const std::function<bool()> &work, ErrorInfo *failure)
{
    const ActionDeadline action(*this);
    const QByteArray actionId = QUuid::createUuid().toRfc4122();
    // a commit of this unit was sent and its answer lost: it may be stored
    bool mayBeStored = false;
    QElapsedTimer clock;
    clock.start();
    int reconnections = 0;
    for (int attempt = 1;; ++attempt) {
        m_scopeError.reset();
        m_scopeRolledBack = false;
        m_scopeWrote = false;
        FbError error;
        bool keep = false;
        bool stored = false;
        if (!isOpen() && !reconnect()) {
            m_scopeError = std::make_unique<ErrorInfo>();
            m_scopeError->kind = FbError::Kind::ConnectionLost;
            m_scopeError->text = u"no connection"_s;
        } else if (!m_connection->begin(lockTimeoutLeft(clock), &error, accessOf(m_readOnly))) {
            m_scopeError = std::make_unique<ErrorInfo>();
            static_cast<FbError &>(*m_scopeError) = error;
        } else {
            ++m_scopeDepth;
            if (mayBeStored) {
                // Before anything else, this unit's mark. Refused as a
                // duplicate: the earlier commit was stored. Held by a
                // transaction the server has not ended yet: wait for it, as
                // for a locked row. Written: the earlier one was not stored,
                // and never will be now, since this transaction owns the id.
                m_log.append(kMarkDoneSql);
                const Outcome mark = runOnce(Operation::Exec, kMarkDoneSql, {actionId}, false);
                if (mark.error.duplicateKey)
                    stored = true;
                else if (!mark.ok)
                    m_scopeError = std::make_unique<ErrorInfo>(mark.error);
            }
            if (!stored && !m_scopeError) {
                keep = work();
                if (keep && !mayBeStored && m_scopeWrote && !m_scopeError && !m_scopeRolledBack)
                    runInUnit(Operation::Exec, kMarkDoneSql, {actionId});
            }
            --m_scopeDepth;
        }
        if (stored) {
            // what work() computed in the run that was stored stands
            m_connection->rollback();
            m_log.append(u"La acción ya estaba guardada: su respuesta se había perdido"_s);
            m_lastSucceeded = true;
            connectionWorks();
            return Work::Committed;
        }
        if (!m_scopeError && (!keep || m_scopeRolledBack)) {
            m_connection->rollback();
            m_scopeRolledBack = false;
            m_lastSucceeded = true;
            return Work::RolledBack;
        }
        if (!m_scopeError) {
            const bool marked = m_scopeWrote || mayBeStored;
            if (m_connection->commit(&error)) {
                m_lastSucceeded = true;
                connectionWorks();
                return Work::Committed;
            }
            m_log.append(u"Error: "_s + loggableError(error.text));
            m_scopeError = std::make_unique<ErrorInfo>();
            static_cast<FbError &>(*m_scopeError) = error;
            if (error.kind == FbError::Kind::ConnectionLost && marked)
                mayBeStored = true;
        }
        m_connection->rollback();
        ErrorInfo last = *m_scopeError;
        m_scopeError.reset();
        if (shouldTryAgain(last, attempt, clock, reconnections))
            continue;
        last.unknownOutcome = mayBeStored;
        m_lastSucceeded = false;
        *failure = last;
        return Work::Failed;
    }
}
