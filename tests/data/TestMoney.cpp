/*
 * Exercises Money, a decimal amount kept as a 64-bit count of ten-thousandths, through its
 * arithmetic, rounding, text forms, double conversion and comparison. The table-driven tests fill
 * rows in a slot ending in _data, and Qt Test then runs the slot of the same name once per row,
 * which fetches the columns by name. Their expected results are mostly raw units, so arithmetic is
 * judged without going through parsing or formatting. The direct tests build amounts with m(),
 * which relies on Money::parse, so a parsing fault shows up in them too.
 */
#include "data/Money.h"

#include <QTest>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Builds an amount from literal text. value() throws when parse refuses the text, so a mistyped
// literal stops the test instead of being compared as some default amount.
Money m(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

} // namespace

class TestMoney final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a data slot by its name, the test's name plus _data, so both must be renamed
    // together or the test loses its rows.
    void product_data();
    void product();
    void integerFactors();
    void limits();
    void fromDouble_data();
    void fromDouble();
    void toDoubleRoundTrip();
    void parse_data();
    void parse();
    void toString_data();
    void toString();
    void percentages();
    void ordering();
    void travelsInVariant();
};

void TestMoney::product_data()
{
    // The streamed values must have exactly the column's type, which Qt Test checks while the
    // program runs. Hence the LL suffixes: a plain 15000 is an int and does not match a qint64
    // column.
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("product");

    // Units of 1/10000: 1.5 x 12.3456 = 18.5184 exactly.
    QTest::newRow("exact") << 15000LL << 123456LL << 185184LL;
    // 0.3333 x 0.3333 = 0.11108889 -> 0.1110, truncated, not rounded.
    QTest::newRow("truncated") << 3333LL << 3333LL << 1110LL;
    // 0.0001 x 0.9999 = 0.00009999 -> 0.
    QTest::newRow("below the last place") << 1LL << 9999LL << 0LL;
    // Toward zero for negatives: -0.3333 x 0.3333 = -0.11108889 -> -0.1110.
    QTest::newRow("negative toward zero") << -3333LL << 3333LL << -1110LL;
    // The signs cancel before the cut: 3333 x 3333 = 11108889, and dividing by 10000 leaves 1110.
    QTest::newRow("both negative") << -3333LL << -3333LL << 1110LL;
    // -9999 / 10000 gives 0 when cut toward zero; rounding down would give -1 unit.
    QTest::newRow("tiny negative") << -1LL << 9999LL << 0LL;
    // A discount of 15 % of 1,234.5678: 185.18517 -> 185.1851.
    QTest::newRow("discount") << 12345678LL << 1500LL << 1851851LL;
    // 10^12 x 3.5: the intermediate product needs more than 64 bits.
    QTest::newRow("big") << 1'000'000'000'000'0000LL << 35000LL << 3'500'000'000'000'0000LL;
    // The exact result is -35000000000000003.5 units and the half is dropped. The odd last digit
    // also rules out a detour through double, which cannot hold that integer exactly.
    QTest::newRow("big negative") << -1'000'000'000'000'0001LL << 35000LL << -3'500'000'000'000'0003LL;
}

void TestMoney::product()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, product);
    QCOMPARE((Money::fromUnits(a) * Money::fromUnits(b)).units(), product);
    // Swapping the factors must not change the result, truncated or not.
    QCOMPARE((Money::fromUnits(b) * Money::fromUnits(a)).units(), product);
}

void TestMoney::integerFactors()
{
    // Evaluated while compiling, so it also requires fromInt, fromUnits, the product and units()
    // to stay constexpr: 30000 x 5000 / 10000 = 15000.
    static_assert((Money::fromInt(3) * Money::fromUnits(5000)).units() == 15000, "usable in constant expressions");
    QCOMPARE(m("2.5") * 3, m("7.5"));
    QCOMPARE(3 * m("-2.5"), m("-7.5"));
    // Division cuts toward zero like the product: 100000 / 3 = 33333 units, and the negative case
    // gives -33333, not -33334.
    QCOMPARE(m("10") / 3, m("3.3333"));
    QCOMPARE(m("-10") / 3, m("-3.3333"));
    QCOMPARE(-m("1.25"), m("-1.25"));
    // Adding units is exact: 1000 + 2000 = 3000, with none of the residue that 0.1 + 0.2 leaves in
    // doubles.
    Money sum = m("0.1");
    sum += m("0.2");
    QCOMPARE(sum, m("0.3"));
    sum -= m("0.5");
    QCOMPARE(sum, m("-0.2"));
    QCOMPARE(m("1") - m("1.0001"), Money::fromUnits(-1));
}

// Near the ends of the range: a product or a rounding that does not fit is
// refused or held at the end, never wrapped around to a wrong sign.
void TestMoney::limits()
{
    const Money max = Money::fromUnits(Money::Max);
    const Money min = Money::fromUnits(Money::Min);
    const Money big = *Money::parse(u"900,000,000,000"_s);
    // big is 9 x 10^15 units, so its square would be 8.1 x 10^27 units, while a qint64 ends near
    // 9.2 x 10^18. multiply() reports that as an empty optional.
    QVERIFY(!Money::multiply(big, big));
    QVERIFY(!Money::multiply(big, -big));
    QCOMPARE(Money::multiply(big, Money::fromInt(1)), big);
    // The operator has no way to report failure, so it stops at the end of the range that matches
    // the sign of the true product.
    QCOMPARE(big * big, max);
    QCOMPARE(big * -big, min);
    QCOMPARE(-big * -big, max);
    // the largest amount rounds down to whole units, the smallest up
    QCOMPARE(max.roundedTo(0), Money::fromUnits(Money::Max / Money::Scale * Money::Scale));
    // Min ends in .5808, so rounding to whole units would normally go away from zero to
    // -922337203685478, which does not fit. The last whole amount inside the range is expected
    // instead.
    QCOMPARE(min.roundedTo(0), Money::fromUnits(Money::Min / Money::Scale * Money::Scale));
    QCOMPARE(max.roundedTo(2), Money::fromUnits(Money::Max / 100 * 100));
    // Formatting follows the same limit as roundedTo(): .5807 would round up to ...478, yet the
    // text stays at ...477.
    QCOMPARE(max.toString(0), u"922337203685477"_s);
    QCOMPARE(min.toString(2), u"-922337203685477.58"_s);
}

void TestMoney::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("units");

    // The double sum is slightly above 0.3; rounding to the nearest unit removes the excess.
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << 3000LL;
    QTest::newRow("1.1 * 3") << (1.1 * 3) << 33000LL;
    // This is 123456.49999 units, so the nearest unit is 123456. Rounding first to five decimals
    // would make it 12.34565 and wrongly give 123457.
    QTest::newRow("just below a half") << 12.345649999 << 123456LL;
    QTest::newRow("half away from zero") << 0.00005 << 1LL;
    QTest::newRow("negative half away from zero") << -0.00005 << -1LL;
    QTest::newRow("negative") << -(0.1 + 0.2) << -3000LL;
    QTest::newRow("zero") << 0.0 << 0LL;
    QTest::newRow("negative zero") << -0.0 << 0LL;
    QTest::newRow("near 10^12") << 1000000000000.1234 << 1'000'000'000'000'1234LL;
    // This count is odd and above 2^53, where doubles hold only even integers. A single double
    // multiplication by 10000 therefore cannot produce it; the conversion has to keep more
    // precision than that.
    QTest::newRow("near -10^12") << -999999999999.9999 << -9'999'999'999'999'999LL;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0LL;
    // Values outside the range go to the nearest end. Casting such a double straight to an integer
    // would be undefined behaviour in C++.
    QTest::newRow("too big") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("too small") << -1e300 << std::numeric_limits<qint64>::min();
}

void TestMoney::fromDouble()
{
    QFETCH(double, value);
    QFETCH(qint64, units);
    QCOMPARE(Money::fromDouble(value).units(), units);
}

void TestMoney::toDoubleRoundTrip()
{
    for (const qint64 units : {0LL, 1LL, -1LL, 3000LL, 123456LL, 99999999LL, -1'000'000'000'000'1234LL})
        QCOMPARE(Money::fromDouble(Money::fromUnits(units).toDouble()).units(), units);
    // 12.5 has an exact binary form, so the expected double carries no rounding error of its own.
    QCOMPARE(m("12.5").toDouble(), 12.5);
}

void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // In refused rows the 0 is only a filler, since parse() compares units for valid rows alone.
    QTest::addColumn<qint64>("units");

    QTest::newRow("whole") << u"150"_s << true << 1500000LL;
    QTest::newRow("one decimal") << u"12.5"_s << true << 125000LL;
    QTest::newRow("negative fraction") << u"-0.25"_s << true << -2500LL;
    QTest::newRow("plus sign") << u"+3"_s << true << 30000LL;
    QTest::newRow("blanks around") << u"  7.05 "_s << true << 70500LL;
    QTest::newRow("leading point") << u".5"_s << true << 5000LL;
    QTest::newRow("trailing point") << u"5."_s << true << 50000LL;
    QTest::newRow("four decimals") << u"0.0001"_s << true << 1LL;
    // Text is rounded half away from zero, unlike products, which are cut: 1.00005 is 10000.5
    // units and becomes 10001.
    QTest::newRow("fifth decimal rounds up") << u"1.00005"_s << true << 10001LL;
    QTest::newRow("fifth decimal rounds down") << u"1.00004999"_s << true << 10000LL;
    QTest::newRow("negative rounds away") << u"-1.00005"_s << true << -10001LL;
    QTest::newRow("grouped") << u"1,234.50"_s << true << 12345000LL;
    QTest::newRow("grouped millions") << u"-1,234,567"_s << true << -12345670000LL;
    QTest::newRow("near 10^12") << u"999,999,999,999.9999"_s << true << 9'999'999'999'999'999LL;
    QTest::newRow("largest") << u"922337203685477.5807"_s << true << std::numeric_limits<qint64>::max();
    // One unit past the largest amount. Parsing refuses it rather than stopping at the end as
    // fromDouble does.
    QTest::newRow("overflow") << u"922337203685477.5808"_s << false << 0LL;
    QTest::newRow("empty") << QString() << false << 0LL;
    QTest::newRow("sign only") << u"-"_s << false << 0LL;
    QTest::newRow("point only") << u"."_s << false << 0LL;
    QTest::newRow("letters") << u"12a"_s << false << 0LL;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0LL;
    // A comma is accepted only as a thousands separator with three digits after it, so 12,5 is
    // refused rather than read as 12.5 or 125.
    QTest::newRow("comma as decimal point") << u"12,5"_s << false << 0LL;
    QTest::newRow("bad grouping") << u"1,23,456"_s << false << 0LL;
    QTest::newRow("grouped decimals") << u"1.234,5"_s << false << 0LL;
    QTest::newRow("exponent") << u"1e3"_s << false << 0LL;
    QTest::newRow("inner blank") << u"1 000"_s << false << 0LL;
    // U+0661 is a decimal digit to Unicode, and QChar::isDigit() accepts it, so parse has to test
    // for the range 0 to 9 itself.
    QTest::newRow("non-ASCII digit") << u"\u0661"_s << false << 0LL;
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    const std::optional<Money> parsed = Money::parse(text);
    QCOMPARE(parsed.has_value(), valid);
    // Reading units() through an empty optional would be undefined, hence the guard.
    if (valid)
        QCOMPARE(parsed->units(), units);
}

void TestMoney::toString_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // The expected toPlainString() result, which takes no decimals argument: all significant
    // places are kept and trailing zeros dropped.
    QTest::addColumn<QString>("plain");

    QTest::newRow("12.5") << 125000LL << 2 << u"12.50"_s << u"12.5"_s;
    QTest::newRow("0.25") << 2500LL << 2 << u"0.25"_s << u"0.25"_s;
    QTest::newRow("whole") << 1500000LL << 2 << u"150.00"_s << u"150"_s;
    QTest::newRow("half away from zero") << 50LL << 2 << u"0.01"_s << u"0.005"_s;
    QTest::newRow("below the half") << 149LL << 2 << u"0.01"_s << u"0.0149"_s;
    QTest::newRow("negative half away") << -12345LL << 3 << u"-1.235"_s << u"-1.2345"_s;
    // -0.0049 rounds to zero at two places, and the minus sign must go with it; the plain form
    // keeps both digits and sign.
    QTest::newRow("negative rounding to zero") << -49LL << 2 << u"0.00"_s << u"-0.0049"_s;
    QTest::newRow("no decimals") << 25000LL << 0 << u"3"_s << u"2.5"_s;
    QTest::newRow("four decimals") << 1LL << 4 << u"0.0001"_s << u"0.0001"_s;
    QTest::newRow("zero") << 0LL << 2 << u"0.00"_s << u"0"_s;
    // The magnitude of this value does not fit in a qint64, so formatting cannot simply negate it
    // and print the digits.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << 4 << u"-922337203685477.5808"_s
                                   << u"-922337203685477.5808"_s;
}

void TestMoney::toString()
{
    QFETCH(qint64, units);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(Money::fromUnits(units).toString(decimals), text);
    QCOMPARE(Money::fromUnits(units).toPlainString(), plain);
}

void TestMoney::percentages()
{
    // A percentage becomes a fraction, 15 to 0.15, and toPercent() goes back the other way,
    // keeping decimals such as 12.5.
    QCOMPARE(Money::fromPercent(15), m("0.15"));
    QCOMPARE(Money::fromPercent(100), m("1"));
    QCOMPARE(m("0.15").toPercent(), m("15"));
    QCOMPARE(m("0.125").toPercent(), m("12.5"));
    QCOMPARE(Money::fromPercent(0), Money());
}

void TestMoney::ordering()
{
    QVERIFY(m("-0.0001") < Money());
    QVERIFY(m("1.0001") > m("1"));
    // Trailing zeros leave no trace: both texts become 20000 units, so they compare equal.
    QVERIFY(m("2") >= m("2.0000"));
    QVERIFY(m("2") != m("2.0001"));
    QVERIFY(m("-3").isNegative());
    QCOMPARE(m("-3").abs(), m("3"));
}

void TestMoney::travelsInVariant()
{
    const QVariant value = QVariant::fromValue(m("12.3456"));
    QVERIFY(value.canConvert<Money>());
    QCOMPARE(value.value<Money>(), m("12.3456"));
    // Two separately built variants must be equal by content, which needs the meta-type system to
    // find Money's equality operator.
    QCOMPARE(value, QVariant::fromValue(m("12.3456")));
}

// Generates a main() with a QCoreApplication, so no display is needed. The .moc include after it
// is required because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMoney)
#include "TestMoney.moc"
