/*
 * Converts between Qt values and the flat message buffers the client library exchanges. For input,
 * each value picks its own message type, a layout is built from those types, and the values are
 * written at the offsets the layout gives; the engine converts them to what the statement expects.
 * For output, the statement's own metadata says where each column lies, and row() decodes whatever
 * the buffer holds at that moment. BLOBs travel apart from the message, which carries only their
 * ids, so both directions need the attachment and the open transaction.
 */
#include "data/FirebirdValues.h"

#include "data/FirebirdClient.h"
#include "data/Money.h"
#include "data/RowValues.h"

#include <QDateTime>

#include <cstring>

using namespace Firebird;
using namespace FirebirdClient;

namespace {

constexpr unsigned kUtf8 = 4; // character set ids of the engine
constexpr unsigned kOctets = 1;
// The largest piece of a BLOB moved by one call, and the size of the read buffer on the stack.
constexpr unsigned kBlobChunk = 32 * 1024;

// Days are counted from 17/11/1858; times in ten-thousandths of a second.
const QDate kBaseDate(1858, 11, 17);

ISC_DATE encodeDate(const QDate &date)
{
    // 17/11/1858 gives 0, the day after gives 1, and 01/01/1970 gives 40587; earlier dates are
    // negative.
    return static_cast<ISC_DATE>(kBaseDate.daysTo(date));
}

ISC_TIME encodeTime(const QTime &time)
{
    // 00:00:01.500 is 1500 milliseconds and is stored as 15000.
    return static_cast<ISC_TIME>(QTime(0, 0).msecsTo(time)) * 10;
}

QDate decodeDate(ISC_DATE date)
{
    return kBaseDate.addDays(date);
}

QTime decodeTime(ISC_TIME time)
{
    // Whole milliseconds only: 15009 becomes 1500 ms, and the last digit is dropped.
    return QTime(0, 0).addMSecs(static_cast<int>(time / 10));
}

qint64 pow10(int exponent)
{
    // An exponent of 0 leaves 1, so an unscaled number passes through unchanged.
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

template <typename T> T readAt(const unsigned char *buffer, unsigned offset)
{
    T value;
    // Copied bytewise, since a plain buffer gives no promise that the address is aligned for T.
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
};

QVariant valueAt(const QVariantList &values, unsigned index)
{
    // A value the caller did not supply counts as null, so a short list binds null to the
    // remaining parameters.
    return index < unsigned(values.size()) ? values.at(index) : QVariant();
}

// The message type of a parameter from its value; a null value takes the
// type the statement expects.
ParamType paramType(const QVariant &value, IMessageMetadata *described, unsigned index, Status &status)
{
    ParamType p;
    // The lowest bit of a type code only says that null is allowed; it is masked off to compare
    // types.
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
        // The scale is a power of ten, negative for decimals: with two decimals, 12.34 travels as
        // 1234 and scale -2.
        p.scale = -Money::Decimals;
    } else if (typeId == QMetaType::Bool) {
        p.type = SQL_BOOLEAN;
        p.length = 1;
    } else if (RowValues::isWholeNumber(typeId)) {
        // Whole numbers of any width are bound as 64 bits, and the engine narrows them to the
        // column's type.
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
        // Chosen only if the statement expects a BLOB: the message then holds an id, while the
        // contents wait in bytes for writeBlob().
        p.type = SQL_BLOB;
        p.subType = described->getSubType(&status, index);
        p.length = sizeof(ISC_QUAD);
        p.bytes = value.toByteArray();
    } else if (typeId == QMetaType::QByteArray) {
        p.type = SQL_VARYING;
        // Raw bytes are marked as octets so that the engine doesn't transliterate them as text.
        p.charSet = kOctets;
        p.bytes = value.toByteArray();
        // At least 1, so that an empty value still has a field of nonzero length; the real size,
        // 0, is written in front of the data.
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

// A message laid out for the parameters' types.
IMessageMetadata *layout(const QList<ParamType> &types, Status &status)
{
    IMetadataBuilder *builder = master()->getMetadataBuilder(&status, static_cast<unsigned>(types.size()));
    try {
        for (unsigned i = 0; i < unsigned(types.size()); ++i) {
            const ParamType &p = types.at(i);
            // The low bit marks every parameter as nullable, so that the null indicator set in
            // FirebirdInput is honoured.
            builder->setType(&status, i, p.type | 1);
            builder->setSubType(&status, i, p.subType);
            builder->setLength(&status, i, p.length);
            builder->setCharSet(&status, i, p.charSet);
            builder->setScale(&status, i, p.scale);
        }
        IMessageMetadata *metadata = builder->getMetadata(&status);
        // The metadata is an object of its own, which the caller must release; the builder is no
        // longer needed.
        builder->release();
        return metadata;
    } catch (...) {
        builder->release();
        throw;
    }
}

// Creates a BLOB in the open transaction and returns its id. 70000 bytes go out as 32768, 32768
// and 4464; empty contents make a BLOB without segments.
ISC_QUAD writeBlob(IAttachment *attachment, ITransaction *transaction, const QByteArray &bytes, Status &status)
{
    ISC_QUAD id{};
    IBlob *blob = attachment->createBlob(&status, transaction, &id, 0, nullptr);
    try {
        for (qsizetype done = 0; done < bytes.size(); done += kBlobChunk) {
            const auto size = static_cast<unsigned>(qMin<qsizetype>(kBlobChunk, bytes.size() - done));
            blob->putSegment(&status, size, bytes.constData() + done);
        }
        blob->close(&status); // releases it
    } catch (...) {
        // Reached only if a call threw, in which case close() has not released the BLOB.
        blob->release();
        throw;
    }
    return id;
}

QByteArray readBlob(IAttachment *attachment, ITransaction *transaction, ISC_QUAD id, Status &status)
{
    IBlob *blob = attachment->openBlob(&status, transaction, &id, 0, nullptr);
    QByteArray bytes;
    try {
        char chunk[kBlobChunk];
        for (;;) {
            unsigned got = 0;
            const int outcome = blob->getSegment(&status, sizeof chunk, chunk, &got);
            // RESULT_SEGMENT means that the segment was longer than the chunk and its rest comes
            // with the next call, so both outcomes carry data. Anything else ends the loop.
            if (outcome != IStatus::RESULT_OK && outcome != IStatus::RESULT_SEGMENT)
                break;
            bytes.append(chunk, got);
        }
        blob->close(&status); // releases it
    } catch (...) {
        blob->release();
        throw;
    }
    return bytes;
}

} // namespace

FirebirdInput::FirebirdInput(IAttachment *attachment, ITransaction *transaction, IMessageMetadata *expected,
                             const QVariantList &values, Status &status)
{
    // The statement decides how many parameters there are; surplus values are ignored.
    const unsigned count = expected->getCount(&status);
    QList<ParamType> types;
    types.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        types.append(paramType(valueAt(values, i), expected, i, status));
    // Types come first and values second, because the offsets depend on the length of every field
    // before them.
    m_metadata = layout(types, status);
    try {
        // Zero-filled, so the data field of a null parameter has defined contents.
        m_buffer = QByteArray(static_cast<qsizetype>(m_metadata->getMessageLength(&status)), '\0');
        m_data = reinterpret_cast<unsigned char *>(m_buffer.data());
        for (unsigned i = 0; i < count; ++i) {
            const QVariant value = valueAt(values, i);
            const ParamType &p = types.at(i);
            const unsigned at = m_metadata->getOffset(&status, i);
            // The indicator is a separate short beside the value: -1 for null, 0 otherwise. A null
            // needs nothing more.
            writeAt<short>(m_data, m_metadata->getNullOffset(&status, i), value.isNull() ? -1 : 0);
            if (value.isNull())
                continue;
            switch (p.type) {
            // Only a Money has a scale here; any other whole number has scale 0.
            case SQL_INT64:
                // scaled: a Money, exactly
                writeAt<ISC_INT64>(m_data, at,
                                   p.scale != 0 ? value.value<Money>().units() : ISC_INT64(value.toLongLong()));
                break;
            case SQL_BOOLEAN:
                writeAt<FB_BOOLEAN>(m_data, at, value.toBool() ? FB_TRUE : FB_FALSE);
                break;
            case SQL_DOUBLE:
                writeAt<double>(m_data, at, value.toDouble());
                break;
            case SQL_TIMESTAMP: {
                const QDateTime dateTime = value.toDateTime();
                writeAt<ISC_TIMESTAMP>(m_data, at, {encodeDate(dateTime.date()), encodeTime(dateTime.time())});
                break;
            }
            case SQL_TYPE_DATE:
                writeAt<ISC_DATE>(m_data, at, encodeDate(value.toDate()));
                break;
            case SQL_TYPE_TIME:
                writeAt<ISC_TIME>(m_data, at, encodeTime(value.toTime()));
                break;
            case SQL_BLOB:
                // The contents go to the server now, in the same transaction; the message gets the
                // resulting id.
                writeAt<ISC_QUAD>(m_data, at, writeBlob(attachment, transaction, p.bytes, status));
                break;
            default: // SQL_VARYING
                // A varying field is a two-byte length followed by the bytes. "é" is two bytes in
                // UTF-8, so the length is 2, not 1.
                writeAt<unsigned short>(m_data, at, static_cast<unsigned short>(p.bytes.size()));
                std::memcpy(m_data + at + sizeof(unsigned short), p.bytes.constData(),
                            static_cast<size_t>(p.bytes.size()));
                break;
            }
        }
    } catch (...) {
        // A constructor that throws never reaches its destructor, so the layout is released here.
        m_metadata->release();
        throw;
    }
}

FirebirdInput::~FirebirdInput()
{
    m_metadata->release();
}

// Takes the metadata without adding a reference and keeps the status for later reads, so the
// statement and the status must outlive this object.
FirebirdOutput::FirebirdOutput(IAttachment *attachment, ITransaction *transaction, IMessageMetadata *metadata,
                               Status &status)
    : m_attachment(attachment), m_transaction(transaction), m_metadata(metadata), m_status(status),
      m_columns(metadata->getCount(&status)),
      m_buffer(static_cast<qsizetype>(metadata->getMessageLength(&status)), '\0'),
      m_data(reinterpret_cast<unsigned char *>(m_buffer.data()))
{}

// Decodes the row now in the buffer. Each fetch overwrites it, so this must be called between one
// fetch and the next.
QVariantList FirebirdOutput::row()
{
    QVariantList row;
    row.reserve(m_columns);
    for (unsigned c = 0; c < m_columns; ++c)
        row.append(value(c));
    return row;
}

QVariant FirebirdOutput::value(unsigned c)
{
    const unsigned type = m_metadata->getType(&m_status, c) & ~1u;
    const unsigned at = m_metadata->getOffset(&m_status, c);
    // Read before the data, which has no meaning for a null column.
    const bool isNull = readAt<short>(m_data, m_metadata->getNullOffset(&m_status, c)) == -1;
    const int scale = m_metadata->getScale(&m_status, c);
    switch (type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        const unsigned charSet = m_metadata->getCharSet(&m_status, c);
        // Nulls keep the column's Qt type, so a caller can tell a null text from null bytes, here
        // and in the cases below.
        if (isNull)
            return QVariant(charSet == kOctets ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>());
        const char *data = reinterpret_cast<const char *>(m_data + at);
        qsizetype size = m_metadata->getLength(&m_status, c);
        // A varying field says how long it is; a fixed one fills its declared length.
        if (type == SQL_VARYING) {
            size = readAt<unsigned short>(m_data, at);
            data += sizeof(unsigned short);
        }
        if (charSet == kOctets)
            return QByteArray(data, size);
        // A CHAR(3) holding "ab" arrives as 12 bytes and decodes to "ab" and ten spaces; cut to 3
        // characters it is "ab" and one space.
        QString text = QString::fromUtf8(data, size);
        // a CHAR(n) in UTF-8 is padded to 4n bytes: keep its n characters
        if (type == SQL_TEXT && charSet == kUtf8)
            text.truncate(size / 4);
        return text;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // The type of a null follows the same choice as the values below: double if scaled,
        // otherwise qlonglong or int by width.
        if (isNull)
            return QVariant(scale < 0           ? QMetaType::fromType<double>()
                            : type == SQL_INT64 ? QMetaType::fromType<qlonglong>()
                                                : QMetaType::fromType<int>());
        const qint64 whole = type == SQL_SHORT  ? readAt<ISC_SHORT>(m_data, at)
                             : type == SQL_LONG ? readAt<ISC_LONG>(m_data, at)
                                                : readAt<ISC_INT64>(m_data, at);
        // 12345 with scale -2 is 12345 / 100, giving 123.45 as a double.
        if (scale < 0)
            return double(whole) / double(pow10(-scale));
        if (type == SQL_INT64)
            return qlonglong(whole * pow10(scale));
        return int(whole * pow10(scale));
    }
    case SQL_FLOAT:
        return isNull ? QVariant(QMetaType::fromType<double>()) : QVariant(double(readAt<float>(m_data, at)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return isNull ? QVariant(QMetaType::fromType<double>()) : QVariant(readAt<double>(m_data, at));
    case SQL_TIMESTAMP: {
        if (isNull)
            return QVariant(QMetaType::fromType<QDateTime>());
        const auto stamp = readAt<ISC_TIMESTAMP>(m_data, at);
        // Built without a time zone, so Qt takes it as local time.
        return QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return isNull ? QVariant(QMetaType::fromType<QDate>()) : QVariant(decodeDate(readAt<ISC_DATE>(m_data, at)));
    case SQL_TYPE_TIME:
        return isNull ? QVariant(QMetaType::fromType<QTime>()) : QVariant(decodeTime(readAt<ISC_TIME>(m_data, at)));
    case SQL_BOOLEAN:
        return isNull ? QVariant(QMetaType::fromType<bool>()) : QVariant(readAt<FB_BOOLEAN>(m_data, at) != FB_FALSE);
    case SQL_BLOB:
        if (isNull)
            return QVariant(QMetaType::fromType<QByteArray>());
        // Read in full at once, because the id is of use only with the attachment and its
        // transaction.
        return readBlob(m_attachment, m_transaction, readAt<ISC_QUAD>(m_data, at), m_status);
    default:
        // A type not handled above yields an invalid value but still fills its place, so later
        // columns keep their index.
        return QVariant();
    }
}
