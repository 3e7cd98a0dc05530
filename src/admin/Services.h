#pragma once

#include "admin/DescriptionTable.h"

// A type of service an account can have ("Comedor", "Para llevar").
using TService = DescriptionTable::Record;

// The types of service, as their editor keeps them: a description each, of
// 24 characters at the most. Services are deleted for good (accounts keep a
// copy of the description). TFrServices shows them.
namespace Services {

inline const DescriptionTable &table()
{
    static const DescriptionTable services({
        .table = "services",
        .field = "description",
        .longest = 24,
        .logName = "TService",
    });
    return services;
}

inline const QList<SqlStatement> &statements()
{
    return table().statements();
}

} // namespace Services
