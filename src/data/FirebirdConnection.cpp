#include "data/FirebirdConnection.h"

#include "data/FirebirdClient.h"
#include "data/FirebirdWatchdog.h"
#include "data/Money.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>

#include <cstring>
#include <mutex>

using namespace Firebird;
using namespace FirebirdClient;
using namespace Qt::StringLiterals;

namespace {

constexpr unsigned kUtf8 = 4; // character set ids of the engine
constexpr unsigned kOctets = 1;
constexpr unsigned kBlobChunk = 32 * 1024;
constexpr int kStatementCacheLimit = 256;

// Days are counted from 17/11/1858; times in ten-thousandths of a second.
const QDate kBaseDate(1858, 11, 17);

ISC_DATE encodeDate(const QDate &date)
{
    return static_cast<ISC_DATE>(kBaseDate.daysTo(date));
}

ISC_TIME encodeTime(const QTime &time)
{
    return static_cast<ISC_TIME>(QTime(0, 0).msecsTo(time)) * 10;
}

QDate decodeDate(ISC_DATE date)
{
    return kBaseDate.addDays(date);
}

QTime decodeTime(ISC_TIME time)
{
    return QTime(0, 0).addMSecs(static_cast<int>(time / 10));
}

qint64 pow10(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

template <typename T> T readAt(const unsigned char *buffer, unsigned offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template <typename T> void writeAt(unsigned char *buffer, unsigned offset, T value)
{
    std::memcpy(buffer + offset, &value, sizeof value);
}

// How one parameter travels: the message type chosen from its Qt value.
struct ParamType
{
    unsigned type = SQL_VARYING;
    int subType = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    int scale = 0;
    QByteArray bytes; // texts and BLOB contents
    bool isBlob = false;
};

bool isWholeNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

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

namespace {

// The message type of a parameter from its value; a null value takes the
// type the statement expects.
ParamType paramType(const QVariant &value, IMessageMetadata *described, unsigned index, Status &status)
{
    ParamType p;
    const unsigned expected = described->getType(&status, index) & ~1u;
    if (value.isNull()) {
        p.type = expected;
        p.subType = described->getSubType(&status, index);
        p.length = described->getLength(&status, index);
        p.charSet = described->getCharSet(&status, index);
        p.scale = described->getScale(&status, index);
        return p;
    }
    const int typeId = value.metaType().id();
    if (typeId == qMetaTypeId<Money>()) {
        p.type = SQL_INT64;
        p.length = 8;
        p.scale = -Money::Decimals;
    } else if (typeId == QMetaType::Bool) {
        p.type = SQL_BOOLEAN;
        p.length = 1;
    } else if (isWholeNumber(typeId)) {
        p.type = SQL_INT64;
        p.length = 8;
    } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        p.type = SQL_DOUBLE;
        p.length = 8;
    } else if (typeId == QMetaType::QDateTime) {
        p.type = SQL_TIMESTAMP;
        p.length = sizeof(ISC_TIMESTAMP);
    } else if (typeId == QMetaType::QDate) {
        p.type = SQL_TYPE_DATE;
        p.length = sizeof(ISC_DATE);
    } else if (typeId == QMetaType::QTime) {
        p.type = SQL_TYPE_TIME;
        p.length = sizeof(ISC_TIME);
    } else if (typeId == QMetaType::QByteArray && expected == SQL_BLOB) {
        p.type = SQL_BLOB;
        p.subType = described->getSubType(&status, index);
        p.length = sizeof(ISC_QUAD);
        p.bytes = value.toByteArray();
        p.isBlob = true;
    } else if (typeId == QMetaType::QByteArray) {
        p.type = SQL_VARYING;
        p.charSet = kOctets;
        p.bytes = value.toByteArray();
        p.length = static_cast<unsigned>(qMax<qsizetype>(1, p.bytes.size()));
    } else {
        // texts, and anything else as its text; the engine converts a text
        // into the expected type (a text BLOB included)
        p.type = SQL_VARYING;
        p.charSet = kUtf8;
        p.bytes = value.toString().toUtf8();
        p.length = static_cast<unsigned>(qMax<qsizetype>(1, p.bytes.size()));
    }
    return p;
}

} // namespace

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
    Prepared *statement = nullptr;
    IMessageMetadata *inMeta = nullptr;
    IMetadataBuilder *builder = nullptr;
    IResultSet *cursor = nullptr;
    FirebirdWatch watch = watchCall();
    try {
        Status status;
        statement = prepared(sql);
        // the values: a message laid out for them
        const unsigned count = statement->input->getCount(&status);
        QList<ParamType> types;
        types.reserve(count);
        builder = master()->getMetadataBuilder(&status, count);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant value = i < unsigned(params.size()) ? params.at(i) : QVariant();
            types.append(paramType(value, statement->input, i, status));
            const ParamType &p = types.last();
            builder->setType(&status, i, p.type | 1);
            builder->setSubType(&status, i, p.subType);
            builder->setLength(&status, i, p.length);
            builder->setCharSet(&status, i, p.charSet);
            builder->setScale(&status, i, p.scale);
        }
        inMeta = builder->getMetadata(&status);
        builder->release();
        builder = nullptr;
        QByteArray inBuffer(static_cast<qsizetype>(inMeta->getMessageLength(&status)), '\0');
        auto *in = reinterpret_cast<unsigned char *>(inBuffer.data());
        for (unsigned i = 0; i < count; ++i) {
            const QVariant value = i < unsigned(params.size()) ? params.at(i) : QVariant();
            const ParamType &p = types.at(i);
            const unsigned at = inMeta->getOffset(&status, i);
            writeAt<short>(in, inMeta->getNullOffset(&status, i), value.isNull() ? -1 : 0);
            if (value.isNull())
                continue;
            switch (p.type) {
            case SQL_INT64:
                writeAt<ISC_INT64>(in, at, p.scale != 0 ? value.value<Money>().units() : ISC_INT64(value.toLongLong()));
                break;
            case SQL_BOOLEAN:
                writeAt<FB_BOOLEAN>(in, at, value.toBool() ? FB_TRUE : FB_FALSE);
                break;
            case SQL_DOUBLE:
                writeAt<double>(in, at, value.toDouble());
                break;
            case SQL_TIMESTAMP: {
                const QDateTime dateTime = value.toDateTime();
                writeAt<ISC_TIMESTAMP>(in, at, {encodeDate(dateTime.date()), encodeTime(dateTime.time())});
                break;
            }
            case SQL_TYPE_DATE:
                writeAt<ISC_DATE>(in, at, encodeDate(value.toDate()));
                break;
            case SQL_TYPE_TIME:
                writeAt<ISC_TIME>(in, at, encodeTime(value.toTime()));
                break;
            case SQL_BLOB: {
                ISC_QUAD id{};
                IBlob *blob = m_attachment->createBlob(&status, m_transaction, &id, 0, nullptr);
                try {
                    for (qsizetype done = 0; done < p.bytes.size(); done += kBlobChunk) {
                        const auto size = static_cast<unsigned>(qMin<qsizetype>(kBlobChunk, p.bytes.size() - done));
                        blob->putSegment(&status, size, p.bytes.constData() + done);
                    }
                    blob->close(&status); // releases it
                } catch (...) {
                    blob->release();
                    throw;
                }
                writeAt<ISC_QUAD>(in, at, id);
                break;
            }
            default: // SQL_VARYING
                writeAt<unsigned short>(in, at, static_cast<unsigned short>(p.bytes.size()));
                std::memcpy(in + at + sizeof(unsigned short), p.bytes.constData(), static_cast<size_t>(p.bytes.size()));
                break;
            }
        }

        // what it returns
        IMessageMetadata *out = statement->output;
        const unsigned columns = out->getCount(&status);
        QByteArray outBuffer(static_cast<qsizetype>(out->getMessageLength(&status)), '\0');
        auto *buffer = reinterpret_cast<unsigned char *>(outBuffer.data());
        auto readRow = [&] {
            QVariantList row;
            row.reserve(columns);
            for (unsigned c = 0; c < columns; ++c) {
                const unsigned type = out->getType(&status, c) & ~1u;
                const unsigned at = out->getOffset(&status, c);
                const bool isNull = readAt<short>(buffer, out->getNullOffset(&status, c)) == -1;
                const int scale = out->getScale(&status, c);
                switch (type) {
                case SQL_VARYING:
                case SQL_TEXT: {
                    const unsigned charSet = out->getCharSet(&status, c);
                    if (isNull) {
                        row.append(QVariant(charSet == kOctets ? QMetaType::fromType<QByteArray>()
                                                               : QMetaType::fromType<QString>()));
                        break;
                    }
                    const char *data = reinterpret_cast<const char *>(buffer + at);
                    qsizetype size = out->getLength(&status, c);
                    if (type == SQL_VARYING) {
                        size = readAt<unsigned short>(buffer, at);
                        data += sizeof(unsigned short);
                    }
                    if (charSet == kOctets) {
                        row.append(QByteArray(data, size));
                    } else {
                        QString text = QString::fromUtf8(data, size);
                        // a CHAR(n) in UTF-8 is padded to 4n bytes: keep its n characters
                        if (type == SQL_TEXT && charSet == kUtf8)
                            text.truncate(size / 4);
                        row.append(text);
                    }
                    break;
                }
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64: {
                    if (isNull) {
                        row.append(QVariant(scale < 0           ? QMetaType::fromType<double>()
                                            : type == SQL_INT64 ? QMetaType::fromType<qlonglong>()
                                                                : QMetaType::fromType<int>()));
                        break;
                    }
                    const qint64 whole = type == SQL_SHORT  ? readAt<ISC_SHORT>(buffer, at)
                                         : type == SQL_LONG ? readAt<ISC_LONG>(buffer, at)
                                                            : readAt<ISC_INT64>(buffer, at);
                    if (scale < 0)
                        row.append(double(whole) / double(pow10(-scale)));
                    else if (type == SQL_INT64)
                        row.append(qlonglong(whole * pow10(scale)));
                    else
                        row.append(int(whole * pow10(scale)));
                    break;
                }
                case SQL_FLOAT:
                    row.append(isNull ? QVariant(QMetaType::fromType<double>())
                                      : QVariant(double(readAt<float>(buffer, at))));
                    break;
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                    row.append(isNull ? QVariant(QMetaType::fromType<double>()) : QVariant(readAt<double>(buffer, at)));
                    break;
                case SQL_TIMESTAMP: {
                    if (isNull) {
                        row.append(QVariant(QMetaType::fromType<QDateTime>()));
                        break;
                    }
                    const auto stamp = readAt<ISC_TIMESTAMP>(buffer, at);
                    row.append(QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time)));
                    break;
                }
                case SQL_TYPE_DATE:
                    row.append(isNull ? QVariant(QMetaType::fromType<QDate>())
                                      : QVariant(decodeDate(readAt<ISC_DATE>(buffer, at))));
                    break;
                case SQL_TYPE_TIME:
                    row.append(isNull ? QVariant(QMetaType::fromType<QTime>())
                                      : QVariant(decodeTime(readAt<ISC_TIME>(buffer, at))));
                    break;
                case SQL_BOOLEAN:
                    row.append(isNull ? QVariant(QMetaType::fromType<bool>())
                                      : QVariant(readAt<FB_BOOLEAN>(buffer, at) != FB_FALSE));
                    break;
                case SQL_BLOB: {
                    if (isNull) {
                        row.append(QVariant(QMetaType::fromType<QByteArray>()));
                        break;
                    }
                    ISC_QUAD id = readAt<ISC_QUAD>(buffer, at);
                    IBlob *blob = m_attachment->openBlob(&status, m_transaction, &id, 0, nullptr);
                    QByteArray bytes;
                    try {
                        char chunk[kBlobChunk];
                        for (;;) {
                            unsigned got = 0;
                            const int outcome = blob->getSegment(&status, sizeof chunk, chunk, &got);
                            if (outcome != IStatus::RESULT_OK && outcome != IStatus::RESULT_SEGMENT)
                                break;
                            bytes.append(chunk, got);
                        }
                        blob->close(&status); // releases it
                    } catch (...) {
                        blob->release();
                        throw;
                    }
                    row.append(bytes);
                    break;
                }
                default:
                    row.append(QVariant());
                    break;
                }
            }
            return row;
        };

        Result local;
        Result &into = result ? *result : local;
        into.rows.clear();
        into.rowsAffected = 0;
        if (statement->flags & IStatement::FLAG_HAS_CURSOR) {
            cursor = statement->statement->openCursor(&status, m_transaction, inMeta, in, out, 0);
            while ((maxRows < 0 || into.rows.size() < maxRows) &&
                   cursor->fetchNext(&status, buffer) == IStatus::RESULT_OK)
                into.rows.append(readRow());
            cursor->close(&status); // releases it
            cursor = nullptr;
        } else {
            statement->statement->execute(&status, m_transaction, inMeta, in, columns > 0 ? out : nullptr,
                                          columns > 0 ? buffer : nullptr);
            if (columns > 0 && maxRows != 0)
                into.rows.append(readRow());
            into.rowsAffected = static_cast<qint64>(statement->statement->getAffectedRecords(&status));
        }
        inMeta->release();
        m_uncached.reset();
        return true;
    } catch (const FbException &exception) {
        if (cursor)
            cursor->release();
        if (builder)
            builder->release();
        if (inMeta)
            inMeta->release();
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
