// db/upgrade-database.sh on a database of the first schema version with a
// restaurant's rows in it: every step applies, the rows are kept, and what
// each step promises holds afterwards. A database already up to date is
// left alone.
#include "SqlRunner.h"

#include "support/TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

int runScript(const QString &script, const QStringList &arguments, const QProcessEnvironment &environment,
              QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(u"bash"_s, QStringList{TestDatabase::dbSourceDir() + u'/' + script} + arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        return -1;
    }
    *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class DbUpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    void upgradesAVersionOneDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"restaurant.fdb"_s);
        QProcessEnvironment first = QProcessEnvironment::systemEnvironment();
        first.insert(u"VELARMO_SCHEMA_VERSION"_s, u"1"_s);
        QString output;
        QCOMPARE(runScript(u"create-database.sh"_s, {path, u"--demo"_s}, first, &output), 0);

        // a version-1 restaurant: an open account whose subtotal drifted from
        // its items, a closed one charged at its stored total, a request sent
        {
            QSqlDatabase db = TestDatabase::openEmbedded(path, u"v1"_s);
            QCOMPARE(runSql(db, u"SELECT version FROM schema_version"_s).value().toInt(), 1);
            QVERIFY(runSql(db, u"INSERT INTO accounts (id_table, aliasName, id_user, subtotal, discount, "
                               u"discountAmount, total) VALUES (1, 'abierta', 2, 124.05, 0.15, 18.6075, 105.4425)"_s)
                        .ok);
            QVERIFY(runSql(db, u"INSERT INTO accounts (id_table, aliasName, id_user, subtotal, discount, "
                               u"discountAmount, total, isOpen) VALUES (2, 'cerrada', 2, 50, 0, 0, 50, false)"_s)
                        .ok);
            QVERIFY(runSql(db, u"INSERT INTO account_items (id_account, qty, id_article, price, amount) VALUES "
                               u"(1, 2, 1, 45.5, 91)"_s)
                        .ok);
            QVERIFY(runSql(db, u"INSERT INTO account_items (id_account, qty, id_article, price, amount) VALUES "
                               u"(2, 1, 1, 45.5, 45.5)"_s)
                        .ok);
            QVERIFY(runSql(db, u"INSERT INTO kitchen (id_account, id_user) VALUES (1, 2)"_s).ok);
            QVERIFY(runSql(db, u"INSERT INTO stations (name, code) VALUES ('Caja', 'UPGRADE000000001')"_s).ok);
            QVERIFY(runSql(db, u"INSERT INTO kitchen_items (id_kitchen, id_accountItem) VALUES (1, 1)"_s).ok);
            closeCopy(u"v1"_s);
        }

        QCOMPARE(runScript(u"upgrade-database.sh"_s, {path}, QProcessEnvironment::systemEnvironment(), &output), 0);
        QVERIFY2(output.contains(u"002-several-stations.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"003-years-of-data.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"004-histories.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"005-close-and-audit.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"006-phones.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"007-exactly-once.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"008-kitchen-hears-changes.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"009-cashier-day.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"010-password-hashes-apart.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"011-receipt-printers.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"012-default-service.sql"_s), qPrintable(output));
        QVERIFY2(output.contains(u"013-ordering.sql"_s), qPrintable(output));

        QSqlDatabase db = TestDatabase::openEmbedded(path, u"v2"_s);
        QCOMPARE(runSql(db, u"SELECT version FROM schema_version"_s).value().toInt(), 13);
        // one tap adds on touch stations until an administrator says otherwise
        QCOMPARE(runSql(db, u"SELECT oneTapAdd FROM config"_s).value().toInt(), 1);
        // the tables' accounts start with the service of eating in, not the first by name ("A domicilio")
        QCOMPARE(runSql(db, u"SELECT s.description FROM config c JOIN services s ON s.id = c.id_defaultService"_s)
                     .value()
                     .toString(),
                 u"Comedor"_s);
        QCOMPARE(
            runSql(db,
                   u"SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN "
                   u"('IX_ACCOUNTS_OPEN', 'IX_ITEMS_ACCOUNT', 'IX_PAYMENTS_ACCOUNT', 'IX_ACCOUNTS_DATEOPEN', "
                   u"'IX_KITCHEN_DATECREATED', 'IX_BAR_DATECREATED', 'IX_ACCOUNTS_DATECLOSE', 'IX_AUDIT_DATECREATED', "
                   u"'IX_KITCHEN_CLAIMS', 'IX_BAR_CLAIMS', 'IX_DONEACTIONS_DATECREATED')"_s)
                .value()
                .toInt(),
            11);
        // the phones' server stays off and bound to no address until an administrator chooses one
        QCOMPARE(runSql(db, u"SELECT isPhoneServerOn || ' ' || phoneServerPort || ' [' || phoneServerAddress || ']' "
                            u"FROM config"_s)
                     .value()
                     .toString(),
                 u"FALSE 8443 []"_s);
        // a station's printers keep their drivers; its drawer has the usual pulse
        QCOMPARE(runSql(db, u"SELECT kindTicket || kindKitchen || kindBar || ' ' || paperTicket || ' ' || "
                            u"dotsKitchen || ' ' || drawerPin || ' ' || drawerOnMs || ' ' || drawerOffMs FROM stations WHERE code = 'UPGRADE000000001'"_s)
                     .value()
                     .toString(),
                 u"000 80 576 2 50 500"_s);
        // the open account follows its items; the closed one keeps what was charged
        const auto money = u"SELECT subtotal || ' ' || discountAmount || ' ' || total FROM accounts WHERE id = :id"_s;
        QCOMPARE(runSql(db, money, {{u":id"_s, 1}}).value().toString(), u"91.0000 13.6500 77.3500"_s);
        QCOMPARE(runSql(db, money, {{u":id"_s, 2}}).value().toString(), u"50.0000 0.0000 50.0000"_s);
        // the indexes made when the tables were empty know their rows now
        QCOMPARE(runSql(db, u"SELECT COUNT(*) FROM rdb$indices i JOIN rdb$relation_constraints c "
                            u"ON c.rdb$index_name = i.rdb$index_name WHERE c.rdb$relation_name = 'ACCOUNT_ITEMS' "
                            u"AND c.rdb$constraint_type = 'PRIMARY KEY' AND i.rdb$statistics > 0"_s)
                     .value()
                     .toInt(),
                 1);
        // an account charged before was charged its total as it was
        QCOMPARE(runSql(db, u"SELECT LIST(charged, ' ') FROM (SELECT charged FROM accounts ORDER BY id)"_s)
                     .value()
                     .toString(),
                 u"0.0000 50.0000"_s);
        // the passwords moved out of users, each user's own still accepted
        QCOMPARE(runSql(db, u"SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'USERS' "
                            u"AND rdb$field_name = 'PASS'"_s)
                     .value()
                     .toInt(),
                 0);
        const auto check = u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s;
        for (const auto &[id, password, accepted] :
             {std::tuple{2, u"1234"_s, true}, std::tuple{3, u"5678"_s, true}, std::tuple{2, u"5678"_s, false}})
            QCOMPARE(runSql(db, check, {{u":id"_s, id}, {u":pass"_s, password}}).value(), QVariant(accepted));
        // requests of the first version had gone to the printer
        QCOMPARE(runSql(db, u"SELECT isPrinted FROM kitchen"_s).value().toBool(), true);
        // from now on the database keeps the totals
        QVERIFY(runSql(db, u"INSERT INTO account_items (id_account, qty, id_article, price, amount) VALUES "
                           u"(1, 1, 1, 0.3333, 0.3333)"_s)
                    .ok);
        QCOMPARE(runSql(db, money, {{u":id"_s, 1}}).value().toString(), u"91.3333 13.6999 77.6334"_s);
        // the old request is no void; removing its item keeps the link, without the item
        QCOMPARE(runSql(db, u"SELECT isVoid FROM kitchen"_s).value().toBool(), false);
        QVERIFY(runSql(db, u"DELETE FROM account_items WHERE id = 1"_s).ok);
        QCOMPARE(runSql(db, u"SELECT COUNT(*) FROM kitchen_items WHERE id_kitchen = 1 AND id_accountItem IS NULL"_s)
                     .value()
                     .toInt(),
                 1);
        closeCopy(u"v2"_s);

        // a second run finds nothing to do
        QCOMPARE(runScript(u"upgrade-database.sh"_s, {path}, QProcessEnvironment::systemEnvironment(), &output), 0);
        QVERIFY2(!output.contains(u"applying"_s), qPrintable(output));
    }

    void refusesWhatIsNoDatabase()
    {
        QTemporaryDir dir;
        QString output;
        QVERIFY(runScript(u"upgrade-database.sh"_s, {dir.filePath(u"none.fdb"_s)},
                          QProcessEnvironment::systemEnvironment(), &output) != 0);
        QVERIFY2(output.contains(u"does not exist"_s), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(DbUpgradeTest)
#include "tst_dbupgrade.moc"
