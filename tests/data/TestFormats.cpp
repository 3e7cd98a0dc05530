/*
 * Checks the text that the Formats functions produce for amounts, quantities, whole numbers,
 * percentages, dates and plurals. Each check is a pair: a _data method fills a table of inputs and
 * expected texts, and the method of the same name runs once per row, fetching the columns by name
 * and comparing. Decimal inputs are written as text and go through m(), so no row passes through a
 * floating-point literal. The default locale is switched to German before the first row, and that
 * setting stays in force for the whole run.
 */
#include "data/Formats.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The parse result is unwrapped without a check, so a row's text must be a valid amount with a
// point as decimal separator and no grouping.
Money m(const QString &text)
{
    return Money::parse(text).value();
}

// The designators of the Mexican locale as Qt 6.4 writes them.
const QString am = u"a.\u00a0m."_s;
// The space inside the designator is a no-break space, while the one between the time and the
// designator in the expected texts is a plain one. QCOMPARE tells them apart, so retyping either
// with the other fails the rows.
const QString pm = u"p.\u00a0m."_s;

} // namespace

// Qt Test finds the tests through the private slots, so a method declared elsewhere in the class
// would not run. The _data suffix is what ties a table to its test.
class TestFormats final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void amounts_data();
    void amounts();
    void quantities_data();
    void quantities();
    void numbers_data();
    void numbers();
    void percentages_data();
    void percentages();
    void dateTimes_data();
    void dateTimes();
    void plural_data();
    void plural();
};

// Qt Test calls this once, before any table is built. German swaps the separators (1.234,50 for
// 1,234.50), so a format that leaned on the default locale would fail the rows with thousands or
// decimals.
void TestFormats::initTestCase()
{
    // Whatever the machine's locale, the formats stay Mexican.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestFormats::amounts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("twoDecimals");

    QTest::newRow("zero") << u"0"_s << u"0.00"_s << u"$0.00"_s << u"0.00"_s;
    QTest::newRow("thousands") << u"1234.5"_s << u"1,234.50"_s << u"$1,234.50"_s << u"1234.50"_s;
    QTest::newRow("negative") << u"-1234.5"_s << u"-1,234.50"_s << u"-$1,234.50"_s << u"-1234.50"_s;
    QTest::newRow("below a thousand") << u"999.99"_s << u"999.99"_s << u"$999.99"_s << u"999.99"_s;
    QTest::newRow("millions") << u"1234567.891"_s << u"1,234,567.89"_s << u"$1,234,567.89"_s << u"1234567.89"_s;
    // A tie goes away from zero: rounding half to even would give 0.00 here and -2.34 in the next
    // row.
    QTest::newRow("rounds half away") << u"0.005"_s << u"0.01"_s << u"$0.01"_s << u"0.01"_s;
    QTest::newRow("negative half away") << u"-2.345"_s << u"-2.35"_s << u"-$2.35"_s << u"-2.35"_s;
    // Rounding comes before grouping: the carry turns three integer digits into four, and the
    // comma must appear.
    QTest::newRow("rounds up into thousands") << u"999.995"_s << u"1,000.00"_s << u"$1,000.00"_s << u"1000.00"_s;
    // The sign is judged after rounding, so no "-0.00" is shown.
    QTest::newRow("negative to zero") << u"-0.0049"_s << u"0.00"_s << u"$0.00"_s << u"0.00"_s;
    QTest::newRow("near 10^12") << u"999999999999.9999"_s << u"1,000,000,000,000.00"_s << u"$1,000,000,000,000.00"_s
                                << u"1000000000000.00"_s;
}

void TestFormats::amounts()
{
    QFETCH(QString, value);
    QFETCH(QString, money);
    QFETCH(QString, currency);
    QFETCH(QString, twoDecimals);
    QCOMPARE(Formats::money(m(value)), money);
    QCOMPARE(Formats::currency(m(value)), currency);
    QCOMPARE(Formats::twoDecimals(m(value)), twoDecimals);
}

void TestFormats::quantities_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << u"2"_s << u"2"_s;
    QTest::newRow("quarter") << u"0.25"_s << u"0.25"_s;
    QTest::newRow("one decimal") << u"1.5"_s << u"1.5"_s;
    QTest::newRow("thousands") << u"1250.5"_s << u"1,250.5"_s;
    QTest::newRow("third rounded") << u"0.3333"_s << u"0.33"_s;
    // Rounds to 2.00 first, then the trailing zeros and the point go.
    QTest::newRow("rounds to whole") << u"1.996"_s << u"2"_s;
    QTest::newRow("zero") << u"0"_s << u"0"_s;
    QTest::newRow("negative") << u"-1.5"_s << u"-1.5"_s;
}

void TestFormats::quantities()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(Formats::quantity(m(value)), text);
}

void TestFormats::numbers_data()
{
    // The streamed values must have exactly the column's type, hence the LL suffix in the rows; a
    // plain 0 would be an int.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0LL << u"0"_s;
    QTest::newRow("hundreds") << 999LL << u"999"_s;
    QTest::newRow("request id") << 1234LL << u"1,234"_s;
    QTest::newRow("big id") << 2147483647LL << u"2,147,483,647"_s;
    QTest::newRow("negative") << -1234567LL << u"-1,234,567"_s;
}

void TestFormats::numbers()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(Formats::number(value), text);
}

void TestFormats::percentages_data()
{
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << u"0"_s << u"0"_s;
    QTest::newRow("fifteen") << u"0.15"_s << u"15"_s;
    QTest::newRow("half a point") << u"0.125"_s << u"12.5"_s;
    // 0.1234 is 12.34 percent, cut to one decimal. The text carries no percent sign.
    QTest::newRow("rounded to one place") << u"0.1234"_s << u"12.3"_s;
    QTest::newRow("all") << u"1"_s << u"100"_s;
}

void TestFormats::percentages()
{
    QFETCH(QString, fraction);
    QFETCH(QString, text);
    QCOMPARE(Formats::percent(m(fraction)), text);
}

void TestFormats::dateTimes_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shortDateLongTime");

    // The short time drops the seconds, and the day precedes the month: 5 March is 05/03.
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(15, 7, 9)) << u"05/03/2024 03:07 "_s + pm
                               << u"05/03/2024"_s << u"03:07 "_s + pm << u"05/03/2024 03:07:09 "_s + pm;
    // Hour 0 reads as 12 with the morning designator; noon, below, is 12 with the other one.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 31), QTime(0, 0)) << u"31/12/2024 12:00 "_s + am
                              << u"31/12/2024"_s << u"12:00 "_s + am << u"31/12/2024 12:00:00 "_s + am;
    QTest::newRow("noon") << QDateTime(QDate(2024, 1, 1), QTime(12, 0)) << u"01/01/2024 12:00 "_s + pm
                          << u"01/01/2024"_s << u"12:00 "_s + pm << u"01/01/2024 12:00:00 "_s + pm;
    QTest::newRow("morning") << QDateTime(QDate(2024, 6, 15), QTime(9, 30, 5)) << u"15/06/2024 09:30 "_s + am
                             << u"15/06/2024"_s << u"09:30 "_s + am << u"15/06/2024 09:30:05 "_s + am;
    // A date never set is the database's day 0.
    QTest::newRow("null is day 0") << QDateTime() << u"30/12/1899 12:00 "_s + am << u"30/12/1899"_s << u"12:00 "_s + am
                                   << u"30/12/1899 12:00:00 "_s + am;
}

void TestFormats::dateTimes()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, dateTime);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, shortDateLongTime);
    QCOMPARE(Formats::dateTime(value), dateTime);
    QCOMPARE(Formats::date(value), date);
    // The overload taking a bare date must agree with the one above, also for the null row, where
    // it receives a null QDate.
    QCOMPARE(Formats::date(value.date()), date);
    QCOMPARE(Formats::time(value), time);
    QCOMPARE(Formats::shortDateLongTime(value), shortDateLongTime);
}

void TestFormats::plural_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("caption");

    QTest::newRow("none") << 0LL << u"0 mesas"_s;
    QTest::newRow("one") << 1LL << u"1 mesa"_s;
    QTest::newRow("two") << 2LL << u"2 mesas"_s;
    // The singular belongs to exactly 1, not to a magnitude of 1.
    QTest::newRow("minus one") << -1LL << u"-1 mesas"_s;
}

void TestFormats::plural()
{
    QFETCH(qint64, count);
    QFETCH(QString, caption);
    // plural() returns the word alone, so the count is put in front here.
    QCOMPARE(QString::number(count) + u' ' + Formats::plural(u"mesa"_s, count), caption);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestFormats)
#include "TestFormats.moc"
