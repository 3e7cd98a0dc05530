/*
 * Turns amounts into and out of doubles and text, and rounds them, all on the integer count of
 * ten-thousandths. Parsing collects digits in a 128-bit integer and narrows only after a range
 * check. Printing goes through one chain: toPlainString trims what toString writes, and toString
 * prints what roundedTo returns. Out-of-range input saturates from a double but gives nothing from
 * text.
 */
#include "data/Money.h"

#include <QList>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 pow10(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();

// The whole part of a parsed number: digits, optionally grouped by commas in
// threes ("1,234,567"). Returns false for a malformed grouping.
bool readWholeDigits(QStringView part, QString &digits)
{
    if (!part.contains(u',')) {
        for (QChar c : part) {
            // isDigit also accepts digits of other scripts; the upper bound rejects them, because
            // parse subtracts '0' from each character.
            if (!c.isDigit() || c.unicode() > u'9')
                return false;
        }
        digits = part.toString();
        return true;
    }
    const auto groups = part.split(u',');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups.at(i);
        // Only the first group may be shorter than three digits: "1,234" passes, while "12,34" and
        // ",123" fail.
        const bool sizeOk = i == 0 ? (group.size() >= 1 && group.size() <= 3) : group.size() == 3;
        if (!sizeOk)
            return false;
        for (QChar c : group) {
            if (!c.isDigit() || c.unicode() > u'9')
                return false;
        }
        digits += group;
    }
    return true;
}

} // namespace

Money Money::fromDouble(double value)
{
    if (std::isnan(value))
        return {};
    // The extended product keeps the ten-thousandths of values up to about
    // 10^12 exact enough to round correctly; a plain double would not.
    const long double scaled = static_cast<long double>(value) * static_cast<long double>(Scale);
    // Checked before llroundl, whose result is undefined outside its range. The test is >= because
    // the limit may round up to 2^63 where long double is no wider than double.
    if (scaled >= static_cast<long double>(MaxUnits))
        return Money(MaxUnits);
    if (scaled <= static_cast<long double>(MinUnits))
        return Money(MinUnits);
    return Money(static_cast<qint64>(std::llroundl(scaled)));
}

std::optional<Money> Money::parse(QStringView text)
{
    QStringView rest = text.trimmed();
    bool negative = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    const qsizetype point = rest.indexOf(u'.');
    const QStringView wholePart = point < 0 ? rest : rest.left(point);
    const QStringView fractionPart = point < 0 ? QStringView() : rest.mid(point + 1);
    // Rejects empty text, a lone sign and a lone point, while "5." and ".5" each keep one part and
    // pass.
    if (wholePart.isEmpty() && fractionPart.isEmpty())
        return std::nullopt;

    QString wholeDigits;
    if (!wholePart.isEmpty() && !readWholeDigits(wholePart, wholeDigits))
        return std::nullopt;
    for (QChar c : fractionPart) {
        if (!c.isDigit() || c.unicode() > u'9')
            return std::nullopt;
    }

    __extension__ using Wide = __int128;
    Wide units = 0;
    for (QChar c : wholeDigits) {
        units = units * 10 + (c.unicode() - u'0');
        // Stopping here keeps a long digit string from overflowing even the 128 bits, and leaves
        // room for the multiplication by Scale.
        if (units > static_cast<Wide>(MaxUnits))
            return std::nullopt;
    }
    units *= Scale;
    // Missing decimals count as zero: "12.5" starts from 120000 and adds 5 * 1000, giving 125000.
    for (int i = 0; i < Decimals; ++i) {
        const int digit = i < fractionPart.size() ? fractionPart.at(i).unicode() - u'0' : 0;
        units += digit * pow10(Decimals - 1 - i);
    }
    // The first dropped digit alone decides the rounding. It works on the magnitude, before the
    // sign is applied, so "-0.12345" becomes -1235 units.
    if (fractionPart.size() > Decimals && fractionPart.at(Decimals).unicode() >= u'5')
        units += 1;
    if (negative)
        units = -units;
    // Tested after the sign is applied, since the negative end reaches one unit further than the
    // positive one.
    if (units > static_cast<Wide>(MaxUnits) || units < static_cast<Wide>(MinUnits))
        return std::nullopt;
    return Money(static_cast<qint64>(units));
}

double Money::toDouble() const
{
    return static_cast<double>(m_units) / static_cast<double>(Scale);
}

Money Money::roundedTo(int decimals) const
{
    Q_ASSERT(decimals >= 0 && decimals <= Decimals);
    const qint64 step = pow10(Decimals - decimals);
    qint64 whole = m_units / step;
    const qint64 remainder = m_units % step;
    // Division truncates toward zero, so a remainder of half a step or more moves one step
    // outward: 12350 units to two places has step 100, whole 123 and remainder 50, giving 12400.
    if (remainder != 0 && (remainder < 0 ? -remainder : remainder) * 2 >= step) {
        const qint64 away = whole + (m_units < 0 ? -1 : 1);
        __extension__ using Wide = __int128;
        const Wide units = static_cast<Wide>(away) * step;
        if (units <= static_cast<Wide>(Max) && units >= static_cast<Wide>(Min))
            whole = away;
    }
    return Money(whole * step);
}

QString Money::toString(int decimals) const
{
    Q_ASSERT(decimals >= 0 && decimals <= Decimals);
    const qint64 rounded = roundedTo(decimals).m_units;
    // Unsigned so that the most negative value has a magnitude too.
    const quint64 magnitude = rounded < 0 ? 0 - static_cast<quint64>(rounded) : static_cast<quint64>(rounded);
    const quint64 scale = static_cast<quint64>(Scale);
    QString text = QString::number(magnitude / scale);
    if (decimals > 0) {
        // Drops the places not asked for, then pads on the left: 12.05 with two places gives 500 /
        // 100 = 5, shown as "05".
        const quint64 fraction = (magnitude % scale) / static_cast<quint64>(pow10(Decimals - decimals));
        text += u'.' + QString::number(fraction).rightJustified(decimals, u'0');
    }
    // The sign comes from the rounded value, so -0.004 with two places prints "0.00".
    return rounded < 0 ? u'-' + text : text;
}

QString Money::toPlainString() const
{
    QString text = toString(Decimals);
    // The decimal point stops this loop, so zeros of the whole part survive: "150.0000" becomes
    // "150." and then "150".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}
