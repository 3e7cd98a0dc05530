/*
 * Turns amounts, counts and dates into display text. An amount is rounded to plain text by
 * Money::toString, taken apart by split(), stripped of trailing zeros where the format wants that,
 * and put together again by join() with sign, prefix and separators. Everything after the rounding
 * works on characters, so no digit changes. Invalid dates are replaced by the zero date before
 * they are formatted.
 */
#include "data/Formats.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// Inserts the locale's group separator every three digits from the right.
QString grouped(const QString &digits)
{
    const QString separator = Formats::locale().groupSeparator();
    QString result;
    result.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: 1234567 gets separators at i = 1 (6 left) and i = 4 (3
        // left), giving 1,234,567. Testing i > 0 keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return result;
}

struct Parts
{
    bool negative = false;
    QString whole;
    QString fraction;
};

// Splits the text of Money::toString into sign, whole digits and decimals.
Parts split(const QString &plain)
{
    Parts parts;
    QStringView rest(plain);
    if (rest.startsWith(u'-')) {
        parts.negative = true;
        rest = rest.mid(1);
    }
    const qsizetype point = rest.indexOf(u'.');
    parts.whole = (point < 0 ? rest : rest.left(point)).toString();
    if (point >= 0)
        parts.fraction = rest.mid(point + 1).toString();
    return parts;
}

QString join(const Parts &parts, QStringView prefix)
{
    QString text = parts.negative ? u"-"_s : QString();
    text += prefix + grouped(parts.whole);
    if (!parts.fraction.isEmpty())
        text += Formats::locale().decimalPoint() + parts.fraction;
    return text;
}

// Up to `decimals` places, trailing zeros dropped.
Parts trimmed(Money value, int decimals)
{
    Parts parts = split(value.toString(decimals));
    // "2.50" keeps the fraction "5"; "2.00" ends with none, and the empty fraction makes the
    // callers leave out the decimal point too.
    while (parts.fraction.endsWith(u'0'))
        parts.fraction.chop(1);
    return parts;
}

QDateTime orZero(const QDateTime &value)
{
    return value.isValid() ? value : Formats::zeroDateTime();
}

} // namespace

namespace Formats {

const QLocale &locale()
{
    static const QLocale mexican(QLocale::Spanish, QLocale::Mexico);
    return mexican;
}

QString money(Money value)
{
    return join(split(value.toString(2)), {});
}

QString currency(Money value)
{
    return join(split(value.toString(2)), u"$");
}

QString quantity(Money value)
{
    return join(trimmed(value, 2), {});
}

QString number(qint64 value)
{
    // The sign is taken off the text, not by negating the value: the lowest qint64 has no positive
    // counterpart.
    QString digits = QString::number(value);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    return negative ? u'-' + grouped(digits) : grouped(digits);
}

QString twoDecimals(Money value)
{
    return value.toString(2);
}

QString percent(Money fraction)
{
    // Builds its text without join(), so the whole part is not grouped: 12.5 gives "12.5", and
    // 1000 stays "1000".
    const Parts parts = trimmed(fraction.toPercent(), 1);
    QString text = parts.negative ? u"-"_s + parts.whole : parts.whole;
    if (!parts.fraction.isEmpty())
        text += locale().decimalPoint() + parts.fraction;
    return text;
}

QString boolText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString dateTime(const QDateTime &value)
{
    return locale().toString(orZero(value), u"dd/MM/yyyy hh:mm ap");
}

QString date(const QDateTime &value)
{
    return locale().toString(orZero(value), u"dd/MM/yyyy");
}

QString date(QDate value)
{
    return locale().toString(value.isValid() ? value : zeroDateTime().date(), u"dd/MM/yyyy");
}

QString time(const QDateTime &value)
{
    return locale().toString(orZero(value), u"hh:mm ap");
}

QString shortDateLongTime(const QDateTime &value)
{
    return locale().toString(orZero(value), u"dd/MM/yyyy hh:mm:ss ap");
}

QString plural(const QString &word, qint64 count)
{
    // Zero and negative counts take the "s" as well.
    return count == 1 ? word : word + u's';
}

} // namespace Formats
