/*
 * Checks the RowValues conversions from a QVariant to an integer, money, text, a boolean and a
 * date-time against tables of inputs and expected results. Qt Test runs the slot ending in _data
 * first, to declare columns and add rows, then the slot of the same name once per row, which
 * fetches the values and compares. Across these tables an empty or typed null value gives the
 * target's zero, false, null or invalid value. The last test has no table and calls the overloads
 * that take a row and a column index.
 */
#include "data/Formats.h"
#include "data/RowValues.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRowValues final : public QObject
{
    Q_OBJECT

private slots:
    void toInt_data();
    void toInt();
    void toMoney_data();
    void toMoney();
    void toText_data();
    void toText();
    void toBool_data();
    void toBool();
    void toDateTime_data();
    void toDateTime();
    void missingColumns();
};

void TestRowValues::toInt_data()
{
    // Names and types here must match the QFETCH lines of the paired slot. The LL suffixes keep
    // the expected values qint64, since Qt Test rejects a plain int for this column at run time.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("result");

    QTest::newRow("null") << QVariant() << 0LL;
    // This variant has a type and is valid, yet isNull() is true, so testing isValid() alone would
    // not recognise it as null.
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<int>()) << 0LL;
    QTest::newRow("int") << QVariant(42) << 42LL;
    // 3,000,000,000 is above the 32-bit maximum of 2,147,483,647, so a conversion through int
    // would lose it.
    QTest::newRow("bigint count") << QVariant(qlonglong(3'000'000'000LL)) << 3'000'000'000LL;
    QTest::newRow("smallint") << QVariant::fromValue(short(-7)) << -7LL;
    QTest::newRow("double") << QVariant(2.0) << 2LL;
    QTest::newRow("numeric text") << QVariant(u" 17 "_s) << 17LL;
    QTest::newRow("other text") << QVariant(u"abc"_s) << 0LL;
}

void TestRowValues::toInt()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, result);
    QCOMPARE(RowValues::toInt(value), result);
}

void TestRowValues::toMoney_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("units");

    QTest::newRow("null") << QVariant() << 0LL;
    QTest::newRow("typed null double") << QVariant(QMetaType::fromType<double>()) << 0LL;
    QTest::newRow("double sum") << QVariant(0.1 + 0.2) << 3000LL;
    // One unit is 0.0001, so this is 123456.49999 units and must give 123456. Rounding first to
    // five decimals, 12.34565, could push it up to 123457.
    QTest::newRow("double below a half") << QVariant(12.345649999) << 123456LL;
    QTest::newRow("negative double") << QVariant(-52.65) << -526500LL;
    QTest::newRow("Money") << QVariant::fromValue(Money::fromUnits(123456789)) << 123456789LL;
    QTest::newRow("int") << QVariant(12) << 120000LL;
    QTest::newRow("qlonglong") << QVariant(qlonglong(-5)) << -50000LL;
    QTest::newRow("numeric text, exact") << QVariant(u"0.0001"_s) << 1LL;
    QTest::newRow("other text") << QVariant(u"doce"_s) << 0LL;
    // A boolean is not taken as the number 1, which would give 10000 units.
    QTest::newRow("boolean") << QVariant(true) << 0LL;
}

void TestRowValues::toMoney()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, units);
    QCOMPARE(RowValues::toMoney(value).units(), units);
}

void TestRowValues::toText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<QString>()) << QString();
    QTest::newRow("text") << QVariant(u"Café"_s) << u"Café"_s;
    QTest::newRow("number") << QVariant(7) << u"7"_s;
}

void TestRowValues::toText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(RowValues::toText(value), text);
    // QCOMPARE finds a null QString equal to an empty one, so this adds that a null result is
    // accepted only where the row expects null.
    QVERIFY(!RowValues::toText(value).isNull() || text.isNull());
}

void TestRowValues::toBool_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");

    QTest::newRow("null") << QVariant() << false;
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<bool>()) << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("one") << QVariant(1) << true;
    QTest::newRow("zero") << QVariant(0) << false;
}

void TestRowValues::toBool()
{
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QCOMPARE(RowValues::toBool(value), result);
}

void TestRowValues::toDateTime_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("result");

    // Built in local time, so the date-time, day count and ISO text rows all expect 18:00 local.
    const QDateTime evening(QDate(2024, 3, 5), QTime(18, 0));
    QTest::newRow("null") << QVariant() << QDateTime();
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<QDateTime>()) << QDateTime();
    QTest::newRow("date-time") << QVariant(evening) << evening;
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("zero date") << QVariant(Formats::zeroDateTime()) << QDateTime();
    QTest::newRow("zero day count") << QVariant(0.0) << QDateTime();
    // Days count from 30 December 1899: 45356 is 5 March 2024 and .75 of a day is 18:00. A count
    // of 0.0 means no date, and the integer 7 below is not read as a day count.
    QTest::newRow("day count") << QVariant(45356.75) << evening;
    QTest::newRow("day 1 at noon") << QVariant(1.5) << QDateTime(QDate(1899, 12, 31), QTime(12, 0));
    QTest::newRow("ISO text") << QVariant(u"2024-03-05T18:00:00"_s) << evening;
    QTest::newRow("other") << QVariant(7) << QDateTime();
}

void TestRowValues::toDateTime()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, result);
    const QDateTime converted = RowValues::toDateTime(value);
    QCOMPARE(converted.isValid(), result.isValid());
    if (result.isValid())
        QCOMPARE(converted, result);
}

void TestRowValues::missingColumns()
{
    // The row has a single column holding 5, so index 0 exists while 1 and 3 lie past the end and
    // must give the same defaults as null.
    const TArrayOfVariant row{5};
    QCOMPARE(RowValues::toInt(row, 0), 5);
    QCOMPARE(RowValues::toInt(row, 3), 0);
    QCOMPARE(RowValues::toMoney(row, 1), Money());
    QCOMPARE(RowValues::toText(row, 1), QString());
    QVERIFY(!RowValues::toBool(row, 1));
    QVERIFY(RowValues::toDateTime(row, 1).isNull());
}

// Runs on a QCoreApplication, so no display is needed. The .moc include after it must stay,
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestRowValues)
#include "TestRowValues.moc"
