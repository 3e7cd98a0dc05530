#pragma once

#include <QList>
#include <QVariant>

// One row of a query: one variant per selected column, in select order. A
// variant holds an integer, a double, a boolean, a text, a date-time or null,
// as the column delivers it.
using TArrayOfVariant = QVariantList;
