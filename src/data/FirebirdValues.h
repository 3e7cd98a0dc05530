#pragma once

#include <QByteArray>
#include <QVariant>

namespace Firebird {
class IAttachment;
class IMessageMetadata;
class ITransaction;
} // namespace Firebird

namespace FirebirdClient {
class Status;
} // namespace FirebirdClient

// Qt values in and out of the client library's messages, typed as
// FirebirdConnection.h describes. BLOBs are written and read in the
// transaction given, as the values are.

// The values of one run as a message of their own types: a null value takes
// the type the statement expects, and the engine converts the others to the
// parameters' types. A missing value is null.
class FirebirdInput final
{
    Q_DISABLE_COPY_MOVE(FirebirdInput)

public:
    FirebirdInput(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                  Firebird::IMessageMetadata *expected, const QVariantList &values, FirebirdClient::Status &status);
    ~FirebirdInput();

    Firebird::IMessageMetadata *metadata() const { return m_metadata; }
    unsigned char *data() { return m_data; }

private:
    Firebird::IMessageMetadata *m_metadata = nullptr;
    QByteArray m_buffer;
    unsigned char *m_data = nullptr;
};

// The message a statement returns its rows in, read as Qt values.
class FirebirdOutput final
{
    Q_DISABLE_COPY_MOVE(FirebirdOutput)

public:
    FirebirdOutput(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                   Firebird::IMessageMetadata *metadata, FirebirdClient::Status &status);

    Firebird::IMessageMetadata *metadata() const { return m_metadata; }
    unsigned columns() const { return m_columns; }
    unsigned char *data() { return m_data; }
    // The row in the message now.
    QVariantList row();

private:
    QVariant value(unsigned column);

    Firebird::IAttachment *m_attachment;
    Firebird::ITransaction *m_transaction;
    Firebird::IMessageMetadata *m_metadata;
    FirebirdClient::Status &m_status;
    unsigned m_columns;
    QByteArray m_buffer;
    unsigned char *m_data;
};
