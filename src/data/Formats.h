#pragma once

#include "data/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The display formats of the whole program, in one place. They always use the
// Mexican Spanish locale, whatever the machine's locale: "," groups thousands,
// "." is the decimal point, and the 12-hour clock shows the locale's own AM/PM
// designators (Qt 6.4 writes them "a. m." and "p. m.", with a no-break space
// after the first dot).
//
// Money is rounded half away from zero to the places shown; a value that
// rounds to zero is written without a sign. A negative amount puts the sign
// first, before the dollar sign: -$1,234.50.
//
// A null date-time is the zero date of the database (30/12/1899 00:00), the
// close date of an account still open; it is written as that date.
namespace Formats {

const QLocale &locale();

// ",0.00": 1,234.50
QString money(Money value);
// "$,0.00": $1,234.50, -$1,234.50
QString currency(Money value);
// ",0.##": up to two decimals without trailing zeros: 2, 0.25, 1,250.5
QString quantity(Money value);
// ",0": 1,024
QString number(qint64 value);
// The two-decimal numbers of the log's text forms ("%f", "%.2f"): no
// grouping, exactly two places: 12.5 -> "12.50", 0.25 -> "0.25".
QString twoDecimals(Money value);
// A discount fraction as a percentage with "0.#": 0.15 -> "15", 0.125 -> "12.5".
QString percent(Money fraction);
// "True" or "False", as booleans are written in the log.
QString boolText(bool value);

// 30/12/1899 00:00, the database's day 0.
QDateTime zeroDateTime();
// "dd/MM/yyyy hh:mm ampm": 05/03/2024 03:07 p. m.
QString dateTime(const QDateTime &value);
// "dd/MM/yyyy"
QString date(const QDateTime &value);
QString date(QDate value);
// "hh:mm ampm"
QString time(const QDateTime &value);
// The short date and long time of the locale, as a request's creation time is
// logged: 05/03/2024 03:07:09 p. m. (four-digit year and the 12-hour clock
// with seconds; no time zone, so that the text is the same on every station).
QString shortDateLongTime(const QDateTime &value);

// The Spanish plural of count captions: `word` plus "s" unless count is
// exactly 1 (plural(u"mesa"_s, 12) is "mesas").
QString plural(const QString &word, qint64 count);

} // namespace Formats
