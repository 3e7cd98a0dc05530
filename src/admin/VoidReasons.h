#pragma once

#include "admin/DescriptionTable.h"

// The reasons a waiter chooses from when a sent item is voided or an account
// cancelled (when the general settings ask for one), as their editor keeps
// them: a description each, of 64 characters at the most. A reason is
// deleted for good, since the audit trail keeps a copy of the text it was
// given. TFrVoidReasons shows them.
namespace VoidReasons {

inline const DescriptionTable &table()
{
    static const DescriptionTable reasons({
        .table = "void_reasons",
        .field = "description",
        .longest = 64,
        .logName = "TVoidReason",
    });
    return reasons;
}

inline const QList<SqlStatement> &statements()
{
    return table().statements();
}

} // namespace VoidReasons
