/*
 * Sorts the client library's errors into the kinds a caller acts on, and gives out the library's
 * entry point, fetched on first use and kept. toError() scans the status vector for known codes
 * and lets the library word the message.
 */
#include "data/FirebirdClient.h"

#include <iberror.h>

using namespace Firebird;

namespace {

bool isConflict(ISC_STATUS code)
{
    return code == isc_deadlock || code == isc_update_conflict || code == isc_lock_conflict || code == isc_lock_timeout;
}

bool isConnectionLoss(ISC_STATUS code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_shutdown:
    case isc_att_shutdown:
    case isc_bad_db_handle:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace FirebirdClient {

IMaster *master()
{
    static IMaster *const instance = fb_get_master_interface();
    return instance;
}

FirebirdConnection::Error toError(const FbException &exception)
{
    FirebirdConnection::Error error;
    error.kind = FirebirdConnection::Error::Kind::Other;
    IStatus *status = exception.getStatus();
    bool conflict = false;
    bool lost = false;
    for (const ISC_STATUS *p = status->getErrors(); *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds) {
            conflict = conflict || isConflict(p[1]);
            lost = lost || isConnectionLoss(p[1]);
            error.duplicateKey = error.duplicateKey || p[1] == isc_no_dup || p[1] == isc_unique_key_violation;
            error.cancelled = error.cancelled || p[1] == isc_cancelled;
        }
        // A text argument given with its length takes three entries (tag, length, pointer), the
        // others two. A vector of gds, deadlock, gds, update conflict, end is read in two steps
        // and sets conflict.
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    // One vector may hold codes of both kinds. A lost connection wins, since a retry on the same
    // attachment could not succeed.
    if (lost)
        error.kind = FirebirdConnection::Error::Kind::ConnectionLost;
    else if (conflict)
        error.kind = FirebirdConnection::Error::Kind::Conflict;
    char buffer[1024];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    error.text = QString::fromUtf8(buffer).simplified();
    return error;
}

void setError(FirebirdConnection::Error *target, FirebirdConnection::Error error)
{
    if (target)
        *target = std::move(error);
}

} // namespace FirebirdClient
