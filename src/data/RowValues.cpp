/*
 * Converts single column values into the types the record fields use. The number and date
 * converters choose by the type stored in the variant, while toText and toBool leave the
 * conversion to QVariant. Null is handled first, and a value of no accepted type ends as zero or a
 * null date-time, so callers get no error to handle.
 */
#include "data/RowValues.h"

#include "data/Formats.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

bool isFloating(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

bool isText(int typeId)
{
    return typeId == QMetaType::QString || typeId == QMetaType::QByteArray;
}

// Days since 30/12/1899; the fraction is the time of day, also for days
// before it (-1.25 is 29/12/1899 06:00).
QDateTime fromDayCount(double days)
{
    if (!std::isfinite(days))
        return {};
    // Truncating toward zero and taking the absolute fraction makes the time run forward on
    // negative days too: -2.5 is day -2 plus 43200000 ms, 28/12/1899 12:00. Rounding down would
    // land on day -3.
    const double whole = std::trunc(days);
    const qint64 msecs = std::llround(std::fabs(days - whole) * 86400000.0);
    return Formats::zeroDateTime().addDays(static_cast<qint64>(whole)).addMSecs(msecs);
}

} // namespace

namespace RowValues {

bool isWholeNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

qint64 toInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    const int typeId = value.metaType().id();
    if (isWholeNumber(typeId))
        return value.toLongLong();
    if (isFloating(typeId)) {
        const double number = value.toDouble();
        // Halves round away from zero (2.5 gives 3, -2.5 gives -3); infinity and NaN have no whole
        // value and give 0.
        return std::isfinite(number) ? std::llround(number) : 0;
    }
    // Rounded before the division, which would otherwise cut the decimals: 2.75 becomes 3, not 2.
    if (typeId == qMetaTypeId<Money>())
        return value.value<Money>().roundedTo(0).units() / Money::Scale;
    if (isText(typeId)) {
        bool ok = false;
        // Spaces around the digits are accepted, but " 12.5 " is not a whole number and gives 0.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? number : 0;
    }
    return 0;
}

Money toMoney(const QVariant &value)
{
    if (value.isNull())
        return {};
    const int typeId = value.metaType().id();
    if (typeId == qMetaTypeId<Money>())
        return value.value<Money>();
    if (isFloating(typeId))
        return Money::fromDouble(value.toDouble());
    // A bool counts as a whole number elsewhere, so it is excluded by name: true gives 0 here, not
    // an amount of 1.
    if (isWholeNumber(typeId) && typeId != QMetaType::Bool)
        return Money::fromInt(value.toLongLong());
    if (isText(typeId))
        return Money::parse(value.toString()).value_or(Money());
    return {};
}

QString toText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

bool toBool(const QVariant &value)
{
    return !value.isNull() && value.toBool();
}

QDateTime toDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    QDateTime result;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        result = value.toDateTime();
        break;
    case QMetaType::QDate:
        result = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        result = fromDayCount(value.toDouble());
        break;
    case QMetaType::QString:
        result = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        break;
    default:
        return {};
    }
    // compared by its parts: a local date-time made for the comparison would
    // ask the time zone's rules (mktime, a stat of /etc/localtime) at every
    // value, twice a row of the accounts history
    static const QDate kZeroDate = Formats::zeroDateTime().date();
    // Both parts must match: 30/12/1899 06:00 is kept as a real value.
    if (result.time() == QTime(0, 0) && result.date() == kZeroDate)
        return {};
    return result;
}

} // namespace RowValues
