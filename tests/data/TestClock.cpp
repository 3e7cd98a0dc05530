/*
 * Checks that Clock::instance() follows the machine's time until a ScopedClock puts a settable
 * TestClock in its place, and that leaving the scope brings back the very same system clock.
 */
#include "data/Clock.h"

#include <QTest>

class TestClockSeam final : public QObject
{
    Q_OBJECT

private slots:
    void systemClockByDefault();
    void testClockReplacesAndRestores();
};

void TestClockSeam::systemClockByDefault()
{
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::instance().now();
    QVERIFY(now >= before);
    QVERIFY(now <= QDateTime::currentDateTime());
}

void TestClockSeam::testClockReplacesAndRestores()
{
    const Clock *system = &Clock::instance();
    {
        TestClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30)));
        const ScopedClock installed(clock);
        QCOMPARE(Clock::instance().today(), QDate(2024, 12, 31));
        clock.advanceSecs(45);
        // 23:59:30 plus 45 seconds is 00:00:15 of the next day, here also a new year.
        QCOMPARE(Clock::instance().now(), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 15)));
        QCOMPARE(Clock::instance().today(), QDate(2025, 1, 1));
        clock.advanceDays(-2);
        QCOMPARE(Clock::instance().today(), QDate(2024, 12, 30));
    }
    QCOMPARE(&Clock::instance(), system);
    // Null stands for the system clock, and the call returns the clock installed before.
    QCOMPARE(Clock::setInstance(nullptr), system);
    QCOMPARE(&Clock::instance(), system);
}

QTEST_GUILESS_MAIN(TestClockSeam)
#include "TestClock.moc"
