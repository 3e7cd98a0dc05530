// The schema as the program meets it: the rows a new database starts with,
// the defaults of the columns the program leaves out, the one-row config,
// texts in ISO8859_1 and names in any letter case.
#include "SqlRunner.h"

#include "support/TestDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The admin's password the template was created with.
QString initialAdminPassword()
{
    // The environment goes before the file, and a variable that is set but empty counts as not
    // set.
    const QString fromEnvironment = qEnvironmentVariable("VELARMO_ADMIN_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QFile file(TestDatabase::dbSourceDir() + u"/defaults.env"_s);
    // Without the file the result is an empty string, which initialRows() reports as a failure
    // before it tries the password.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString password;
    // A line counts only if it begins with the key, so one commented out with # is passed over. If
    // the key appears twice the last line wins, and trimmed() removes a carriage return left by
    // Windows line ends.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("ADMIN_INITIAL_PASSWORD="))
            password = QString::fromUtf8(line.mid(int(qstrlen("ADMIN_INITIAL_PASSWORD="))).trimmed());
    return password;
}

} // namespace

// Inserts rows with the columns the program names and reads back what the database filled in,
// refused or sorted. Each test function or data row works on its own opened copy through the
// shared handle, and many rely on ids handed out from 1 in tables that start empty. Statements
// expected to fail are judged by their ok flag, the others by the values read back.
class DbSchemaTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QSqlDatabase db;
    // Identifies the connection to both openCopy() and closeCopy(), so the two calls must keep
    // using this one member.
    const QString name = u"schema"_s;

    // Meant for statements expected to succeed. An error is only logged, and the comparison around
    // the call is what fails the test.
    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        const SqlResult r = runSql(db, sql, params);
        if (!r.ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(r.error));
        return r.value();
    }

private slots:
    // Runs again for each data row, so a row that inserts or soft-deletes something leaves no
    // trace for the next.
    void init()
    {
        QVERIFY(dir.isValid());
        db = openCopy(dir.path(), name);
    }

    void cleanup()
    {
        // Lets go of the connection before it is closed by name, because Qt wants no handle left
        // on a connection that is removed.
        db = {};
        closeCopy(name);
    }

    void initialRows()
    {
        QCOMPARE(value(u"SELECT COUNT(*) FROM config"_s).toInt(), 1);
        const SqlResult config = runSql(db, u"SELECT FIRST(1) json, optionOpeningAccount, businessName FROM config"_s);
        QVERIFY2(config.ok, qPrintable(config.error));
        // The json column holds an object whose keys are ids written as text, so the entry is
        // looked up with the string "1" and not with a number.
        const QJsonObject permissions = QJsonDocument::fromJson(config.rows[0][0].toString().toUtf8()).object();
        QCOMPARE(permissions.value(u"1"_s).toString(), u"11111"_s);
        QCOMPARE(config.rows[0][1].toInt(), 0);

        const SqlResult admin = runSql(db, u"SELECT username, isAuthorized, isDeleted FROM users WHERE id = 1"_s);
        // The row is compared whole, types included: the flags have to arrive as booleans. Other
        // tests insert rows that point to user 1, client 1 and way of payment 1, so these ids are
        // part of what is checked here.
        QCOMPARE(admin.rows, (QList<QVariantList>{{u"admin"_s, true, false}}));
        QCOMPARE(value(u"SELECT clientName FROM clients WHERE id = 1"_s).toString(), u"Publico"_s);
        const SqlResult cash = runSql(db, u"SELECT isReturnChange, isDeleted FROM waysPay WHERE id = 1"_s);
        QCOMPARE(cash.rows, (QList<QVariantList>{{true, false}}));

        const QString password = initialAdminPassword();
        // Separates a password that could not be found in the test's surroundings from one the
        // database rejects.
        QVERIFY(!password.isEmpty());
        QCOMPARE(value(u"SELECT f_isSuccessPass(:id, :pass) FROM config"_s, {{u":id"_s, 1}, {u":pass"_s, password}}),
                 QVariant(true));
    }

    void schemaVersion()
    {
        const SqlResult r = runSql(db, u"SELECT version FROM schema_version"_s);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows.size(), 1);
        // Only a lower bound, so the test stays valid as the version number grows. The table
        // itself must hold exactly one row.
        QVERIFY(r.rows[0][0].toInt() >= 1);
    }

    // A station registers with name and code only; the program reads every
    // boolean without a null check and must show the first-use help.
    void newStationDefaults()
    {
        const SqlResult insert = runSql(db, u"INSERT INTO stations(name, code) VALUES(:name, :code)"_s,
                                        {{u":name"_s, u"CAJA-1"_s}, {u":code"_s, u"5B6J6Z730009066I"_s}});
        QVERIFY2(insert.ok, qPrintable(insert.error));
        // The checks below go by column position: 0 to 10 are the booleans, 11 and 12 the page
        // indexes, 13 to 15 the sizes and 16 to 18 the printers. A column added in the middle
        // shifts all that follow.
        const SqlResult r =
            runSql(db,
                   u"SELECT isTouch, isScrollWidthed, isStartUp, isShowHelpLogin, isThisServer, isBoldTicket, "
                   "isItalicTicket, isBoldKitchen, isItalicKitchen, isBoldBar, isItalicBar, pageIndexCategories, "
                   "pageIndexArticles, sizeTicket, sizeKitchen, sizeBar, ticket, kitchen, bar "
                   "FROM stations WHERE code = :code"_s,
                   {{u":code"_s, u"5B6J6Z730009066I"_s}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows.size(), 1);
        const QVariantList &row = r.rows[0];
        for (int i = 0; i <= 10; ++i) {
            // Needed before the value check, because toBool() turns a null into false and ten of
            // the eleven columns are expected to be false.
            QVERIFY2(!row[i].isNull(), qPrintable(u"boolean column %1 is null"_s.arg(i)));
            QCOMPARE(row[i].toBool(), i == 3); // only isShowHelpLogin is on
        }
        QCOMPARE(row[11].toInt(), 0);
        QCOMPARE(row[12].toInt(), 0);
        // Any positive size will do; a zero or a null, which toInt() also turns into 0, fails.
        for (int i = 13; i <= 15; ++i)
            QVERIFY(row[i].toInt() > 0);
        // toString() gives an empty string for null as well, so either form counts as not
        // configured.
        for (int i = 16; i <= 18; ++i)
            QCOMPARE(row[i].toString(), QString()); // printers not configured
    }

    // The program inserts an account with seven columns and then updates its
    // money relatively (subtotal = subtotal + :amount).
    void newAccountDefaults()
    {
        // Two seconds of slack here and in the upper limit below absorb small differences between
        // the time the database stores and the time read in the test.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QVERIFY(runSql(db,
                       u"INSERT INTO tables (description, isAvailable, x, y, id_userAsigned) VALUES "
                       "(:description, :isAvailable, 0, 0, :idUserAsigned) RETURNING id"_s,
                       {{u":description"_s, u"Mesa 1"_s},
                        {u":isAvailable"_s, true},
                        {u":idUserAsigned"_s, QVariant(QMetaType::fromType<int>())}})
                    .ok);
        // Table 1 is the row just inserted, the first one in this copy. Everything this statement
        // leaves out has to come from column defaults.
        const SqlResult insert =
            runSql(db,
                   u"INSERT INTO accounts(id_table, id_client, aliasName, service, persons, discount, id_user) "
                   "VALUES(:id_table, :id_client, :aliasName, :service, :persons, :discount, :id_user) RETURNING id"_s,
                   {{u":id_table"_s, 1},
                    {u":id_client"_s, 1},
                    {u":aliasName"_s, u"cliente 1"_s},
                    {u":service"_s, QString()},
                    {u":persons"_s, 1},
                    {u":discount"_s, 0.15},
                    {u":id_user"_s, 1}});
        QVERIFY2(insert.ok, qPrintable(insert.error));
        const int id = insert.value().toInt();
        QVERIFY(id > 0);

        const SqlResult r = runSql(db,
                                   u"SELECT subtotal, discountAmount, total, totalWaysPay, change, isOpen, "
                                   "dateOpen, dateClose, id_station, id_userCashed FROM accounts WHERE id = :id"_s,
                                   {{u":id"_s, id}});
        QVERIFY2(r.ok, qPrintable(r.error));
        const QVariantList &row = r.rows[0];
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!row[i].isNull());
            QCOMPARE(row[i].toDouble(), 0.0);
        }
        QCOMPARE(row[5], QVariant(true));
        QVERIFY(row[6].toDateTime() >= before);
        QVERIFY(row[6].toDateTime() <= QDateTime::currentDateTime().addSecs(2));
        // An account just opened has no closing date, station or cashier, and these must be null
        // and not zero or some default date.
        QVERIFY(row[7].isNull());
        QVERIFY(row[8].isNull());
        QVERIFY(row[9].isNull());

        // adding the first item: the relative update meets 0, not null
        QVERIFY(runSql(db,
                       u"UPDATE accounts SET subtotal = subtotal + :amount, discountAmount = (subtotal + :amount) "
                       "* discount, total = (subtotal + :amount) * (1 - discount) WHERE id = :id"_s,
                       {{u":amount"_s, 123.4567}, {u":id"_s, id}})
                    .ok);
        // Within one UPDATE the right-hand sides see the old subtotal, 0 here, which is why the
        // statement adds :amount in each of the three expressions. The parameter is bound once
        // under its name for all of them.
        const SqlResult money =
            runSql(db, u"SELECT subtotal, discountAmount, total FROM accounts WHERE id = :id"_s, {{u":id"_s, id}});
        QCOMPARE(money.rows[0][0].toDouble(), 123.4567);
        // The discount is 0.15, so 123.4567 * 0.15 = 18.518505 is kept as 18.5185, and 123.4567 *
        // 0.85 = 104.938195 as 104.9382. Rounded to four decimals, the two still add up to the
        // subtotal.
        QCOMPARE(money.rows[0][1].toDouble(), 18.5185);
        QCOMPARE(money.rows[0][2].toDouble(), 104.9382);
    }

    void newRequestDefaults_data()
    {
        // Both tables take the same insert and have the same defaults, so one test serves them
        // with only the table name changed.
        QTest::addColumn<QString>("table");
        QTest::newRow("kitchen") << u"kitchen"_s;
        QTest::newRow("bar") << u"bar"_s;
    }

    void newRequestDefaults()
    {
        QFETCH(QString, table);
        // The request points to an account, a user and a station. The rows inserted here are the
        // first of their tables and get id 1, while user 1 is there from the start.
        QVERIFY(runSql(db, u"INSERT INTO tables (description) VALUES ('Mesa 1')"_s).ok);
        QVERIFY(runSql(db, u"INSERT INTO stations (name, code) VALUES ('PC', 'ABC')"_s).ok);
        QVERIFY(runSql(db, u"INSERT INTO accounts (id_table, aliasName, id_user) VALUES (1, 'cliente 1', 1)"_s).ok);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        // The table name is joined into the text because SQL parameters can stand for values only,
        // not for names.
        const SqlResult insert =
            runSql(db,
                   u"INSERT INTO "_s + table +
                       u" (id_account, id_user, id_station) VALUES (:idAccount, :idUser, :idStation) RETURNING id"_s,
                   {{u":idAccount"_s, 1}, {u":idUser"_s, 1}, {u":idStation"_s, 1}});
        QVERIFY2(insert.ok, qPrintable(insert.error));
        // The id returned by the insert is bound straight into the query, so the row read is the
        // one just written.
        const SqlResult r = runSql(db, u"SELECT dateCreated, isCanceled FROM "_s + table + u" WHERE id = :id"_s,
                                   {{u":id"_s, insert.value()}});
        QVERIFY(r.rows[0][0].toDateTime() >= before);
        QCOMPARE(r.rows[0][1], QVariant(false));
    }

    // Rows the editors insert leave the soft-delete flag and other columns
    // to the database.
    void masterDataDefaults_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("check");
        // Lists the values in the order of the columns in the check statement, which must take the
        // new id as :id.
        QTest::addColumn<QVariantList>("expected");
        QTest::newRow("table")
            << u"INSERT INTO tables (description, isAvailable, x, y, id_userAsigned) VALUES ('M', true, 0, 0, NULL) RETURNING id"_s
            << u"SELECT isDeleted, isFree FROM tables WHERE id = :id"_s << QVariantList{false, true};
        // The image is expected to be null, written as a null of type QByteArray, and not an empty
        // block of bytes.
        QTest::newRow("article")
            << u"INSERT INTO articles (description, isAvailable, id_category, price) VALUES ('Taco', true, NULL, 22) RETURNING id"_s
            << u"SELECT isDeleted, image FROM articles WHERE id = :id"_s
            << QVariantList{false, QVariant(QMetaType::fromType<QByteArray>())};
        QTest::newRow("client")
            << u"INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, suburb, phone) VALUES ('Ana', '', '', '', '', '') RETURNING id"_s
            << u"SELECT isDeleted FROM clients WHERE id = :id"_s << QVariantList{false};
        QTest::newRow("way of pay")
            << u"INSERT INTO waysPay(description, isReturnChange) values('Tarjeta', false) RETURNING id"_s
            << u"SELECT isDeleted FROM waysPay WHERE id = :id"_s << QVariantList{false};
        QTest::newRow("user")
            << u"INSERT INTO users(username, isAuthorized, namefull, phone) values('ana', true, '', '') RETURNING id"_s
            << u"SELECT isDeleted FROM users WHERE id = :id"_s << QVariantList{false};
        // A new device starts without authorization. Its alias has to be empty text and not null,
        // since a QVariant holding QString() is not null in Qt 6.
        QTest::newRow("device")
            << u"INSERT INTO devices (mark, model, codeDevice) VALUES ('Acme', 'X1', 'D1') RETURNING id"_s
            << u"SELECT isAuthorized, aliasDevice FROM devices WHERE id = :id"_s << QVariantList{false, QString()};
    }

    void masterDataDefaults()
    {
        QFETCH(QString, insert);
        QFETCH(QString, check);
        QFETCH(QVariantList, expected);
        const SqlResult inserted = runSql(db, insert);
        QVERIFY2(inserted.ok, qPrintable(inserted.error));
        const SqlResult r = runSql(db, check, {{u":id"_s, inserted.value()}});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows.size(), 1);
        for (int i = 0; i < expected.size(); ++i) {
            // Nullness is compared on its own because null and empty text look alike once
            // toString() is applied.
            QCOMPARE(r.rows[0][i].isNull(), expected[i].isNull());
            // Comparing as text avoids depending on the exact type the driver returns; a boolean
            // false reads "false" on both sides.
            if (!expected[i].isNull())
                QCOMPARE(r.rows[0][i].toString(), expected[i].toString());
        }
    }

    void configKeepsOneRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("second row") << u"INSERT INTO config (businessName) VALUES ('Otra')"_s;
        // Removing the only row must be refused too: queries that select FROM config to call a
        // function would otherwise return nothing.
        QTest::newRow("delete") << u"DELETE FROM config"_s;
    }

    void configKeepsOneRow()
    {
        QFETCH(QString, sql);
        QVERIFY(!runSql(db, sql).ok);
        // Checks the outcome as well as the refusal: whichever statement was tried, one row has to
        // remain.
        QCOMPARE(value(u"SELECT COUNT(*) FROM config"_s).toInt(), 1);
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        // The admin's row is only flagged as deleted, so it still occupies its name and the insert
        // must fail.
        QTest::newRow("user name, also when deleted") << u"UPDATE users SET isDeleted = true WHERE id = 1"_s
                                                      << u"INSERT INTO users (username) VALUES ('admin')"_s << false;
        QTest::newRow("station code") << u"INSERT INTO stations (name, code) VALUES ('PC1', 'C0DE')"_s
                                      << u"INSERT INTO stations (name, code) VALUES ('PC2', 'C0DE')"_s << false;
        // Stations are told apart by their code, so two may share a name as long as the codes
        // differ, here C1 and C2.
        QTest::newRow("two PCs with one computer name")
            << u"INSERT INTO stations (name, code) VALUES ('CAJA', 'C1')"_s
            << u"INSERT INTO stations (name, code) VALUES ('CAJA', 'C2')"_s << true;
        QTest::newRow("category") << u"INSERT INTO categories (description) VALUES ('Tacos')"_s
                                  << u"INSERT INTO categories (description) VALUES ('Tacos')"_s << false;
        QTest::newRow("service") << u"INSERT INTO services (description) VALUES ('Comedor')"_s
                                 << u"INSERT INTO services (description) VALUES ('Comedor')"_s << false;
        // The name is already taken by a row of the new database, so nothing has to be prepared.
        // The first statement merely reads Firebird's one-row system table.
        QTest::newRow("way of pay") << u"SELECT 1 FROM RDB$DATABASE"_s
                                    << u"INSERT INTO waysPay (description) VALUES ('Efectivo')"_s << false;
        // articles, clients and tables are unique only among rows not deleted
        QTest::newRow("article again after a delete")
            << u"INSERT INTO articles (description, isDeleted) VALUES ('Taco', true)"_s
            << u"INSERT INTO articles (description) VALUES ('Taco')"_s << true;
    }

    void uniqueNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        const SqlResult r1 = runSql(db, first);
        // The preparation has to succeed, or the second statement's outcome would say nothing
        // about uniqueness.
        QVERIFY2(r1.ok, qPrintable(r1.error));
        const SqlResult r2 = runSql(db, second);
        // Compares the flag itself, so an insert wrongly accepted fails the row just like one
        // wrongly refused.
        QCOMPARE(r2.ok, accepted);
    }

    void spanishTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("accents") << u"José Ángel Ibáñez"_s;
        QTest::newRow("eñe") << u"Piña colada, jalapeño"_s;
        // Punctuation, the degree sign and the one-half sign are part of Latin-1 too, so they must
        // survive along with the letters.
        QTest::newRow("punctuation") << u"¿Sí? ¡Claro! «Pingüino» 5° 10½"_s;
        QTest::newRow("upper") << u"ÁÉÍÓÚÜÑ"_s;
    }

    void spanishTextRoundTrips()
    {
        QFETCH(QString, text);
        // The suburb gets at most 32 characters, and the comparison further down cuts the text in
        // the same way. The longest text in the rows has 30, so at present nothing is lost.
        const SqlResult insert =
            runSql(db,
                   u"INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, "
                   "suburb, phone) VALUES (:clientName, :street, '', '', :suburb, '') "
                   "RETURNING id"_s,
                   {{u":clientName"_s, text}, {u":street"_s, text}, {u":suburb"_s, text.left(32)}});
        QVERIFY2(insert.ok, qPrintable(insert.error));
        const SqlResult r = runSql(db, u"SELECT clientName, streetAndNumber, suburb FROM clients WHERE id = :id"_s,
                                   {{u":id"_s, insert.value()}});
        QCOMPARE(r.rows[0][0].toString(), text);
        QCOMPARE(r.rows[0][1].toString(), text);
        QCOMPARE(r.rows[0][2].toString(), text.left(32));
        // the editors' search is case-insensitive on accented letters too
        const SqlResult found = runSql(db, u"SELECT COUNT(*) FROM clients WHERE clientName CONTAINING :txt"_s,
                                       {{u":txt"_s, text.toLower()}});
        // One hit means that the lower-cased text found the new client and that the client the
        // database starts with did not match. For the row "upper" the search text is "áéíóúüñ".
        QCOMPARE(found.value().toInt(), 1);
    }

    // Characters outside Latin-1 cannot be stored: the statement fails with
    // an error the program can show, and nothing is written.
    void textOutsideLatin1Refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("euro sign") << u"Menú del día 150 €"_s;
        QTest::newRow("curly quotes") << u"“especial”"_s;
        // This character lies beyond the 16-bit range and takes two QChars, so it also covers
        // surrogate pairs on the way to the database.
        QTest::newRow("emoji") << u"Taco 🌮"_s;
        QTest::newRow("cjk") << u"寿司"_s;
    }

    void textOutsideLatin1Refused()
    {
        QFETCH(QString, text);
        const SqlResult r = runSql(db, u"INSERT INTO services(description) VALUES(:description) RETURNING id"_s,
                                   {{u":description"_s, text}});
        QVERIFY(!r.ok);
        // The wording is part of Firebird's message for a character that the target character set
        // lacks. Checking it rules out that the insert failed for some other reason.
        QVERIFY2(r.error.contains(u"transliterate"_s, Qt::CaseInsensitive), qPrintable(r.error));
        // No services exist at the start, so zero means that the refused text was not stored in a
        // shortened or replaced form.
        QCOMPARE(value(u"SELECT COUNT(*) FROM services"_s).toInt(), 0);
    }

    // Lists are sorted as a Spanish reader expects: accented letters with
    // their base letter, ñ after n, capitals mixed with small letters.
    void spanishOrder()
    {
        // Sorting by Latin-1 codes would give Nopal, Zanahoria, agua, bebida, Ávila, ñame:
        // capitals come first and accented letters last. The words are chosen so that such an
        // order can't pass.
        const QStringList words{u"Zanahoria"_s, u"ñame"_s, u"Ávila"_s, u"agua"_s, u"Nopal"_s, u"bebida"_s};
        for (const QString &w : words)
            QVERIFY(
                runSql(db, u"INSERT INTO services(description) VALUES(:description)"_s, {{u":description"_s, w}}).ok);
        // The query names no collation, so the order has to come from the column's own definition.
        const SqlResult r = runSql(db, u"SELECT description FROM services ORDER BY description"_s);
        QStringList sorted;
        for (const QVariantList &row : r.rows)
            sorted.append(row[0].toString());
        // Ávila follows agua because its second letter decides once Á counts as A, and ñame comes
        // after Nopal because ñ is a letter of its own.
        QCOMPARE(sorted, (QStringList{u"agua"_s, u"Ávila"_s, u"bebida"_s, u"Nopal"_s, u"ñame"_s, u"Zanahoria"_s}));
    }

    // The program writes the same names in different cases.
    void namesInAnyCase_data()
    {
        QTest::addColumn<QString>("sql");
        // Firebird turns names written without quotes into upper case, so these spellings meet as
        // long as the schema didn't create the names with quotes in mixed case.
        QTest::newRow("account_wayspay") << u"SELECT COUNT(*) FROM account_wayspay"_s;
        QTest::newRow("ACCOUNT_WAYSPAY") << u"SELECT COUNT(*) FROM ACCOUNT_WAYSPAY"_s;
        QTest::newRow("userName") << u"SELECT userName FROM users WHERE id = 1"_s;
        QTest::newRow("USERNAME") << u"SELECT USERNAME FROM Users WHERE ID = 1"_s;
        QTest::newRow("f_iSExistsAliasOnTableOpen")
            << u"SELECT f_iSExistsAliasOnTableOpen(1, 'cliente 1', 0) FROM config"_s;
        // There is no account 1 in a new database. The call yields no rows, which is enough, since
        // only the name has to be resolved.
        QTest::newRow("P_GETITEMSACCOUNT_LITE") << u"SELECT qty FROM P_GETITEMSACCOUNT_LITE(1)"_s;
    }

    void namesInAnyCase()
    {
        QFETCH(QString, sql);
        const SqlResult r = runSql(db, sql);
        // Only success counts here; the values returned by the statements are covered by other
        // tests.
        QVERIFY2(r.ok, qPrintable(r.error));
    }

    // The permissions JSON is unbounded text: a long object survives intact.
    void permissionsJsonIsUnbounded()
    {
        QJsonObject object;
        // Most entries take 15 characters, such as "1234":"10101" and its comma, so 5000 of them
        // make about 73,900 characters.
        for (int id = 1; id <= 5000; ++id)
            object.insert(QString::number(id), u"10101"_s);
        const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        // Guards the test's own premise: the text must be far longer than the 32,765 bytes a
        // Firebird VARCHAR can hold, or a bounded column might pass.
        QVERIFY(json.size() > 64000);
        const SqlResult update = runSql(db, u"UPDATE config SET json = :json"_s, {{u":json"_s, json}});
        QVERIFY2(update.ok, qPrintable(update.error));
        // The text is compared as it was sent, not parsed again, so a cut or a changed character
        // anywhere shows up.
        QCOMPARE(value(u"SELECT FIRST(1) json FROM config"_s).toString(), json);
    }
};

// Starts the tests under a QCoreApplication, without a GUI. The generated .moc file has to be
// included below because the class with Q_OBJECT lives in this .cpp file.
QTEST_GUILESS_MAIN(DbSchemaTest)
#include "tst_dbschema.moc"
