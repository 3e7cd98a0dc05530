// The demo restaurant (create-database.sh --demo): enough of a restaurant to
// try every window, consistent with what the program expects of real data.
#include "SqlRunner.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the demo data by querying a database copy that is opened once for the whole class and
// only read by the tests. They share that one connection, so no test depends on what another did.
// Most checks count rows through count(); the picture and login checks compare stored values with
// the files under demo/ and with known logins. Loops over rows or files are paired with a check
// that there was something to loop over.
class DbDemoTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QSqlDatabase db;
    const QString name = u"demo"_s;

    // Returns the first value of the result as a number. A failing statement is only logged here
    // with its SQL, and the caller's comparison decides the test.
    int count(const QString &sql)
    {
        const SqlResult r = runSql(db, sql);
        if (!r.ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(r.error));
        return r.value().toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = openCopy(dir.path(), name, true);
    }

    void cleanupTestCase()
    {
        // The member is a handle on the connection, and Qt warns when a connection is removed
        // while a handle still exists, so it is let go before closeCopy() gets the name.
        db = {};
        closeCopy(name);
    }

    void restaurantIsComplete()
    {
        QVERIFY(count(u"SELECT COUNT(*) FROM tables WHERE NOT isDeleted AND isAvailable AND isFree"_s) >= 10);
        QVERIFY(count(u"SELECT COUNT(*) FROM articles WHERE NOT isDeleted AND isAvailable"_s) >= 30);
        // Deleted and unavailable articles count here too, unlike in the check above.
        QCOMPARE(count(u"SELECT COUNT(*) FROM articles WHERE id_category IS NULL OR price <= 0"_s), 0);
        QVERIFY(count(u"SELECT COUNT(*) FROM categories WHERE isBar"_s) >= 2);
        QVERIFY(count(u"SELECT COUNT(*) FROM categories WHERE NOT isBar"_s) >= 2);
        QVERIFY(count(u"SELECT COUNT(*) FROM services"_s) >= 2);
        QVERIFY(count(u"SELECT COUNT(*) FROM waysPay WHERE NOT isReturnChange"_s) >= 1);
        QVERIFY(count(u"SELECT COUNT(*) FROM waysPay WHERE isReturnChange"_s) >= 1);
        // Client 1 is left out, so two more are needed.
        QVERIFY(count(u"SELECT COUNT(*) FROM clients WHERE id > 1"_s) >= 2);
        // every table inside the floor plan's 1000 x 600 pixels
        QCOMPARE(count(u"SELECT COUNT(*) FROM tables WHERE x NOT BETWEEN 0 AND 1000 OR y NOT BETWEEN 0 AND 600"_s), 0);
        // Two tables drawn on the same spot form one group with COUNT(*) = 2, which makes the
        // outer count 1 and fails.
        QCOMPARE(count(u"SELECT COUNT(*) FROM (SELECT x, y FROM tables GROUP BY x, y HAVING COUNT(*) > 1)"_s), 0);
    }

    // Colours are names the colour drop-down offers.
    void categoryColoursAreKnown()
    {
        const QStringList names{u"clBlack"_s,  u"clMaroon"_s,     u"clGreen"_s,   u"clOlive"_s,   u"clNavy"_s,
                                u"clPurple"_s, u"clTeal"_s,       u"clGray"_s,    u"clSilver"_s,  u"clRed"_s,
                                u"clLime"_s,   u"clYellow"_s,     u"clBlue"_s,    u"clFuchsia"_s, u"clAqua"_s,
                                u"clWhite"_s,  u"clMoneyGreen"_s, u"clSkyBlue"_s, u"clCream"_s,   u"clMedGray"_s};
        const SqlResult r = runSql(db, u"SELECT description, color FROM categories"_s);
        // Without this an empty table would pass, as the loop would check nothing.
        QVERIFY(!r.rows.isEmpty());
        for (const QVariantList &row : r.rows)
            QVERIFY2(names.contains(row[1].toString()), qPrintable(row[0].toString() + u": "_s + row[1].toString()));
    }

    // Each picture of demo/pictures.txt was stored where it belongs and reads
    // back as the PNG file it came from.
    void picturesAreLoaded()
    {
        QFile list(TestDatabase::dbSourceDir() + u"/demo/pictures.txt"_s);
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        int pictures = 0;
        while (!list.atEnd()) {
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // The fields are table, key column, key value and file name, in that order.
            const QStringList f = line.split(u'|');
            QCOMPARE(f.size(), 4);
            // The config table keeps its picture in logo, the other listed tables in image.
            const QString column = f[0] == u"config" ? u"logo"_s : u"image"_s;
            // Table and column names cannot be bound as parameters, so they are joined into the
            // text; the key value is bound.
            const SqlResult r =
                runSql(db, u"SELECT "_s + column + u" FROM "_s + f[0] + u" WHERE "_s + f[1] + u" = :key"_s,
                       {{u":key"_s, f[2]}});
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY2(r.rows.size() == 1, qPrintable(line));
            const QByteArray stored = r.value().toByteArray();
            QFile png(TestDatabase::dbSourceDir() + u"/demo/pictures/"_s + f[3]);
            QVERIFY(png.open(QIODevice::ReadOnly));
            QCOMPARE(stored, png.readAll());
            // Equal bytes do not prove a picture, so the data must also decode as PNG.
            QVERIFY2(!QImage::fromData(stored, "PNG").isNull(), qPrintable(f[3]));
            ++pictures;
        }
        // Keeps a list that is empty or all comments from passing.
        QVERIFY(pictures >= 10);
    }

    // The documented demo logins work, and every user has permissions in the
    // JSON (the users editor stops at a user without them).
    void demoUsers_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("permissions");
        QTest::newRow("maria") << u"maria"_s << u"1234"_s << u"01111"_s;
        QTest::newRow("jose") << u"jose"_s << u"5678"_s << u"00001"_s;
    }

    void demoUsers()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, permissions);
        const SqlResult user =
            runSql(db, u"SELECT id FROM users WHERE username = :u AND isAuthorized AND NOT isDeleted"_s,
                   {{u":u"_s, username}});
        QCOMPARE(user.rows.size(), 1);
        const int id = user.value().toInt();
        QCOMPARE(
            runSql(db, u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s, {{u":id"_s, id}, {u":pass"_s, password}})
                .value(),
            QVariant(true));
        // Text that is not valid JSON yields an empty object, and the comparison below then fails.
        const QJsonObject json =
            QJsonDocument::fromJson(runSql(db, u"SELECT FIRST(1) json FROM config"_s).value().toByteArray()).object();
        // The keys are user ids written as text: an id of 2 is looked up as "2".
        QCOMPARE(json.value(QString::number(id)).toString(), permissions);
        // Unlike the login query, this takes in users who are not authorized.
        const SqlResult all = runSql(db, u"SELECT id FROM users WHERE NOT isDeleted"_s);
        for (const QVariantList &row : all.rows)
            QVERIFY(json.contains(row[0].toString()));
    }
};

QTEST_GUILESS_MAIN(DbDemoTest)
#include "tst_dbdemo.moc"
