#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <limits>
#include <optional>

// Every amount, price, quantity and discount of the program: a fixed-point
// decimal with four places, held as a 64-bit count of ten-thousandths.
// Arithmetic never goes through floating point; doubles only meet Money at the
// database boundary (fromDouble when a column is read, toDouble when a
// parameter is bound). A discount is a fraction: 0.15 is 15 %.
class Money final
{
public:
    static constexpr qint64 Scale = 10000;
    static constexpr int Decimals = 4;
    static constexpr qint64 Max = std::numeric_limits<qint64>::max();
    static constexpr qint64 Min = std::numeric_limits<qint64>::min();

    constexpr Money() = default;

    // The most the program stores as an amount, 99,999,999,999.9999: every
    // amount, and any sum of amounts it stores, stays within it. Below what
    // a money column (NUMERIC(18,4)) holds and what a double read back from
    // it keeps exactly (2^53 ten-thousandths), and two of them added never
    // leave the range of Money.
    static constexpr Money largestStored() { return Money(999'999'999'999'999); }

    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr Money fromInt(qint64 whole) { return Money(whole * Scale); }
    // A whole percentage as a discount fraction: 15 -> 0.15.
    static constexpr Money fromPercent(qint64 percent) { return Money(percent * (Scale / 100)); }
    // A database double, rounded half away from zero to four places. NaN gives
    // zero; values beyond the range of Money saturate.
    static Money fromDouble(double value);
    // Decimal text such as "12.5", "-0.25", "+3", ".5" or "1,234.50" (commas
    // only between groups of three digits of the whole part). More than four
    // decimals are rounded half away from zero. Surrounding blanks are ignored.
    // Nothing for anything else, or for a value beyond the range of Money.
    static std::optional<Money> parse(QStringView text);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const;
    // The fraction as a percentage: 0.15 -> 15 (exact, still four places).
    constexpr Money toPercent() const { return Money(m_units * 100); }

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    constexpr Money abs() const { return Money(m_units < 0 ? -m_units : m_units); }

    // Rounded half away from zero to 0..4 decimal places; toward zero where
    // rounding away would leave the range of Money.
    Money roundedTo(int decimals) const;
    // The amount a person pays or is shown for one of four places: rounded
    // to cents, half up (away from zero), as the database's ROUND(x, 2) does.
    Money cents() const { return roundedTo(2); }
    // Whether it is a whole number of cents: an amount handed over or charged.
    bool isCents() const { return m_units % (Scale / 100) == 0; }
    // Exactly `decimals` (0..4) places, rounded half away from zero, '.' as the
    // decimal point, no grouping, no sign on a value that rounds to zero:
    // 12.5 -> "12.50" with two places.
    QString toString(int decimals) const;
    // The shortest plain form: no grouping, no trailing zeros ("150", "150.5").
    QString toPlainString() const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money &operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_units -= other.m_units;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return Money(a.m_units + b.m_units); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.m_units - b.m_units); }

    // Quantity x price, subtotal x discount: the product of the scaled
    // integers divided by the scale, truncated toward zero. Nothing when the
    // product is beyond the range of Money.
    static constexpr std::optional<Money> multiply(Money a, Money b)
    {
        __extension__ using Wide = __int128;
        const Wide product = static_cast<Wide>(a.m_units) * b.m_units / Scale;
        if (product > static_cast<Wide>(Max) || product < static_cast<Wide>(Min))
            return std::nullopt;
        return Money(static_cast<qint64>(product));
    }
    // The same where the factors are known to be small (a discount fraction);
    // a product beyond the range stops at its end instead of wrapping around.
    friend constexpr Money operator*(Money a, Money b)
    {
        if (const std::optional<Money> product = multiply(a, b))
            return *product;
        return Money((a.m_units < 0) != (b.m_units < 0) ? Min : Max);
    }
    friend constexpr Money operator*(Money a, qint64 factor) { return Money(a.m_units * factor); }
    friend constexpr Money operator*(qint64 factor, Money a) { return Money(a.m_units * factor); }
    // Truncated toward zero.
    friend constexpr Money operator/(Money a, qint64 divisor) { return Money(a.m_units / divisor); }

    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}

    qint64 m_units = 0;
};

// The discount a person sees between a subtotal and a total of four places:
// what their cents leave apart, so that the subtotal less the discount shown
// is the total charged, to the cent (41.32 for 275.50 less 15 %, charged
// 234.18), on the screen, the ticket and the close alike.
inline Money shownDiscount(Money subtotal, Money total)
{
    return subtotal.cents() - total.cents();
}

Q_DECLARE_METATYPE(Money)
