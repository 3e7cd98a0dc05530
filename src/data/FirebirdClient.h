#pragma once

#include "data/FirebirdConnection.h"

#include <firebird/Interface.h>

// What the parts of FirebirdConnection share of the client library: its entry
// point, a status for each call, and its errors told apart by kind.
namespace FirebirdClient {

Firebird::IMaster *master();

// A status for one call; the wrapper throws FbException on an error.
class Status final
{
    Q_DISABLE_COPY_MOVE(Status)

public:
    Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    Firebird::ThrowStatusWrapper *operator&() { return &m_wrapper; }

private:
    Firebird::IStatus *m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

FirebirdConnection::Error toError(const Firebird::FbException &exception);
void setError(FirebirdConnection::Error *target, FirebirdConnection::Error error);

} // namespace FirebirdClient
