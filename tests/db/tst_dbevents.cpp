// A mobile device's order reaches the server station as the database event
// REMOTE_ORDER, posted when the row inserted into remote_orders is committed.
// Two connections to the private server play the mobile side and the
// server station.
#include "SqlRunner.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

class DbEventsTest : public QObject
{
    Q_OBJECT

    QString path;
    QSqlDatabase station; // the server station, subscribed to the event
    QSqlDatabase mobile;  // the side that leaves orders

    bool insertOrder(const QString &orderName, int orderValue)
    {
        QSqlQuery query(mobile);
        return query.prepare(u"INSERT INTO remote_orders (orderName, orderValue) VALUES (:name, :value)"_s) &&
               (query.bindValue(u":name"_s, orderName), query.bindValue(u":value"_s, orderValue), query.exec());
    }

private slots:
    void init()
    {
        path = TestDatabase::copyTemplateForServer();
        station = TestDatabase::openServer(path, u"station"_s);
        mobile = TestDatabase::openServer(path, u"mobile"_s);
        QVERIFY(station.driver()->subscribeToNotification(u"REMOTE_ORDER"_s));
    }

    void cleanup()
    {
        if (station.isOpen())
            station.driver()->unsubscribeFromNotification(u"REMOTE_ORDER"_s);
        station = {};
        mobile = {};
        for (const QString &name : {u"station"_s, u"mobile"_s}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        QFile::remove(path);
    }

    void orderIsAnnouncedAtCommit()
    {
        QSignalSpy spy(station.driver(), &QSqlDriver::notification);
        QVERIFY(mobile.transaction());
        QVERIFY(insertOrder(u"print"_s, 7));
        // not before the commit
        QTest::qWait(300);
        QCOMPARE(spy.count(), 0);
        QVERIFY(mobile.commit());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 5000);
        QCOMPARE(spy.at(0).at(0).toString(), u"REMOTE_ORDER"_s);

        // the station then reads the orders as the program does
        const SqlResult orders = runSql(station, u"SELECT orderName, orderValue FROM remote_orders ORDER BY id"_s);
        QVERIFY2(orders.ok, qPrintable(orders.error));
        QCOMPARE(orders.rows, (QList<QVariantList>{{u"print"_s, 7}}));
    }

    void rolledBackOrderIsNotAnnounced()
    {
        QSignalSpy spy(station.driver(), &QSqlDriver::notification);
        QVERIFY(mobile.transaction());
        QVERIFY(insertOrder(u"print"_s, 8));
        QVERIFY(mobile.rollback());
        QTest::qWait(500);
        QCOMPARE(spy.count(), 0);
    }

    // Several orders in one transaction arrive as at least one event; the
    // station handles every row present when it reads.
    void severalOrdersOneCommit()
    {
        QSignalSpy spy(station.driver(), &QSqlDriver::notification);
        QVERIFY(mobile.transaction());
        for (int i = 1; i <= 3; ++i)
            QVERIFY(insertOrder(u"print"_s, i));
        QVERIFY(mobile.commit());
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1, 5000);
        const SqlResult orders = runSql(station, u"SELECT orderName, orderValue FROM remote_orders ORDER BY id"_s);
        QCOMPARE(orders.rows.size(), 3);

        // emptying the table is not an order
        const int before = spy.count();
        QVERIFY(runSql(station, u"DELETE FROM remote_orders"_s).ok);
        QTest::qWait(300);
        QCOMPARE(spy.count(), before);
    }
};

QTEST_GUILESS_MAIN(DbEventsTest)
#include "tst_dbevents.moc"
