#pragma once

#include "data/Money.h"
#include "data/Row.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Conversions of column values when records are built from rows. A null or a
// missing column (past the end of the row) gives 0, an empty text, false or a
// null date-time, so a short row never stops the building of a record.
namespace RowValues {

// Whether a variant of this type holds a whole number (bool among them).
bool isWholeNumber(int typeId);

// Ids and counts. Whole numbers as they are; a double is rounded; a text must
// be a whole number; anything else is 0.
qint64 toInt(const QVariant &value);
// Money columns come as doubles and are rounded to four places. A Money
// variant, an integer or a decimal text ("12.5") is taken exactly. Anything
// else is 0.
Money toMoney(const QVariant &value);
QString toText(const QVariant &value);
bool toBool(const QVariant &value);
// A date-time; a date is taken at midnight and a double as the database's day
// count (days since 30/12/1899, fraction = time of day). The zero date,
// 30/12/1899 00:00, stands for "no date" and becomes a null date-time, as does
// null.
QDateTime toDateTime(const QVariant &value);

inline qint64 toInt(const TArrayOfVariant &row, qsizetype column)
{
    return toInt(row.value(column));
}
inline Money toMoney(const TArrayOfVariant &row, qsizetype column)
{
    return toMoney(row.value(column));
}
inline QString toText(const TArrayOfVariant &row, qsizetype column)
{
    return toText(row.value(column));
}
inline bool toBool(const TArrayOfVariant &row, qsizetype column)
{
    return toBool(row.value(column));
}
inline QDateTime toDateTime(const TArrayOfVariant &row, qsizetype column)
{
    return toDateTime(row.value(column));
}

} // namespace RowValues
